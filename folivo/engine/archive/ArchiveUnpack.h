// The one way an archive from outside is unpacked: listed by 7-Zip, every entry
// and the whole judged (ArchiveListing.h, and the limits below), and only then
// unpacked, by the same program, into a folder of the caller's.
//
// Used by the project open (which reads a 7z archive's header itself first,
// SevenZipHeader.h), the JAR import and our help decompiler `hh`.
//
// Thread rules: any thread; the functions run 7-Zip and wait for it.
#pragma once

#include "folivo/engine/archive/ArchiveListing.h"
#include "platform/process/ConsoleRunner.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace engine::archive
{

// How much an archive may unpack. The defaults are the project open's.
struct UnpackLimits
{
    unsigned long long maxBytes = 4ULL << 30;
    unsigned long long maxEntryBytes = ~0ULL;
    size_t maxEntries = 200000;
    // Unpacked bytes per archive byte. 7z packs book pages (HTML, text,
    // pictures already compressed) 3 to 10 times, a book of many repeated
    // pages some 50 times; a bomb of filler reaches thousands (876 KB that
    // unpack to 4 GB: 4,900). The ratio is judged only above `ratioFloor`
    // unpacked bytes, so that a small book of repeated pages still opens.
    unsigned long long maxRatio = 200;
    unsigned long long ratioFloor = 64ULL << 20;
    // Room that stays free on the disk after unpacking, for the pages, the
    // catalogue and the saves that follow.
    unsigned long long spaceMargin = 256ULL << 20;
};

// `program` ("7z" or "7za") lists `archive` (run in `workDir`); false when it
// cannot run or its listing is unreadable. The run (its error output merged,
// for the reason of a failure) is in `run` if given.
bool ListArchive(const std::string& program, const std::filesystem::path& archive,
                 const std::filesystem::path& workDir, std::vector<ListedEntry>* entries,
                 plat::ConsoleResult* run = nullptr);

// Why the listed archive may not be unpacked into `folder`, for the user (to
// follow the archive's name: "含有……"), or nothing when it may: an entry that
// EntryRefusal refuses, too many entries, an entry or a total over the limits,
// a total far beyond the archive's own size, or less free space than the
// total and the margin.
std::optional<std::wstring> UnpackRefusal(const std::vector<ListedEntry>& entries,
                                          unsigned long long archiveBytes,
                                          const std::filesystem::path& folder,
                                          const UnpackLimits& limits);

// What went wrong with an unpack after the archive was judged safe.
enum class UnpackFault
{
    None,
    RunFailed,       // 7-Zip did not start, was stopped, or reported an error (a bad CRC, a cut file)
    NothingUnpacked, // entries were listed, yet the target folder was not made
    NotAsListed,     // the target holds something the listing did not name, or more bytes
};

// Unpacks `archive`, listed into `entries` and judged by UnpackRefusal, with
// `program` ("7z" or "7za", run in `workDir`) into `target`, a folder that is
// missing or empty; then checks that `target` holds only plain files and
// folders the listing named, no more bytes than it gave. `handlers` see 7-Zip's
// output as it comes (add "-bsp1" to `extraArgs` for its percentages); its
// lines are in `run` if given, for ArchiverFailure. A fault leaves `target`
// empty: nothing of a refused or broken unpack stays behind.
UnpackFault UnpackListed(const std::string& program, const std::filesystem::path& archive,
                         const std::filesystem::path& target, const std::filesystem::path& workDir,
                         const std::vector<ListedEntry>& entries,
                         const std::vector<std::string>& extraArgs = {},
                         plat::ConsoleHandlers handlers = {}, plat::ConsoleResult* run = nullptr);

// Why a run of 7-Zip failed, in words for the user; 7-Zip's own line is shown
// as its terminal showed it (its percentages, redrawn with backspaces, gone).
std::wstring ArchiverFailure(const plat::ConsoleResult& run);

// Bytes as the user reads them: whole megabytes, rounded up ("3 MB").
std::wstring Megabytes(unsigned long long bytes);

} // namespace engine::archive
