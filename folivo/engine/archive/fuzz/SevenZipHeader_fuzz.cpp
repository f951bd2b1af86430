// The header of someone else's 7z archive, read in-process: whatever the
// bytes, the read ends without a fault, and what it gives is judged as 7za's
// listing would be.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "folivo/engine/archive/SevenZipHeader.h"

using namespace engine::archive;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const ArchiveBytes read = [&](uint64_t offset, size_t count, std::string* out)
    {
        if (offset > bytes.size() || count > bytes.size() - offset)
            return false;
        out->assign(bytes.substr(offset, count));
        return true;
    };
    std::vector<ListedEntry> entries;
    if (!ReadSevenZipEntries(read, bytes.size(), &entries, 200000))
    {
        if (!entries.empty())
            __builtin_trap();
        return 0;
    }
    for (const ListedEntry& entry : entries)
        EntryRefusal(entry);
    ExpectedUnpackedPaths(entries);
    TotalUnpackedSize(entries);
    return 0;
}
