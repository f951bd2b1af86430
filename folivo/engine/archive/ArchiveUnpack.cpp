#include "folivo/engine/archive/ArchiveUnpack.h"

#include <algorithm>

namespace engine::archive
{

namespace fs = std::filesystem;

bool ListArchive(const std::string& program, const fs::path& archive, const fs::path& workDir,
                 std::vector<ListedEntry>* entries, plat::ConsoleResult* run)
{
    plat::ProcessSpec list;
    list.program = program;
    list.args = {"l", "-slt", "-sccUTF-8", "--", archive.native()};
    list.workDir = workDir;
    plat::ConsoleResult listed = plat::RunAndCollect(list);
    const bool ok = listed.status.Succeeded() && ParseListing(listed.Text(), entries);
    if (run)
        *run = std::move(listed);
    return ok;
}

std::wstring Megabytes(unsigned long long bytes)
{
    const unsigned long long mb = 1024 * 1024;
    return std::to_wstring(bytes / mb + (bytes % mb ? 1 : 0)) + L" MB";
}

std::optional<std::wstring> UnpackRefusal(const std::vector<ListedEntry>& entries,
                                          unsigned long long archiveBytes, const fs::path& folder,
                                          const UnpackLimits& limits)
{
    for (const ListedEntry& entry : entries)
    {
        if (std::optional<std::wstring> refusal = EntryRefusal(entry))
            return L"不安全：" + *refusal;
        if (entry.size > limits.maxEntryBytes)
            return L"有文件解压后超过上限 " + Megabytes(limits.maxEntryBytes);
    }
    if (entries.size() > limits.maxEntries)
        return L"含有 " + std::to_wstring(entries.size()) + L" 个文件，超过上限 " +
               std::to_wstring(limits.maxEntries) + L" 个";
    const unsigned long long total = TotalUnpackedSize(entries);
    if (total > limits.maxBytes)
        return L"解压后有 " + Megabytes(total) + L"，超过上限 " + Megabytes(limits.maxBytes);
    const unsigned long long packed = std::max<unsigned long long>(archiveBytes, 1);
    if (total > limits.ratioFloor && total / packed > limits.maxRatio)
        return L"只有 " + Megabytes(packed) + L"，解压后却有 " + Megabytes(total) +
               L"，压缩比过大";
    std::error_code ec;
    const fs::space_info space = fs::space(folder, ec);
    if (!ec && (space.available < limits.spaceMargin ||
                total > space.available - limits.spaceMargin))
        return L"解压后需要 " + Megabytes(total) + L"，磁盘空间不足（只剩 " +
               Megabytes(space.available) + L"）";
    return std::nullopt;
}

} // namespace engine::archive
