// The appearance of hyperlinks: blue and underlined when the environment
// asks for it.
#include "Scrivel/docFieldCalculate.h"
#include "Scrivel/docFieldKind.h"

#include "appUtil/appLog.h"

#include <cstdlib>

// Looks for the field's end marker within the same paragraph, then restyles the run that starts at
// the field's start marker; an unmatched start gives -1 with the text untouched.
int docHyperlinkFieldAttributes(int* pChanged, DocBuffer* bd, DocTreeItem* paraBi, int fls,
                                DocField* df, int)
{
    // Only the variable's presence counts: a value of "0" turns the styling on too.
    if (!getenv("SCRIVEL_HYPERLINKS_BLUE"))
        return 0;
    RGBColor blue = {0, 0, 255};
    int color = docAllocateDocumentColor(&bd->bdProperties, &blue);
    if (color < 0)
    {
        APP_LOG(color);
        return -1;
    }
    const std::vector<ParaParticule>& parts = paraBi->biParaParticules;
    int fle = fls + 1;
    // The object number must match as well, so the end of a field nested inside this one does not
    // stop the scan.
    while (fle < static_cast<int>(parts.size()) &&
           !(parts[fle].tpKind == DOCkindFIELDEND &&
             parts[fle].tpObjectNumber == parts[fls].tpObjectNumber))
        fle++;
    if (fle >= static_cast<int>(parts.size()))
    {
        APP_LOG(docFieldKindStr(df->dfKind));
        return -1;
    }
    TextAttribute ta;
    textAttributeInit(&ta);
    ta.taTextColorNumber = static_cast<short>(color);
    ta.taTextIsUnderlined = 1;
    PropertyMask mask, changed;
    // The mask names the only two properties to apply; the rest of ta holds mere initial values.
    propMaskClear(&mask);
    propMaskAdd(&mask, TAprop_TEXT_COLOR);
    propMaskAdd(&mask, TAprop_TEXTUNDERLINED);
    propMaskClear(&changed);
    if (docChangeParticuleAttributes(&changed, bd, paraBi, fls, fle + 1, &ta, &mask))
        return -1;
    // Raised but never cleared here, so a 1 set earlier by the caller survives.
    if (!propMaskIsEmpty(&changed))
        *pChanged = 1;
    return 0;
}
