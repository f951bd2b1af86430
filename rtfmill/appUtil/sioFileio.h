// Streams over files and standard output.
#pragma once

#include "appUtil/sioGeneral.h"

// NULL without a log line when the file does not open.
SioInputStream* sioFileInputCreate(const char* fileName);
SioOutputStream* sioFileOutputCreate(const char* fileName);
SioOutputStream* sioStdoutCreate();
