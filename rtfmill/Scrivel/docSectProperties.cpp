// Section properties, and the plain init functions of borders and shading.
#include "Scrivel/docBuf.h"

void docBorderPropertiesInit(BorderProperties* bp)
{
    *bp = BorderProperties{0, 15, 0, 0, 0};
}

void docShadingInit(ShadingProperties* sp)
{
    *sp = ShadingProperties{0, 0, 0, 0};
}

void sectPropertiesInit(SectProperties* sp)
{
    pageGeometryInit(&sp->spGeometry);
    sp->spStyle = 0;
    sp->spColumnCount = 1;
    sp->spColumnSpacingTwips = 720;
    sp->spColumnWidthTwips = 0;
    sp->spColumns.clear();
    sp->spColumnNumber = 0;
    sp->spHasTitlePage = 0;
    sp->spBreakKind = DOCsbkPAGE;
    sp->spPageNumberStyle = DOCpgnDEC;
    sp->spRestartPageNumbers = 0;
    sp->spStartPageNumber = 1; // numbering that restarts without a start of its own: at 1
    sp->spFootnoteStart = 1;
    sp->spFootnotePosition = 3;
    sp->spFootnoteRestart = DOCnrCONTINUOUS;
    sp->spFootnoteNumberStyle = DOCnsARABIC;
    sp->spEndnoteStart = 1;
    sp->spEndnotePosition = 1;
    sp->spEndnoteRestart = DOCnrCONTINUOUS;
    sp->spEndnoteNumberStyle = DOCnsLCRM;
}

void docSectPropertiesFromDocument(SectProperties* sp, const DocumentProperties* dp)
{
    sectPropertiesInit(sp);
    sp->spGeometry = dp->dpGeometry;
    sp->spFootnoteStart = dp->dpFootnoteStart;
    sp->spFootnotePosition = dp->dpFootnotePosition;
    sp->spFootnoteRestart = dp->dpFootnoteRestart;
    sp->spFootnoteNumberStyle = dp->dpFootnoteNumberStyle;
    sp->spEndnoteStart = dp->dpEndnoteStart;
    sp->spEndnotePosition = dp->dpEndnotePosition;
    sp->spEndnoteRestart = dp->dpEndnoteRestart;
    sp->spEndnoteNumberStyle = dp->dpEndnoteNumberStyle;
}

int sectPropertiesCopy(SectProperties* to, const SectProperties* from)
{
    // The paragraph numbers of a section live on its item and stay there.
    *to = *from;
    return 0;
}
