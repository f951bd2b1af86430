// Names of levels and kinds, and dumps of a tree.
#include "Scrivel/docTreeDump.h"

#include "Scrivel/docFieldKind.h"
#include "appUtil/appLog.h"

#include <cstring>

// Prints document trees as indented text and checks that their links and paragraph counts agree.
// docDebugDumpDocument writes the document-wide properties, then sends body, notes and separators
// through docDebugDumpItemTo, which recurses into children and into section headers and footers.
// Only when writing to stderr does that walk run the two checks, whose findings go through appLog.
// docTreeCountParagraphs alone changes a tree: it fills in the running counts that
// docDebugCheckLeftParagraphs verifies. The name functions return constant strings or, for unknown
// numbers, a static buffer that the next unknown number overwrites.
const char* docKindStr(int kind)
{
    // The engine's kinds by name; the particule numbers are the engine's own.
    switch (kind)
    {
    case DOCkindTEXT: return "txt";
    case DOCkindTAB: return "TAB";
    case DOCkindOBJECT: return "OBJ";
    case DOCkindFIELDSTART: return "FLS";
    case DOCkindFIELDEND: return "FLE";
    case DOCkindNOTE: return "NOT";
    case DOCkindTC: return "TC ";
    case DOCkindXE: return "XE ";
    case DOCkindLINEBREAK: return "LIN";
    case DOCkindPAGEBREAK: return "PAG";
    case DOCkindCOLUMNBREAK: return "COL";
    case DOCkindNOTESEP: return "SEP";
    case DOCkindNOTESEPC: return "SEC";
    case DOCkindSHAPE: return "SHP";
    default:
    {
        // Twelve bytes hold the longest 32-bit int, a sign and ten digits, with its terminator.
        // The width of three matches the names above, so the columns of a dump stay aligned.
        static char scratch[12];
        snprintf(scratch, sizeof scratch, "%3d", kind);
        return scratch;
    }
    }
}

// The level is used directly as the index, so the table must stay in the order of the level
// numbers. Names are padded to four characters, and an unknown level gets the same width: 8 gives
// three spaces and an 8.
const char* docLevelStr(int level)
{
    static const char* const names[] = {"ANY ", "OUT ", "DOC ", "SECT", "ROW ", "CELL", "PARA", "TEXT"};
    if (level >= 0 && level <= 7)
        return names[level];
    static char scratch[12];
    snprintf(scratch, sizeof scratch, "%4d", level);
    return scratch;
}

// Kinds count from 1, so the index is one less than the kind: kind 10 reads names[9], FOOTNOTE.
// Kind 0 and anything above 18 come back as a plain number. A new kind needs its name at the
// matching place and a higher upper bound.
const char* docExternalKindStr(int kind)
{
    static const char* const names[] = {"BODY", "SECT_HEADER", "FIRST_HEADER", "LEFT_HEADER",
                                        "RIGHT_HEADER", "SECT_FOOTER", "FIRST_FOOTER",
                                        "LEFT_FOOTER", "RIGHT_FOOTER", "FOOTNOTE", "ENDNOTE",
                                        "FTNSEP", "FTNSEPC", "FTNCN", "AFTNSEP", "AFTNSEPC",
                                        "AFTNCN", "SHPTXT"};
    if (kind >= 1 && kind <= 18)
        return names[kind - 1];
    static char scratch[12];
    snprintf(scratch, sizeof scratch, "%d", kind);
    return scratch;
}

// Stores in each child the number of paragraphs from the start of its parent up to and including
// that child. In a document whose sections hold 2 and 3 paragraphs, the sections get 2 and 5, and
// the paragraphs of the second section get 1, 2 and 3 because counting restarts inside each
// parent.
void docTreeCountParagraphs(DocTreeItem* bi)
{
    int before = 0;
    for (DocTreeItem* child : bi->biChildren)
    {
        // A paragraph counts as one and is not descended into.
        if (child->biLevel == DOClevPARA)
            child->biLeftParagraphs = before + 1;
        else
        {
            // The recursion must come first: the child's last own child then holds the child's
            // total, which is added to what came before it. A child without children adds nothing
            // and repeats the count of its predecessor.
            docTreeCountParagraphs(child);
            int own = child->biChildren.empty() ? 0 : child->biChildren.back()->biLeftParagraphs;
            child->biLeftParagraphs = before + own;
        }
        before = child->biLeftParagraphs;
    }
    // An item with a parent gets its count from the parent's loop, so only a root sets its own
    // here. Calling this on an inner item therefore renews the counts below it but leaves the
    // item's own count, and those of its later siblings, as they were.
    if (bi->biLevel == DOClevDOC || !bi->biParent)
        bi->biLeftParagraphs = bi->biChildren.empty() ? 0 : bi->biChildren.back()->biLeftParagraphs;
}

// Prints one particule on a line of its own. The end of the printed range is exclusive: offset 3
// with length 4 shows as 3..7.
static void dumpParticule(FILE* f, int indent, const char* prefix, int index,
                          const DocTreeItem* paraBi, const ParaParticule* tp)
{
    fprintf(f, "%*s%s %3d: [S %4d..%4d] %s", indent, "", prefix, index, tp->tpStroff,
            tp->tpStroff + tp->tpStrlen, docKindStr(tp->tpKind));
    // The text is printed only if the range lies inside the paragraph's string, so a particule
    // with damaged offsets can still be dumped. The precision is needed because the text of a
    // particule has no terminator of its own.
    if (tp->tpStrlen != 0 && tp->tpStroff >= 0 &&
        tp->tpStroff + tp->tpStrlen <= static_cast<int>(paraBi->biParaString.size()))
        fprintf(f, " \"%.*s\"", tp->tpStrlen, paraBi->biParaString.data() + tp->tpStroff);
    // Objects and field ends and starts show their number even when it is negative, which makes a
    // missing link visible. Other kinds show it only when they have one.
    if (tp->tpKind == DOCkindOBJECT || tp->tpKind == DOCkindFIELDSTART ||
        tp->tpKind == DOCkindFIELDEND || tp->tpObjectNumber >= 0)
        fprintf(f, " OBNR=%d", tp->tpObjectNumber);
    fputc('\n', f);
}

void docDebugDumpParticule(int indent, const char* prefix, int index, const DocTreeItem* paraBi,
                           const ParaParticule* tp)
{
    dumpParticule(stderr, indent, prefix, index, paraBi, tp);
}

// Compares one child with its place in the parent: i is the index at which the parent holds it.
// The checks do not stop at the first mismatch, so one call can report several; the result is 0 if
// nothing differs and -1 otherwise.
int docDebugCheckChild(int i, const DocTreeItem* parent, const DocTreeItem* child,
                       PagePosition* below)
{
    int res = 0;
    // Each failing check calls this before logging its values. As res is still 0 only the first
    // time, the heading naming the child appears once, however many checks fail.
    auto header = [&]() {
        if (!res)
            appLog("############## %s %d in %s:\n", docLevelStr(child->biLevel), i,
                   docLevelStr(parent->biLevel));
        res = -1;
    };
    if (child->biParent != parent)
    {
        header();
        APP_LOG(child->biParent, parent);
    }
    if (child->biNumberInParent != i)
    {
        header();
        APP_LOG(child->biNumberInParent, i);
    }
    // Levels may not be skipped: a child is exactly one level below its parent.
    if (child->biLevel != parent->biLevel + 1)
    {
        header();
        APP_LOG(child->biLevel, parent->biLevel);
    }
    if (child->biInExternalItem != parent->biInExternalItem)
    {
        header();
        APP_LOG(child->biInExternalItem, parent->biInExternalItem);
    }
    // A paragraph must lie in a row, and its own table flag must equal that of the row. The two
    // are compared as numbers, so they have to use the same value for true.
    if (child->biLevel == DOClevPARA)
    {
        const DocTreeItem* rowBi = docItemRow(const_cast<DocTreeItem*>(child));
        if (!rowBi)
        {
            header();
            APP_LOG(rowBi);
        }
        else if (child->biParaProperties.ppInTable != rowBi->biRowProperties->rpIsTableRow)
        {
            header();
            appLog("#######\n");
            APP_LOG(child->biParaProperties.ppInTable, rowBi->biRowProperties->rpIsTableRow);
        }
    }
    // The position is handed over whatever the checks found; callers that don't want it pass null,
    // as the dump does.
    if (below)
        *below = child->biBelowPosition;
    return res;
}

// Verifies the running counts: an item's count less that of its previous sibling must equal the
// count of its last child. With sections at 2 and 5, the second must end in a child at 3. It looks
// at one item only; the dump calls it for each item with children.
int docDebugCheckLeftParagraphs(const DocTreeItem* bi)
{
    if (bi->biChildren.empty() || bi->biLevel == DOClevPARA)
        return 0;
    int prev = 0;
    // A root or first child has nothing before it, so its count is compared as it stands.
    if (bi->biParent && bi->biNumberInParent > 0)
        prev = bi->biParent->biChildren[bi->biNumberInParent - 1]->biLeftParagraphs;
    int here = bi->biLeftParagraphs;
    int last = bi->biChildren.back()->biLeftParagraphs;
    if (here - prev != last)
    {
        appLog("%s:\n", docLevelStr(bi->biLevel));
        APP_LOG(here - prev, last);
        return -1;
    }
    return 0;
}

// Writes a border as a piece of the caller's current line, with a leading space and no newline.
// Style 0 means no border and prints nothing.
static void dumpBorder(FILE* f, const char* name, const BorderProperties* bp)
{
    if (bp->bpStyle != 0)
    {
        fprintf(f, " %s=(style %d width %d colour %d space %d", name, bp->bpStyle,
                bp->bpPenWideTwips, bp->bpColor, bp->bpSpacingTwips);
        if (bp->bpArt)
            fprintf(f, " art %d", bp->bpArt);
        fprintf(f, ")");
    }
}

static void dumpSectProperties(FILE* f, int indent, const SectProperties* sp)
{
    const PageGeometry* dg = &sp->spGeometry;
    fprintf(f,
            "%*sPAGE %dx%d margins l%d r%d t%d b%d header %d footer %d gutter %d\n"
            "%*sCOLUMNS %d spacing %d width %d TITLEPG %d BREAK %d PGN style %d restart %d "
            "start %d\n",
            indent, "", dg->dgPageWideTwips, dg->dgPageHighTwips, dg->dgLeftMarginTwips,
            dg->dgRightMarginTwips, dg->dgTopMarginTwips, dg->dgBottomMarginTwips,
            dg->dgHeaderPositionTwips, dg->dgFooterPositionTwips, dg->dgGutterTwips, indent, "",
            sp->spColumnCount, sp->spColumnSpacingTwips, sp->spColumnWidthTwips,
            sp->spHasTitlePage, sp->spBreakKind, sp->spPageNumberStyle, sp->spRestartPageNumbers,
            sp->spStartPageNumber);
}

// Paddings are printed as value/unit pairs, since a value has no meaning without its unit. Each
// cell follows on its own line, four columns further in.
static void dumpRowProperties(FILE* f, int indent, const RowProperties* rp)
{
    fprintf(f,
            "%*sROWPROPS gap %d left %d height %d header %d keep %d align %d padding l%d/%d r%d/%d "
            "t%d/%d b%d/%d\n",
            indent, "", rp->rpHalfGapWidthTwips, rp->rpLeftIndentTwips, rp->rpHeightTwips,
            rp->rpIsTableHeader, rp->rpKeepOnPage, rp->rpAlignment, rp->rpLeftCellPadding,
            rp->rpLeftCellPaddingUnit, rp->rpRightCellPadding, rp->rpRightCellPaddingUnit,
            rp->rpTopCellPadding, rp->rpTopCellPaddingUnit, rp->rpBottomCellPadding,
            rp->rpBottomCellPaddingUnit);
    for (size_t i = 0; i < rp->rpCells.size(); i++)
    {
        const CellProperties* cp = &rp->rpCells[i];
        // The four merge digits are, in order, first in merged row, merged with left, first in
        // merged column and merged with above. So 1000 starts a horizontal merge and 0001
        // continues a vertical one. The line stays open for the borders that follow.
        fprintf(f,
                "%*sCELL %zu right %d valign %d merge %d%d%d%d padding l%d/%d r%d/%d t%d/%d "
                "b%d/%d shading %d",
                indent + 4, "", i, cp->cpRightBoundaryTwips, cp->cpValign, cp->cpFirstInMergedRow,
                cp->cpMergedWithLeft, cp->cpFirstInMergedColumn, cp->cpMergedWithAbove,
                cp->cpLeftPadding, cp->cpLeftPaddingUnit, cp->cpRightPadding,
                cp->cpRightPaddingUnit, cp->cpTopPadding, cp->cpTopPaddingUnit,
                cp->cpBottomPadding, cp->cpBottomPaddingUnit, cp->cpShading.spBackColor);
        dumpBorder(f, "top", &cp->cpTopBorder);
        dumpBorder(f, "left", &cp->cpLeftBorder);
        dumpBorder(f, "right", &cp->cpRightBorder);
        dumpBorder(f, "bottom", &cp->cpBottomBorder);
        fputc('\n', f);
    }
}

static void dumpParaProperties(FILE* f, int indent, const ParaProperties* pp)
{
    fprintf(f,
            "%*sPARAPROPS style %d align %d indent l%d f%d r%d space b%d a%d line %d mult %d "
            "keep %d keepn %d widow %d pagebb %d outline %d list %d/%d table %d",
            indent, "", pp->ppStyle, pp->ppAlignment, pp->ppLeftIndentTwips,
            pp->ppFirstIndentTwips, pp->ppRightIndentTwips, pp->ppSpaceBeforeTwips,
            pp->ppSpaceAfterTwips, pp->ppLineSpacingTwips, pp->ppLineSpacingIsMultiple,
            pp->ppKeepOnPage, pp->ppKeepWithNext, pp->ppWidowControl, pp->ppBreakBefore,
            pp->ppOutlineLevel, pp->ppListOverride, pp->ppListLevel, pp->ppInTable);
    dumpBorder(f, "top", &pp->ppTopBorder);
    dumpBorder(f, "bottom", &pp->ppBottomBorder);
    for (const TabStop& ts : pp->ppTabStopList.tslTabStops)
        fprintf(f, " tab(%d align %d leader %d)", ts.tsTwips, ts.tsAlignment, ts.tsLeader);
    fputc('\n', f);
}

// Prints an item, then its children four columns deeper, and closes the brace opened by the branch
// for its level. A row must have its row properties, with or without withProperties, because its
// heading line reads them.
void docDebugDumpItemTo(FILE* f, int indent, const DocTreeItem* bi, int withProperties)
{
    // With properties the address is printed as 0, since addresses differ from run to run and
    // would make dumps of the same document differ.
    fprintf(f, "%*sITEM %4d 0x%08lx: %s LEFT= %d\n", indent, "", bi->biNumberInParent,
            withProperties ? 0UL : reinterpret_cast<unsigned long>(bi), docLevelStr(bi->biLevel),
            bi->biLeftParagraphs);
    int n = indent + 4;
    if (bi->biLevel == DOClevROW)
    {
        fprintf(f, "%*s{ %s %4d children %d cells\n", n, "",
                bi->biRowProperties->rpIsTableRow ? "T:" : "--",
                static_cast<int>(bi->biChildren.size()),
                static_cast<int>(bi->biRowProperties->rpCells.size()));
        if (withProperties && bi->biRowProperties->rpIsTableRow)
        {
            fprintf(f, "%*sTABLE first %d past %d header row %d\n", n, "", bi->biRowTableFirst,
                    bi->biRowTablePast, bi->biRowTableHeaderRow);
            dumpRowProperties(f, n, bi->biRowProperties.get());
        }
    }
    else if (bi->biLevel == DOClevPARA)
    {
        fprintf(f, "%*s{ NR= %d %d particules, %d lines\n", n, "", docNumberOfParagraph(bi),
                static_cast<int>(bi->biParaParticules.size()),
                static_cast<int>(bi->biParaLines.size()));
        if (withProperties)
            dumpParaProperties(f, n, &bi->biParaProperties);
        for (size_t i = 0; i < bi->biParaParticules.size(); i++)
            dumpParticule(f, n, "PART", static_cast<int>(i), bi, &bi->biParaParticules[i]);
    }
    else
    {
        fprintf(f, "%*s{ %4d children\n", n, "", static_cast<int>(bi->biChildren.size()));
        if (withProperties && bi->biLevel == DOClevSECT)
        {
            dumpSectProperties(f, n, bi->biSectProperties.get());
            // The header and footer kinds must be consecutive numbers, because the distance from
            // DOCinSECT_HEADER is the index into the section's external items. Those without a
            // tree are skipped; the others are dumped before the section's own children.
            for (int k = DOCinSECT_HEADER; k <= DOCinRIGHT_FOOTER; k++)
            {
                const ExternalItem* ei = &bi->biSectExternalItems[k - DOCinSECT_HEADER];
                if (!ei->eiItem)
                    continue;
                fprintf(f, "%*s%s\n", n, "", docExternalKindStr(k));
                docDebugDumpItemTo(f, n + 4, ei->eiItem, withProperties);
            }
        }
    }
    for (size_t i = 0; i < bi->biChildren.size(); i++)
    {
        // The child is checked before it is dumped, so a complaint about it stands just above its
        // own lines.
        if (f == stderr)
            docDebugCheckChild(static_cast<int>(i), bi, bi->biChildren[i], nullptr);
        docDebugDumpItemTo(f, n, bi->biChildren[i], withProperties);
    }
    // The count check compares with the last child, so an item without children has to be kept
    // out.
    if (f == stderr && !bi->biChildren.empty())
        docDebugCheckLeftParagraphs(bi);
    fprintf(f, "%*s}\n", n, "");
}

void docDebugDumpItem(int indent, const DocTreeItem* bi)
{
    docDebugDumpItemTo(stderr, indent, bi, 0);
}

static void dumpDate(FILE* f, const char* name, const struct tm* tm)
{
    // Days of a month start at 1 in struct tm, so a day of 0 marks a date that was never set, and
    // no line is printed for it.
    if (tm->tm_mday == 0)
        return;
    // struct tm counts years from 1900 and months from 0: tm_year 124 with tm_mon 0 prints as
    // 2024-01.
    fprintf(f, "%s %04d-%02d-%02d %02d:%02d\n", name, tm->tm_year + 1900, tm->tm_mon + 1,
            tm->tm_mday, tm->tm_hour, tm->tm_min);
}

void docDebugDumpDocument(FILE* f, const DocBuffer* bd)
{
    const DocumentProperties* dp = &bd->bdProperties;
    const PageGeometry* dg = &dp->dpGeometry;
    fprintf(f, "DOCUMENT codepage %d deftab %d page %dx%d margins l%d r%d t%d b%d facing %d widow %d\n",
            dp->dpAnsiCodepage, dp->dpTabIntervalTwips, dg->dgPageWideTwips, dg->dgPageHighTwips,
            dg->dgLeftMarginTwips, dg->dgRightMarginTwips, dg->dgTopMarginTwips,
            dg->dgBottomMarginTwips, dp->dpHasFacingPages, dp->dpWidowControl);
    fprintf(f, "NOTES footnotes start %d position %d restart %d style %d; endnotes start %d "
               "position %d restart %d style %d; alternate %d\n",
            dp->dpFootnoteStart, dp->dpFootnotePosition, dp->dpFootnoteRestart,
            dp->dpFootnoteNumberStyle, dp->dpEndnoteStart, dp->dpEndnotePosition,
            dp->dpEndnoteRestart, dp->dpEndnoteNumberStyle, dp->dpEndnotesAlternate);
    fprintf(f, "INFO title \"%s\" author \"%s\" company \"%s\"\n", dp->dpTitle.c_str(),
            dp->dpAuthor.c_str(), dp->dpCompany.c_str());
    dumpDate(f, "CREATED", &dp->dpCreateTime);
    dumpDate(f, "REVISED", &dp->dpRevisionTime);
    dumpDate(f, "PRINTED", &dp->dpPrintTime);
    docDebugDumpItemTo(f, 0, &bd->bdItem, 1);
    for (size_t i = 0; i < bd->bdNotes.size(); i++)
    {
        const DocNote* dn = &bd->bdNotes[i];
        fprintf(f, "NOTE %zu %s auto %d number %d section %d paragraph %d offset %d\n", i,
                docExternalKindStr(dn->dnExternalItemKind), dn->dnAutoNumber, dn->dnNoteNumber,
                dn->dnSectNr, dn->dnParaNr, dn->dnStroff);
        // A note without a tree still gets its NOTE line above, so the numbering of the notes has
        // no gaps.
        if (dn->dnExternalItem.eiItem)
            docDebugDumpItemTo(f, 4, dn->dnExternalItem.eiItem, 1);
    }
    // As with the section headers, the separator kinds must be consecutive for the subtraction to
    // give the right index.
    for (int k = DOCinFTNSEP; k <= DOCinAFTNCN; k++)
        if (bd->bdSeparators[k - DOCinFTNSEP].eiItem)
        {
            fprintf(f, "%s\n", docExternalKindStr(k));
            docDebugDumpItemTo(f, 4, bd->bdSeparators[k - DOCinFTNSEP].eiItem, 1);
        }
    for (size_t i = 0; i < bd->bdFields.size(); i++)
        fprintf(f, "FIELD %zu %s \"%s\"\n", i, docFieldKindStr(bd->bdFields[i].dfKind),
                bd->bdFields[i].dfInstruction.c_str());
}
