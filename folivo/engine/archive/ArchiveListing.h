// Reading 7za's technical listing (`7za l -slt`) of an archive that comes from
// outside, and deciding whether its entries may be unpacked.
//
// A project archive is someone else's file. Before anything of it is unpacked,
// every entry must be a plain file or folder whose path stays below the folder
// it is unpacked into: no absolute path (a leading "/" or "\", or a drive such as
// "C:"), no ".." segment, no link (symbolic, hard, or a Windows reparse point),
// no device, pipe or socket. "\" counts as a separator here, since archives made
// on Windows may carry it.
//
// The listing is parsed strictly: a line inside the entries that is not
// "Key = Value", or a key given twice in one entry, makes the whole listing
// unreadable, so that a file name with a line break in it cannot hide an entry.
//
// Text is UTF-8 as 7za writes it (run with -sccUTF-8); paths stay bytes.
//
// Thread rules: pure functions; any thread.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine::archive
{

// One entry of the listing, with the properties that matter for its safety.
struct ListedEntry
{
    std::string path;         // "Path"
    bool folder = false;      // "Folder = +", or a "D" in the Windows attributes
    std::string attributes;   // "Attributes" (7z, zip): Windows letters and/or a mode
    std::string mode;         // "Mode" (tar and others): "-rw-r--r--"
    std::string symbolicLink; // "Symbolic Link" / "Link"
    std::string hardLink;     // "Hard Link"
    // "Size": the unpacked bytes; a value that is not a plain decimal number
    // (or is too large for this type) reads as the largest value.
    unsigned long long size = 0;
    // 7-Zip shows a line feed of a name as "_" in every listing: set when the
    // entry is not found again under the name it was listed by (ListArchive).
    bool lineFeedInName = false;
};

// The total of the entries' sizes, saturating instead of wrapping.
unsigned long long TotalUnpackedSize(const std::vector<ListedEntry>& entries);

// The entries of a listing: the blocks after the "----------" line. False when
// the listing has no such line or is malformed (see above).
bool ParseListing(std::string_view text, std::vector<ListedEntry>* entries);

// Whether the entry is a folder, by its folder flag, mode or attributes.
bool IsFolderEntry(const ListedEntry& entry);

// Why an entry may not be unpacked, in words for the user (Chinese), or nothing
// when it may. The entry's name is shown with its control characters escaped
// ("\x1B"), and a name that holds one is refused for that.
std::optional<std::wstring> EntryRefusal(const ListedEntry& entry);

// The forms under which an unpacked entry may appear below the target folder:
// the listed path with empty and "." segments dropped, once with only "/" as
// separator and once with "\" as well; each form's parent folders are included.
// Used after unpacking to check that nothing was made that the listing did not
// name.
std::set<std::string> ExpectedUnpackedPaths(const std::vector<ListedEntry>& entries);

} // namespace engine::archive
