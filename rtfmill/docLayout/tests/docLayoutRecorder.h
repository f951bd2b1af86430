// A drawing back end for tests: every callback writes what it was asked to
// draw into a listing, page by page; and the helpers that lay a document out
// with the URW fonts and read RTF fixtures.
#pragma once

#include "docLayout/docDraw.h"
#include "docLayout/docLayoutMeasure.h"

#include "Scrivel/docRtfReader.h"
#include "appUtil/psFontCatalog.h"
#include "appUtil/sioMemory.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace layouttest
{

struct RecordedLine
{
    // Counted from 0, with the page shift of the drawing call added; the listing writes it as page
    // + 1.
    int page;
    int kind;        // the tree the line belongs to
    int y;           // top of the line
    int x0, x1;      // left edge and right of the ink
    int rightLimit;  // where the line had to end
    int frameBottom; // bottom of the line (top + height)
    std::string text;
    // The widest room between two words of the line: where it skips a
    // shape that the text wraps on both sides of.
    int gapX0 = 0, gapX1 = 0;
};

// Filled by the rec... callbacks while pages are drawn. The lines stand in the order they were
// drawn, which need not be their order from top to bottom.
struct Recorder
{
    std::ostringstream listing;
    std::vector<RecordedLine> lines;
    std::vector<int> startedPages, finishedPages;
    // Set by layOutAndDraw and not freed here; the document belongs to the caller.
    DocBuffer* bd = nullptr;
    PostScriptFontList psfl{};
};

inline const PostScriptFontList* fontList()
{
    // One list for the whole test program, loaded at the first call. Layout and recorder both
    // measure with it, so a line laid out again in recTextLine gets the same widths.
    static PostScriptFontList psfl{};
    static bool loaded = false;
    if (!loaded)
    {
        utilPsFontCatalogLoad(&psfl, PS_AFM_DIRECTORY_DEFAULT);
        loaded = true;
    }
    return &psfl;
}

inline Recorder* rec(void* through)
{
    // Holds only because layOutAndDraw hands its Recorder to docDrawDocumentPages as the pointer
    // passed through to the callbacks.
    return static_cast<Recorder*>(through);
}

inline std::string positionText(const PagePosition* lp)
{
    // Page from 1, then twips down the page: lpPage 0 with lpPageYTwips 1440 gives "1:1440".
    return std::to_string(lp->lpPage + 1) + ":" + std::to_string(lp->lpPageYTwips);
}

inline int recStartPage(void* through, const PageGeometry* dg, DrawingContext*, int page)
{
    rec(through)->listing << "page " << page + 1 << " " << dg->dgPageWideTwips << "x"
                          << dg->dgPageHighTwips << "\n";
    rec(through)->startedPages.push_back(page);
    return 0;
}

inline int recFinishPage(void* through, DrawingContext*, DocTreeItem*, int page, int)
{
    rec(through)->listing << "end page " << page + 1 << "\n";
    rec(through)->finishedPages.push_back(page);
    return 0;
}

// Finds the horizontal positions by laying the line out again with the geometry it is drawn with,
// then records one RecordedLine and lists the line and its tabs. The answer is the number of
// particules drawn.
inline int recTextLine(DocTreeItem* para, int line, const ParaGeometry* pg, void* through,
                       DrawingContext* dc, int pageShift, int yShift)
{
    Recorder* r = rec(through);
    const TextLine* tl = &para->biParaLines[line];
    ParticuleData* pd = docLayoutParticuleData(static_cast<int>(para->biParaParticules.size()));
    // Laid out on a copy, so that drawing does not change the line in the document.
    TextLine again = *tl;
    docLayoutTextLine(dc->dcDocument, &again, para, tl->tlFirstParticule, fontList(), pd, pg);
    // The left edge is that of the first particule even when it is a tab, so the room a leading
    // tab takes can count as the widest gap.
    int x0 = pd[tl->tlFirstParticule].pdX0Twips, x1 = x0;
    int gapX0 = 0, gapX1 = 0;
    for (int p = tl->tlFirstParticule; p < tl->tlFirstParticule + tl->tlParticuleCount; p++)
        if (para->biParaParticules[p].tpKind == DOCkindTEXT &&
            para->biParaParticules[p].tpStrlen > 0)
        {
            // x1 is the right end of the text so far. With text at 100..300, 500..700 and
            // 760..900, the room of 200 replaces the initial 0 and the later 60 does not replace
            // it, leaving a gap of 300..500. Of equal gaps the first stays.
            if (p > tl->tlFirstParticule && pd[p].pdX0Twips - x1 > gapX1 - gapX0)
            {
                gapX0 = x1;
                gapX1 = pd[p].pdX0Twips;
            }
            x1 = std::max(x1, pd[p].pdX0Twips + pd[p].pdVisibleWidthTwips);
        }
    std::string text = para->biParaString.substr(tl->tlStroff, tl->tlStrlen);
    // Control bytes such as tabs would break up the listing's one line per text line. The cast
    // matters: where char is signed, the bytes of UTF-8 letters above 127 would count as less than
    // 32 and be lost.
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 32)
            c = ' ';
    // Filled by position, so the values must follow the order in which RecordedLine declares its
    // fields.
    RecordedLine rl{tl->tlTopPosition.lpPage + pageShift,
                    para->biInExternalItem,
                    tl->tlTopPosition.lpPageYTwips + yShift,
                    x0,
                    x1,
                    pg->pgRightLimitTwips,
                    tl->tlTopPosition.lpPageYTwips + yShift + tl->tlLineHeightTwips,
                    text,
                    gapX0,
                    gapX1};
    r->lines.push_back(rl);
    // Only lines outside the body carry their tree's number in brackets. The right limit, frame
    // bottom and gap are not listed, so golden files do not cover them; tests read them from the
    // recorded lines.
    r->listing << "  line "
               << (para->biInExternalItem == DOCinBODY
                       ? ""
                       : "[" + std::to_string(para->biInExternalItem) + "] ")
               << "y=" << rl.y << " x=" << x0 << ".." << x1 << " \"" << text << "\"\n";
    for (int p = tl->tlFirstParticule; p < tl->tlFirstParticule + tl->tlParticuleCount; p++)
        if (para->biParaParticules[p].tpKind == DOCkindTAB)
        {
            int number = pd[p].pdTabNumber;
            // A negative number means that none of the paragraph's own tab stops was used; there
            // is no entry to look up then, and the leader is given as 0.
            int leader =
                number >= 0 ? para->biParaProperties.ppTabStopList.tslTabStops[number].tsLeader : 0;
            r->listing << "    tab " << pd[p].pdX0Twips << ".."
                       << pd[p].pdX0Twips + pd[p].pdWidthTwips << " leader=" << leader << "\n";
        }
    return tl->tlParticuleCount;
}

inline int recCellTop(const BorderProperties*, const BorderProperties*, const BorderProperties*,
                      int, int x0, int x1, void* through, DrawingContext*, const PagePosition* top)
{
    rec(through)->listing << "  cell top " << x0 << ".." << x1 << " at " << positionText(top)
                          << "\n";
    return 0;
}

inline int recCellBottom(const BorderProperties*, const BorderProperties*, const BorderProperties*,
                         int, int x0, int x1, void* through, DrawingContext*,
                         const PagePosition* bottom)
{
    rec(through)->listing << "  cell bottom " << x0 << ".." << x1 << " at " << positionText(bottom)
                          << "\n";
    return 0;
}

inline int recCellShading(const CellProperties*, const BorderProperties*, const BorderProperties*,
                          const BorderProperties*, void* through, DrawingContext*, int x0, int x1,
                          const PagePosition* top, const PagePosition* bottom)
{
    // Written for every call, whatever the cell's shading and borders are, so the listing shows
    // where cells stand and not how they look.
    rec(through)->listing << "  cell " << x0 << ".." << x1 << " from " << positionText(top)
                          << " to " << positionText(bottom) << "\n";
    return 0;
}

inline int recShape(const Rect* r, int page, const void*, DrawingContext*, void* through)
{
    rec(through)->listing << "  shape " << r->rectX0 << ".." << r->rectX1 << " " << r->rectY0
                          << ".." << r->rectY1 << " on page " << page + 1 << "\n";
    return 0;
}

inline void recorderContext(DrawingContext* dc, DocBuffer* bd)
{
    // Comes first, so that the fields set below are not overwritten. dcDrawingData is left to the
    // caller, as layOutAndDraw does before drawing.
    docInitDrawingContext(dc);
    dc->dcDocument = bd;
    dc->dcPostScriptFontList = fontList();
    dc->dcDrawHeadersFooters = 1;
    dc->dcStartPage = recStartPage;
    dc->dcFinishPage = recFinishPage;
    dc->dcDrawTextLine = recTextLine;
    dc->dcCellTopBorder = recCellTop;
    dc->dcCellBottomBorder = recCellBottom;
    dc->dcCellShading = recCellShading;
    dc->dcDrawShape = recShape;
}

// A document with what its layout and drawing recorded; freed at the end.
struct LaidDocument
{
    DocBuffer* bd = nullptr;
    Recorder r;
    DrawingData dd;
    // Frees the document, so a LaidDocument must not be copied: both copies would free the same
    // bd.
    ~LaidDocument()
    {
        if (bd)
            docDocumentFree(bd);
    }
};

// The paragraphs at or below an item, in the order of the text.
inline std::vector<DocTreeItem*> allParagraphs(DocTreeItem* bi)
{
    std::vector<DocTreeItem*> out;
    // An item comes before what is below it and children follow in their order, which gives the
    // order of the text.
    if (bi->biLevel == DOClevPARA)
        out.push_back(bi);
    for (DocTreeItem* child : bi->biChildren)
    {
        std::vector<DocTreeItem*> more = allParagraphs(child);
        out.insert(out.end(), more.begin(), more.end());
    }
    return out;
}

// Lays the document out and draws every page into the recorder; 0 or -1.
inline int layOutAndDraw(Recorder* r, DocBuffer* bd, DrawingData* dd)
{
    drawingDataInit(dd);
    // Must be set between the init and the layout, which measures with these fonts.
    dd->ddFontList = fontList();
    r->bd = bd;
    // When the layout fails nothing is drawn, and the recorder's listing and lines stay as they
    // were.
    if (docLayoutDocument(bd, dd))
        return -1;
    DrawingContext dc;
    recorderContext(&dc, bd);
    dc.dcDrawingData = dd;
    return docDrawDocumentPages(bd, r, &dc);
}

inline DocBuffer* readRtf(const std::string& rtf)
{
    MemoryBuffer mb;
    memoryBufferInit(&mb);
    memoryBufferSet(&mb, reinterpret_cast<const unsigned char*>(rtf.data()),
                    static_cast<int>(rtf.size()));
    SioInputStream* sis = sioMemoryInputCreate(&mb);
    DocBuffer* bd = docRtfReadFile(sis, 0);
    // The stream reads from mb, so it is closed before the buffer is cleaned. The document
    // outlives both, and the caller frees it.
    sioInputClose(sis);
    memoryBufferClean(&mb);
    return bd;
}

inline std::string readFile(const std::filesystem::path& p)
{
    // Binary, so line ends are compared byte for byte. A file that cannot be opened reads as an
    // empty string and is not reported here.
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::filesystem::path testData(const std::string& name)
{
    // Without the variable, names are looked up from the current directory.
    const char* dir = getenv("FOLIVO_TESTDATA");
    return std::filesystem::path(dir ? dir : ".") / name;
}

// The listing against its golden file; LAYOUT_UPDATE_GOLDEN=1 writes the file.
inline std::string checkGolden(const std::string& listing, const std::string& name)
{
    std::filesystem::path golden = testData("golden/" + name);
    // Any value of the variable counts, even 0. The empty answer means no difference, so a test
    // passes while it writes its file.
    if (getenv("LAYOUT_UPDATE_GOLDEN"))
    {
        std::ofstream out(golden, std::ios::binary);
        out << listing;
        return "";
    }
    std::string want = readFile(golden);
    if (want == listing)
        return "";
    std::istringstream a(want), b(listing);
    std::string la, lb;
    for (int n = 1;; n++)
    {
        // Both are read in every round, so the two stay at the same line number until the longer
        // one ends.
        bool ga = static_cast<bool>(std::getline(a, la)),
             gb = static_cast<bool>(std::getline(b, lb));
        if (!ga && !gb)
            break;
        if (!ga || !gb || la != lb)
            return golden.string() + " line " + std::to_string(n) + ": want \"" +
                   (ga ? la : "(end)") + "\", got \"" + (gb ? lb : "(end)") + "\"";
    }
    // Reached when all lines agree but the bytes do not, as when only one of the two ends with a
    // newline.
    return "listing differs from " + golden.string();
}

// RTF text with every character above 127 as \uN? escapes.
inline std::string rtfEscape(const std::string& utf8)
{
    std::string out;
    int pos = 0;
    int n = static_cast<int>(utf8.size());
    while (pos < n)
    {
        unsigned c = docUtf8Next(utf8.data(), n, &pos);
        if (c < 128)
            out += static_cast<char>(c);
        else
            out += "\\u" +
                   std::to_string(c > 32767 ? static_cast<int>(c) - 65536 : static_cast<int>(c)) +
                   "?";
    }
    return out;
}

} // namespace layouttest
