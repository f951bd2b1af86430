// Streams that read a MemoryBuffer or write into one. The buffer stays with its
// owner; closing the stream frees only the stream's own state.
#pragma once

#include "appUtil/sioGeneral.h"
#include "appUtil/utilMemoryBuffer.h"

SioInputStream* sioMemoryInputCreate(const MemoryBuffer* mb);
// Empties the buffer first; writes grow it and keep it zero-terminated.
SioOutputStream* sioMemoryOutputCreate(MemoryBuffer* mb);
