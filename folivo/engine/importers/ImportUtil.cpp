/*
 * Orderings for file names, usable as sort predicates, and a number parser; all work on the
 * strings alone.
 */
#include "folivo/engine/importers/ImportUtil.h"

#include <cwctype>
#include <filesystem>
#include <system_error>

#include "platform/fs/Path.h"
#include "platform/text/Numbers.h"
#include "platform/text/TextParts.h"

namespace importers
{

bool NaturalLess(const std::wstring& a, const std::wstring& b)
{
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size())
    {
        if (iswdigit(a[i]) && iswdigit(b[j]))
        {
            size_t ei = i, ej = j;
            while (ei < a.size() && iswdigit(a[ei]))
                ++ei;
            while (ej < b.size() && iswdigit(b[ej]))
                ++ej;
            std::wstring da = a.substr(i, ei - i), db = b.substr(j, ej - j);
            // Without leading zeros the longer run is the larger number, so nothing is converted
            // and no length can overflow: "file10" against "file9" compares two digits with one.
            da.erase(0, std::min(da.find_first_not_of(L'0'), da.size()));
            db.erase(0, std::min(db.find_first_not_of(L'0'), db.size()));
            if (da.size() != db.size())
                return da.size() < db.size();
            if (da != db)
                return da < db;
            // Equal values such as "07" and "7" count as the same, and comparison goes on behind
            // both runs.
            i = ei;
            j = ej;
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j];
        ++i;
        ++j;
    }
    // The name that runs out first is less; "07" and "7" both end here, so neither is.
    return a.size() - i < b.size() - j;
}

bool LessByLengthNoCase(const std::wstring& a, const std::wstring& b)
{
    if (a.size() != b.size())
        return a.size() < b.size();
    return plat::LessNoCase(a, b);
}

int ParseInt(const std::wstring& text)
{
    return plat::ParseInt(text);
}

} // namespace importers
