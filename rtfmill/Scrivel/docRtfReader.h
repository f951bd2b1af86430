// The RTF reader: builds a document from an RTF stream.
#pragma once

#include "Scrivel/docBuf.h"
#include "appUtil/sioGeneral.h"

// Groups nest at most this deep; deeper input fails the read.
#define RTF_MAX_NESTING 1000
// Control words are at most this many letters long.
#define RTF_MAX_WORD 32

// The document read from the stream, or NULL when it is no RTF or is malformed.
DocBuffer* docRtfReadFile(SioInputStream* sis, int defaultCodepage);
