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
#include "folivo/engine/XmlNesting.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"

namespace
{
bool HasParentSegment(const std::wstring& path)
{
    size_t start = 0;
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

// The entries as "id|title|url;" with "(" and ")" around each one's children.
std::string TaskText(const CTaskFile& tasks, HTASKITEM parent)
{
    std::string out;
    for (HTASKITEM t = tasks.GetFirstTask(parent); t; t = tasks.GetNextTask(t))
        out += std::to_string(tasks.GetTaskID(t)) + "|" + plat::WideToUtf8(tasks.GetTaskTitle(t)) +
               "|" + plat::WideToUtf8(tasks.GetTaskFileReferencePath(t)) + "(" +
               TaskText(tasks, t) + ")";
    return out;
}

std::string ElementText(const TiXmlElement* parent)
{
    auto attr = [](const TiXmlElement* e, const char* name)
    { return plat::WideToUtf8(plat::Utf8ToWide(e->Attribute(name) ? e->Attribute(name) : "")); };
    std::string out;
    for (const TiXmlElement* e = parent->FirstChildElement("dic_data"); e;
         e = e->NextSiblingElement("dic_data"))
    {
        const char* seq = e->Attribute("seq_id");
        long long n = seq ? std::strtoll(seq, nullptr, 10) : 0;
        n = n > INT32_MAX ? INT32_MAX : n < INT32_MIN ? INT32_MIN : n;
        out += std::to_string(n) + "|" + attr(e, "dic_name") + "|" + attr(e, "url") + "(" +
               ElementText(e) + ")";
    }
    return out;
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
    if (text.find('\0') == std::string::npos && plat::IsValidUtf8(text) &&
        NestingWithin(text, kMaxCatalogueDepth + 8))
    {
        TiXmlDocument doc;
        doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
        if (read == doc.Error())
            __builtin_trap();
        const TiXmlElement* root = read ? doc.FirstChildElement("dic_root") : nullptr;
        if (read && (hasRoot != (root != nullptr) ||
                     TaskText(tasks, nullptr) != (root ? ElementText(root) : "")))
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
        if (!entry->localPage.empty() && (entry->localPage.rfind(L"/prog/current_data/", 0) != 0 ||
                                          HasParentSegment(entry->localPage)))
            __builtin_trap();
    }
    CTaskFile out;
    catalogue.GetTasks(out);
    return 0;
}
