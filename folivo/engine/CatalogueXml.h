// The catalogue XML dic_info.xml: the book settings and the catalogue's entries,
// nested as in the tree. UTF-8 without a byte-order mark, laid out the way
// TinyXML prints a document.
//
// These functions only read and write; CBookEngine::LoadCatalogueXml adds what
// the window does around a load. Thread rule: the UI thread (they use the
// catalogue); WriteCatalogueXmlFile and ReadCatalogueXmlFile touch no catalogue
// and may run on any thread.
#pragma once

#include <string>
#include <system_error>

#include "folivo/engine/AppState.h"
#include "folivo/engine/Catalogue.h"
#include "folivo/engine/TaskFile.h"

// The mode text of the online-read package: entries numbered 1..n.
inline const wchar_t kOnlineReadMode[] = L"online_read";

enum CatalogueXmlResult
{
    kXmlWritten = 0,
    kXmlEmptyCatalogue = 6,
    kXmlNotWritten = -1, // the file could not be written
};

// The text of the file: `tasks` (as GetTasks fills it) with the titles, sources
// and local pages of the live entries of `catalogue`, and the book settings.
// With onlineRead the seq_id values are running numbers 1..n in catalogue
// order, else the entry numbers.
std::string CatalogueXmlText(const CTaskFile& tasks, const CCatalogue& catalogue,
                             const CBookSettings& book, bool onlineRead);
// Writes that text to `file`, through a new file renamed onto it. The bytes
// are those the XML library prints for the same document, except that a text
// holding "&#x" keeps its "&" escaped (the library passed it through, so the
// text came back changed). When the file could not be written, *error (if
// given) tells why (a full disk, a folder that takes no file).
int WriteCatalogueXmlFile(const std::wstring& file, const CTaskFile& tasks,
                          const CCatalogue& catalogue, const CBookSettings& book, bool onlineRead,
                          std::error_code* error = nullptr);

// SaveCatalogueXml: writes the catalogue's text to
// <programDir>/fvb/dic_info.xml (empty mode) or <programDir>/blog/dic_info.xml
// ("online_read"), the copy of a work folder that is packed next: a new file
// in place of the name, not synced. kXmlEmptyCatalogue when the catalogue is
// empty (no file).
int SaveCatalogueXml(const CCatalogue& catalogue, const std::wstring& mode,
                     const CBookSettings& book, const std::wstring& programDir,
                     std::error_code* error = nullptr);

// Reads `file`: the dic_data elements into `tasks` (nested as in the file, after
// the tasks it holds), the book_info attributes into `book`, and counts the
// entries in *entryCount.
// Values from the file are checked: a local page only as a relative path inside
// current_data, a cover only as "cover.<extension>"; anything else is dropped
// and the entry kept. A byte that is not valid UTF-8 reads as U+FFFD. Returns
// false, with nothing changed, when the file is missing, not well-formed, or
// nested deeper than any catalogue can be (kMaxCatalogueDepth). *hasRoot
// tells whether dic_root was found. The file is read node by node and never
// held as a whole document; it is accepted or refused as the XML library
// accepts or refuses it.
bool ReadCatalogueXmlFile(const std::wstring& file, const std::wstring& programDir,
                          CBookSettings& book, CTaskFile& tasks, int* entryCount,
                          bool* hasRoot = nullptr);
// The name the catalogue gives the cover in the project: "cover" and the
// extension of the chosen file, or "" when it has none.
std::wstring CoverValue(const std::wstring& cover);
// The same over the file's bytes.
bool ReadCatalogueXmlText(const std::string& text, const std::wstring& programDir,
                          CBookSettings& book, CTaskFile& tasks, int* entryCount,
                          bool* hasRoot = nullptr);
