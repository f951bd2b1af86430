// Lookups in the generated single-byte code page tables.
#include "appUtil/utilCharsetMaps.h"

#include <algorithm>
#include <iterator>

// Finds a code page's table by its number, then maps a character to its byte there by binary
// search, so each table's rows must be in increasing character order.
const UtilSingleByteCodepage* utilSingleByteCodepage(int codepage)
{
    for (const UtilSingleByteCodepage& page : utilSingleByteCodepages)
        if (page.sbcCodepage == codepage)
            return &page;
    return nullptr;
}

int utilSingleByteEncode(const UtilSingleByteCodepage* page, uint32_t character)
{
    const auto* end = page->sbcEncode + page->sbcEncodeCount;
    const auto* found =
        std::lower_bound(page->sbcEncode, end, character,
                         [](const auto& row, uint32_t c) { return row.character < c; });
    // A miss leaves the next greater row or the end, so both are tested.
    if (found == end || found->character != character)
        return -1;
    return found->byte;
}
