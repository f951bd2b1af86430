// 7za's listing of someone else's archive: parse it, judge every entry, and
// check that nothing accepted can lead an unpacked file out of its folder.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "folivo/engine/archive/ArchiveListing.h"

using namespace engine::archive;

namespace
{

bool LeadsOut(std::string_view path)
{
    if (path.empty())
        return false;
    // A name such as "c:x" is an ordinary file name here; only a root or a
    // ".." can lead out of the folder.
    if (path.front() == '/' || path.front() == '\\')
        return true;
    size_t start = 0;
    while (start <= path.size())
    {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = path.size();
        if (path.substr(start, end - start) == "..")
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<ListedEntry> entries;
    if (!ParseListing(text, &entries))
        return 0;
    std::vector<ListedEntry> accepted;
    for (const ListedEntry& entry : entries)
    {
        if (EntryRefusal(entry))
            continue;
        if (LeadsOut(entry.path) || !entry.symbolicLink.empty() || !entry.hardLink.empty())
            __builtin_trap();
        accepted.push_back(entry);
    }
    for (const std::string& path : ExpectedUnpackedPaths(accepted))
        if (path.empty() || LeadsOut(path))
            __builtin_trap();
    if (TotalUnpackedSize(entries) < TotalUnpackedSize(accepted))
        __builtin_trap();
    return 0;
}
