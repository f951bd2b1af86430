// Streams over files and standard output.
#pragma once

#include "appUtil/sioGeneral.h"

// NULL without a log line when the file does not open.
SioInputStream* sioFileInputCreate(const char* fileName);
SioOutputStream* sioFileOutputCreate(const char* fileName);
// Over a descriptor open for writing, from where it stands (nothing is
// truncated). The stream takes the descriptor over: it is closed with the
// stream, or at once when no stream is made.
SioOutputStream* sioFdOutputCreate(int fd);
SioOutputStream* sioStdoutCreate();
