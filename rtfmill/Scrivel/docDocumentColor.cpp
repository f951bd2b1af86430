// The document's colour table: colours found or added by value.
#include "Scrivel/docBuf.h"

#include "appUtil/appLog.h"

#include <new>

// Colours added by the program; a table read from a document may be larger.
#define DOC_ALLOCATED_COLORS 256

int docAllocateDocumentColor(DocumentProperties* dp, const RGBColor* rgb)
{
    std::vector<RGBColor>& colors = dp->dpColors;
    for (size_t i = 1; i < colors.size(); i++)
        if (colors[i].r == rgb->r && colors[i].g == rgb->g && colors[i].b == rgb->b)
            return static_cast<int>(i);
    if (colors.size() >= DOC_ALLOCATED_COLORS)
    {
        APP_LOG(colors.size(), rgb->r, rgb->g, rgb->b);
        return -1;
    }
    try
    {
        // Entry 0 stands for the automatic colour.
        if (colors.empty())
            colors.push_back(RGBColor{0, 0, 0});
        colors.push_back(*rgb);
    }
    catch (const std::bad_alloc&)
    {
        APP_LOG(colors.size());
        return -1;
    }
    return static_cast<int>(colors.size()) - 1;
}
