// Layout that starts in the middle of a document: the room the notes above
// the item already take on its page, the end of the document on the screen,
// and the body laid out again after a header, footer or note changed height.
#include "docLayout/docLayout.h"

#include "appUtil/appLog.h"
#include "Scrivel/docTreeDump.h"

#include <algorithm>

// The first paragraph at or below an item; NULL when it holds none.
static DocTreeItem* firstParagraphOf(DocTreeItem* bi)
{
    while (bi->biLevel != DOClevPARA)
    {
        if (bi->biChildren.empty())
            return nullptr;
        bi = bi->biChildren[0];
    }
    return bi;
}

int docLayoutStartFrame(PageFrame* bf, DocTreeItem* bi, LayoutJob* lj)
{
    DocBuffer* bd = lj->ljDocument;
    int page = lj->ljPosition.lpPage;
    int column = lj->ljPosition.lpColumn;
    docPageFrameForItem(bf, bi, bd, page, column);
    if (bi->biInExternalItem != DOCinBODY)
        return 0;
    // An item that starts its page finds it empty.
    DocTreeItem* first = firstParagraphOf(bi);
    DocTreeItem* before = first ? docParagraphBefore(first) : nullptr;
    if (!before || before->biParaLines.empty() || before->biBelowPosition.lpPage < page)
        return 0;
    DocumentPosition dp;
    int line = 0, part = 0;
    int res = docBodyFirstLineOnPage(&dp, &line, &part, bd, page, column);
    if (res < 0)
    {
        APP_LOG(page);
        return -1;
    }
    if (res > 0)
        return 0;
    // The footnotes that the lines above the item on this page refer to.
    for (DocTreeItem* para = dp.dpBi; para; para = docParagraphAfter(para))
    {
        for (const TextLine& tl : para->biParaLines)
        {
            if (tl.tlTopPosition.lpPage != page || tl.tlTopPosition.lpColumn != column)
                continue;
            if (docCollectFootnotes(&bf->bfNotesReservation, page, column, bd, para,
                                    tl.tlFirstParticule, tl.tlFirstParticule + tl.tlParticuleCount))
            {
                APP_LOG(page);
                return -1;
            }
        }
        if (para == before)
            break;
    }
    return 0;
}

void docLayoutSetDocumentBottom(LayoutJob* lj)
{
    DrawingData* dd = lj->ljGeometry;
    if (!dd)
        return;
    int old = dd->ddSheetRect.rectY1;
    int paperHigh = dd->ddPaperRect.rectY1 - dd->ddPaperRect.rectY0;
    dd->ddSheetRect.rectY1 = lj->ljPosition.lpPage * dd->ddPageStepPixels + paperHigh;
    dd->ddBodyRect.rectY1 = dd->ddSheetRect.rectY1 - dd->ddBottomMarginPixels;
    Rect* r = lj->ljChangedRect;
    if (r)
    {
        r->rectY0 = std::min({r->rectY0, old, dd->ddSheetRect.rectY1});
        r->rectY1 = std::max({r->rectY1, old, dd->ddSheetRect.rectY1});
    }
}

int docLayoutBodyAgain(DocTreeItem* bodyBi, LayoutJob* lj)
{
    if (bodyBi->biInExternalItem != DOCinBODY)
    {
        APP_LOG(docExternalKindStr(bodyBi->biInExternalItem));
        return -1;
    }
    LayoutJob again = *lj;
    again.ljChangedItem = bodyBi;
    docLayoutStartPosition(&again.ljPosition, bodyBi);
    if (docLayoutItemAndParents(bodyBi, &again))
    {
        APP_LOG_FAIL();
        return -1;
    }
    return 0;
}

int docLayoutAfterExternalItem(DocTreeItem* root, LayoutJob* lj)
{
    if (!lj->ljChangedItem || lj->ljChangedItem->biInExternalItem != root->biInExternalItem)
    {
        int changedKind = lj->ljChangedItem ? lj->ljChangedItem->biInExternalItem : -1;
        APP_LOG(docExternalKindStr(changedKind), docExternalKindStr(root->biInExternalItem));
        return 0;
    }
    ExternalItem* ei = nullptr;
    DocTreeItem* bodySect = nullptr;
    if (docItemExternalItem(&ei, &bodySect, lj->ljDocument, root))
    {
        APP_LOG_FAIL();
        return -1;
    }
    // A header, footer or note that changed height moves the body of its
    // section.
    if (!ei || !bodySect || ei->eiUsedY1 == lj->ljPosition.lpPageYTwips)
        return 0;
    return docLayoutBodyAgain(bodySect, lj);
}
