// The rules of the add-entry and content source pages: entry names from a
// pattern, import items, the folder scan and the order of collected URLs.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace folivo
{

struct SourceRow
{
    int number = 0;
    std::wstring name;
    std::wstring source;
};

// Every "*" of the pattern becomes the number; nothing else is special.
std::wstring NameFromPattern(const std::wstring& pattern, int number);
// The import item of a local row: .umd, .jar, .doc, .docx and .chm files go bare.
std::wstring LocalImportItem(const SourceRow& row);
// The import item of a web row: always name "-|" source.
std::wstring WebImportItem(const SourceRow& row);
// Whether a source names a Word document (".doc" after the first character).
bool ListsWordFile(const std::wstring& source);

// The files of `folder` (not its sub-folders) matching *.htm, *.html, *.txt,
// *.umd, *.jar, *.doc, *.docx and *.chm, sorted by name, as rows numbered from firstNumber.
std::vector<SourceRow> ScanFolder(const std::wstring& folder, const std::wstring& pattern,
                                  int firstNumber);

// Shorter URLs first; of equal length, case-insensitive byte order.
bool CompareUrlByLength(const std::string& a, const std::string& b);
std::vector<std::string> SortCollectedUrls(const std::set<std::string>& urls);

// The add-entry page's Finish with the clipboard source: the refusal text
// for a blank entry name.
std::optional<std::wstring> CheckClipboardEntryName(const std::wstring& name);

// Only web addresses are opened in the user's browser.
bool IsBrowserUrl(const std::wstring& url);

// The refusal of an entry address that is no usable web address (not http or
// https, no host, blanks inside), or nothing.
std::optional<std::wstring> CheckEntryAddress(const std::wstring& url);
// Before a filter is made from a chapter's address: the refusal of an entry
// or chapter address that is no usable web address, or of a chapter on
// another site than the entry (its filter could match nothing), or nothing.
std::optional<std::wstring> CheckChapterAddress(const std::wstring& entry, const std::wstring& chapter);
// What the user is told when the entry page gave no address: why it could not
// be read (`error` as the page processor gives it), or that it holds no link
// that passes the filter when it was read.
std::wstring EntryPageFailureText(const std::wstring& url, const std::wstring& error);

} // namespace folivo
