// Catalogue XML from someone else's project archive: read it, build the
// catalogue from it and walk the result.
#include <cstddef>
#include <cstdint>
#include <string>

#include "folivo/engine/CatalogueXml.h"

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
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    CBookSettings book;
    CTaskFile tasks;
    int count = 0;
    if (!ReadCatalogueXmlText(text, L"/prog", book, tasks, &count))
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
