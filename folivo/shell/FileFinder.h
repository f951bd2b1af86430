// A small file lister: the entries of a folder whose names match a wildcard,
// one by one, with their attributes, times and 64-bit sizes.
//
// The wildcard is the last piece of the path ("*" and "?", matched without
// regard to case); `\` and `/` both separate. Entries come in the order of
// the directory listing.
//
// Thread rules: an object belongs to one thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace folivo
{

constexpr uint32_t kAttributeFolder = 0x10;

struct FoundEntry
{
    uint32_t attributes = 0;
    int64_t created = 0; // seconds since 1970; the change time stands in
    int64_t accessed = 0;
    int64_t written = 0;
    uint64_t size = 0;
    uint32_t reserved = 0;
    std::wstring name;

    bool IsFolder() const { return (attributes & kAttributeFolder) != 0; }
    bool HasAnyAttribute(uint32_t mask) const { return (attributes & mask) != 0; }
    bool IsDotEntry() const;
};

class FileSearch
{
public:
    FileSearch();
    ~FileSearch();
    FileSearch(const FileSearch&) = delete;
    FileSearch& operator=(const FileSearch&) = delete;

    bool SearchFirst(const std::wstring& wildcard, FoundEntry& entry);
    bool SearchNext(FoundEntry& entry);
    bool Close();
    bool IsOpen() const { return m_open; }
    // True when the last failed search ended at the end of the listing
    // rather than on an error.
    bool EndedNormally() const { return m_endedNormally; }

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    bool m_open = false;
    bool m_endedNormally = false;
};

class FolderLister
{
public:
    explicit FolderLister(const std::wstring& wildcard) : m_wildcard(wildcard) {}
    ~FolderLister() { m_search.Close(); }

    // The next entry that is not "." or ".."; false when there is none.
    bool NextEntry(FoundEntry& entry);
    // As above; the result is true also when the listing ended normally, and
    // false for any other failure; `found` tells whether an entry came.
    bool NextEntry(FoundEntry& entry, bool& found);

private:
    FileSearch m_search;
    std::wstring m_wildcard;
    bool m_started = false;
};

bool FindOnePath(const std::wstring& path, FoundEntry& entry);
bool PathExists(const std::wstring& path);

} // namespace folivo
