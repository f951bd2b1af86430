// Tab stops of a paragraph and where the next tab takes the text.
#pragma once

#include <vector>

#define DOCtaLEFT 0
#define DOCtaRIGHT 1
#define DOCtaCENTER 2
#define DOCtaDECIMAL 3

#define DOCtlNONE 0
#define DOCtlDOTS 1
#define DOCtlUNDERLINE 2
#define DOCtlHYPH 3
#define DOCtlTHICK 4
#define DOCtlEQUAL 5

struct TabStop
{
    int tsTwips; // from the left edge of the paragraph's frame
    int tsPixels; // kept for drawing; 0
    int tsAlignment; // DOCta...
    int tsLeader; // DOCtl...
    int tsFromList; // a list's tab
};

// The stops in increasing position.
struct TabStopList
{
    std::vector<TabStop> tslTabStops;
};

// A paragraph may carry this many tab stops; later ones are dropped.
#define DOC_MAX_TAB_STOPS 64

void tabStopInit(TabStop* ts);
void tabStopListInit(TabStopList* tsl);
// Copies the stops; *changed tells whether they differ (by pixels when asked).
int tabStopListCopy(int* changed, TabStopList* to, const TabStopList* from, int pixels);
// Inserts a stop in its place; a stop at a position already taken replaces
// that one. 0, or -1 when the list is full.
int tabStopListInsert(TabStopList* tsl, const TabStop* ts);

struct ParaProperties;

// Where a tab at x takes the text: 0 with the position (and the stop and its
// index, -1 for a default stop), 1 when the document gives no interval.
int docTabStopAfter(TabStop* pTs, int* pX, int* pIndex, const ParaProperties* pp, int frameLeft,
                    int indentX, int tabInterval, int x);
