// An entry of the catalogue (CCatalogue) and its texts.
//
// Thread rule: as the catalogue's (the UI thread only).
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

constexpr int kCatalogueRoot = 0; // the parent of top-level entries

// A text of an entry: valid UTF-8 in the catalogue's blocks (a large catalogue
// would take several times the memory as wide strings). The wide form is made
// when asked for. A view: its bytes stay as they are until the catalogue is
// cleared (DeleteAllEntries), also when the entry is renamed or removed.
class CEntryText
{
public:
    CEntryText() = default;
    std::wstring Wide() const;
    std::string_view Utf8() const { return m_utf8; }
    bool empty() const { return m_utf8.empty(); }
    // Compared with the wide form without making it; a lone surrogate in
    // `text` compares as U+FFFD, which is what the entry keeps for it.
    bool operator==(std::wstring_view text) const;

private:
    friend class CCatalogueEntryTable;
    explicit CEntryText(std::string_view utf8) : m_utf8(utf8) {}
    std::string_view m_utf8;
};

// As UTF-8 (test failures print entries' texts).
std::ostream& operator<<(std::ostream& out, const CEntryText& text);

struct CatalogueEntry
{
    int id = 0;
    CEntryText title;     // dic_name
    CEntryText source;    // url: the web address or file the entry came from
    CEntryText localPage; // localurl: the entry's page when not current_data/<id>.htm
    double lastModified = 0;
    int parent = kCatalogueRoot;
    std::vector<int> children;
    bool expanded = false;
};
