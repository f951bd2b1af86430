// Tab leaders: dots, dashes or a rule from the text before a tab to the text
// after it, drawn by the procedures the prolog carries.
#include "docPs/docPsPrint.h"

#include "appUtil/appLog.h"

namespace
{
// Works on arrays only; for a pointer it would give a wrong count.
#define LINE_COUNT(a) static_cast<int>(sizeof(a) / sizeof(a[0]))

// Takes the length, x and y from the stack: moveto uses up x and y, and the length is left for
// rlineto. The dash of 1 with round caps shows as a dot, and 1 + 59 repeats every 60, the step
// that docPsDrawTabLeader uses.
const char* const dotTab[] = {
    "/dot-tab", "  {", "  gsave", "  10 setlinewidth [ 1 59 ] 0 setdash 1 setlinecap",
    "  newpath moveto 0 rlineto stroke", "  grestore", "  } bind def",
};
const char* const dotTabBold[] = {
    "/dot-tab-bold", "  {", "  gsave", "  16 setlinewidth [ 1 59 ] 0 setdash 1 setlinecap",
    "  newpath moveto 0 rlineto stroke", "  grestore", "  } bind def",
};
// The pattern repeats every 40 + 100 = 140, which must stay equal to the step for hyphens.
const char* const dashTab[] = {
    "/dash-tab", "  {", "  gsave", "  10 setlinewidth [ 40 100 ] 0 setdash 1 setlinecap",
    "  newpath moveto 0 rlineto stroke", "  grestore", "  } bind def",
};
const char* const dashTabBold[] = {
    "/dash-tab-bold", "  {", "  gsave", "  16 setlinewidth [ 40 100 ] 0 setdash 1 setlinecap",
    "  newpath moveto 0 rlineto stroke", "  grestore", "  } bind def",
};
const char* const ulTab[] = {
    "/ul-tab", "  {", "  gsave", "  10 setlinewidth", "  newpath moveto 0 rlineto stroke",
    "  grestore", "  } bind def",
};
const char* const ulTabBold[] = {
    "/ul-tab-bold", "  {", "  gsave", "  16 setlinewidth", "  newpath moveto 0 rlineto stroke",
    "  grestore", "  } bind def",
};
} // namespace

// The names defined here are the ones docPsDrawTabLeader writes, so both must change together.
void docPsWriteTabLeaderProcedures(SioOutputStream* sos)
{
    psWriteProcedureLines(sos, dotTab, LINE_COUNT(dotTab));
    psWriteProcedureLines(sos, dotTabBold, LINE_COUNT(dotTabBold));
    psWriteProcedureLines(sos, dashTab, LINE_COUNT(dashTab));
    psWriteProcedureLines(sos, dashTabBold, LINE_COUNT(dashTabBold));
    psWriteProcedureLines(sos, ulTab, LINE_COUNT(ulTab));
    psWriteProcedureLines(sos, ulTabBold, LINE_COUNT(ulTabBold));
}

int docPsDrawTabLeader(DocPsPrinter* dpp, DrawingContext* dc, int xShift, int yShift,
                       const DocTreeItem* para, int part, const ParticuleData* pd, int baseline,
                       int sizeTwips)
{
    const ParticuleData* p = &pd[part];
    const std::vector<TabStop>& stops = para->biParaProperties.ppTabStopList.tslTabStops;
    // A tab without a stop of its own in the list has no leader.
    if (p->pdTabNumber < 0 || p->pdTabNumber >= static_cast<int>(stops.size()))
        return 0;
    const TabStop* ts = &stops[p->pdTabNumber];
    TextAttribute ta;
    docGetTextAttribute(&ta, dpp->dppDocument, para->biParaParticules[part].tpTextAttrNr);
    int step;
    const char* procedure;
    switch (ts->tsLeader)
    {
    case DOCtlNONE:
        return 0;
    case DOCtlDOTS:
        step = 60;
        procedure = ta.taFontIsBold ? "dot-tab-bold" : "dot-tab";
        break;
    case DOCtlUNDERLINE:
        step = 20;
        procedure = ta.taFontIsBold ? "ul-tab-bold" : "ul-tab";
        break;
    case DOCtlHYPH:
        step = 140;
        procedure = ta.taFontIsBold ? "dash-tab-bold" : "dash-tab";
        break;
    default:
        APP_LOG(ts->tsLeader);
        return 0;
    }
    // Leaves a quarter of the text size free after the text before the tab, and half of it before
    // the text that follows.
    int from = p->pdX0Twips + sizeTwips / 4;
    int to = p->pdX0Twips + p->pdWidthTwips - sizeTwips / 2;
    // Rounds up to a multiple of the pattern, so the dots of lines with the same shift stand in
    // columns. A tab at 1000, 1000 wide, with size 240 and dots starts at 1060, rounded to 1080,
    // and ends at 1880: a leader of 800.
    from = ((from + step - 1) / step) * step;
    // A tab too narrow for its margins gets no leader, and the page is not marked.
    if (from >= to)
        return 0;
    docDrawSetColorNumber(dc, dpp, ta.taTextColorNumber);
    sioOutputPrintf(dpp->dppState.psOutput, "%d %d %d %s\n", to - from, xShift + from,
                    yShift + baseline, procedure);
    dpp->dppState.psLastPageMarked = dpp->dppState.psPagesPrinted;
    return 0;
}
