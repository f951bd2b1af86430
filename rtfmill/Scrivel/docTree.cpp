// The document tree: making, inserting, walking and freeing items, and the
// paragraph text with its runs.
#include "Scrivel/docBuf.h"
#include "Scrivel/docTreeDump.h"
#include "Scrivel/docShape.h"

#include "appUtil/appLog.h"
#include "bitmap/bmownsize.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

// Sets up, builds, walks and frees the document tree, and turns text, attributes, pictures and
// shading into the values stored in it or drawn from it. Items go in through docItemInsertChild,
// which keeps three things in step: each child's number in its parent, the running paragraph
// counts and the section numbers held by headers and footers. Text then goes into a paragraph as
// bytes in one string plus runs that point into it by offset. A parent owns its children, so
// cleaning an item frees the whole subtree under it.
void docParaPropertiesInit(ParaProperties* pp)
{
    *pp = ParaProperties{};
    pp->ppListOverride = -1;
    pp->ppOutlineLevel = 9;
}

// The text attribute needs its own init, and numbering starts at 1 rather than 0, so zeroing the
// struct would not do.
void docParagraphNumberInit(ParagraphNumber* pn)
{
    pn->pnLevel = 0;
    pn->pnStartAt = 1;
    pn->pnNumberStyle = 0;
    pn->pnJustification = 0;
    pn->pnUsePrevText = 0;
    pn->pnIndent = pn->pnSpace = 0;
    pn->pnHang = 0;
    pn->pnTextBefore.clear();
    pn->pnTextAfter.clear();
    textAttributeInit(&pn->pnTextAttribute);
}

void docCellPropertiesInit(CellProperties* cp)
{
    *cp = CellProperties{};
}

void docRowPropertiesInit(RowProperties* rp)
{
    // The cell vector is set aside and swapped back empty, so its storage survives the reset and a
    // row described again and again need not allocate each time.
    std::vector<CellProperties> cells;
    cells.swap(rp->rpCells);
    cells.clear();
    *rp = RowProperties{};
    rp->rpCells.swap(cells);
}

// The bitmap buffer pointer is overwritten, not freed. An object that already holds a buffer must
// go through docObjectClean first, or that memory is lost.
void docObjectInit(InsertedObject* io)
{
    io->ioKind = DOCokUNKNOWN;
    io->ioResultKind = DOCokUNKNOWN;
    io->ioPicWide = io->ioPicHigh = 0;
    io->ioTwipsWide = io->ioTwipsHigh = 0;
    // Scales are percentages, so 100 leaves the size as it is.
    io->ioScaleX = io->ioScaleY = 100;
    io->ioScaleXUsed = io->ioScaleYUsed = 100;
    io->ioMapMode = 8;
    io->ioData.clear();
    io->ioPictureNumber = 0;
    io->ioFileName.clear();
    io->ioPixelsWide = io->ioPixelsHigh = 0;
    io->ioPageShowsBitmap = 0;
    io->ioObjectClass.clear();
    io->ioObjectWideTwips = io->ioObjectHighTwips = 0;
    io->ioObjectType = io->ioResultType = 0;
    io->ioObjectCropTop = io->ioObjectCropBottom = 0;
    io->ioObjectCropLeft = io->ioObjectCropRight = 0;
    io->ioObjectData.clear();
    bmLayoutInit(&io->ioBitmap);
    io->ioBitmapBuffer = nullptr;
    io->ioObjectName.clear();
    io->ioScaleToFit = 1;
    io->ioIsBitmap = 0;
    io->ioBitsPerPixel = 0;
    io->ioBitmapSource = 0;
    io->ioEpsX0 = io->ioEpsY0 = 0;
    picturePropertiesInit(&io->ioPictureProperties);
}

void picturePropertiesInit(PictureProperties* pip)
{
    *pip = PictureProperties{};
    pip->pipMapMode = 255;
    pip->pipScaleXSet = pip->pipScaleYSet = 100;
    pip->pipScaleXUsed = pip->pipScaleYUsed = 100;
}

namespace
{
// A picture's own size on one side, when the document gives no wanted size:
// bitmaps count pixels, shown at 15 twips each; metafiles and the other
// kinds count hundredths of millimetres.
int ownTwips(int picSize, int kind)
{
    // 100 pixels give 1500 twips. The product is formed in long and capped at the largest int.
    if (kind == DOCokDIB || kind == DOCokWBITMAP)
        return static_cast<int>(std::min<long>(static_cast<long>(picSize) * 15, 0x7FFFFFFFL));
    // 2540 hundredths of a millimetre are one inch, so a size of 2540 gives 1440 twips.
    // Multiplying before dividing keeps the fraction until the end.
    return static_cast<int>(static_cast<long>(picSize) * 1440 / 2540);
}

// 300 pixels at 300 per inch give 1440 twips, and the 0.5 rounds to the nearest twip. The cap is
// applied while the value is still a double, because converting one too large for an int is
// undefined.
int pixelTwips(int pixels, double perInch)
{
    if (perInch < 1)
        perInch = 96;
    return static_cast<int>(std::min(pixels * 1440.0 / perInch + 0.5, 1e9));
}
} // namespace

void docObjectOwnTwips(int* pWide, int* pHigh, const InsertedObject* io)
{
    // An OLE object is shown through its result picture, so the result's kind decides the unit of
    // the picture size.
    int kind = io->ioKind == DOCokOLE ? io->ioResultKind : io->ioKind;
    *pWide = io->ioTwipsWide > 0 ? io->ioTwipsWide : ownTwips(io->ioPicWide, kind);
    *pHigh = io->ioTwipsHigh > 0 ? io->ioTwipsHigh : ownTwips(io->ioPicHigh, kind);
    // A PNG or JPEG picture without a wanted size shows its pixels at the
    // resolution it states (96 per inch when it states none), as office
    // programs show it, whatever its picw and pich say.
    int w, h;
    double xPerInch, yPerInch;
    if ((io->ioKind == DOCokPNG || io->ioKind == DOCokJPEG) &&
        (io->ioTwipsWide <= 0 || io->ioTwipsHigh <= 0) &&
        !bmOwnPixelSize(&w, &h, &xPerInch, &yPerInch, io->ioData.data(),
                        static_cast<long>(io->ioData.size())))
    {
        // Each side is replaced only if it has no wanted size. With a wanted width of 2000 and no
        // height, the width stays 2000 and only the height comes from the pixels.
        if (io->ioTwipsWide <= 0)
            *pWide = pixelTwips(w, xPerInch);
        if (io->ioTwipsHigh <= 0)
            *pHigh = pixelTwips(h, yPerInch);
    }
}

// Cropping is taken off the uncropped size, and a negative crop adds to it. A picture that had a
// size keeps at least 1 twip: 1440 wide with 800 cropped on both sides gives -160, so 1. A size of
// zero or less is passed on unchanged.
void docObjectCroppedTwips(int* pWide, int* pHigh, const InsertedObject* io)
{
    const PictureProperties* pip = &io->ioPictureProperties;
    int tw, th;
    docObjectOwnTwips(&tw, &th, io);
    long wide = static_cast<long>(tw) - pip->pipCropLeftTwips - pip->pipCropRightTwips;
    long high = static_cast<long>(th) - pip->pipCropTopTwips - pip->pipCropBottomTwips;
    *pWide = tw <= 0 ? tw : static_cast<int>(wide < 1 ? 1 : wide);
    *pHigh = th <= 0 ? th : static_cast<int>(high < 1 ? 1 : high);
}

void docObjectClean(InsertedObject* io)
{
    // Swapping with an empty vector gives the memory back at once, which clear() does not promise.
    std::vector<unsigned char>().swap(io->ioData);
    std::vector<unsigned char>().swap(io->ioObjectData);
    // The buffer must come from malloc or its relatives to match this free. Setting the pointer to
    // null afterwards keeps a second clean from freeing it twice.
    free(io->ioBitmapBuffer);
    io->ioBitmapBuffer = nullptr;
    bmLayoutClean(&io->ioBitmap);
}

void docDocumentPropertiesInit(DocumentProperties* dp)
{
    dp->dpTabIntervalTwips = 720;
    dp->dpAnsiCodepage = 1252;
    // -1 names no font; docTextAttributeNumber then tries font 0.
    dp->dpDefaultFont = -1;
    dp->dpDefaultFontDbch = -1;
    dp->dpDefaultFontLoch = dp->dpDefaultFontHich = dp->dpDefaultFontBi = -1;
    dp->dpIsTemplate = 0;
    dp->dpNotesType = 0;
    pageGeometryInit(&dp->dpGeometry);
    dp->dpStartPageNumber = 1;
    dp->dpHasFacingPages = 0;
    dp->dpMirrorMargins = 0;
    dp->dpGutterAtTop = 0;
    dp->dpWidowControl = 0;
    dp->dpTwoOnOne = 0;
    dp->dpFootnoteStart = 1;
    dp->dpFootnotePosition = 3;
    dp->dpFootnoteRestart = DOCnrCONTINUOUS;
    dp->dpFootnoteNumberStyle = DOCnsARABIC;
    dp->dpEndnoteStart = 1;
    dp->dpEndnotePosition = 1;
    dp->dpEndnoteRestart = DOCnrCONTINUOUS;
    dp->dpEndnoteNumberStyle = DOCnsLCRM;
    dp->dpEndnotesAlternate = 0;
    dp->dpCompany.clear();
    dp->dpGenerator.clear();
    // No dates (day 0). Nothing reads the rest of a date without a day, and a
    // date read or printed is made from an empty date of the local time
    // (appEmptyDate) or from the clock: the time zone is not looked up for a
    // document that has none.
    dp->dpCreateTime = dp->dpRevisionTime = dp->dpPrintTime = tm{};
    docBorderPropertiesInit(&dp->dpTopBorder);
    docBorderPropertiesInit(&dp->dpBottomBorder);
    docBorderPropertiesInit(&dp->dpLeftBorder);
    docBorderPropertiesInit(&dp->dpRightBorder);
    docBorderPropertiesInit(&dp->dpHeadBorder);
    docBorderPropertiesInit(&dp->dpFootBorder);
    dp->dpRevisionAuthors.clear();
    docFontListInit(&dp->dpFontList);
    dp->dpColors.clear();
    dp->dpTitle.clear();
    dp->dpSubject.clear();
    dp->dpKeywords.clear();
    dp->dpComment.clear();
    dp->dpAuthor.clear();
    dp->dpHlinkbase.clear();
    dp->dpFileName.clear();
}

// A null name is stored as an empty one, since a std::string may not be assigned from a null
// pointer. Returns 0, or -1 when memory runs out.
int docSetDocumentFilename(DocumentProperties* dp, const char* fileName)
{
    try
    {
        dp->dpFileName = fileName ? fileName : "";
    }
    catch (const std::bad_alloc&)
    {
        const char* saved = nullptr;
        APP_LOG(saved);
        return -1;
    }
    return 0;
}

// Only the font list needs a call of its own; the strings and vectors release their memory when
// the owning DocBuffer is deleted.
void docDocumentPropertiesClean(DocumentProperties* dp)
{
    docFontListClean(&dp->dpFontList);
}

void docSectExternalItemsInit(SectExternalItems* items)
{
    for (ExternalItem& ei : *items)
        externalItemInit(&ei);
}

// Fills in the item alone: the caller puts it into the parent's biChildren. All fields set here
// get their neutral values before the level is checked, so an item refused for its level still has
// empty contents, level DOClevOUT and no parent.
void docItemInit(DocTreeItem* bi, DocTreeItem* parent, int numberInParent, int level, int treeKind)
{
    bi->biChildren.clear();
    bi->biParent = nullptr;
    bi->biNumberInParent = 0;
    bi->biLeftParagraphs = 0;
    pagePositionInit(&bi->biTopPosition);
    pagePositionInit(&bi->biBelowPosition);
    bi->biLayoutValues[0] = bi->biLayoutValues[1] = 0;
    bi->biRowProperties.reset();
    // -1 says the row is in no table until docSectMarkTableRows has run.
    bi->biRowTableHeaderRow = bi->biRowTableFirst = bi->biRowTablePast = -1;
    pagePositionInit(&bi->biRowHeaderPositions[0]);
    pagePositionInit(&bi->biRowHeaderPositions[1]);
    bi->biRowPrecededByHeader = 0;
    bi->biSectProperties.reset();
    bi->biSectExternalItems.reset();
    bi->biSectTreeScope = TreeScope{treeKind, -1, -1};
    bi->biSectHeaderFooterUseForSectBi = nullptr;
    bi->biSectHeaderFooterUseForPage = -1;
    bi->biParaString.clear();
    bi->biParaParticules.clear();
    bi->biParaObjects.clear();
    bi->biParaLines.clear();
    for (int32_t& v : bi->biParaLayoutValues)
        v = 0;
    docParaPropertiesInit(&bi->biParaProperties);
    if (level < DOClevDOC || level > DOClevPARA)
    {
        APP_LOG(docLevelStr(level));
        bi->biLevel = DOClevOUT;
        return;
    }
    bi->biLevel = level;
    bi->biInExternalItem = treeKind;
    bi->biParent = parent;
    bi->biNumberInParent = numberInParent;
}

// Empties the item but does not delete it, so it also serves the root, which is a member of
// DocBuffer. Children are freed through docItemFree, which comes back here, so the recursion goes
// as deep as the tree.
void docItemClean(DocTreeItem* bi)
{
    for (size_t i = bi->biChildren.size(); i > 0; i--)
        docItemFree(bi->biChildren[i - 1]);
    std::vector<DocTreeItem*>().swap(bi->biChildren);
    // The headers and footers are cleaned while their holder still exists; the reset further down
    // drops the holder. held() gives null when the section has none.
    if (SectExternalItems* eis = bi->biSectExternalItems.held())
        for (ExternalItem& ei : *eis)
            externalItemClean(&ei);
    std::vector<TextLine>().swap(bi->biParaLines);
    std::vector<TabStop>().swap(bi->biParaProperties.ppTabStopList.tslTabStops);
    bi->biRowProperties.reset();
    bi->biSectProperties.reset();
    bi->biSectExternalItems.reset();
    std::vector<ParagraphNumber>().swap(bi->biSectParagraphNumbers);
    // Objects are cleaned before their vector goes, because docObjectClean frees the bitmap buffer
    // that each holds by plain pointer.
    for (InsertedObject& io : bi->biParaObjects)
        docObjectClean(&io);
    std::vector<InsertedObject>().swap(bi->biParaObjects);
    // Shapes are held by pointer, so emptying the vector alone would leave them allocated.
    for (DocShape* ds : bi->biParaShapes)
        docShapeFree(ds);
    std::vector<DocShape*>().swap(bi->biParaShapes);
    std::vector<ParaParticule>().swap(bi->biParaParticules);
    std::string().swap(bi->biParaString);
    bi->biLevel = DOClevOUT;
}

// Accepts null. The item is not taken out of its parent's biChildren, nor are sibling numbers and
// paragraph counts adjusted; a caller that frees a single item of a living tree has to do that
// itself.
void docItemFree(DocTreeItem* bi)
{
    if (!bi)
        return;
    docItemClean(bi);
    delete bi;
}

void docDocumentInit(DocBuffer* bd)
{
    textAttributeListInit(&bd->bdTextAttributeList);
    // The root has no parent, and the walks up the tree stop on that.
    docItemInit(&bd->bdItem, nullptr, 0, DOClevDOC, DOCinBODY);
    docDocumentPropertiesInit(&bd->bdProperties);
    bd->bdFields.clear();
    bd->bdNotes.clear();
    bd->bdStyles.clear();
    bd->bdLists.clear();
    bd->bdListOverrides.clear();
    bd->bdListNumberTrees.clear();
    for (ExternalItem& sep : bd->bdSeparators)
        externalItemInit(&sep);
    bd->bdLabelTreeRoot = nullptr;
    bd->bdLabelNumberTrees.clear();
    bd->bdLabelParagraphNumbers.clear();
    bd->bdIncludedPictureBytes = 0;
}

DocBuffer* docNewDocument()
{
    DocBuffer* bd = new (std::nothrow) DocBuffer;
    if (!bd)
    {
        APP_LOG(bd);
        return nullptr;
    }
    docDocumentInit(bd);
    return bd;
}

// Accepts null. Body, notes and separators each hold trees of their own and are cleaned before the
// buffer goes. The body is cleaned rather than freed because it lies inside the DocBuffer.
void docDocumentFree(DocBuffer* bd)
{
    if (!bd)
        return;
    docItemClean(&bd->bdItem);
    for (DocNote& dn : bd->bdNotes)
        externalItemClean(&dn.dnExternalItem);
    for (ExternalItem& sep : bd->bdSeparators)
        externalItemClean(&sep);
    docDocumentPropertiesClean(&bd->bdProperties);
    textAttributeListClean(&bd->bdTextAttributeList);
    delete bd;
}

// biLeftParagraphs is a running total: the paragraphs in the item and in its earlier siblings. The
// item must already be in biChildren with the right number, and must have no paragraphs under it
// yet.
void docItemCountPlaced(DocTreeItem* bi)
{
    int n = bi->biNumberInParent;
    // An item without paragraphs adds nothing, so it takes over its predecessor's total. A new row
    // after a row with total 3 starts at 3; its first paragraph raises it and the rows after it by
    // 1.
    bi->biLeftParagraphs = n > 0 ? bi->biParent->biChildren[n - 1]->biLeftParagraphs : 0;
    if (bi->biLevel != DOClevPARA)
        return;
    // The paragraph counts for itself and its later siblings, and so for
    // every ancestor and their later siblings, up to the root.
    DocTreeItem* at = bi;
    for (; at->biParent; at = at->biParent)
    {
        std::vector<DocTreeItem*>& sibs = at->biParent->biChildren;
        for (size_t i = at->biNumberInParent; i < sibs.size(); i++)
            sibs[i]->biLeftParagraphs++;
    }
    // The root has no siblings for the loop to raise, so it is counted here; its total is the
    // number of paragraphs in the tree.
    at->biLeftParagraphs++;
}

// Adds an empty item one level below its parent. An index that is negative or past the end
// appends, which is why callers pass -1. Returns null, with the parent's children unchanged, when
// the level does not fit or memory runs out.
DocTreeItem* docItemInsertChild(DocTreeItem* parent, int index, int level)
{
    if (level != parent->biLevel + 1)
    {
        APP_LOG(docLevelStr(level), docLevelStr(parent->biLevel));
        return nullptr;
    }
    if (parent->biLevel < DOClevDOC || parent->biLevel > DOClevCELL)
    {
        APP_LOG(docLevelStr(parent->biLevel));
        return nullptr;
    }
    int count = static_cast<int>(parent->biChildren.size());
    if (index < 0 || index > count)
        index = count;
    DocTreeItem* bi = new (std::nothrow) DocTreeItem;
    if (!bi)
    {
        APP_LOG(bi);
        return nullptr;
    }
    docItemInit(bi, parent, index, level, parent->biInExternalItem);
    try
    {
        parent->biChildren.insert(parent->biChildren.begin() + index, bi);
    }
    catch (const std::bad_alloc&)
    {
        APP_LOG(count);
        // The item never got into the tree, so nothing else would free it.
        delete bi;
        return nullptr;
    }
    // The new item starts where the item before it ends.
    bi->biTopPosition = index > 0 ? parent->biChildren[index - 1]->biBelowPosition
                                  : parent->biTopPosition;
    // count is the number of children before the insertion, and so the index of the last one now.
    // Inserting at 1 among 3 children renumbers those now at 2 and 3.
    for (int i = index + 1; i <= count; i++)
    {
        DocTreeItem* moved = parent->biChildren[i];
        moved->biNumberInParent = i;
        // A section's headers and footers name it by its number.
        if (SectExternalItems* eis = moved->biSectExternalItems.held())
            for (ExternalItem& ei : *eis)
                if (ei.eiItem)
                    ei.eiItem->biSectTreeScope.ssSectNr = i;
    }
    // This has to follow the insertion, because the count starts at the new item's place in
    // biChildren.
    docItemCountPlaced(bi);
    if (level == DOClevPARA)
    {
        const DocTreeItem* row = parent->biParent;
        // The flag is copied from the row at this moment; a later change of rpIsTableRow does not
        // reach the paragraph from here.
        if (row && row->biLevel == DOClevROW)
            bi->biParaProperties.ppInTable = row->biRowProperties->rpIsTableRow;
        else
            APP_LOG(row);
    }
    return bi;
}

// stroff and strlen are bytes in biParaString, and object is -1 for a run without one. The string
// itself is not touched, so the caller adds the bytes.
static int docParaAddParticule(DocTreeItem* para, int stroff, int strlen, int kind, int attr,
                               int object)
{
    ParaParticule tp;
    tp.tpStroff = stroff;
    tp.tpStrlen = strlen;
    tp.tpKind = kind;
    tp.tpTextAttrNr = attr;
    tp.tpObjectNumber = object;
    tp.tpLayoutData = 0;
    try
    {
        para->biParaParticules.push_back(tp);
    }
    catch (const std::bad_alloc&)
    {
        APP_LOG(para->biParaParticules.size());
        return -1;
    }
    return 0;
}

// Makes whatever levels are missing below bi: a section gets a new row and cell, a row gets a new
// cell. Given a paragraph, the new one goes to the end of the same cell, not directly after it.
DocTreeItem* docAppendParagraph(DocTreeItem* bi, int textAttrNr)
{
    DocTreeItem* cell = nullptr;
    switch (bi->biLevel)
    {
    case DOClevSECT:
    {
        DocTreeItem* row = docItemInsertChild(bi, -1, DOClevROW);
        if (!row)
            return nullptr;
        cell = docItemInsertChild(row, -1, DOClevCELL);
        break;
    }
    case DOClevROW:
        cell = docItemInsertChild(bi, -1, DOClevCELL);
        break;
    case DOClevCELL:
        cell = bi;
        break;
    case DOClevPARA:
        cell = bi->biParent;
        break;
    default:
        APP_LOG(docLevelStr(bi->biLevel));
        return nullptr;
    }
    if (!cell)
        return nullptr;
    DocTreeItem* para = docItemInsertChild(cell, -1, DOClevPARA);
    if (!para)
        return nullptr;
    // An empty run keeps the attribute of a paragraph that never gets text. docParaAppendText
    // fills it and docParaAppendSpecial removes it.
    if (docParaAddParticule(para, 0, 0, DOCkindTEXT, textAttrNr, -1))
        return nullptr;
    return para;
}

// Numbers start at 1, because a paragraph's own count includes itself. Any other level gives -1.
int docNumberOfParagraph(const DocTreeItem* bi)
{
    if (bi->biLevel != DOClevPARA)
    {
        APP_LOG(docLevelStr(bi->biLevel));
        return -1;
    }
    // The counts of the earlier siblings on the way up: as many steps as
    // the tree is deep.
    return docParagraphNumberFromCounts(bi);
}

// Returns the next paragraph in document order, or null at the end of the tree. Started on an item
// with children, it skips what lies under that item.
DocTreeItem* docParagraphAfter(DocTreeItem* bi)
{
    // Up until an ancestor has a next child, then down through first children.
    DocTreeItem* at = bi;
    for (;;)
    {
        DocTreeItem* parent = at->biParent;
        if (!parent)
            return nullptr;
        int next = at->biNumberInParent + 1;
        if (next < static_cast<int>(parent->biChildren.size()))
        {
            at = parent->biChildren[next];
            while (at->biLevel < DOClevPARA && !at->biChildren.empty())
                at = at->biChildren[0];
            if (at->biLevel == DOClevPARA)
                return at;
            // The way down ended in an item without children, such as an empty cell, so the search
            // goes on from there to its next sibling or up again.
            continue;
        }
        at = parent;
    }
}

int docParaAppendText(DocTreeItem* para, const char* bytes, int count, int textAttrNr)
{
    if (count <= 0)
        return 0;
    try
    {
        // The offset is taken before the bytes are added, so it is where the new text starts.
        int stroff = static_cast<int>(para->biParaString.size());
        para->biParaString.append(bytes, count);
        if (!para->biParaParticules.empty())
        {
            ParaParticule& last = para->biParaParticules.back();
            // Text that continues the last run with the same attribute lengthens it: 2 bytes and
            // then 3 with one attribute make a single run of 5. The offset test makes sure the run
            // really ends where the new bytes begin.
            if (last.tpKind == DOCkindTEXT && last.tpTextAttrNr == textAttrNr &&
                last.tpStroff + last.tpStrlen == stroff)
            {
                last.tpStrlen += count;
                return 0;
            }
            // An empty first run takes the attribute of the first text.
            if (para->biParaParticules.size() == 1 && last.tpKind == DOCkindTEXT &&
                last.tpStrlen == 0)
            {
                last.tpTextAttrNr = textAttrNr;
                last.tpStrlen = count;
                return 0;
            }
        }
        return docParaAddParticule(para, stroff, count, DOCkindTEXT, textAttrNr, -1);
    }
    catch (const std::bad_alloc&)
    {
        APP_LOG(count);
        return -1;
    }
}

// Adds a tab, object or similar as a run of its own. The object number is checked before anything
// changes, so a refused call leaves the paragraph as it was.
int docParaAppendSpecial(DocTreeItem* para, int kind, int textAttrNr, int objectNumber)
{
    if (objectNumber > DOC_MAX_PARTICULE_OBJECT)
    {
        APP_LOG(objectNumber);
        return -1;
    }
    int stroff = static_cast<int>(para->biParaString.size());
    int len = 0;
    // Field starts and ends take no byte and only mark an offset. The other kinds take one byte,
    // so the runs after them keep offsets that match the string.
    if (kind != DOCkindFIELDSTART && kind != DOCkindFIELDEND)
    {
        para->biParaString.push_back(kind == DOCkindTAB ? ' ' : '\x01');
        len = 1;
    }
    // Drop the placeholder run of an empty paragraph.
    if (para->biParaParticules.size() == 1 && para->biParaParticules[0].tpKind == DOCkindTEXT &&
        para->biParaParticules[0].tpStrlen == 0)
        para->biParaParticules.clear();
    return docParaAddParticule(para, stroff, len, kind, textAttrNr, objectNumber);
}

// Undoes the offset that docTextAttributeNumber adds. A number outside the list gives the initial
// attribute instead of an error.
void docGetTextAttribute(TextAttribute* ta, const DocBuffer* bd, int textAttrNr)
{
    int n = textAttrNr - textAttributeNumberOffset;
    if (n < 0 || n >= bd->bdTextAttributeList.talCount)
    {
        textAttributeInit(ta);
        return;
    }
    textAttributeGetByNumber(ta, &bd->bdTextAttributeList, n);
}

int docTextAttributeNumber(DocBuffer* bd, const TextAttribute* ta)
{
    // Text in no font, or in one the font list does not hold, is in the
    // document's default font (font 0 when it names none, or none it has).
    const DocFontList* dfl = &bd->bdProperties.dpFontList;
    TextAttribute inDefault;
    // The font is replaced in a local copy, so the caller's attribute stays as it was.
    if (!docFontListHasFont(dfl, ta->taFontNumber))
    {
        int deff = bd->bdProperties.dpDefaultFont;
        if (!docFontListHasFont(dfl, deff))
            deff = docFontListHasFont(dfl, 0) ? 0 : -1;
        inDefault = *ta;
        inDefault.taFontNumber = static_cast<short>(deff);
        ta = &inDefault;
    }
    int n = textAttributeNumber(&bd->bdTextAttributeList, ta);
    if (n < 0)
        return -1;
    // A run's class numbers stay inside the run's block; text past that keeps
    // the first attribute rather than taking another run's class.
    if (n >= DOC_MAX_TEXT_ATTRIBUTES)
        n = 0;
    return n + textAttributeNumberOffset;
}

// Looks at the style alone, not at width or colour. docCellUpperBorder and docCellLowerBorder use
// it to choose which of two meeting cells supplies the line.
int docBorderIsVisible(const BorderProperties* bp)
{
    return bp->bpStyle != 0 && bp->bpStyle != 27 && bp->bpStyle != 28;
}

// Returns 1 with the colour in *rgb, 0 when there is nothing to paint and -1 for a pattern. *rgb
// is written only with 1. A result of pure white counts as nothing to paint, even if the document
// names white itself.
int docShadingSolidColor(RGBColor* rgb, const ShadingProperties* sp, const DocBuffer* bd)
{
    if (sp->spPattern != 0)
    {
        APP_LOG(sp->spPattern);
        return -1;
    }
    const std::vector<RGBColor>& colors = bd->bdProperties.dpColors;
    int count = static_cast<int>(colors.size());
    int level = sp->spLevel < 0 ? 0 : sp->spLevel > 10000 ? 10000 : sp->spLevel;
    if (sp->spBackColor <= 0 && sp->spForeColor <= 0 && level == 0)
        return 0;
    RGBColor white{255, 255, 255}, black{0, 0, 0};
    // Entry 0 and numbers outside the colour table mean no colour chosen: white for the
    // background, black for the foreground.
    RGBColor back = sp->spBackColor >= 1 && sp->spBackColor < count ? colors[sp->spBackColor] : white;
    RGBColor fore = sp->spForeColor >= 1 && sp->spForeColor < count ? colors[sp->spForeColor] : black;
    // The level is the foreground's share out of 10000. Black on white at 2500 gives 255 * 7500 /
    // 10000, which is cut to 191 for each part.
    auto mix = [level](int b, int f) {
        return static_cast<unsigned char>((b * (10000 - level) + f * level) / 10000);
    };
    RGBColor c{mix(back.r, fore.r), mix(back.g, fore.g), mix(back.b, fore.b)};
    if (c.r == 255 && c.g == 255 && c.b == 255)
        return 0;
    *rgb = c;
    return 1;
}
