// Catalogue XML from someone else's project archive: read it, build the
// catalogue from it and walk the result. Where the text reaches the XML library
// unchanged (valid UTF-8, nested within bounds), the reader must accept or
// refuse it and find the same entries as a whole-document parse of the library.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>

#include <tinyxml.h>

#include "folivo/engine/CatalogueXml.h"
#include "folivo/engine/EnginePaths.h"
#include "folivo/engine/XmlNesting.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"

namespace
{
// Looks at whole segments between slashes, so "a/../b" gives true and "a/..b" gives false.
bool HasParentSegment(const std::wstring& path)
{
    size_t start = 0;
    // The bound is inclusive so that the segment after the last slash is looked at too, even an
    // empty one: for "a/" the last start equals the size, which compare still accepts.
    while (start <= path.size())
    {
        size_t end = path.find(L'/', start);
        if (end == std::wstring::npos)
            end = path.size();
        if (path.compare(start, end - start, L"..") == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// The entries as "id|title|url|local page" with "(" and ")" around each
// one's children.
std::string TaskText(const CTaskFile& tasks, HTASKITEM parent)
{
    std::string out;
    // Each entry's children are written by the recursive call inside its brackets, so a difference
    // in nesting or order changes the text as much as one in a field. A null parent starts at the
    // top level.
    for (HTASKITEM t = tasks.GetFirstTask(parent); t; t = tasks.GetNextTask(t))
        out += std::to_string(tasks.GetTaskID(t)) + "|" + plat::WideToUtf8(tasks.GetTaskTitle(t)) +
               "|" + plat::WideToUtf8(tasks.GetTaskFileReferencePath(t)) + "|" +
               plat::WideToUtf8(tasks.GetTaskLocalURL(t)) + "(" + TaskText(tasks, t) + ")";
    return out;
}

std::wstring Attr(const TiXmlElement* e, const char* name)
{
    // A missing attribute and an empty one both give "", so the comparison does not tell them
    // apart.
    return plat::Utf8ToWide(e->Attribute(name) ? e->Attribute(name) : "");
}

long long Number(const TiXmlElement* e, const char* name)
{
    const char* value = e->Attribute(name);
    // Text without leading digits gives 0 and "12abc" gives 12. Values are held to 32 bits:
    // "3000000000" becomes 2147483647.
    const long long n = value ? std::strtoll(value, nullptr, 10) : 0;
    return n > INT32_MAX ? INT32_MAX : n < INT32_MIN ? INT32_MIN : n;
}

// The same from the library's document; `count` receives the entries.
std::string ElementText(const TiXmlElement* parent, int& count)
{
    std::string out;
    for (const TiXmlElement* e = parent->FirstChildElement("dic_data"); e;
         e = e->NextSiblingElement("dic_data"))
    {
        ++count;
        std::wstring local;
        // A page that is refused blanks only this field; the entry and its children still count.
        if (!engine::LocalPageFromOutside(Attr(e, "localurl"), L"/prog", &local))
            local.clear();
        out += std::to_string(Number(e, "seq_id")) + "|" +
               plat::WideToUtf8(Attr(e, "dic_name")) + "|" + plat::WideToUtf8(Attr(e, "url")) +
               "|" + plat::WideToUtf8(local) + "(" + ElementText(e, count) + ")";
    }
    return out;
}

// The book settings the file gave (those of the first book_info).
std::string BookText(const CBookSettings& book)
{
    return plat::WideToUtf8(book.m_strBookName + L"|" + book.m_strAuthor + L"|" +
                            book.m_strCover) +
           "|" + std::to_string(book.m_nBookKind);
}

std::string BookText(const TiXmlElement* root)
{
    // Without a root or a book_info the settings stay as constructed, which is also how the book
    // handed to the reader starts out.
    CBookSettings book;
    if (const TiXmlElement* info = root ? root->FirstChildElement("book_info") : nullptr)
    {
        book.m_strBookName = Attr(info, "book_name");
        book.m_strAuthor = Attr(info, "author");
        const std::wstring cover = Attr(info, "cover");
        book.m_strCover =
            engine::IsAcceptableCoverName(cover) ? L"/prog/current_data/" + cover : L"";
        book.m_nBookKind = static_cast<int>(Number(info, "book_format"));
    }
    return BookText(book);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    CBookSettings book;
    CTaskFile tasks;
    int count = 0;
    bool hasRoot = false;
    const bool read = ReadCatalogueXmlText(text, L"/prog", book, tasks, &count, &hasRoot);
    // The library takes a C string and would stop at an embedded NUL, while the reader is given
    // the whole length; such input is not compared.
    if (text.find('\0') == std::string::npos && plat::IsValidUtf8(text) &&
        NestingWithin(text, kMaxCatalogueDepth + 8))
    {
        TiXmlDocument doc;
        doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
        // Traps when both accept or both refuse: `read` means success, Error() means failure.
        if (read == doc.Error())
            __builtin_trap();
        const TiXmlElement* root = read ? doc.FirstChildElement("dic_root") : nullptr;
        int elements = 0;
        // The order of the tests matters: ElementText fills `elements` before `count` is compared
        // with it. Without a dic_root the reader must report no root, no entries and untouched
        // settings.
        if (read && (hasRoot != (root != nullptr) ||
                     TaskText(tasks, nullptr) != (root ? ElementText(root, elements) : "") ||
                     count != elements || BookText(book) != BookText(root)))
            __builtin_trap();
    }
    if (!read)
        return 0;
    CCatalogue catalogue;
    catalogue.LoadTaskFile(tasks);
    for (int id : catalogue.CatalogueOrder())
    {
        const CatalogueEntry* entry = catalogue.GetEntry(id);
        if (!entry || catalogue.PositionLabel(id).empty())
            __builtin_trap();
        // Local pages never leave current_data.
        const std::wstring local = entry->localPage.Wide();
        // The prefix alone is not enough, since "/prog/current_data/../x" has it too.
        if (!local.empty() &&
            (local.rfind(L"/prog/current_data/", 0) != 0 || HasParentSegment(local)))
            __builtin_trap();
    }
    CTaskFile out;
    // The tasks written back are not compared with anything; the call only has to run through.
    catalogue.GetTasks(out);
    return 0;
}
