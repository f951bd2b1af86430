// The RTF scanner and reader core: tokens, groups, text and the tree that the
// paragraph, cell and row ends build. Groups are kept on an explicit stack, so
// deep nesting costs no machine stack; it is bounded all the same.
#include "Scrivel/docRtfReader.h"

#include "Scrivel/docCodepage.h"
#include "Scrivel/docListRestart.h"
#include "Scrivel/docRtfReaderImpl.h"
#include "Scrivel/docTreeDump.h"
#include "appUtil/appLog.h"
#include "appUtil/psSymbolFonts.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <new>

void docRtfResetWideAttribute(RtfGroupState* rgs)
{
    rgs->rgsWideBold = -1;
    rgs->rgsWideItalic = -1;
    rgs->rgsWideSizeHalfPoints = 0;
    rgs->rgsWideFont = -1;
    rgs->rgsRunKind = RTFrunNONE;
    rgs->rgsDeleted = 0;
    rgs->rgsHidden = 0;
}

void docRtfGroupStateInit(RtfGroupState* rgs)
{
    rgs->rgsDestination = RTFdestBODY;
    textAttributeInit(&rgs->rgsTextAttribute);
    rgs->rgsTextAttribute.taFontSizeHalfPoints = 24;
    docRtfResetWideAttribute(rgs);
    docParaPropertiesInit(&rgs->rgsParaProperties);
    rgs->rgsUnicodeSkip = 1;
    rgs->rgsUnicodeHalf = 0;
    rgs->rgsBorderTarget = RTFbtNONE;
    rgs->rgsInfoText = nullptr;
    rgs->rgsFieldIndex = -1;
    rgs->rgsIndexEntry = -1;
    rgs->rgsDate = nullptr;
    rgs->rgsFieldStarted = 0;
    rgs->rgsListText = -1;
    rgs->rgsPicture = 0;
    rgs->rgsObject = 0;
    rgs->rgsInResult = 0;
    rgs->rgsNote = 0;
    rgs->rgsFontGroup = 0;
    rgs->rgsOpened = -1;
    rgs->rgsExternal = 0;
    rgs->rgsShape = nullptr;
    rgs->rgsShapeOpened = 0;
}

void docRtfResetTextAttribute(RtfReader* rr, TextAttribute* ta)
{
    textAttributeInit(ta);
    ta->taFontSizeHalfPoints = 24;
    int deff = rr->rrDocument->bdProperties.dpDefaultFont;
    ta->taFontNumber = static_cast<short>(deff >= 0 ? deff : -1);
}

void docRtfApplyCharacterStyle(RtfReader* rr, TextAttribute* ta, int styleNumber)
{
    if (styleNumber < 0 || styleNumber >= DOC_MAX_STYLES)
    {
        APP_LOG(styleNumber);
        return;
    }
    const std::vector<DocumentStyle>& styles = rr->rrDocument->bdStyles;
    if (styleNumber >= static_cast<int>(styles.size()))
        return;
    const DocumentStyle* ds = &styles[styleNumber];
    if (ds->dsStyleNumber != styleNumber || ds->dsLevel != DOClevTEXT)
        return;
    PropertyMask changed;
    propMaskClear(&changed);
    textAttributeUpdate(&changed, ta, &ds->dsTextAttribute, &ds->dsTextMask);
}

// Code points of UTF-8 text, for level texts. Symbol-font characters, which
// RTF gives in the private range U+F000 to U+F0FF, become the sign they stand
// for (a bullet level's \u-3913 a bullet), or else keep their byte value.
static void docRtfAppendCodePoints(std::vector<uint32_t>& out, const char* utf8, int count)
{
    std::string s(utf8, count);
    size_t pos = 0;
    while (pos < s.size() && out.size() < 1000)
    {
        uint32_t cp = docNextCodePoint(s, &pos);
        if (cp >= 0xF000 && cp <= 0xF0FF)
            cp = docSymbolCharacter(cp) ? docSymbolCharacter(cp) : cp & 0xFF;
        out.push_back(cp);
    }
}

int docRtfFontCodepage(const RtfReader* rr, int fontNumber)
{
    const DocFontList* dfl = &rr->rrDocument->bdProperties.dpFontList;
    if (fontNumber >= 0 && fontNumber < dfl->dflFontCount &&
        dfl->dflFonts[fontNumber].dfDocFontNumber == fontNumber)
    {
        int cp = docCodepageOfCharset(dfl->dflFonts[fontNumber].dfCharset);
        if (dfl->dflFonts[fontNumber].dfCharset == 2)
            return 1252; // symbol fonts: keep the byte values
        // A code page the font names itself (\\cpg) says more than its set.
        int own = dfl->dflFonts[fontNumber].dfCodepage;
        if (own > 0 && docCodepageIsKnown(own))
            return own;
        if (cp)
            return cp;
    }
    return rr->rrCodepage;
}

short docRtfDefinedFont(const RtfReader* rr, int n)
{
    const DocFontList* dfl = &rr->rrDocument->bdProperties.dpFontList;
    return static_cast<short>(docFontListHasFont(dfl, n) ? n : -1);
}

static void docRtfNoteWide(RtfReader* rr, unsigned c)
{
    if (c >= 0x2E80 && rr->rrWideText.heard &&
        rr->rrWideText.heard(c, rr->rrWideText.through))
        rr->rrWideText.heard = nullptr;
}

// Text of the body decoded from its code page, for the hook.
static void docRtfNoteWideText(RtfReader* rr, const std::string& utf8)
{
    for (size_t pos = 0; rr->rrWideText.heard && pos < utf8.size();)
        docRtfNoteWide(rr, docNextCodePoint(utf8, &pos));
}

static int docRtfFlushRaw(RtfReader* rr)
{
    if (rr->rrRawBytes.empty())
        return 0;
    std::string utf8;
    docDecodeToUtf8(utf8, rr->rrRawBytes.data(), static_cast<int>(rr->rrRawBytes.size()),
                    rr->rrRawCodepage);
    rr->rrRawBytes.clear();
    if (rr->rrState.rgsDestination == RTFdestBODY)
        docRtfNoteWideText(rr, utf8);
    return docRtfAddText(rr, utf8.data(), static_cast<int>(utf8.size()));
}

// One byte of text in the current font's code page.
static int docRtfAddByte(RtfReader* rr, int c)
{
    if (rr->rrSkipCount > 0)
    {
        rr->rrSkipCount--;
        return 0;
    }
    int dest = rr->rrState.rgsDestination;
    if (dest == RTFdestLEVELTEXT || dest == RTFdestLEVELNUMBERS)
    {
        // Lengths and placeholders are byte values; other bytes are text.
        if (docRtfFlushRaw(rr))
            return -1;
        if (rr->rrLevelText.size() >= 1000)
            return 0;
        if (c < 0x80 || dest == RTFdestLEVELNUMBERS)
            rr->rrLevelText.push_back(static_cast<uint32_t>(c));
        else
        {
            char b = static_cast<char>(c);
            std::string u;
            docDecodeToUtf8(u, &b, 1, docRtfFontCodepage(rr, rr->rrState.rgsTextAttribute.taFontNumber));
            docRtfAppendCodePoints(rr->rrLevelText, u.data(), static_cast<int>(u.size()));
        }
        return 0;
    }
    int cp = docRtfFontCodepage(rr, rr->rrState.rgsTextAttribute.taFontNumber);
    if (rr->rrState.rgsDestination == RTFdestFONTTBL && rr->rrFont.dfCodepage > 0 &&
        docCodepageIsKnown(rr->rrFont.dfCodepage))
        cp = rr->rrFont.dfCodepage;
    else if (rr->rrState.rgsDestination == RTFdestFONTTBL &&
             docCodepageOfCharset(rr->rrFont.dfCharset))
        cp = docCodepageOfCharset(rr->rrFont.dfCharset);
    if (!rr->rrRawBytes.empty() && cp != rr->rrRawCodepage && docRtfFlushRaw(rr))
        return -1;
    rr->rrRawCodepage = cp;
    try
    {
        rr->rrRawBytes.push_back(static_cast<char>(c));
    }
    catch (const std::bad_alloc&)
    {
        APP_LOG(rr->rrRawBytes.size());
        return -1;
    }
    return 0;
}

// The bytes that end a run of plain text, looked up in a table: one test a
// byte instead of six.
static constexpr std::array<bool, 256> plainTextEnds = [] {
    std::array<bool, 256> table{};
    for (unsigned char c : {'\\', '{', '}', '\n', '\r', '\t'})
        table[c] = true;
    return table;
}();

// The plain text of the body that follows a byte just added: nothing can
// change its font or destination before the next control word, group, tab
// or line end, so it goes in one piece.
static int docRtfAddPlainText(RtfReader* rr, SioInputStream* sis)
{
    const unsigned char* bytes;
    int n = sioInputBuffered(sis, &bytes);
    int run = 0;
    while (run < n && !plainTextEnds[bytes[run]])
        run++;
    try
    {
        rr->rrRawBytes.append(reinterpret_cast<const char*>(bytes), run);
    }
    catch (const std::bad_alloc&)
    {
        APP_LOG(rr->rrRawBytes.size());
        return -1;
    }
    sioInputTake(sis, run);
    return 0;
}

DocTreeItem* docRtfCurrentParagraph(RtfReader* rr)
{
    if (!rr->rrTree.rtcParagraph)
    {
        DocTreeItem* para = new (std::nothrow) DocTreeItem;
        if (!para)
        {
            APP_LOG(para);
            return nullptr;
        }
        docItemInit(para, nullptr, 0, DOClevPARA, rr->rrTree.rtcSection->biInExternalItem);
        rr->rrTree.rtcParagraph = para;
    }
    return rr->rrTree.rtcParagraph;
}

static int docRtfPushText(RtfReader* rr)
{
    if (rr->rrText.empty())
        return 0;
    DocTreeItem* para = docRtfCurrentParagraph(rr);
    if (!para)
        return -1;
    // The text is decoded already: no byte map.
    TextAttribute ta;
    docGetTextAttribute(&ta, rr->rrDocument, rr->rrTextAttrNr);
    int res = docSaveParticules(rr->rrDocument, para, &ta, nullptr, rr->rrText.data(),
                                static_cast<int>(rr->rrText.size()));
    rr->rrText.clear();
    return res;
}

// The text that the body's next characters of an attribute join: what came
// before in another attribute goes to the paragraph first. nullptr on failure.
static std::string* docRtfBodyText(RtfReader* rr, const TextAttribute* ta)
{
    int attr = docTextAttributeNumber(rr->rrDocument, ta);
    if (attr < 0)
        return nullptr;
    if (!rr->rrText.empty() && attr != rr->rrTextAttrNr && docRtfPushText(rr))
        return nullptr;
    rr->rrTextAttrNr = attr;
    return &rr->rrText;
}

// Whether a character of the body takes the properties of East Asian ones:
// CJK characters, and the punctuation after them.
static bool docRtfTakesWide(RtfReader* rr, unsigned c)
{
    bool wide = docIsCjkCharacter(c) || (rr->rrLastWide && docIsCjkPunctuation(c));
    rr->rrLastWide = wide;
    return wide;
}

// Whether a \dbch run gave East Asian characters properties of their own.
static bool docRtfHasWideAttribute(const RtfGroupState* st)
{
    return st->rgsWideBold >= 0 || st->rgsWideItalic >= 0 || st->rgsWideSizeHalfPoints > 0 ||
           st->rgsWideFont >= 0;
}

// The attribute of the East Asian characters of the text.
static void docRtfWideAttribute(TextAttribute* ta, const RtfGroupState* st)
{
    *ta = st->rgsTextAttribute;
    if (st->rgsWideBold >= 0)
        ta->taFontIsBold = st->rgsWideBold;
    if (st->rgsWideItalic >= 0)
        ta->taFontIsSlanted = st->rgsWideItalic;
    if (st->rgsWideSizeHalfPoints > 0)
        ta->taFontSizeHalfPoints = static_cast<short>(st->rgsWideSizeHalfPoints);
    if (st->rgsWideFont >= 0)
        ta->taFontNumber = static_cast<short>(st->rgsWideFont);
}

// The built-in encoding of the symbol font the text is in, -1 when it is
// in no such font (psSymbolFontEncoding).
static int docRtfSymbolEncoding(const RtfReader* rr)
{
    const DocFontList* dfl = &rr->rrDocument->bdProperties.dpFontList;
    int n = rr->rrState.rgsTextAttribute.taFontNumber;
    return docFontListHasFont(dfl, n) ? psSymbolFontEncoding(dfl->dflFonts[n].dfName) : -1;
}

// Text in a symbol font holds the codes of its signs: the document keeps the
// characters they stand for, which every font can show and every reader of
// the page can read.
static std::string docRtfSymbolText(const char* utf8, int count, int encoding)
{
    std::string in(utf8, count), out;
    size_t pos = 0;
    while (pos < in.size())
        docAppendUtf8(out, psSymbolFontCharacter(encoding, docNextCodePoint(in, &pos)));
    return out;
}

// Text of the body: the East Asian characters in the properties a \dbch
// run gave them, the others in the text's.
static int docRtfAddBodyText(RtfReader* rr, const char* utf8, int count)
{
    const RtfGroupState* st = &rr->rrState;
    if (docRtfTextNotShown(st))
        return 0;
    std::string symbols;
    int symbolEncoding = docRtfSymbolEncoding(rr);
    if (symbolEncoding >= 0)
    {
        symbols = docRtfSymbolText(utf8, count, symbolEncoding);
        utf8 = symbols.data();
        count = static_cast<int>(symbols.size());
    }
    if (!docRtfHasWideAttribute(st))
    {
        std::string* text = docRtfBodyText(rr, &st->rgsTextAttribute);
        if (!text)
            return -1;
        text->append(utf8, count);
        return 0;
    }
    TextAttribute wide;
    docRtfWideAttribute(&wide, st);
    std::string s(utf8, count);
    size_t from = 0;
    while (from < s.size())
    {
        size_t pos = from;
        bool cjk = docRtfTakesWide(rr, docNextCodePoint(s, &pos));
        size_t end = pos;
        while (pos < s.size() && docRtfTakesWide(rr, docNextCodePoint(s, &pos)) == cjk)
            end = pos;
        std::string* text = docRtfBodyText(rr, cjk ? &wide : &st->rgsTextAttribute);
        if (!text)
            return -1;
        text->append(s, from, end - from);
        from = end;
    }
    return 0;
}

int docRtfAddText(RtfReader* rr, const char* utf8, int count)
{
    switch (rr->rrState.rgsDestination)
    {
    case RTFdestBODY:
        return docRtfAddBodyText(rr, utf8, count);
    case RTFdestFONTTBL:
        rr->rrFontName.append(utf8, count);
        return 0;
    case RTFdestFALT:
        if (rr->rrFontAltName.size() < 1000)
            rr->rrFontAltName.append(utf8, count);
        return 0;
    case RTFdestPANOSE:
        // One character past the description tells one that is too long.
        if (rr->rrFontPanose.size() <= FONTlenPANOSE)
            rr->rrFontPanose.append(
                utf8, std::min<size_t>(count, FONTlenPANOSE + 1 - rr->rrFontPanose.size()));
        return 0;
    case RTFdestREVTBL:
        if (rr->rrCollect.size() < 1000)
            rr->rrCollect.append(utf8, count);
        return 0;
    case RTFdestINFOTEXT:
        if (rr->rrState.rgsInfoText)
            rr->rrState.rgsInfoText->append(utf8, count);
        return 0;
    case RTFdestSTYLE:
        if (rr->rrStyle.dsName.size() < 1000)
            rr->rrStyle.dsName.append(utf8, count);
        return 0;
    case RTFdestLISTNAME:
    {
        std::string& name =
            rr->rrListStyleName ? rr->rrList.dlListStyleName : rr->rrList.dlListName;
        if (name.size() < 1000)
            name.append(utf8, count);
        return 0;
    }
    case RTFdestLEVELTEXT:
    case RTFdestLEVELNUMBERS:
        docRtfAppendCodePoints(rr->rrLevelText, utf8, count);
        return 0;
    case RTFdestPN:
    case RTFdestPNSECLVL:
        // Numbering holds words and texts of its own: stray text is dropped.
        APP_LOG(rr->rrState.rgsDestination, rr->rrCurrentLine, count);
        return 0;
    case RTFdestPNTEXTAFTER:
    case RTFdestPNTEXTBEFORE:
    {
        std::string& t = rr->rrState.rgsDestination == RTFdestPNTEXTAFTER
                             ? rr->rrParagraphNumber.pnTextAfter
                             : rr->rrParagraphNumber.pnTextBefore;
        // A longer text keeps the whole characters that fit.
        int fits = count;
        if (t.size() + count > PN_MAX_TEXT)
        {
            APP_LOG(t.size() + count, PN_MAX_TEXT, rr->rrCurrentLine);
            fits = static_cast<int>(PN_MAX_TEXT - std::min<size_t>(t.size(), PN_MAX_TEXT));
            while (fits > 0 && (static_cast<unsigned char>(utf8[fits]) & 0xC0) == 0x80)
                fits--;
        }
        t.append(utf8, fits);
        return 0;
    }
    case RTFdestSHAPENAME:
        // One byte past the longest name tells a name that is too long.
        if (rr->rrShapeName.size() <= RTF_MAX_WORD)
            rr->rrShapeName.append(utf8, std::min<size_t>(count, RTF_MAX_WORD + 1 - rr->rrShapeName.size()));
        return 0;
    case RTFdestSHAPEVALUE:
    {
        // A value longer than any property takes is cut (and then read as
        // malformed, which leaves the property as it was).
        const size_t most = 8u * 1024 * 1024;
        if (rr->rrShapeValue.size() + count > most && rr->rrShapeValue.size() < most)
            APP_LOG(rr->rrShapeValue.size() + count, most, rr->rrCurrentLine);
        rr->rrShapeValue.append(utf8, std::min(static_cast<size_t>(count),
                                               most - std::min(most, rr->rrShapeValue.size())));
        return 0;
    }
    case RTFdestOBJCLASS:
    case RTFdestOBJNAME:
    {
        std::string& t = rr->rrState.rgsDestination == RTFdestOBJNAME ? rr->rrObjectName
                                                                       : rr->rrObjectClass;
        if (t.size() < 256)
            t.append(utf8, std::min<int>(count, 256));
        return 0;
    }
    case RTFdestFLDINST:
    case RTFdestINDEXENTRY:
    case RTFdestBOOKMARKSTART:
    case RTFdestBOOKMARKEND:
        if (rr->rrCollect.size() < 65536)
            rr->rrCollect.append(utf8, count);
        return 0;
    default:
        return 0;
    }
}

int docRtfAddCodePoint(RtfReader* rr, unsigned int c)
{
    if (docRtfFlushRaw(rr))
        return -1;
    if (rr->rrState.rgsDestination == RTFdestBODY && (c < 0x100 || (c >= 0xF000 && c <= 0xF0FF)))
    {
        int symbolEncoding = docRtfSymbolEncoding(rr);
        if (symbolEncoding >= 0)
            c = psSymbolFontCharacter(symbolEncoding, c);
    }
    if (c >= 0xF000 && c <= 0xF0FF && docSymbolCharacter(c))
        c = docSymbolCharacter(c);
    // Nearly every character of Chinese text comes this way: into the body's
    // text without a copy.
    if (rr->rrState.rgsDestination == RTFdestBODY)
    {
        const RtfGroupState* st = &rr->rrState;
        if (docRtfTextNotShown(st))
            return 0;
        TextAttribute wide;
        const TextAttribute* ta = &st->rgsTextAttribute;
        if (docRtfTakesWide(rr, c) && docRtfHasWideAttribute(st))
        {
            docRtfWideAttribute(&wide, st);
            ta = &wide;
        }
        std::string* text = docRtfBodyText(rr, ta);
        if (!text)
            return -1;
        docAppendUtf8(*text, c);
        docRtfNoteWide(rr, c);
        return 0;
    }
    std::string s;
    docAppendUtf8(s, c);
    return docRtfAddText(rr, s.data(), static_cast<int>(s.size()));
}

int docRtfFlushText(RtfReader* rr)
{
    if (docRtfFlushRaw(rr))
        return -1;
    return docRtfPushText(rr);
}

// Whether the paragraph holds nothing yet but its list text.
static bool docRtfOnlyListText(const RtfReader* rr, const DocTreeItem* para)
{
    const std::vector<ParaParticule>& parts = para->biParaParticules;
    if (parts.size() < 2 || parts.front().tpKind != DOCkindFIELDSTART ||
        parts.back().tpKind != DOCkindFIELDEND ||
        parts.front().tpObjectNumber != parts.back().tpObjectNumber)
        return false;
    int f = parts.front().tpObjectNumber;
    return f >= 0 && f < static_cast<int>(rr->rrDocument->bdFields.size()) &&
           rr->rrDocument->bdFields[f].dfKind == DOCfkLISTTEXT;
}

int docRtfAddSpecial(RtfReader* rr, int kind, int object)
{
    if (rr->rrState.rgsDestination != RTFdestBODY)
        return 0;
    // A deleted or hidden tab, break or picture goes with that text; the
    // marks of fields and entries stay, so that every start keeps its end.
    if (docRtfTextNotShown(&rr->rrState) && kind != DOCkindFIELDSTART && kind != DOCkindFIELDEND &&
        kind != DOCkindXE && kind != DOCkindTC)
        return 0;
    if (docRtfFlushText(rr))
        return -1;
    DocTreeItem* para = docRtfCurrentParagraph(rr);
    if (!para)
        return -1;
    if ((kind == DOCkindPAGEBREAK || kind == DOCkindCOLUMNBREAK) && docRtfOnlyListText(rr, para))
    {
        // A break right after the list text belongs before it: the label
        // starts the new page with its text.
        return docSaveSpecialParticule(rr->rrDocument, para, 1, &rr->rrState.rgsTextAttribute,
                                       kind);
    }
    int attr = docTextAttributeNumber(rr->rrDocument, &rr->rrState.rgsTextAttribute);
    if (attr < 0)
        return -1;
    return docParaAppendSpecial(para, kind, attr, object);
}

static int docRtfAttachChild(DocTreeItem* parent, DocTreeItem* child)
{
    try
    {
        parent->biChildren.push_back(child);
    }
    catch (const std::bad_alloc&)
    {
        APP_LOG(parent->biChildren.size());
        return -1;
    }
    child->biParent = parent;
    child->biNumberInParent = static_cast<int>(parent->biChildren.size()) - 1;
    child->biInExternalItem = parent->biInExternalItem;
    docItemCountPlaced(child);
    return 0;
}

// Closes a table row: its cells take the row's properties; cells the row
// defines but that got no paragraph get an empty one.
static int docRtfFinishRowItem(RtfReader* rr, DocTreeItem* row, const RowProperties* props)
{
    row->biRowProperties = *props;
    row->biRowProperties->rpIsTableRow = 1;
    size_t want = row->biRowProperties->rpCells.size();
    while (row->biChildren.size() < want)
    {
        DocTreeItem* cell = docItemInsertChild(row, -1, DOClevCELL);
        if (!cell)
            return -1;
    }
    // More cells than definitions: repeat the last width step.
    while (row->biRowProperties->rpCells.size() < row->biChildren.size())
    {
        CellProperties cp;
        docCellPropertiesInit(&cp);
        int left = row->biRowProperties->rpCells.empty()
                       ? row->biRowProperties->rpLeftIndentTwips
                       : row->biRowProperties->rpCells.back().cpRightBoundaryTwips;
        cp.cpRightBoundaryTwips = left + 1440;
        if (docRowPropertiesInsertCell(row->biRowProperties.get(), -1, &cp, nullptr))
            return -1;
    }
    for (DocTreeItem* cell : row->biChildren)
    {
        if (cell->biChildren.empty() && !docAppendParagraph(cell, rr->rrTextAttrNr))
            return -1;
        for (DocTreeItem* para : cell->biChildren)
            if (para->biLevel == DOClevPARA)
                para->biParaProperties.ppInTable = 1;
    }
    return 0;
}

// Closes the tables inside cells from a depth on; a row that got no
// properties of its own keeps what it has.
static int docRtfFinishNested(RtfReader* rr, int depth)
{
    std::vector<RtfNestedTable>& nested = rr->rrTree.rtcNested;
    for (size_t i = nested.size(); i > 0 && static_cast<int>(i) + 1 >= depth; i--)
    {
        RtfNestedTable* nt = &nested[i - 1];
        if (nt->rntRow)
        {
            RowProperties rp = *nt->rntRow->biRowProperties;
            if (docRtfFinishRowItem(rr, nt->rntRow, &rp))
                return -1;
        }
        nested.pop_back();
    }
    return 0;
}

static int docRtfFinishRow(RtfReader* rr)
{
    if (docRtfFinishNested(rr, 2))
        return -1;
    DocTreeItem* row = rr->rrTree.rtcRow;
    if (!row)
        return 0;
    rr->rrTree.rtcRow = nullptr;
    rr->rrTree.rtcCell = nullptr;
    return docRtfFinishRowItem(rr, row, &rr->rrRowProperties);
}

static int docRtfParagraphDepth(const ParaProperties* pp)
{
    if (!pp->ppInTable)
        return 0;
    return std::min(std::max(pp->ppTableDepth, 1), DOC_MAX_TABLE_DEPTH);
}

// A row's next cell; past the cells a row may hold, the text goes on in
// its last one.
static DocTreeItem* docRtfNextCell(RtfReader* rr, DocTreeItem* row)
{
    if (row->biChildren.size() < DOC_MAX_CELLS)
        return docItemInsertChild(row, -1, DOClevCELL);
    if (rr->rrCellsRefused++ == 0)
        APP_LOG(row->biChildren.size(), DOC_MAX_CELLS, rr->rrCurrentLine);
    return row->biChildren.back();
}

// The cell that takes the table paragraphs of a depth, made when missing.
static DocTreeItem* docRtfCellAtDepth(RtfReader* rr, int depth)
{
    RtfTreeContext* tc = &rr->rrTree;
    if (depth <= 1)
    {
        if (!tc->rtcRow)
        {
            tc->rtcRow = docItemInsertChild(tc->rtcSection, -1, DOClevROW);
            if (!tc->rtcRow)
                return nullptr;
            tc->rtcRow->biRowProperties->rpIsTableRow = 1;
        }
        if (!tc->rtcCell)
            tc->rtcCell = docRtfNextCell(rr, tc->rtcRow);
        return tc->rtcCell;
    }
    DocTreeItem* outer = docRtfCellAtDepth(rr, depth - 1);
    if (!outer)
        return nullptr;
    if (static_cast<int>(tc->rtcNested.size()) < depth - 1)
        tc->rtcNested.resize(depth - 1, RtfNestedTable{nullptr, nullptr});
    RtfNestedTable* nt = &tc->rtcNested[depth - 2];
    if (!nt->rntRow)
    {
        // A row of the table inside the cell, after what the cell holds.
        DocTreeItem* row = new (std::nothrow) DocTreeItem;
        if (!row)
        {
            APP_LOG(row);
            return nullptr;
        }
        docItemInit(row, nullptr, 0, DOClevROW, outer->biInExternalItem);
        if (docRtfAttachChild(outer, row))
        {
            docItemFree(row);
            return nullptr;
        }
        row->biRowProperties->rpIsTableRow = 1;
        nt->rntRow = row;
    }
    if (!nt->rntCell)
        nt->rntCell = docRtfNextCell(rr, nt->rntRow);
    return nt->rntCell;
}

// Puts the paragraph being read into the tree: into the table cell of its
// depth when it is a table paragraph, else into a row of its own.
void docRtfSectProperties(SectProperties* sp, const RtfReader* rr)
{
    if (rr->rrSectSet)
        *sp = rr->rrSectProperties;
    else
        docSectPropertiesFromDocument(sp, &rr->rrDocument->bdProperties);
}

// Frees a paragraph that never joined the tree; a note that refers to it
// is left without a reference rather than with a dangling one.
static void docRtfDropParagraph(RtfReader* rr, DocTreeItem* para)
{
    for (std::pair<DocTreeItem*, int>& ref : rr->rrNoteReferences)
        if (ref.first == para)
            ref = {nullptr, -1};
    docItemFree(para);
}

static int docRtfPlaceParagraph(RtfReader* rr, DocTreeItem* para)
{
    // The paragraph is complete: the room its text and particules grew
    // into is given back (a quarter of them on average, for every paragraph
    // of a long document).
    para->biParaParticules.shrink_to_fit();
    para->biParaString.shrink_to_fit();
    RtfTreeContext* tc = &rr->rrTree;
    if (tc->rtcSection->biInExternalItem == DOCinBODY)
        docRtfSectProperties(tc->rtcSection->biSectProperties.get(), rr);
    if (!rr->rrSectParagraphNumbers.empty() && rr->rrSavedTrees.empty())
    {
        if (!tc->rtcSection->biSectParagraphNumbers.empty())
            APP_LOG(tc->rtcSection->biSectParagraphNumbers.size());
        tc->rtcSection->biSectParagraphNumbers.swap(rr->rrSectParagraphNumbers);
        rr->rrSectParagraphNumbers.clear();
    }
    int depth = docRtfParagraphDepth(&para->biParaProperties);
    if (depth > 0)
    {
        // A table inside a cell ends where a paragraph of a shallower table comes.
        if (docRtfFinishNested(rr, depth + 1))
            return -1;
        DocTreeItem* cell = docRtfCellAtDepth(rr, depth);
        if (!cell)
            return -1;
        return docRtfAttachChild(cell, para);
    }
    if (tc->rtcRow && docRtfFinishRow(rr))
        return -1;
    DocTreeItem* row = docItemInsertChild(tc->rtcSection, -1, DOClevROW);
    if (!row)
        return -1;
    DocTreeItem* cell = docItemInsertChild(row, -1, DOClevCELL);
    if (!cell)
        return -1;
    return docRtfAttachChild(cell, para);
}

// The end of a row of a table inside a cell: its properties are those read
// in the group around the word.
int docRtfNestedRowEnd(RtfReader* rr)
{
    if (rr->rrState.rgsDestination != RTFdestNESTPROPS && rr->rrState.rgsDestination != RTFdestBODY)
        return 0;
    if (docRtfFlushText(rr))
        return -1;
    int depth = std::max(docRtfParagraphDepth(&rr->rrState.rgsParaProperties), 2);
    RtfTreeContext* tc = &rr->rrTree;
    if (tc->rtcParagraph && !tc->rtcParagraph->biParaString.empty())
    {
        DocTreeItem* para = tc->rtcParagraph;
        tc->rtcParagraph = nullptr;
        para->biParaProperties = rr->rrState.rgsParaProperties;
        para->biParaProperties.ppInTable = 1;
        para->biParaProperties.ppTableDepth = depth;
        if (docRtfPlaceParagraph(rr, para))
        {
            docItemFree(para);
            return -1;
        }
    }
    if (docRtfFinishNested(rr, depth + 1))
        return -1;
    if (static_cast<int>(tc->rtcNested.size()) < depth - 1)
        return 0;
    RtfNestedTable* nt = &tc->rtcNested[depth - 2];
    if (nt->rntRow && docRtfFinishRowItem(rr, nt->rntRow, &rr->rrNestRowProperties))
        return -1;
    nt->rntRow = nullptr;
    nt->rntCell = nullptr;
    return 0;
}

// A list paragraph without the label the document gives gets one from the
// list's level; every list paragraph counts for the numbers after it.
static int docRtfNumberListParagraph(RtfReader* rr, DocTreeItem* para)
{
    const ParaProperties* pp = &para->biParaProperties;
    if (pp->ppListOverride <= 0)
        return 0;
    ListOverride* lo = nullptr;
    DocumentList* dl = nullptr;
    const ListLevel* level = nullptr;
    int startAt[DLmaxLEVELS], style[DLmaxLEVELS], numbers[DLmaxLEVELS];
    int ilvl = std::min(std::max(pp->ppListLevel, 0), DLmaxLEVELS - 1);
    // A paragraph that names a list the document lacks is only not numbered.
    if (docListOverrideLookup(&lo, &dl, rr->rrDocument, pp->ppListOverride) ||
        docListEffectiveLevel(startAt, style, &level, ilvl, dl, lo))
        return 0;
    int noRestart[DLmaxLEVELS];
    docListNoRestartLevels(noRestart, dl, lo);
    // Paragraphs come in document order, so counting them gives the numbers
    // their number tree gives once the body is complete.
    if (para->biInExternalItem == DOCinBODY)
    {
        if (docListNumberParagraph(numbers, lo, startAt, ilvl, noRestart))
            return 0;
    }
    else
    {
        auto found = rr->rrTreeListPositions.find(pp->ppListOverride);
        ListOverride counter;
        docListOverrideInit(&counter);
        if (found != rr->rrTreeListPositions.end())
            std::copy(found->second.begin(), found->second.end(), counter.loPositions);
        if (docListNumberParagraph(numbers, &counter, startAt, ilvl, noRestart))
            return 0;
        std::array<int, DLmaxLEVELS>& kept = rr->rrTreeListPositions[pp->ppListOverride];
        std::copy(counter.loPositions, counter.loPositions + DLmaxLEVELS, kept.begin());
    }
    // Indents the paragraph does not set itself come from its list level.
    ParaProperties* ppw = &para->biParaProperties;
    if (!(ppw->ppIndentsGiven & PPindentLEFT))
        ppw->ppLeftIndentTwips = level->dllLeftIndent;
    if (!(ppw->ppIndentsGiven & PPindentFIRST))
        ppw->ppFirstIndentTwips = level->dllFirstIndent;
    docListLevelAddTabStops(level, ppw);
    for (const ParaParticule& tp : para->biParaParticules)
        if (tp.tpKind == DOCkindFIELDSTART &&
            rr->rrDocument->bdFields[tp.tpObjectNumber].dfKind == DOCfkLISTTEXT)
            return 0;
    std::string label;
    if (docListLevelFormatText(label, ilvl, numbers, style, level))
        return 0;
    int f = docRtfStartField(rr, DOCfkLISTTEXT, std::string());
    if (f < 0)
        return 0;
    int attr = para->biParaParticules.empty() ? rr->rrTextAttrNr : para->biParaParticules[0].tpTextAttrNr;
    DocTreeItem head;
    docItemInit(&head, nullptr, 0, DOClevPARA, para->biInExternalItem);
    if (docParaAppendSpecial(&head, DOCkindFIELDSTART, attr, f) ||
        (!label.empty() && docParaAppendText(&head, label.data(), static_cast<int>(label.size()), attr)) ||
        (level->dllFollow == 0 && docParaAppendSpecial(&head, DOCkindTAB, attr, -1)) ||
        (level->dllFollow == 1 && docParaAppendText(&head, " ", 1, attr)) ||
        docParaAppendSpecial(&head, DOCkindFIELDEND, attr, f))
    {
        docItemClean(&head);
        return -1;
    }
    int shift = static_cast<int>(head.biParaString.size());
    for (ParaParticule& tp : para->biParaParticules)
        tp.tpStroff += shift;
    para->biParaString.insert(0, head.biParaString);
    para->biParaParticules.insert(para->biParaParticules.begin(), head.biParaParticules.begin(),
                                  head.biParaParticules.end());
    docItemClean(&head);
    return 0;
}

// A paragraph, cell, row or section end. kind: DOClevPARA, DOClevCELL,
// DOClevROW or DOClevSECT.
// The section ends; the next one starts with the section words read since.
static int endSection(RtfReader* rr)
{
    RtfTreeContext* tc = &rr->rrTree;
    if (tc->rtcRow && docRtfFinishRow(rr))
        return -1;
    if (tc->rtcSection->biParent)
    {
        docRtfSectProperties(tc->rtcSection->biSectProperties.get(), rr);
        DocTreeItem* sect = docItemInsertChild(tc->rtcSection->biParent, -1, DOClevSECT);
        if (!sect)
            return -1;
        tc->rtcSection = sect;
    }
    return 0;
}

// A bookmark still open when the paragraph it starts in ends ends there,
// the latest first, so that it never reaches into another paragraph. The
// bookmarks of a paragraph that holds a note stay open while the note's
// paragraphs end.
static int docRtfEndParagraphBookmarks(RtfReader* rr, DocTreeItem* para)
{
    for (size_t i = rr->rrOpenBookmarks.size(); i > 0; i--)
    {
        int f = rr->rrOpenBookmarks[i - 1];
        bool startsHere = false;
        for (const ParaParticule& tp : para->biParaParticules)
            if (tp.tpKind == DOCkindFIELDSTART && tp.tpObjectNumber == f)
                startsHere = true;
        if (!startsHere)
            continue;
        int attr = docTextAttributeNumber(rr->rrDocument, &rr->rrState.rgsTextAttribute);
        if (attr < 0 || docParaAppendSpecial(para, DOCkindFIELDEND, attr, f))
            return -1;
        rr->rrOpenBookmarks.erase(rr->rrOpenBookmarks.begin() + (i - 1));
    }
    return 0;
}

int docRtfParagraphEnd(RtfReader* rr, int kind)
{
    if (rr->rrState.rgsDestination != RTFdestBODY)
        return 0;
    if (docRtfFlushText(rr))
        return -1;
    RtfTreeContext* tc = &rr->rrTree;
    if (kind == DOClevROW)
    {
        // A row end after its last cell's end: nothing pending but the row.
        if (tc->rtcParagraph && (!tc->rtcParagraph->biParaString.empty() || !tc->rtcRow))
        {
            DocTreeItem* para = tc->rtcParagraph;
            tc->rtcParagraph = nullptr;
            para->biParaProperties = rr->rrState.rgsParaProperties;
            para->biParaProperties.ppInTable = 1;
            para->biParaProperties.ppTableDepth = 1;
            if (docRtfPlaceParagraph(rr, para))
            {
                docItemFree(para);
                return -1;
            }
        }
        else if (tc->rtcParagraph)
        {
            docRtfDropParagraph(rr, tc->rtcParagraph);
            tc->rtcParagraph = nullptr;
        }
        if (!tc->rtcRow)
        {
            tc->rtcRow = docItemInsertChild(tc->rtcSection, -1, DOClevROW);
            if (!tc->rtcRow)
                return -1;
        }
        return docRtfFinishRow(rr);
    }
    // A section end right after a paragraph end ("\\par\\sect") ends the
    // section with that paragraph, as the office suite reads it: no empty
    // paragraph takes a line at the end of the section.
    if (kind == DOClevSECT && !tc->rtcParagraph && !tc->rtcRow &&
        !tc->rtcSection->biChildren.empty() &&
        !tc->rtcSection->biChildren.back()->biRowProperties->rpIsTableRow)
        return endSection(rr);
    DocTreeItem* para = docRtfCurrentParagraph(rr);
    if (!para)
        return -1;
    tc->rtcParagraph = nullptr;
    para->biParaProperties = rr->rrState.rgsParaProperties;
    if (kind == DOClevCELL)
        para->biParaProperties.ppInTable = 1;
    if (para->biParaParticules.empty())
    {
        int attr = docTextAttributeNumber(rr->rrDocument, &rr->rrState.rgsTextAttribute);
        docParaAppendText(para, "", 0, attr);
        ParaParticule tp = {.tpStroff = 0,
                            .tpStrlen = 0,
                            .tpKind = DOCkindTEXT,
                            .tpObjectNumber = -1,
                            .tpTextAttrNr = attr,
                            .tpLayoutData = 0};
        para->biParaParticules.push_back(tp);
    }
    else if (int last = para->biParaParticules.back().tpKind; last == DOCkindLINEBREAK ||
                                                            last == DOCkindPAGEBREAK ||
                                                            last == DOCkindCOLUMNBREAK)
    {
        // The line after a closing break has a place for the caret to stand.
        const ParaParticule& brk = para->biParaParticules.back();
        ParaParticule tp = {.tpStroff = brk.tpStroff + brk.tpStrlen,
                            .tpStrlen = 0,
                            .tpKind = DOCkindTEXT,
                            .tpObjectNumber = -1,
                            .tpTextAttrNr = brk.tpTextAttrNr,
                            .tpLayoutData = 0};
        para->biParaParticules.push_back(tp);
    }
    if (docRtfEndParagraphBookmarks(rr, para) || docRtfNumberListParagraph(rr, para) ||
        docRtfPlaceParagraph(rr, para))
    {
        docItemFree(para);
        return -1;
    }
    if (kind == DOClevCELL)
    {
        int depth = docRtfParagraphDepth(&para->biParaProperties);
        if (depth >= 2 && static_cast<int>(tc->rtcNested.size()) >= depth - 1)
            tc->rtcNested[depth - 2].rntCell = nullptr;
        else
            tc->rtcCell = nullptr;
    }
    if (kind == DOClevSECT)
        return endSection(rr);
    return 0;
}

int docRtfStartNote(RtfReader* rr, int isEndnote)
{
    if (docRtfFlushText(rr))
        return -1;
    if (rr->rrDocument->bdNotes.size() >= DOC_MAX_OBJECTS)
    {
        if (rr->rrNotesRefused++ == 0)
            APP_LOG(rr->rrDocument->bdNotes.size(), DOC_MAX_OBJECTS, rr->rrCurrentLine);
        return 1;
    }
    DocTreeItem* root = new (std::nothrow) DocTreeItem;
    if (!root)
        return -1;
    docItemInit(root, nullptr, 0, DOClevSECT, isEndnote ? DOCinENDNOTE : DOCinFOOTNOTE);
    // A note's text is laid out on the page of the section that refers to it.
    docRtfSectProperties(root->biSectProperties.get(), rr);
    root->biSectProperties->spBreakKind = DOCsbkNONE;
    std::pair<DocTreeItem*, int> reference(nullptr, -1);
    // A note right after an automatic mark is numbered; one after a mark of
    // its own text is not, and takes no number from the others.
    int autoNumber = 1;
    if (rr->rrSavedTrees.empty())
    {
        DocTreeItem* para = docRtfCurrentParagraph(rr);
        if (!para)
            return -1;
        reference = {para, static_cast<int>(para->biParaString.size())};
        const std::vector<ParaParticule>& parts = para->biParaParticules;
        const ParaParticule* last = parts.empty() ? nullptr : &parts.back();
        autoNumber = last && last->tpKind == DOCkindFIELDEND && last->tpObjectNumber >= 0 &&
                     last->tpObjectNumber < static_cast<int>(rr->rrDocument->bdFields.size()) &&
                     rr->rrDocument->bdFields[last->tpObjectNumber].dfKind == DOCfkCHFTN;
    }
    DocNote dn;
    noteInit(&dn, autoNumber, -1, -1, -1);
    dn.dnIsEndnote = isEndnote;
    dn.dnExternalItemKind = isEndnote ? DOCinENDNOTE : DOCinFOOTNOTE;
    dn.dnExternalItem.eiItem = root;
    root->biSectTreeScope.ssNoteIndex = static_cast<int>(rr->rrDocument->bdNotes.size());
    rr->rrDocument->bdNotes.push_back(dn);
    rr->rrNoteReferences.push_back(reference);
    rr->rrSavedTrees.push_back(rr->rrTree);
    rr->rrTreeListPositions.clear();
    rr->rrTree = RtfTreeContext{root, nullptr, nullptr, nullptr, {}};
    rr->rrState.rgsNote = 1;
    rr->rrState.rgsDestination = RTFdestBODY;
    return 0;
}

// A header, footer or note separator: its text goes into a tree of its own,
// after what an earlier group of the same kind gave.
int docRtfStartExternalItem(RtfReader* rr, int kind)
{
    if (docRtfFlushText(rr))
        return -1;
    DocTreeItem** slot = nullptr;
    DocTreeItem* sect = rr->rrTree.rtcSection;
    if (kind >= DOCinSECT_HEADER && kind <= DOCinRIGHT_FOOTER)
        slot = &sect->biSectExternalItems[kind - DOCinSECT_HEADER].eiItem;
    else if (kind >= DOCinFTNSEP && kind <= DOCinAFTNCN)
        slot = &rr->rrDocument->bdSeparators[kind - DOCinFTNSEP].eiItem;
    else
    {
        APP_LOG(kind);
        return -1;
    }
    if (!*slot)
    {
        *slot = new (std::nothrow) DocTreeItem;
        if (!*slot)
            return -1;
        docItemInit(*slot, nullptr, 0, DOClevSECT, kind);
        if (kind >= DOCinFTNSEP)
        {
            docRtfSectProperties((*slot)->biSectProperties.get(), rr);
            (*slot)->biSectProperties->spBreakKind = DOCsbkNONE;
        }
        if (kind <= DOCinRIGHT_FOOTER)
        {
            if (sect->biInExternalItem == DOCinBODY)
                docRtfSectProperties(sect->biSectProperties.get(), rr);
            (*slot)->biSectProperties = sect->biSectProperties;
            (*slot)->biSectProperties->spBreakKind = DOCsbkNONE;
            (*slot)->biSectTreeScope.ssSectNr = sect->biNumberInParent;
        }
    }
    rr->rrSavedTrees.push_back(rr->rrTree);
    rr->rrTreeListPositions.clear();
    rr->rrTree = RtfTreeContext{*slot, nullptr, nullptr, nullptr, {}};
    rr->rrState.rgsNote = 1;
    rr->rrState.rgsExternal = kind;
    rr->rrState.rgsDestination = RTFdestBODY;
    docParaPropertiesInit(&rr->rrState.rgsParaProperties);
    return 0;
}

// Ends the text of the note whose group closes: its last paragraph and row.
static int docRtfFinishTree(RtfReader* rr)
{
    if (docRtfFlushText(rr))
        return -1;
    RtfTreeContext* tc = &rr->rrTree;
    if (tc->rtcParagraph)
    {
        DocTreeItem* para = tc->rtcParagraph;
        if (para->biParaParticules.empty() && tc->rtcSection->biChildren.size() > 0)
        {
            docRtfDropParagraph(rr, para);
            tc->rtcParagraph = nullptr;
        }
        else
        {
            tc->rtcParagraph = nullptr;
            para->biParaProperties = rr->rrState.rgsParaProperties;
            if (para->biParaParticules.empty())
            {
                ParaParticule tp = {.tpStroff = 0,
                                    .tpStrlen = 0,
                                    .tpKind = DOCkindTEXT,
                                    .tpObjectNumber = -1,
                                    .tpTextAttrNr = rr->rrTextAttrNr,
                                    .tpLayoutData = 0};
                para->biParaParticules.push_back(tp);
            }
            if (docRtfPlaceParagraph(rr, para))
            {
                docItemFree(para);
                return -1;
            }
        }
    }
    if (tc->rtcRow)
        return docRtfFinishRow(rr);
    return 0;
}

int docRtfStartField(RtfReader* rr, int kind, const std::string& instruction)
{
    if (rr->rrDocument->bdFields.size() >= DOC_MAX_FIELDS)
    {
        if (rr->rrFieldsRefused++ == 0)
            APP_LOG(rr->rrDocument->bdFields.size(), DOC_MAX_FIELDS, rr->rrCurrentLine);
        return -1;
    }
    DocField df;
    df.dfKind = kind;
    df.dfInstruction = instruction;
    df.dfPage = -1;
    rr->rrDocument->bdFields.push_back(df);
    return static_cast<int>(rr->rrDocument->bdFields.size()) - 1;
}

std::string docBookmarkNameBound(const std::string& name)
{
    size_t at = 0;
    int characters = 0;
    while (at < name.size() && characters < DOCmaxBOOKMARK)
    {
        at++;
        while (at < name.size() && (static_cast<unsigned char>(name[at]) & 0xC0) == 0x80)
            at++;
        characters++;
    }
    if (at < name.size())
        APP_LOG(name.size(), DOCmaxBOOKMARK);
    return name.substr(0, at);
}

// A text that RTF ends with a ";": without it.
static void docRtfDropSemicolon(std::string& s)
{
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    if (!s.empty() && s.back() == ';')
        s.pop_back();
}

// The style, list, level or override whose group closes goes where it belongs.
static int docRtfCloseDestination(RtfReader* rr)
{
    RtfGroupState* st = &rr->rrState;
    DocBuffer* bd = rr->rrDocument;
    int outer = rr->rrStack.empty() ? RTFdestBODY : rr->rrStack.back().rgsDestination;
    switch (st->rgsOpened)
    {
    case RTFdestSTYLE:
    {
        DocumentStyle* ds = &rr->rrStyle;
        if (ds->dsLevel < 0)
        {
            // A style without \s is paragraph style 0.
            ds->dsLevel = DOClevPARA;
            ds->dsStyleNumber = 0;
        }
        int n = ds->dsStyleNumber;
        if (n < 0 || n >= DOC_MAX_STYLES)
        {
            APP_LOG(n);
            return 0;
        }
        docRtfDropSemicolon(ds->dsName);
        ds->dsParaProperties = st->rgsParaProperties;
        ds->dsTextAttribute = st->rgsTextAttribute;
        {
            // The style sets what its words moved away from the defaults.
            ParaProperties defaults;
            docParaPropertiesInit(&defaults);
            docParaPropertyDifference(&ds->dsParaMask, &defaults, &ds->dsParaProperties);
        }
        DocumentStyle* slot = styleSheetInsert(&bd->bdStyles, n);
        // The style keeps only the paragraph properties it sets.
        if (!slot || documentStyleCopy(slot, ds))
            return -1;
        docStyleInit(ds);
        return 0;
    }
    case RTFdestLISTNAME:
        docRtfDropSemicolon(rr->rrListStyleName ? rr->rrList.dlListStyleName
                                                : rr->rrList.dlListName);
        return 0;
    case RTFdestLEVELTEXT:
    case RTFdestLEVELNUMBERS:
    {
        std::vector<uint32_t>& t = rr->rrLevelText;
        if (!t.empty() && t.back() == ';')
            t.pop_back();
        if (st->rgsOpened == RTFdestLEVELTEXT)
            rr->rrLevel.dllText = t;
        else
        {
            rr->rrLevel.dllNumbers.clear();
            for (uint32_t v : t)
                if (v < 256)
                    rr->rrLevel.dllNumbers.push_back(static_cast<unsigned char>(v));
        }
        t.clear();
        return 0;
    }
    case RTFdestLISTLEVEL:
        rr->rrLevel.dllLeftIndent = st->rgsParaProperties.ppLeftIndentTwips;
        rr->rrLevel.dllFirstIndent = st->rgsParaProperties.ppFirstIndentTwips;
        rr->rrLevel.dllTabStops = st->rgsParaProperties.ppTabStopList;
        rr->rrLevel.dllTextAttribute = st->rgsTextAttribute;
        if (outer == RTFdestLIST && rr->rrList.dlLevels.size() < DLmaxLEVELS)
            rr->rrList.dlLevels.push_back(rr->rrLevel);
        else if (outer == RTFdestLFOLEVEL)
            rr->rrLfoLevel.lolLevel = rr->rrLevel;
        docListLevelInit(&rr->rrLevel);
        return 0;
    case RTFdestLIST:
        if (bd->bdLists.size() >= DOC_MAX_LISTS)
        {
            APP_LOG(bd->bdLists.size());
            return 0;
        }
        bd->bdLists.push_back(rr->rrList);
        docListInit(&rr->rrList);
        return 0;
    case RTFdestLFOLEVEL:
        if (rr->rrOverride.loLevels.size() < DLmaxLEVELS)
            rr->rrOverride.loLevels.push_back(rr->rrLfoLevel);
        return 0;
    case RTFdestSHAPEPROP:
        return docRtfFinishShapeProperty(rr);
    case RTFdestPNSECLVL:
    {
        // The level goes to the section whose paragraphs come next.
        int level = rr->rrPnSectionLevel;
        rr->rrPnSectionLevel = -1;
        if (level < 0 || level >= PN_MAX_LEVELS)
            return 0;
        if (static_cast<int>(rr->rrSectParagraphNumbers.size()) <= level)
        {
            ParagraphNumber empty;
            docParagraphNumberInit(&empty);
            rr->rrSectParagraphNumbers.resize(level + 1, empty);
        }
        rr->rrSectParagraphNumbers[level] = rr->rrParagraphNumber;
        rr->rrSectParagraphNumbers[level].pnLevel = level;
        docParagraphNumberInit(&rr->rrParagraphNumber);
        return 0;
    }
    case RTFdestOVERRIDE:
    {
        int n = rr->rrOverrideNumber;
        // Number 0 means no list.
        if (n <= 0 || n >= DOC_MAX_LISTS)
        {
            APP_LOG(n);
            return 0;
        }
        if (static_cast<int>(bd->bdListOverrides.size()) <= n)
        {
            ListOverride empty;
            docListOverrideInit(&empty);
            bd->bdListOverrides.resize(n + 1, empty);
        }
        bd->bdListOverrides[n] = rr->rrOverride;
        docListOverrideInit(&rr->rrOverride);
        return 0;
    }
    default:
        return 0;
    }
}

// Closing a group: what the group opened ends, and the state comes back.
static int docRtfPopGroup(RtfReader* rr)
{
    RtfGroupState* st = &rr->rrState;
    // A font entry without its ";" ends with its group.
    if (st->rgsFontGroup && rr->rrFontNumber >= 0 && docRtfFinishFont(rr))
        return -1;
    if (docRtfFlushRaw(rr))
        return -1;
    if (st->rgsObject && rr->rrObjectOpen && docRtfFinishObject(rr))
        return -1;
    if (st->rgsPicture && st->rgsDestination == RTFdestPICT)
    {
        RtfGroupState saved = *st;
        st->rgsDestination = RTFdestBODY;
        // The picture counts as one character of the paragraph.
        int dest = rr->rrStack.empty() ? RTFdestBODY : rr->rrStack.back().rgsDestination;
        if (dest == RTFdestBODY && rr->rrObject.ioKind != DOCokUNKNOWN && !docRtfTextNotShown(&saved))
        {
            // The result picture of an embedded object carries the object.
            if ((rr->rrObjectOpen && docRtfObjectTakesPicture(rr, &rr->rrObject)) ||
                docRtfPlaceObject(rr, &rr->rrObject))
                return -1;
        }
        else if (dest == RTFdestSHAPEVALUE && docRtfShapePicture(rr))
            return -1;
        docObjectClean(&rr->rrObject);
        docObjectInit(&rr->rrObject);
        *st = saved;
    }
    if (st->rgsDestination == RTFdestBOOKMARKSTART || st->rgsDestination == RTFdestBOOKMARKEND)
    {
        // A bookmark name keeps its first DOCmaxBOOKMARK characters.
        std::string name = docBookmarkNameBound(rr->rrCollect);
        rr->rrCollect.clear();
        int isStart = st->rgsDestination == RTFdestBOOKMARKSTART;
        if (rr->rrStack.empty() || rr->rrStack.back().rgsDestination != RTFdestBODY)
            ;
        else if (isStart)
        {
            st->rgsDestination = RTFdestBODY;
            int f = docRtfStartField(rr, DOCfkBOOKMARK, name);
            if (f >= 0 && docRtfAddSpecial(rr, DOCkindFIELDSTART, f))
                return -1;
            if (f >= 0)
                rr->rrOpenBookmarks.push_back(f);
        }
        else
        {
            // Only a bookmark still open ends, and only once.
            for (size_t i = 0; i < rr->rrOpenBookmarks.size(); i++)
            {
                int f = rr->rrOpenBookmarks[i];
                if (rr->rrDocument->bdFields[f].dfInstruction == name)
                {
                    st->rgsDestination = RTFdestBODY;
                    rr->rrOpenBookmarks.erase(rr->rrOpenBookmarks.begin() + i);
                    if (docRtfAddSpecial(rr, DOCkindFIELDEND, f))
                        return -1;
                    break;
                }
            }
        }
    }
    if (st->rgsDestination == RTFdestFLDINST && !rr->rrStack.empty() &&
        rr->rrStack.back().rgsDestination != RTFdestFLDINST)
    {
        for (size_t i = rr->rrStack.size(); i > 0; i--)
        {
            int f = rr->rrStack[i - 1].rgsFieldIndex;
            if (f >= 0)
            {
                DocField* df = &rr->rrDocument->bdFields[f];
                df->dfInstruction = rr->rrCollect;
                df->dfKind = docRtfFieldKind(df->dfInstruction);
                break;
            }
        }
        rr->rrCollect.clear();
    }
    if (st->rgsIndexEntry >= 0 && st->rgsIndexEntry < static_cast<int>(rr->rrDocument->bdFields.size()))
    {
        rr->rrDocument->bdFields[st->rgsIndexEntry].dfInstruction = rr->rrCollect;
        rr->rrCollect.clear();
    }
    if (st->rgsListText >= 0)
    {
        st->rgsDestination = RTFdestBODY;
        if (docRtfAddSpecial(rr, DOCkindFIELDEND, st->rgsListText))
            return -1;
    }
    if (st->rgsFieldIndex >= 0)
    {
        // A field without a result still gets its two marks.
        int f = st->rgsFieldIndex;
        int dest = rr->rrStack.empty() ? RTFdestBODY : rr->rrStack.back().rgsDestination;
        if (dest == RTFdestBODY)
        {
            st->rgsDestination = RTFdestBODY;
            if (!st->rgsFieldStarted && docRtfAddSpecial(rr, DOCkindFIELDSTART, f))
                return -1;
            if (docRtfAddSpecial(rr, DOCkindFIELDEND, f))
                return -1;
        }
    }
    if (st->rgsDestination == RTFdestREVTBL && !rr->rrCollect.empty())
    {
        // Each group of the table names one author, its ";" kept.
        std::vector<std::string>& authors = rr->rrDocument->bdProperties.dpRevisionAuthors;
        if (authors.size() < DOC_MAX_AUTHORS)
            authors.push_back(rr->rrCollect);
        rr->rrCollect.clear();
    }
    if (st->rgsOpened >= 0 && docRtfCloseDestination(rr))
        return -1;
    if (st->rgsNote)
    {
        if (docRtfFinishTree(rr))
            return -1;
        if (!rr->rrSavedTrees.empty())
        {
            rr->rrTree = rr->rrSavedTrees.back();
            rr->rrSavedTrees.pop_back();
        }
    }
    if (st->rgsShapeOpened && docRtfFinishShape(rr))
        return -1;
    if (rr->rrStack.empty())
        return 1;
    if (docRtfPushText(rr))
        return -1;
    *st = rr->rrStack.back();
    rr->rrStack.pop_back();
    return 0;
}

static int docRtfPushGroup(RtfReader* rr)
{
    if (docRtfFlushRaw(rr))
        return -1;
    rr->rrStack.push_back(rr->rrState);
    RtfGroupState* st = &rr->rrState;
    st->rgsOpened = -1;
    st->rgsExternal = 0;
    if (st->rgsDestination == RTFdestSTYLESHEET)
    {
        // Each group of the style sheet is one style.
        st->rgsDestination = RTFdestSTYLE;
        st->rgsOpened = RTFdestSTYLE;
        docStyleInit(&rr->rrStyle);
        docParaPropertiesInit(&st->rgsParaProperties);
        docRtfResetTextAttribute(rr, &st->rgsTextAttribute);
    }
    st->rgsFieldIndex = -1;
    st->rgsFieldStarted = 0;
    st->rgsListText = -1;
    st->rgsIndexEntry = -1;
    st->rgsPicture = 0;
    st->rgsObject = 0;
    st->rgsNote = 0;
    st->rgsFontGroup = 0;
    st->rgsShapeOpened = 0;
    return 0;
}

static int hexValue(int c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads a control word after its backslash and applies it. 0, or -1.
static int docRtfReadControl(RtfReader* rr)
{
    SioInputStream* sis = rr->rrSis;
    int c = sioInputGetCharacter(sis);
    // A backslash at the end of the input ends it.
    if (c == EOF)
        return 0;
    if (c == '\'')
    {
        int h1 = hexValue(sioInputGetCharacter(sis));
        int h2 = hexValue(sioInputGetCharacter(sis));
        if (h1 < 0 || h2 < 0)
        {
            APP_LOG(h1, h2);
            return 0; // a broken escape is dropped
        }
        if (rr->rrState.rgsDestination == RTFdestPICT || rr->rrState.rgsDestination == RTFdestOBJDATA)
            return 0;
        return docRtfAddByte(rr, h1 * 16 + h2);
    }
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
    {
        rr->rrWord[0] = static_cast<char>(c);
        rr->rrWord[1] = 0;
        rr->rrHasParameter = 0;
        rr->rrParameter = 0;
        if (c == '\r' || c == '\n')
            strcpy(rr->rrWord, "par");
        if (rr->rrSkipCount > 0 && c != '*')
        {
            rr->rrSkipCount--;
            return 0;
        }
        return docRtfApplyControlWord(rr);
    }
    // A word longer than any word is read to its end and then ignored.
    int n = 0;
    while ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
    {
        if (n < RTF_MAX_WORD)
            rr->rrWord[n] = static_cast<char>(c);
        n++;
        c = sioInputGetCharacter(sis);
    }
    bool tooLong = n > RTF_MAX_WORD;
    rr->rrWord[std::min(n, RTF_MAX_WORD)] = 0;
    rr->rrHasParameter = 0;
    rr->rrParameter = 0;
    int negative = 0;
    if (c == '-')
    {
        negative = 1;
        c = sioInputGetCharacter(sis);
    }
    if (c >= '0' && c <= '9')
    {
        // Any number of digits; the value is clamped to the 32-bit range.
        long long v = 0;
        while (c >= '0' && c <= '9')
        {
            if (v <= INT_MAX)
                v = v * 10 + (c - '0');
            c = sioInputGetCharacter(sis);
        }
        if (v > INT_MAX)
            v = INT_MAX;
        rr->rrHasParameter = 1;
        rr->rrParameter = static_cast<int>(negative ? -v : v);
    }
    else if (negative)
        sioInputUnget(sis);
    if (c != ' ' && c != EOF)
        sioInputUnget(sis);
    if (tooLong)
    {
        APP_LOG(rr->rrWord, n, RTF_MAX_WORD, rr->rrCurrentLine);
        return 0;
    }
    if (rr->rrSkipCount > 0 && strcmp(rr->rrWord, "bin") != 0)
    {
        rr->rrSkipCount--;
        return 0;
    }
    return docRtfApplyControlWord(rr);
}

// The office suite keeps widows and orphans from the paragraphs that say
// nothing of it when the document asks for that (\widowctrl).
static void docRtfDocumentWidowControl(DocTreeItem* item, int widowControl)
{
    if (item->biLevel == DOClevPARA && !item->biParaProperties.ppWidowControlGiven)
        item->biParaProperties.ppWidowControl = widowControl;
    for (DocTreeItem* child : item->biChildren)
        docRtfDocumentWidowControl(child, widowControl);
}

// Paragraph counts, table marks and note references of the finished tree,
// and its paragraphs' widow control.
static void docRtfFinishTreeCounts(DocTreeItem* root, const DocBuffer* bd)
{
    docRtfDocumentWidowControl(root, bd->bdProperties.dpWidowControl);
    docTreeCountParagraphs(root);
    for (DocTreeItem* sect : root->biChildren)
        if (sect->biLevel == DOClevSECT)
            docSectMarkTableRows(sect);
}

static int docRtfFinishDocument(RtfReader* rr)
{
    DocBuffer* bd = rr->rrDocument;
    docRtfFinishTreeCounts(&bd->bdItem, bd);
    if (docListRestartWhereLabelsSay(bd) || docListNumberTreesFromBody(bd))
        return -1;
    for (DocTreeItem* sect : bd->bdItem.biChildren)
        for (ExternalItem& ei : sect->biSectExternalItems)
            if (ei.eiItem)
                docRtfFinishTreeCounts(ei.eiItem, bd);
    for (ExternalItem& ei : bd->bdSeparators)
        if (ei.eiItem)
            docRtfFinishTreeCounts(ei.eiItem, bd);
    for (size_t i = 0; i < bd->bdNotes.size(); i++)
    {
        DocNote* dn = &bd->bdNotes[i];
        if (dn->dnExternalItem.eiItem)
            docRtfFinishTreeCounts(dn->dnExternalItem.eiItem, bd);
        DocTreeItem* para = i < rr->rrNoteReferences.size() ? rr->rrNoteReferences[i].first : nullptr;
        if (!para || para->biLevel != DOClevPARA || !para->biParent)
            continue;
        dn->dnParaNr = docParagraphNumberFromCounts(para);
        dn->dnStroff = rr->rrNoteReferences[i].second;
        DocTreeItem* sect = docItemSection(para);
        dn->dnSectNr = sect ? sect->biNumberInParent : -1;
    }
    int changed = 0;
    docRenumberNotes(&changed, bd);
    // Notes stand under a rule even when the document names none.
    bool footnotes = false, endnotes = false;
    for (const DocNote& dn : bd->bdNotes)
        if (dn.dnExternalItem.eiItem)
            (dn.dnIsEndnote ? endnotes : footnotes) = true;
    if ((footnotes && docMakeNoteSeparator(bd, DOCinFTNSEP)) ||
        (endnotes && docMakeNoteSeparator(bd, DOCinAFTNSEP)))
        return -1;
    return 0;
}

static DocBuffer* docRtfFail(RtfReader* rr)
{
    // Top-level shapes still being read belong to no paragraph yet; they are
    // told apart from their children before any of them goes.
    std::vector<DocShape*> open;
    auto topLevel = [&open](const RtfGroupState& gs) {
        if (gs.rgsShapeOpened && gs.rgsShape && !gs.rgsShape->dsIsChildShape)
            open.push_back(gs.rgsShape);
    };
    topLevel(rr->rrState);
    for (const RtfGroupState& gs : rr->rrStack)
        topLevel(gs);
    for (DocShape* ds : open)
        docShapeFree(ds);
    docObjectClean(&rr->rrShapeObject);
    if (rr->rrTree.rtcParagraph)
        docItemFree(rr->rrTree.rtcParagraph);
    for (RtfTreeContext& tc : rr->rrSavedTrees)
        if (tc.rtcParagraph)
            docItemFree(tc.rtcParagraph);
    docFontClean(&rr->rrFont);
    docObjectClean(&rr->rrObject);
    docDocumentFree(rr->rrDocument);
    return nullptr;
}

DocBuffer* docRtfReadFile(SioInputStream* sis, int defaultCodepage,
                          const RtfWideTextHook* wideText)
{
    RtfReader reader;
    RtfReader* rr = &reader;
    rr->rrSis = sis;
    rr->rrDocument = docNewDocument();
    if (!rr->rrDocument)
        return nullptr;
    if (defaultCodepage > 0)
        rr->rrCodepage = rr->rrRawCodepage = defaultCodepage;
    rr->rrDocument->bdProperties.dpAnsiCodepage = rr->rrCodepage;
    if (wideText)
        rr->rrWideText = *wideText;

    DocTreeItem* sect = docItemInsertChild(&rr->rrDocument->bdItem, -1, DOClevSECT);
    if (!sect)
        return docRtfFail(rr);
    rr->rrTree = RtfTreeContext{sect, nullptr, nullptr, nullptr, {}};
    // The attribute of empty paragraphs before any text.
    rr->rrTextAttrNr = docTextAttributeNumber(rr->rrDocument, &rr->rrState.rgsTextAttribute);

    // The file must open with "{\rtf".
    int c = sioInputGetCharacter(sis);
    while (c == ' ' || c == '\r' || c == '\n' || c == '\t')
        c = sioInputGetCharacter(sis);
    if (c != '{')
    {
        APP_LOG_CHAR(c);
        return docRtfFail(rr);
    }
    char head[5] = {0};
    for (int i = 0; i < 4; i++)
    {
        int h = sioInputGetCharacter(sis);
        head[i] = static_cast<char>(h == EOF ? 0 : h);
    }
    if (strcmp(head, "\\rtf") != 0)
    {
        APP_LOG(head);
        return docRtfFail(rr);
    }
    // Skip the version number.
    c = sioInputGetCharacter(sis);
    while (c >= '0' && c <= '9')
        c = sioInputGetCharacter(sis);
    if (c != ' ' && c != EOF)
        sioInputUnget(sis);

    int done = 0;
    while (!done)
    {
        c = sioInputGetCharacter(sis);
        if (rr->rrFlatSkip > 0 && c != EOF && c != '{' && c != '}')
        {
            // A destination in a group past the nesting bound: its
            // content goes, escaped braces and all.
            if (c == '\\')
                c = sioInputGetCharacter(sis);
            if (c == '\n')
                rr->rrCurrentLine++;
            continue;
        }
        switch (c)
        {
        case EOF:
            // A file that ends before its last braces is taken as it is.
            done = 1;
            break;
        case '{':
            rr->rrSkipCount = 0;
            if (rr->rrFlatDepth > 0 || static_cast<int>(rr->rrStack.size()) >= RTF_MAX_NESTING)
            {
                // Groups past the bound are read as part of the group
                // around them: their text stays, their state is that group's.
                if (rr->rrFlatDepth++ == 0)
                    APP_LOG(rr->rrStack.size(), rr->rrCurrentLine);
                break;
            }
            if (docRtfPushGroup(rr))
                return docRtfFail(rr);
            break;
        case '}':
        {
            rr->rrSkipCount = 0;
            if (rr->rrFlatDepth > 0)
            {
                if (rr->rrFlatSkip == rr->rrFlatDepth)
                    rr->rrFlatSkip = 0;
                rr->rrFlatDepth--;
                break;
            }
            int res = docRtfPopGroup(rr);
            if (res < 0)
                return docRtfFail(rr);
            if (res > 0)
                done = 1;
            break;
        }
        case '\\':
            if (docRtfReadControl(rr))
                return docRtfFail(rr);
            break;
        case '\n':
            rr->rrCurrentLine++;
            break;
        case '\r':
            break;
        default:
            if (rr->rrState.rgsDestination == RTFdestPICT ||
                rr->rrState.rgsDestination == RTFdestOBJDATA)
            {
                int h = hexValue(c);
                if (h < 0)
                    break;
                std::vector<unsigned char>& data = rr->rrState.rgsDestination == RTFdestPICT
                                                       ? rr->rrObject.ioData
                                                       : rr->rrObjectData;
                if (rr->rrHexHalf < 0)
                    rr->rrHexHalf = h;
                else
                {
                    if (data.size() >= DOC_MAX_OBJECT_BYTES)
                    {
                        // A picture or object larger than they may be is
                        // left out with the rest of its group.
                        APP_LOG(data.size(), DOC_MAX_OBJECT_BYTES, rr->rrCurrentLine);
                        std::vector<unsigned char>().swap(data);
                        if (rr->rrState.rgsDestination == RTFdestPICT)
                        {
                            docObjectClean(&rr->rrObject);
                            docObjectInit(&rr->rrObject);
                        }
                        rr->rrState.rgsDestination = RTFdestSKIP;
                        break;
                    }
                    data.push_back(static_cast<unsigned char>(rr->rrHexHalf * 16 + h));
                    rr->rrHexHalf = -1;
                }
                break;
            }
            if (rr->rrState.rgsDestination == RTFdestSKIP)
                break;
            if (c == ';' && (rr->rrState.rgsDestination == RTFdestFONTTBL ||
                             rr->rrState.rgsDestination == RTFdestCOLORTBL))
            {
                strcpy(rr->rrWord, ";");
                rr->rrHasParameter = 0;
                if (docRtfApplyControlWord(rr))
                    return docRtfFail(rr);
                break;
            }
            if (c == '\t')
            {
                if (docRtfAddSpecial(rr, DOCkindTAB, -1))
                    return docRtfFail(rr);
                break;
            }
            {
                bool adds = rr->rrSkipCount == 0 && rr->rrState.rgsDestination == RTFdestBODY;
                if (docRtfAddByte(rr, c) || (adds && docRtfAddPlainText(rr, sis)))
                    return docRtfFail(rr);
            }
            break;
        }
        if (sis->sisError)
        {
            APP_LOG(sis->sisError);
            return docRtfFail(rr);
        }
    }
    // Groups the input left open close here, the outermost one too when it
    // holds a note or header whose tree must give the body back, or a shape.
    while (!rr->rrStack.empty() || rr->rrState.rgsNote || rr->rrState.rgsShapeOpened)
    {
        int res = docRtfPopGroup(rr);
        if (res < 0)
            return docRtfFail(rr);
        if (res > 0)
            break;
    }
    rr->rrState.rgsDestination = RTFdestBODY;
    if (docRtfFinishTree(rr))
        return docRtfFail(rr);
    if (rr->rrSavedTrees.empty() && rr->rrTree.rtcSection->biInExternalItem == DOCinBODY)
        docRtfSectProperties(rr->rrTree.rtcSection->biSectProperties.get(), rr);
    // A document has at least one paragraph.
    if (rr->rrDocument->bdItem.biChildren[0]->biChildren.empty() &&
        !docAppendParagraph(rr->rrDocument->bdItem.biChildren[0], rr->rrTextAttrNr))
        return docRtfFail(rr);
    if (docCompleteListOverrides(rr->rrDocument))
        return docRtfFail(rr);
    docFontClean(&rr->rrFont);
    docObjectClean(&rr->rrObject);
    docObjectClean(&rr->rrShapeObject);
    // A section that got no paragraph is dropped, but the body keeps one.
    DocTreeItem* root = &rr->rrDocument->bdItem;
    while (root->biChildren.size() > 1 && root->biChildren.back()->biChildren.empty())
    {
        docItemFree(root->biChildren.back());
        root->biChildren.pop_back();
    }
    if (!rr->rrDocGeometrySet)
        rr->rrDocument->bdProperties.dpGeometry = root->biChildren[0]->biSectProperties->spGeometry;
    if (docRtfFinishDocument(rr))
        return docRtfFail(rr);
    return rr->rrDocument;
}
