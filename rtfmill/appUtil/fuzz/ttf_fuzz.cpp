// The TrueType reader and the Type 42 writer over arbitrary bytes.
#include "appUtil/psTtf.h"
#include "appUtil/sioMemory.h"

#include <cstddef>
#include <cstdint>

// Feeds the input to psTtfWriteType42 through memory streams and drops the result. The streams are
// closed before the buffers they work on are cleaned, and the writer's return value is ignored.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MemoryBuffer in, out;
    memoryBufferInit(&in);
    memoryBufferInit(&out);
    memoryBufferSet(&in, data, static_cast<int>(size));
    SioInputStream* sis = sioMemoryInputCreate(&in);
    SioOutputStream* sos = sioMemoryOutputCreate(&out);
    psTtfWriteType42(sos, "fuzz.ttf", sis);
    sioOutputClose(sos);
    sioInputClose(sis);
    memoryBufferClean(&out);
    memoryBufferClean(&in);
    return 0;
}
