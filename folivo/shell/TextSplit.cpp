/*
 * Cuts wide text into pieces with Boost's regex_split, which consumes the string it is given.
 */
#include "folivo/shell/TextSplit.h"

#include <boost/regex.hpp>

namespace folivo
{

size_t SplitByRegex(std::vector<std::wstring>& out, std::wstring& text, const std::wstring& pattern)
{
    const boost::wregex re(pattern, boost::regex::perl | boost::regex::icase);
    std::vector<std::wstring> pieces;
    const size_t n = boost::regex_split(std::back_inserter(pieces), text, re);
    // Appended only after the split has succeeded, so an invalid pattern throws with `out`
    // unchanged.
    out.insert(out.end(), pieces.begin(), pieces.end());
    return n;
}

std::vector<std::wstring> LangTextItems(std::wstring text)
{
    std::vector<std::wstring> items;
    SplitByRegex(items, text, L";");
    return items;
}

} // namespace folivo
