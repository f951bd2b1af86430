/*
 * Walks one folder with readdir and reports the entries whose names match a wildcard, with times,
 * size and folder flag taken from stat. SearchFirst splits the path, opens the listing and passes
 * on to SearchNext, which keeps its place in the open directory between calls. FolderLister drives
 * this pair and leaves out the dot entries; FindOnePath takes just the first match. A false result
 * alone does not tell the end of the listing from an error: EndedNormally does.
 */
#include "folivo/shell/FileFinder.h"

#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"

#include <cerrno>

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

namespace folivo
{

// True just for folders named exactly "." or ".."; ".git" and "..." are ordinary entries.
bool FoundEntry::IsDotEntry() const
{
    if (!IsFolder() || name.empty() || name[0] != L'.')
        return false;
    return name.size() == 1 || (name.size() == 2 && name[1] == L'.');
}

struct FileSearch::Impl
{
    // Owned here: non-null just while m_open is set, and released by Close.
    DIR* dir = nullptr;
    std::string folder;  // with a trailing "/"
    std::string pattern; // the wildcard piece, UTF-8
};

namespace
{
void FillEntry(const std::string& name, const struct stat& st, FoundEntry& entry)
{
    entry.attributes = S_ISDIR(st.st_mode) ? kAttributeFolder : 0x80; // 0x80: a plain file
    entry.created = st.st_ctime;
    entry.accessed = st.st_atime;
    entry.written = st.st_mtime;
    entry.size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
    entry.reserved = 0;
    entry.name = plat::Utf8ToWide(name);
}
} // namespace

FileSearch::FileSearch() : m_impl(std::make_unique<Impl>()) {}

FileSearch::~FileSearch()
{
    Close();
}

bool FileSearch::SearchFirst(const std::wstring& wildcard, FoundEntry& entry)
{
    Close();
    m_endedNormally = false;
    const std::wstring path = plat::ToForwardSlashes(wildcard);
    // `books\*.zip` splits into folder "books/" and pattern "*.zip"; a bare "*.zip" searches "./".
    const size_t slash = path.rfind(L'/');
    const std::wstring folder = slash == std::wstring::npos ? L"." : path.substr(0, slash + 1);
    m_impl->folder = plat::WideToUtf8(folder.empty() ? L"/" : folder);
    if (m_impl->folder.back() != '/')
        m_impl->folder += '/';
    // Only "*" and "?" are wild; a "[" in a name stands for itself.
    std::string pattern;
    // "a[1].txt" becomes "a[[]1].txt", a set holding only the bracket, so fnmatch takes it
    // literally.
    for (char c : plat::WideToUtf8(slash == std::wstring::npos ? path : path.substr(slash + 1)))
        pattern += c == '[' ? std::string("[[]") : std::string(1, c);
    m_impl->pattern = pattern;
    if (m_impl->pattern.empty())
        return false;
    m_impl->dir = opendir(m_impl->folder.c_str());
    if (!m_impl->dir)
        return false;
    m_open = true;
    if (SearchNext(entry))
        return true;
    // Nothing matched: the handle is of no further use.
    const bool normal = m_endedNormally;
    Close();
    m_endedNormally = normal;
    return false;
}

bool FileSearch::SearchNext(FoundEntry& entry)
{
    m_endedNormally = false;
    if (!m_open)
        return false;
    for (;;)
    {
        // readdir returns null both at the end and on an error; only errno, cleared beforehand,
        // tells them apart.
        errno = 0;
        dirent* d = readdir(m_impl->dir);
        if (!d)
        {
            m_endedNormally = errno == 0;
            return false;
        }
        if (fnmatch(m_impl->pattern.c_str(), d->d_name, FNM_CASEFOLD | FNM_NOESCAPE) != 0)
            continue;
        struct stat st;
        const std::string full = m_impl->folder + d->d_name;
        // stat follows links; for a link whose target is gone, lstat describes the link itself, so
        // it is still listed.
        if (stat(full.c_str(), &st) != 0 && lstat(full.c_str(), &st) != 0)
            continue; // vanished meanwhile
        FillEntry(d->d_name, st, entry);
        return true;
    }
}

bool FileSearch::Close()
{
    if (!m_open)
        return true;
    const bool ok = closedir(m_impl->dir) == 0;
    m_impl->dir = nullptr;
    m_open = false;
    return ok;
}

bool FolderLister::NextEntry(FoundEntry& entry)
{
    bool found = false;
    return NextEntry(entry, found) && found;
}

// A folder holding nothing but dot entries gives true with `found` false; one that cannot be
// opened gives false.
bool FolderLister::NextEntry(FoundEntry& entry, bool& found)
{
    found = false;
    for (;;)
    {
        bool ok;
        if (!m_started)
        {
            m_started = true;
            ok = m_search.SearchFirst(m_wildcard, entry);
        }
        else
        {
            ok = m_search.SearchNext(entry);
        }
        if (!ok)
            return m_search.EndedNormally();
        if (!entry.IsDotEntry())
        {
            found = true;
            return true;
        }
    }
}

// The last piece is matched as a wildcard, so "Temp.doc" also finds "temp.doc", and a path ending
// in a separator finds nothing.
bool FindOnePath(const std::wstring& path, FoundEntry& entry)
{
    FileSearch search;
    const bool found = search.SearchFirst(path, entry);
    search.Close();
    return found;
}

bool PathExists(const std::wstring& path)
{
    FoundEntry scratch;
    return FindOnePath(path, scratch);
}

} // namespace folivo
