// Feeds arbitrary bytes to the RTF-to-HTML converter. Besides memory errors it
// checks that a failed conversion leaves the result alone.
#include "kiln/rtf/Rtf2Rtfmill.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string rtf(reinterpret_cast<const char*>(data), size);
    const std::string before = "\x01unchanged";
    std::string html = before;
    CRtf2Rtfmill converter;
    int result = converter.RTF2Html(rtf, html);
    if (result != 0 && result != 1)
        std::abort();
    if (result == 0 && html != before)
        std::abort();
    return 0;
}
