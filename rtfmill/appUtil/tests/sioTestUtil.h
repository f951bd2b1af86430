// Small helpers for stream tests: streams over strings and whole reads.
#pragma once

#include "appUtil/sioGeneral.h"
#include "appUtil/sioMemory.h"

#include <string>

// Tie a memory buffer to a stream for the life of one object, so that tests can read from a string
// or collect written bytes in one, while readAll drains an input up to its negative end value.
// Each destructor closes its stream before it cleans the buffer below it.
struct StringSource
{
    MemoryBuffer mb;
    SioInputStream* sis;
    explicit StringSource(const std::string& s)
    {
        memoryBufferInit(&mb);
        memoryBufferSet(&mb, reinterpret_cast<const unsigned char*>(s.data()),
                        static_cast<int>(s.size()));
        sis = sioMemoryInputCreate(&mb);
    }
    ~StringSource()
    {
        sioInputClose(sis);
        memoryBufferClean(&mb);
    }
};

struct StringSink
{
    MemoryBuffer mb;
    SioOutputStream* sos;
    StringSink()
    {
        memoryBufferInit(&mb);
        sos = sioMemoryOutputCreate(&mb);
    }
    // Closes the stream and returns what was written.
    std::string close()
    {
        // The destructor calls close again, so a stream already closed by the test is skipped
        // here.
        if (sos)
            sioOutputClose(sos);
        sos = nullptr;
        return std::string(reinterpret_cast<const char*>(mb.mbBytes), mb.mbSize);
    }
    ~StringSink()
    {
        close();
        memoryBufferClean(&mb);
    }
};

inline std::string readAll(SioInputStream* sis)
{
    std::string out;
    for (int c; (c = sioInputGetCharacter(sis)) >= 0;)
        out += static_cast<char>(c);
    return out;
}
