// The RTF reader: builds a document from an RTF stream.
#pragma once

#include "Scrivel/docBuf.h"
#include "appUtil/sioGeneral.h"

// Groups nest at most this deep; deeper input fails the read.
#define RTF_MAX_NESTING 1000
// Control words are at most this many letters long.
#define RTF_MAX_WORD 32

// Told of the characters of the document's text from U+2E80 on, where the
// East Asian scripts begin, one by one until heard() answers nonzero; through
// is handed back to it. It lets a caller start what such text needs while the
// rest is read.
struct RtfWideTextHook
{
    int (*heard)(unsigned codePoint, void* through);
    void* through;
};

// The document read from the stream, or NULL when it is no RTF or is malformed.
DocBuffer* docRtfReadFile(SioInputStream* sis, int defaultCodepage,
                          const RtfWideTextHook* wideText = nullptr);
