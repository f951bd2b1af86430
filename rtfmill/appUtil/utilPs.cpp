// The PostScript writer: page and sheet bookkeeping, structuring comments,
// strings, colours, rectangles, prolog pieces, EPS inclusion and pdfmarks.
#include "appUtil/utilPs.h"

#include "appUtil/appLog.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace
{
// Points per twip.
const double PS_SCALE = 0.05;
// A DSC comment line holds at most this many characters of keyword and text.
const int PS_COMMENT_WIDTH = 72;

// Strings are escaped in pieces of this many bytes at most.
const int kEscapedPiece = 100;

// The bytes as the body of a PostScript string, at out, which has room for
// twice their count; the end of what was written.
char* escapeStringBody(char* out, const unsigned char* bytes, int length)
{
    for (int i = 0; i < length; i++)
    {
        const char c = static_cast<char>(bytes[i]);
        switch (c)
        {
        // Line ends are escaped because a PostScript interpreter reads a raw CR, or CR LF, inside
        // a string as a single LF.
        case '\r':
            *out++ = '\\';
            *out++ = 'r';
            break;
        case '\n':
            *out++ = '\\';
            *out++ = 'n';
            break;
        // An unescaped parenthesis could end the string early or leave it open, and a lone
        // backslash would swallow the byte after it.
        case '(':
        case ')':
        case '\\':
            *out++ = '\\';
            *out++ = c;
            break;
        default:
            *out++ = c;
        }
    }
    return out;
}

// Records that the page now in progress has something on it. psEndPage compares this number with
// psPagesPrinted to decide whether the page stayed blank, so a routine that draws has to come
// through here.
void markPage(PrintingState* ps)
{
    ps->psLastPageMarked = ps->psPagesPrinted;
}

// Writes op followed by a PostScript comment that traces the page. The three numbers count from 0
// in the state and from 1 in the output, so the first page gives "gsave % Page doc:1 -> print:1
// Sheet 1". Callers write it before they raise the counters.
void writePageComment(PrintingState* ps, const char* op, int documentPage)
{
    sioOutputPrintf(ps->psOutput, "%s %% Page doc:%d -> print:%d Sheet %d\n", op,
                    documentPage + 1, ps->psPagesPrinted + 1, ps->psSheetsPrinted + 1);
}

// Supplies the page count that psDocumentHeader deferred with "(atend)". It counts sheets, not
// document pages, so the last sheet must already be added to psSheetsPrinted.
void writeTrailer(PrintingState* ps)
{
    sioOutputPrintf(ps->psOutput, "%%%%Trailer\n");
    sioOutputPrintf(ps->psOutput, "%%%%Pages: %d\n", ps->psSheetsPrinted);
    sioOutputPrintf(ps->psOutput, "%%%%EOF\n");
}

void writeBBoxComment(SioOutputStream* sos, const char* keyword, const Rect* r)
{
    sioOutputPrintf(sos, "%%%%%s: %d %d %d %d\n", keyword, r->rectX0, r->rectY0, r->rectX1,
                    r->rectY1);
}

// A destination or mark name as pdfmark takes it: delimiters, white space and
// bytes from 128 up become "_".
void writeDestinationName(SioOutputStream* sos, const char* name, int length)
{
    // Destinations and the links to them both pass through this loop, so a changed name still
    // matches on both sides: "my note(1)" becomes "my_note_1_" in each.
    for (int i = 0; i < length; i++)
    {
        unsigned char c = static_cast<unsigned char>(name[i]);
        // strchr also finds the terminating zero of its list, so a zero byte in the name becomes
        // "_" as well.
        if (c >= 128 || isspace(c) || strchr("%()/<>[]{}", c))
            c = '_';
        sioOutputPutCharacter(c, sos);
    }
}

// Writes a launch action for file. When there is a mark, it adds a URI made of whole, "#" and the
// mark. For the link file "file:a.rtf" with mark "m", file is "a.rtf" and whole is "file:a.rtf",
// which gives /File (a.rtf) and /URI (file:a.rtf#m).
void writeLaunch(SioOutputStream* sos, const char* file, int fileSize, const char* whole,
                 int wholeSize, const char* mark, int markSize)
{
    sioOutputPutString("  /Action /Launch /File (", sos);
    psWriteStringBody(sos, reinterpret_cast<const unsigned char*>(file), fileSize);
    sioOutputPutString(")\n", sos);
    if (mark && markSize > 0)
    {
        sioOutputPutString("  /URI (", sos);
        psWriteStringBody(sos, reinterpret_cast<const unsigned char*>(whole), wholeSize);
        sioOutputPutString("#", sos);
        psWriteStringBody(sos, reinterpret_cast<const unsigned char*>(mark), markSize);
        sioOutputPutString(")\n", sos);
    }
}

// Chooses the action by the form of the link's file part: a "file:" prefix launches the rest,
// another run of letters ending in a colon becomes a URI action, and anything else is launched as
// a plain file name. All reads are bounded by psLinkFileSize, so the text needs no terminating
// zero.
void writeLinkAction(PrintingState* ps)
{
    SioOutputStream* sos = ps->psOutput;
    const char* file = ps->psLinkFile;
    int size = ps->psLinkFileSize;
    // At least 6 bytes means that something is left to launch after the 5 of the prefix.
    if (size >= 6 && !strncmp(file, "file:", 5))
    {
        writeLaunch(sos, file + 5, size - 5, file, size, ps->psLinkMark, ps->psLinkMarkSize);
        return;
    }
    int i = 0;
    while (i < size && isalpha(static_cast<unsigned char>(file[i])))
        i++;
    if (i < size && file[i] == ':')
    {
        sioOutputPutString("  /Action << /Subtype /URI /URI (", sos);
        psWriteStringBody(sos, reinterpret_cast<const unsigned char*>(file), size);
        if (ps->psLinkMark && ps->psLinkMarkSize > 0)
        {
            sioOutputPutString("#", sos);
            psWriteStringBody(sos, reinterpret_cast<const unsigned char*>(ps->psLinkMark),
                              ps->psLinkMarkSize);
        }
        sioOutputPutString(") >>\n", sos);
        return;
    }
    writeLaunch(sos, file, size, file, size, ps->psLinkMark, ps->psLinkMarkSize);
}
} // namespace

// Gives every field a starting value without freeing anything, so a state that has been in use
// must go through psClean first. The caller sets psOutput afterwards.
void psInit(PrintingState* ps)
{
    ps->psOutput = nullptr;
    // Pages and sheets count from 0, so -1 says that none has been drawn on, not even the first.
    ps->psLastPageMarked = -1;
    ps->psLastSheetMarked = -1;
    ps->psPagesPrinted = 0;
    ps->psSheetsPrinted = 0;
    ps->psSheetsStarted = 0;
    printGeometryInit(&ps->psPrintGeometry);
    utilNupScheduleInit(&ps->psNupSchedule);
    ps->psRotateSheets = 0;
    affineIdentity(&ps->psCurrentTransform);
    ps->psOrientation = nullptr;
    rectZero(&ps->psSheetBBox);
    ps->psHasHeaders = 0;
    ps->psHasFooters = 0;
    ps->psInsideLink = 0;
    ps->psLinkParticuleCount = 0;
    ps->psLinkX0 = -1;
    ps->psLinkFile = nullptr;
    ps->psLinkFileSize = 0;
    ps->psLinkMark = nullptr;
    ps->psLinkMarkSize = 0;
    ps->psLinkMarkCopy = nullptr;
    ps->psUsePostScriptFilters = 1;
    ps->psUseIndexedImages = 1;
}

// Frees the schedule and the copied link mark. The output stream is left to the caller, as are the
// borrowed link texts.
void psClean(PrintingState* ps)
{
    utilNupScheduleClean(&ps->psNupSchedule);
    free(ps->psLinkMarkCopy);
    ps->psLinkMarkCopy = nullptr;
}

namespace
{
// The sheet of a page that prints on one of its own size.
bool sheetFollowsPage(const PrintGeometry* pg)
{
    // With several pages to a sheet, no single page can dictate the sheet's size, so the flag
    // counts only for a grid of at most one row and one column.
    return pg->pgSheetFollowsPage && pg->pgGridRows <= 1 && pg->pgGridCols <= 1;
}
} // namespace

// Prepares the sheet layout for a document: copies the print geometry, works out the base
// transform and whether sheets are turned, then builds the schedule and the bounding box. It has
// to succeed before psDocumentHeader, which prints the orientation and box set here. Returns 0, or
// -1 when no transform or schedule can be made.
int psSetupSheets(PrintingState* ps, const PageGeometry* dg, const PrintGeometry* pg,
                  int hasHeaders, int hasFooters)
{
    // When psSetupSectionSheets calls, pg already points at this very field, and the copy then
    // changes nothing.
    ps->psPrintGeometry = *pg;
    ps->psHasHeaders = hasHeaders;
    ps->psHasFooters = hasFooters;
    if (sheetFollowsPage(pg))
    {
        ps->psPrintGeometry.pgSheetGeometry.dgPageWideTwips = dg->dgPageWideTwips;
        ps->psPrintGeometry.pgSheetGeometry.dgPageHighTwips = dg->dgPageHighTwips;
    }
    // From here on the state's own copy is used, since only that holds a sheet size taken from the
    // page.
    pg = &ps->psPrintGeometry;
    AffineTransform at;
    int turned = 0;
    if (utilNupBaseTransform(&at, &turned, pg, dg, PS_SCALE))
    {
        APP_LOG_FAIL();
        return -1;
    }
    ps->psRotateSheets = turned;
    // The old schedule is released before the new one is built, so this function can be called
    // again for a later section.
    utilNupScheduleClean(&ps->psNupSchedule);
    utilNupScheduleInit(&ps->psNupSchedule);
    if (utilNupSchedule(&ps->psNupSchedule, turned, &at, pg, PS_SCALE, dg))
    {
        APP_LOG(pg->pgGridRows, pg->pgGridCols);
        return -1;
    }
    ps->psOrientation = turned ? "Landscape" : "Portrait";
    utilNupSheetBBox(&ps->psSheetBBox, &ps->psNupSchedule, dg, hasHeaders, hasFooters);
    return 0;
}

// Adapts the layout to a section with another page geometry. The new layout takes effect at the
// next psStartPage, which computes psCurrentTransform from the schedule.
void psSetupSectionSheets(PrintingState* ps, const PageGeometry* dg)
{
    if (sheetFollowsPage(&ps->psPrintGeometry))
    {
        // A sheet of the section's page size, upright, with its own boxes.
        if (psSetupSheets(ps, dg, &ps->psPrintGeometry, ps->psHasHeaders, ps->psHasFooters))
            APP_LOG_FAIL();
        return;
    }
    AffineTransform at;
    int turned = 0;
    if (utilNupBaseTransform(&at, &turned, &ps->psPrintGeometry, dg, PS_SCALE))
        return;
    // The new schedule is built aside, so that a failure leaves the old one in use. It is given
    // psRotateSheets, which keeps the sheet direction chosen for the document.
    NupSchedule ns;
    utilNupScheduleInit(&ns);
    if (utilNupSchedule(&ns, ps->psRotateSheets, &at, &ps->psPrintGeometry, PS_SCALE, dg))
    {
        utilNupScheduleClean(&ns);
        return;
    }
    utilNupScheduleClean(&ps->psNupSchedule);
    // The plain copy hands over whatever ns owns, so ns must not be cleaned after this.
    ps->psNupSchedule = ns;
}

// Writes text as a structuring comment, continued on "%%+" lines when it is too long. "Title:"
// takes 6 of the 72 characters and leaves room for 66 on the first line; the "+" of later lines
// leaves 71. An empty text writes no line at all.
void psWrapComment(SioOutputStream* sos, const char* keyword, const char* text)
{
    int remaining = static_cast<int>(strlen(text));
    while (remaining > 0)
    {
        int room = PS_COMMENT_WIDTH - static_cast<int>(strlen(keyword));
        // At least one character goes out per pass, however long the keyword, so the loop ends.
        if (room < 1)
            room = 1;
        int piece = remaining;
        if (static_cast<int>(strlen(keyword)) + remaining > PS_COMMENT_WIDTH)
        {
            // The break comes after the last white space that fits, and further spaces stay on the
            // same line so that the next one starts with a word. A word longer than the room is
            // cut.
            int lastSpace = -1;
            for (int i = 0; i < room; i++)
                if (isspace(static_cast<unsigned char>(text[i])))
                    lastSpace = i;
            if (lastSpace >= 0)
            {
                piece = lastSpace + 1;
                while (piece < remaining && isspace(static_cast<unsigned char>(text[piece])))
                    piece++;
            }
            else
                piece = room;
        }
        sioOutputPrintf(sos, "%%%%%s ", keyword);
        sioOutputWriteBytes(sos, reinterpret_cast<const unsigned char*>(text), piece);
        sioOutputPutString("\n", sos);
        text += piece;
        remaining -= piece;
        keyword = "+";
    }
}

// Writes the header comments. psSetupSheets must have run, because the box and orientation come
// from the state; the number of pages is not known yet and follows in the trailer.
void psDocumentHeader(PrintingState* ps, const PostScriptTypefaceList* pstl, const char* title,
                      const char* creatorName, const char* creatorReference)
{
    SioOutputStream* sos = ps->psOutput;
    sioOutputPrintf(sos, "%%!PS-Adobe-2.0\n");
    if (title)
        psWrapComment(sos, "Title:", title);
    writeBBoxComment(sos, "BoundingBox", &ps->psSheetBBox);
    sioOutputPrintf(sos, "%%%%%s: %s\n", "Orientation",
                    ps->psOrientation ? ps->psOrientation : "Portrait");
    sioOutputPrintf(sos, "%%%%Creator: %s: %s\n", creatorName ? creatorName : "",
                    creatorReference ? creatorReference : "");
    sioOutputPrintf(sos, "%%%%Pages: (atend)\n");
    sioOutputPrintf(sos, "%%%%PageOrder: Ascend\n");
    if (pstl)
        psDocumentFontComments(pstl, sos);
    sioOutputPrintf(sos, "%%%%EndComments\n");
}

// Opens a page and, where it begins a new sheet, the sheet's comments and setup too. The gsave
// written here is matched by the grestore of psEndPage or psSkipPage. Four pages to a sheet give
// one %%Page comment for pages 0 to 3, each page having its own gsave and matrix.
void psStartPage(PrintingState* ps, int documentPage)
{
    SioOutputStream* sos = ps->psOutput;
    int nup = ps->psNupSchedule.nsNup;
    // psSheetsStarted stops a second %%Page for the same sheet. psSkipPage leaves the counters
    // alone unless it ends the last sheet, so the page started after a skipped one finds the sheet
    // already announced.
    int first = (nup == 1 || ps->psPagesPrinted % nup == 0) &&
                ps->psSheetsPrinted >= ps->psSheetsStarted;
    if (first)
    {
        if (nup == 1)
            sioOutputPrintf(sos, "%%%%Page: %d %d\n", documentPage + 1, ps->psSheetsPrinted + 1);
        else
            sioOutputPrintf(sos, "%%%%Page: (%d ..) %d\n", documentPage + 1,
                            ps->psSheetsPrinted + 1);
        writeBBoxComment(sos, "PageBoundingBox", &ps->psSheetBBox);
        sioOutputPrintf(sos, "%%%%%s: %s\n", "PageOrientation",
                        ps->psOrientation ? ps->psOrientation : "Portrait");
        sioOutputPrintf(sos, "%%%%BeginPageSetup\n");
        // The size must be set before the matrix is applied, because setpagedevice resets the
        // graphics state. Twips become points: 12240 by 15840 gives 612 by 792. The "where" test
        // passes over interpreters that lack the operator.
        if (sheetFollowsPage(&ps->psPrintGeometry))
        {
            // The device takes the sheet's size page by page; a page wider
            // than high comes out landscape.
            const PageGeometry* sheet = &ps->psPrintGeometry.pgSheetGeometry;
            sioOutputPrintf(sos,
                            "/setpagedevice where { pop << /PageSize [ %g %g ] >> setpagedevice } if\n",
                            sheet->dgPageWideTwips * PS_SCALE, sheet->dgPageHighTwips * PS_SCALE);
        }
        ps->psSheetsStarted = ps->psSheetsPrinted + 1;
    }
    // The running page number picks the place on the sheet, so psPagesPrinted must still be that
    // of this page.
    utilNupPageTransform(&ps->psCurrentTransform, &ps->psNupSchedule, ps->psPagesPrinted);
    writePageComment(ps, "gsave", documentPage);
    psWriteMatrix(sos, &ps->psCurrentTransform);
    sioOutputPutString(" concat\n", sos);
    if (first)
        sioOutputPrintf(sos, "%%%%EndPageSetup\n");
}

// Closes a page. Only the page that fills the sheet, or the last one, writes showpage; with four
// to a sheet, pages 0 to 2 just restore the state and page 3 ejects. The last page also writes the
// trailer.
void psEndPage(PrintingState* ps, int documentPage, int lastPage)
{
    SioOutputStream* sos = ps->psOutput;
    int blank = 0;
    // A page drawn on marks its sheet. A page left empty counts as blank only if no earlier page
    // marked the same sheet.
    if (ps->psLastPageMarked >= ps->psPagesPrinted)
        ps->psLastSheetMarked = ps->psSheetsPrinted;
    else
        blank = ps->psLastSheetMarked < ps->psSheetsPrinted;

    int nup = ps->psNupSchedule.nsNup;
    if (!lastPage && nup != 1 && (ps->psPagesPrinted + 1) % nup != 0)
    {
        writePageComment(ps, "grestore", documentPage);
        ps->psPagesPrinted++;
        return;
    }
    // One white stroke puts a mark on the sheet without showing on it.
    if (blank)
        sioOutputPrintf(sos, "1 setgray 0 0 moveto 1 0 rlineto stroke  %% Avoid an empty page\n");
    writePageComment(ps, "showpage grestore", documentPage);
    sioOutputPrintf(sos, "%%%%PageTrailer\n");
    // Both counters go up before the trailer is written, because it prints psSheetsPrinted.
    ps->psPagesPrinted++;
    ps->psSheetsPrinted++;
    if (lastPage)
        writeTrailer(ps);
}

// Ends a page begun with psStartPage without counting it, so the next page takes its place on the
// sheet. If it is the last page, showpage is needed only when an earlier page has marked the
// current sheet.
void psSkipPage(PrintingState* ps, int documentPage, int lastPage)
{
    int endsSheet = lastPage && ps->psSheetsPrinted == ps->psLastSheetMarked;
    writePageComment(ps, endsSheet ? "showpage grestore" : "grestore", documentPage);
    if (!lastPage)
        return;
    // The sheet this showpage ends counts in the trailer's page count.
    if (endsSheet)
        ps->psSheetsPrinted++;
    writeTrailer(ps);
}

// Escapes through a small stack buffer, so a string of any length needs no allocation: 250 bytes
// go out as pieces of 100, 100 and 50. An escape is never split, since each piece is made from
// whole source bytes.
void psWriteStringBody(SioOutputStream* sos, const unsigned char* bytes, int length)
{
    char piece[2 * kEscapedPiece];
    for (int from = 0; from < length; from += kEscapedPiece)
    {
        const int count = std::min(kEscapedPiece, length - from);
        const char* end = escapeStringBody(piece, bytes + from, count);
        sioOutputWriteBytes(sos, reinterpret_cast<const unsigned char*>(piece),
                            static_cast<int>(end - piece));
    }
}

void psWriteString(SioOutputStream* sos, const unsigned char* bytes, int length)
{
    sioOutputPutCharacter('(', sos);
    psWriteStringBody(sos, bytes, length);
    sioOutputPutCharacter(')', sos);
}

// Writes the string, x and y for the mvs procedure, which the program must have defined. The bytes
// "a(b" at 100, 200 give "(a\(b) 100 200 mvs".
void psShowAt(PrintingState* ps, const unsigned char* bytes, int length, int x, int y)
{
    // Every piece of Latin text is shown so: a word's line is put together
    // here and goes to the stream in one piece (a word too long for the
    // line's room goes ahead of it on its own).
    SioOutputStream* sos = ps->psOutput;
    // Escaped, a byte takes at most two characters, and a number at most 11.
    char line[2 * kEscapedPiece + 40];
    // The worst case fits in the 240 bytes: 1 for "(", 200 for the text, 2 for ") ", 11 for x, 1
    // for the space, 11 for y and 5 for the ending, 231 in all.
    char* at = line;
    if (length <= kEscapedPiece)
    {
        *at++ = '(';
        at = escapeStringBody(at, bytes, length);
    }
    else
    {
        // The long text must reach the stream before the buffer does, for the buffer then holds
        // only the closing parenthesis and what follows it.
        sioOutputPutCharacter('(', sos);
        psWriteStringBody(sos, bytes, length);
    }
    *at++ = ')';
    *at++ = ' ';
    at = std::to_chars(at, at + 11, x).ptr;
    *at++ = ' ';
    at = std::to_chars(at, at + 11, y).ptr;
    memcpy(at, " mvs\n", 5);
    at += 5;
    sioOutputWriteBytes(sos, reinterpret_cast<const unsigned char*>(line),
                        static_cast<int>(at - line));
    markPage(ps);
}

// Writes a font matrix and the name that selects the font: prefix, font number, then "b" and "i"
// as needed. That name must be defined in the program already. With prefix "f", font 3 in bold at
// 24 half points gives "[ 240 0 0 -240 0 0 ] f3b".
void psSelectFont(PrintingState* ps, const char* prefix, const TextAttribute* ta)
{
    // A half point is 10 twips. The reductions multiply, each rounded down: 240 becomes 144 as a
    // superscript, and 115 if it is in small capitals too.
    int size = 10 * ta->taFontSizeHalfPoints;
    if (ta->taSuperSub == TEXTvaSUPERSCRIPT || ta->taSuperSub == TEXTvaSUBSCRIPT)
        size = (6 * size) / 10;
    if (ta->taSmallCaps)
        size = (8 * size) / 10;
    // A matrix of zeros has no inverse, so the smallest size is 1.
    if (size == 0)
    {
        int fontSizeTwips = 0;
        APP_LOG(fontSizeTwips);
        size = 1;
    }
    // The vertical scale is negative because y grows down the page, and the glyphs would otherwise
    // stand on their heads.
    sioOutputPrintf(ps->psOutput, "[ %d 0 0 %d 0 0 ] %s%d", size, -size, prefix,
                    static_cast<int>(ta->taFontNumber));
    if (ta->taFontIsBold)
        sioOutputPutCharacter('b', ps->psOutput);
    if (ta->taFontIsSlanted)
        sioOutputPutCharacter('i', ps->psOutput);
    sioOutputPutCharacter('\n', ps->psOutput);
    markPage(ps);
}

void psSetRgbColor(PrintingState* ps, double r, double g, double b)
{
    // Three equal components are a grey, which one number describes.
    if (r == g && g == b)
        sioOutputPrintf(ps->psOutput, "%g setgray\n", r);
    else
        sioOutputPrintf(ps->psOutput, "%g %g %g setrgbcolor\n", r, g, b);
    markPage(ps);
}

void psRectFill(PrintingState* ps, int x, int y, int wide, int high)
{
    sioOutputPrintf(ps->psOutput, "%d %d %d %d rectfill\n", x, y, wide, high);
    markPage(ps);
}

void psWriteMatrix(SioOutputStream* sos, const AffineTransform* at)
{
    sioOutputPrintf(sos, "[ %g %g %g %g %g %g ]", at->atXX, at->atXY, at->atYX, at->atYY, at->atX0,
                    at->atY0);
}

// Writes prolog lines, leaving out those that are blank or hold only a comment. A comment after
// code on the same line is kept, as is the indentation. The empty line at the end separates one
// procedure from the next.
void psWriteProcedureLines(SioOutputStream* sos, const char* const* lines, int count)
{
    for (int i = 0; i < count; i++)
    {
        const char* s = lines[i];
        while (*s && isspace(static_cast<unsigned char>(*s)))
            s++;
        if (!*s || *s == '%')
            continue;
        sioOutputPutString(lines[i], sos);
        sioOutputPutCharacter('\n', sos);
    }
    sioOutputPutCharacter('\n', sos);
}

// Works only on a true array; for a pointer, sizeof would give the size of the pointer.
#define LINE_COUNT(a) static_cast<int>(sizeof(a) / sizeof(a[0]))

// Where pdfmark is unknown, it becomes cleartomark. The "[" that opens each pdfmark leaves a mark
// on the stack, so its operands are all discarded and the program prints as usual.
void psWritePdfmarkEmulation(SioOutputStream* sos)
{
    static const char* const lines[] = {
        "%pdfmark emulation",
        "/pdfmark where",
        "    { pop }",
        "    { userdict /pdfmark /cleartomark load put }",
        "ifelse",
    };
    psWriteProcedureLines(sos, lines, LINE_COUNT(lines));
}

// The stack starts as x y w h. The roll brings x y to the top for moveto, and 2 copy keeps w h for
// later. The path then goes by h, by w and by -h, pop drops the spare w, and closepath draws the
// fourth side.
void psWriteRectfillEmulation(SioOutputStream* sos)
{
    static const char* const lines[] = {
        "%rectfill emulation for one rectangle only",
        "/rectfill where",
        "    { pop }",
        "    { /rectfill",
        "        { 4 2 roll moveto 2 copy",
        "            0 exch rlineto 0 rlineto ",
        "            neg 0 exch rlineto pop closepath fill",
        "        } bind def",
        "    }",
        "ifelse",
    };
    psWriteProcedureLines(sos, lines, LINE_COUNT(lines));
}

// The operands are a font name and either a size or a matrix. The exchanges put the found font
// below that operand, whose type then chooses makefont for an array or scalefont for a number.
void psWriteSelectfontEmulation(SioOutputStream* sos)
{
    static const char* const lines[] = {
        "%selectfont emulation",
        "/selectfont where",
        "    { pop }",
        "    { /selectfont",
        "        { exch findfont exch dup type /arraytype eq",
        "          { makefont } { scalefont } ifelse",
        "          setfont",
        "        } bind def",
        "    }",
        "ifelse",
    };
    psWriteProcedureLines(sos, lines, LINE_COUNT(lines));
}

// The two procedures bracket an included EPS program. BeginEPSF saves the state and notes the
// depth of both stacks, and EndEPSF cuts them back to those depths before the restore. The
// subtraction of 1 from count leaves out the name /op_count itself, which is on the stack at that
// moment.
void psWriteEpsfProcedures(SioOutputStream* sos)
{
    static const char* const begin[] = {
        "/BeginEPSF",
        "    {",
        "    /b4_Inc_state save def          % Save state for cleanup",
        "    /dict_count countdictstack def  % Count objects on dict stack",
        "    /op_count count 1 sub def       % Count objects on operand stack",
        "    userdict begin                  % Push userdict on dict stack",
        "    /showpage { } def               % Redefine showpage, { } = null proc",
        "    0 setgray 0 setlinecap          % Prepare graphics state",
        "    1 setlinewidth 0 setlinejoin",
        "    10 setmiterlimit [ ] 0 setdash newpath",
        "    /languagelevel where            % If level not equal to 1 then",
        "    { pop languagelevel             % set strokeadjust and",
        "        1 ne                        % overprint to their defaults.",
        "            { false setstrokeadjust false setoverprint",
        "            } if",
        "        } if",
        "    } bind def",
    };
    static const char* const end[] = {
        "/EndEPSF",
        "    {",
        "    count op_count sub {pop} repeat % Clean up stacks",
        "    countdictstack dict_count sub {end} repeat",
        "    b4_Inc_state restore",
        "    } bind def",
    };
    psWriteProcedureLines(sos, begin, LINE_COUNT(begin));
    psWriteProcedureLines(sos, end, LINE_COUNT(end));
}

// Opens an EPS inclusion; the caller writes the picture's own program next and then calls
// psEndEpsf. The point x, y is where the picture's origin lands, and the box from llx, lly to urx,
// ury is in twips.
void psBeginEpsf(PrintingState* ps, int x, int y, double xScale, double yScale, int llx, int lly,
                 int urx, int ury, const char* title)
{
    SioOutputStream* sos = ps->psOutput;
    sioOutputPutString("BeginEPSF\n", sos);
    // The program's definitions go into a dictionary of its own.
    sioOutputPutString("100 dict begin\n", sos);
    // The picture counts in points with y upwards, the page in twips with y downwards: hence 20
    // units to a point and the minus sign.
    sioOutputPrintf(sos, "[ %g %d %d %g %d %d ] concat\n", 20 * xScale, 0, 0, -20 * yScale, x, y);
    // The clip follows the concat, so its corners are in the picture's own points. Integer
    // division drops fractions: 2890 twips become 144.
    sioOutputPrintf(sos, "newpath %d %d moveto ", llx / 20, lly / 20);
    sioOutputPrintf(sos, "%d %d lineto ", urx / 20, lly / 20);
    sioOutputPrintf(sos, "%d %d lineto ", urx / 20, ury / 20);
    sioOutputPrintf(sos, "%d %d lineto ", llx / 20, ury / 20);
    sioOutputPutString("closepath clip\n", sos);
    sioOutputPrintf(sos, "%%%%BeginDocument: (");
    const char* shown = title ? title : "??";
    psWriteStringBody(sos, reinterpret_cast<const unsigned char*>(shown),
                      static_cast<int>(strlen(shown)));
    sioOutputPutString(")\n", sos);
}

// Needs no "end" for the dictionary opened by psBeginEpsf, since EndEPSF pops whatever was left on
// the dictionary stack.
void psEndEpsf(PrintingState* ps)
{
    sioOutputPrintf(ps->psOutput, "%%%%EndDocument\n");
    sioOutputPutString("EndEPSF\n", ps->psOutput);
}

void psEpsHeaderComments(SioOutputStream* sos, const char* creator, const char* title, int wide,
                         int high)
{
    sioOutputPrintf(sos, "%%!PS-Adobe-3.0 EPSF-3.0\n");
    if (creator)
        psWrapComment(sos, "Creator:", creator);
    if (title)
        psWrapComment(sos, "Title:", title);
    // asctime_r ends its text with a line end, which is why the CreationDate format has none and
    // the fallback is a bare "\n".
    time_t now = time(nullptr);
    char stamp[64];
    struct tm local;
    if (!localtime_r(&now, &local) || !asctime_r(&local, stamp))
        strcpy(stamp, "\n");
    sioOutputPrintf(sos, "%%%%CreationDate: %s", stamp);
    sioOutputPrintf(sos, "%%%%BoundingBox: 0 0 %d %d\n", wide, high);
    sioOutputPrintf(sos, "%%%%EndComments\n");
}

// Defines a named place that links can jump to. The height goes through the page transform here
// and is cut to a whole number, so psStartPage must have run for this page.
void psDestination(PrintingState* ps, int y, const char* name, int length)
{
    const AffineTransform* at = &ps->psCurrentTransform;
    int viewHeight = static_cast<int>(y * at->atYY + 0 * at->atXY + at->atY0);
    SioOutputStream* sos = ps->psOutput;
    sioOutputPutString("[ /Dest /", sos);
    writeDestinationName(sos, name, length);
    sioOutputPutString("\n", sos);
    sioOutputPrintf(sos, "  /View [ /XYZ null %d null ]\n", viewHeight);
    sioOutputPutString("/DEST pdfmark\n", sos);
}

// The file text, and a mark that is not copied, must stay valid until psEndLink. Neither needs a
// terminating zero, and a null pointer forces its size to 0. If the copy cannot be allocated, the
// mark is dropped and -1 returned before psInsideLink is set.
int psStartLink(PrintingState* ps, const char* file, int fileSize, const char* mark,
                int markSize, int ownMark)
{
    free(ps->psLinkMarkCopy);
    ps->psLinkMarkCopy = nullptr;
    ps->psLinkFile = file;
    ps->psLinkFileSize = file ? fileSize : 0;
    ps->psLinkMark = mark;
    ps->psLinkMarkSize = mark ? markSize : 0;
    if (mark && ownMark)
    {
        ps->psLinkMarkCopy = static_cast<char*>(malloc(markSize + 1));
        if (!ps->psLinkMarkCopy)
        {
            APP_LOG(markSize);
            ps->psLinkMark = nullptr;
            ps->psLinkMarkSize = 0;
            return -1;
        }
        memcpy(ps->psLinkMarkCopy, mark, markSize);
        ps->psLinkMarkCopy[markSize] = '\0';
        ps->psLinkMark = ps->psLinkMarkCopy;
    }
    ps->psInsideLink = 1;
    ps->psLinkParticuleCount = 0;
    return 0;
}

// Writes one clickable rectangle, from psLinkX0 to the right edge x + wide, and does nothing when
// no part of the link is pending. A file takes precedence over a mark, which alone means a place
// in this document.
void psLinkAnnotation(PrintingState* ps, int x, int wide, int y, int high)
{
    if (ps->psLinkParticuleCount == 0)
        return;
    SioOutputStream* sos = ps->psOutput;
    sioOutputPrintf(sos, "[ /Rect [ %d %d %d %d ]\n", ps->psLinkX0, y + high, x + wide, y);
    sioOutputPutString("  /Border [ 0 0 0 ]\n", sos);
    if (ps->psLinkFile && ps->psLinkFileSize > 0)
        writeLinkAction(ps);
    else if (ps->psLinkMark && ps->psLinkMarkSize > 0)
    {
        sioOutputPutString("  /Dest /", sos);
        writeDestinationName(sos, ps->psLinkMark, ps->psLinkMarkSize);
        sioOutputPutString("\n", sos);
    }
    else
        APP_LOG(ps->psLinkMark, 0);
    sioOutputPutString("  /Subtype /Link\n", sos);
    sioOutputPutString("/ANN pdfmark\n", sos);
    // The link itself stays open: the count starts again, so a link can get several rectangles.
    ps->psLinkParticuleCount = 0;
    ps->psLinkX0 = x;
}

// Forgets the link without writing anything, so a pending rectangle must go out through
// psLinkAnnotation first. The borrowed pointers are only cleared; the copy is freed.
void psEndLink(PrintingState* ps)
{
    ps->psInsideLink = 0;
    ps->psLinkParticuleCount = 0;
    ps->psLinkX0 = -1;
    ps->psLinkFile = nullptr;
    ps->psLinkFileSize = 0;
    ps->psLinkMark = nullptr;
    ps->psLinkMarkSize = 0;
    free(ps->psLinkMarkCopy);
    ps->psLinkMarkCopy = nullptr;
}
