// Tab stops and the position a tab takes the text to.
#include "Scrivel/docBuf.h"

#include "appUtil/appLog.h"

#include <new>

// Keeps a paragraph's tab stops ordered by position and works out where a tab moves the text.
// tabStopListInsert keeps positions strictly increasing, and docTabStopAfter relies on this when
// it takes the first stop beyond x. Past the last stop it falls back to multiples of the default
// interval.
void tabStopInit(TabStop* ts)
{
    *ts = TabStop{0, 0, DOCtaLEFT, DOCtlNONE, 0};
}

void tabStopListInit(TabStopList* tsl)
{
    tsl->tslTabStops.clear();
}

int tabStopListCopy(int* changed, TabStopList* to, const TabStopList* from, int pixels)
{
    *changed = 0;
    const std::vector<TabStop>& f = from->tslTabStops;
    std::vector<TabStop>& t = to->tslTabStops;
    if (f.empty() && t.empty())
        return 0;
    if (f.size() != t.size())
        *changed = 1;
    else
        for (size_t i = 0; i < f.size(); i++)
        {
            // Only the unit asked for decides whether the lists differ; the copy below takes both
            // units either way.
            int differ = pixels ? f[i].tsPixels != t[i].tsPixels : f[i].tsTwips != t[i].tsTwips;
            if (differ || f[i].tsAlignment != t[i].tsAlignment || f[i].tsLeader != t[i].tsLeader ||
                f[i].tsFromList != t[i].tsFromList)
                *changed = 1;
        }
    try
    {
        t = f;
    }
    catch (const std::bad_alloc&)
    {
        APP_LOG(f.size());
        return -1;
    }
    return 0;
}

int tabStopListInsert(TabStopList* tsl, const TabStop* ts)
{
    std::vector<TabStop>& v = tsl->tslTabStops;
    size_t i = 0;
    while (i < v.size() && v[i].tsTwips < ts->tsTwips)
        i++;
    // A replacement does not grow the list, so it succeeds even when the list is full.
    if (i < v.size() && v[i].tsTwips == ts->tsTwips)
    {
        v[i] = *ts;
        return 0;
    }
    if (v.size() >= DOC_MAX_TAB_STOPS)
    {
        APP_LOG(v.size());
        return -1;
    }
    v.insert(v.begin() + static_cast<long>(i), *ts);
    return 0;
}

// Stops are relative to frameLeft, while x and *pX are not. With frameLeft 1000, interval 720 and
// no stops, x 1500 gives 501 / 720 + 1 = 1, so *pX is 1720. pTs may be null and is written only
// for a stop from the list.
int docTabStopAfter(TabStop* pTs, int* pX, int* pIndex, const ParaProperties* pp, int frameLeft,
                    int indentX, int tabInterval, int x)
{
    const std::vector<TabStop>& v = pp->ppTabStopList.tslTabStops;
    if (x < indentX && (v.empty() || v[0].tsAlignment != DOCtaLEFT))
    {
        *pX = indentX;
        *pIndex = -1;
        return 0;
    }
    if (!v.empty())
    {
        for (size_t i = 0; i < v.size(); i++)
            if (v[i].tsTwips > x - frameLeft)
            {
                *pX = frameLeft + v[i].tsTwips;
                *pIndex = static_cast<int>(i);
                if (pTs)
                    *pTs = v[i];
                return 0;
            }
        if (tabInterval <= 0)
        {
            APP_LOG(tabInterval);
            return 1;
        }
    }
    else if (tabInterval <= 0)
    {
        APP_LOG(v.size(), tabInterval);
        *pX = x;
        *pIndex = -1;
        return 0;
    }
    *pX = frameLeft + tabInterval * ((x - frameLeft + 1) / tabInterval + 1);
    *pIndex = -1;
    return 0;
}
