// Helpers for the catalogue tests: build a catalogue from a compact outline and
// write its structure back as text.
#pragma once

#include <string>

#include "folivo/engine/Catalogue.h"

namespace cattest
{

// "1[2,3[4]],5": the entry numbers with their children in brackets.
inline std::string Structure(const CCatalogue& cat, int parent = kCatalogueRoot)
{
    std::string out;
    for (int id : cat.Children(parent))
    {
        if (!out.empty())
            out += ',';
        out += std::to_string(id);
        if (!cat.Children(id).empty())
            out += '[' + Structure(cat, id) + ']';
    }
    return out;
}

// Builds entries from the same outline form through a task file, keeping the
// numbers; titles are "T<n>", sources "S<n>".
inline void FillTasks(CTaskFile& tasks, const std::string& outline, size_t& pos, HTASKITEM parent)
{
    while (pos < outline.size())
    {
        size_t end = pos;
        while (end < outline.size() && isdigit(static_cast<unsigned char>(outline[end])))
            ++end;
        const int id = std::stoi(outline.substr(pos, end - pos));
        HTASKITEM task = tasks.NewTask(L"T" + std::to_wstring(id), parent, id);
        tasks.SetTaskFileReferencePath(task, L"S" + std::to_wstring(id));
        pos = end;
        if (pos < outline.size() && outline[pos] == '[')
        {
            ++pos;
            FillTasks(tasks, outline, pos, task);
        }
        if (pos < outline.size() && outline[pos] == ']')
        {
            ++pos;
            return;
        }
        if (pos < outline.size() && outline[pos] == ',')
            ++pos;
    }
}

inline void Build(CCatalogue& cat, const std::string& outline)
{
    CTaskFile tasks;
    size_t pos = 0;
    FillTasks(tasks, outline, pos, nullptr);
    cat.SetTasks(tasks);
    for (int id : cat.CatalogueOrder())
        cat.SetExpanded(id, true);
    cat.ClearSelection();
}

} // namespace cattest
