// The ruler's model.
#include "folivo/editor/frame/RulerModel.h"

#include <algorithm>

namespace editor
{

namespace
{

// a * b / c rounded to the nearest whole number, halves away from zero.
int MulDivRound(long long a, long long b, long long c)
{
    // The product is formed in 64 bits, so no pixel or twip value can overflow before the
    // division.
    const long long p = a * b;
    const long long half = c / 2;
    return static_cast<int>(p >= 0 ? (p + half) / c : -((-p + half) / c));
}

} // namespace

// A resolution of zero or less becomes 96, because PixelsToTwips divides by it.
RulerModel::RulerModel(int pixelsPerInch) : m_ppi(pixelsPerInch > 0 ? pixelsPerInch : 96)
{
    // The left indent's triangle sits at the top given; its box below it.
    m_left.top = 9;
    // The heights keep parts at the same position apart: the first-line marker covers rows -1 to
    // 6, the triangle 9 to 16 and the box 17 to 22.
    m_first.top = -1;
    m_right.top = 9;
    for (RulerMarker& tab : m_tabs)
    {
        tab.top = 8;
        tab.width = 6;
        tab.height = 6;
        tab.alignment = 0;
        tab.minimum = 0;
        tab.maximum = 100;
    }
}

void RulerModel::Initialise(int viewWidth, int /*viewHeight*/)
{
    m_initialised = true;
    m_leftMargin = 0;
    m_rightMargin = std::max(0, viewWidth);
    // An all-zero paragraph: both left indents at 0, the right indent at the
    // text width, no tab stops.
    m_left.position = 0;
    m_first.position = 0;
    m_right.position = TextWidth();
    for (RulerMarker& tab : m_tabs)
        tab.position = 0;
}

void RulerModel::Relayout(int viewWidth)
{
    if (!m_initialised)
        return;
    // Asked before the margin changes, since TextWidth() depends on it. When the view goes from
    // 800 to 1000, a right indent at 12240 follows the text's end to 12040, while one at 10000
    // stays.
    const bool rightAtEnd = m_right.position >= TextWidth();
    m_rightMargin = std::max(0, viewWidth);
    const int width = TextWidth();
    m_right.position = rightAtEnd ? width : std::min(m_right.position, width);
    // The right indent is settled first, because it is the upper limit of both left ones.
    m_left.position = std::min(m_left.position, m_right.position);
    m_first.position = std::min(m_first.position, m_right.position);
    for (RulerMarker& tab : m_tabs)
        tab.position = std::min(tab.position, PageExtent());
}

int RulerModel::TwipsToPixels(int twips) const
{
    return MulDivRound(twips, m_ppi, 1440);
}

int RulerModel::PixelsToTwips(int pixels) const
{
    // Not an exact inverse of TwipsToPixels: at 96 pixels per inch 568 twips are 38 pixels, but 38
    // pixels are 570 twips. Snap brings that back to 568.
    return MulDivRound(pixels, 1440, m_ppi);
}

int RulerModel::Snap(int twips) const
{
    const int step = kCentimetreUnit.snap;
    // Nearest multiple, exact halves up.
    const int down = (twips >= 0 ? twips / step : -((-twips + step - 1) / step)) * step;
    // `down` is the multiple at or below the value, also for negative ones. With a step of 142,
    // 212 goes to 142, 213 to 284 and -100 to -142.
    return twips - down >= step - step / 2 ? down + step : down;
}

std::vector<int> RulerModel::TabStops() const
{
    std::vector<int> out;
    for (const RulerMarker& tab : m_tabs)
        if (tab.position != 0)
            out.push_back(tab.position);
    return out;
}

std::vector<std::pair<int, std::wstring>> RulerModel::Numbers() const
{
    std::vector<std::pair<int, std::wstring>> out;
    bool a4Shown = false;
    const int step = kCentimetreUnit.numberStep;
    for (int pos = step; pos < PageExtent(); pos += step)
    {
        if (pos == TextWidth())
            continue;
        std::wstring label = std::to_wstring(pos / kCentimetreUnit.twipsPerUnit);
        // At 96 pixels per inch the 20th position lies at 757 pixels and the 21st at 795, so the
        // 21st reads "A4" and the flag lets the next one read "22".
        if (!a4Shown && TwipsToPixels(pos) >= 760)
        {
            label = L"A4";
            a4Shown = true;
        }
        out.emplace_back(pos, label);
    }
    return out;
}

std::vector<int> RulerModel::DefaultTabTicks() const
{
    int rightmost = 0;
    for (const RulerMarker& tab : m_tabs)
        rightmost = std::max(rightmost, tab.position);
    std::vector<int> out;
    // Strictly above the rightmost stop: one at 720 gives a first tick at 1440, and so does one at
    // 1000.
    for (int pos = (rightmost / 720 + 1) * 720; pos < TextWidth(); pos += 720)
        out.push_back(pos);
    return out;
}

std::vector<std::pair<int, bool>> RulerModel::Ticks() const
{
    std::vector<std::pair<int, bool>> out;
    const RulerUnit& u = kCentimetreUnit;
    for (int pos = u.smallTick; pos < PageExtent(); pos += u.smallTick)
    {
        if (pos % u.numberStep == 0 || pos == TextWidth())
            continue;
        out.emplace_back(pos, pos % u.mediumTick == 0);
    }
    return out;
}

RulerModel::Rect RulerModel::MarkerRect(const RulerMarker& m) const
{
    const int px = TwipsToPixels(m.position);
    int x = px;
    if (m.alignment == 6)
        x = px - m.width / 2;
    else if (m.alignment != 0)
        x = px - m.width;
    // Compared by address: only the model's own left marker gets the box, while a copy of it gets
    // the plain rectangle.
    if (&m == &m_left)
        return Rect{x, m.top + 8, m.width, 6}; // the box below the triangle
    return Rect{x, m.top, m.width, m.height};
}

RulerModel::Rect RulerModel::LeftTriangleRect() const
{
    const int px = TwipsToPixels(m_left.position);
    return Rect{px - m_left.width / 2, m_left.top, m_left.width, m_left.height};
}

RulerMarker* RulerModel::TrackedMarker()
{
    switch (m_tracked)
    {
    case RulerPart::LeftBox:
    case RulerPart::LeftTriangle: return &m_left;
    case RulerPart::FirstLine: return &m_first;
    case RulerPart::Right: return &m_right;
    case RulerPart::Tab: return m_trackedTab >= 0 ? &m_tabs[static_cast<size_t>(m_trackedTab)] : nullptr;
    case RulerPart::None: break;
    }
    return nullptr;
}

bool RulerModel::MouseDown(int x, int y)
{
    if (!m_initialised || m_tracked != RulerPart::None)
        return false;
    m_trackedTab = -1;
    // Where pictures overlap the first test that hits wins, so an indent is picked before a tab
    // stop at the same place.
    if (MarkerRect(m_left).Contains(x, y))
        m_tracked = RulerPart::LeftBox;
    else if (LeftTriangleRect().Contains(x, y))
        m_tracked = RulerPart::LeftTriangle;
    else if (MarkerRect(m_first).Contains(x, y))
        m_tracked = RulerPart::FirstLine;
    else if (MarkerRect(m_right).Contains(x, y))
        m_tracked = RulerPart::Right;
    else
    {
        for (int i = 0; i < kTabCount && m_trackedTab < 0; ++i)
            if (m_tabs[static_cast<size_t>(i)].position != 0 && MarkerRect(m_tabs[static_cast<size_t>(i)]).Contains(x, y))
                m_trackedTab = i;
        // Nothing hit: the first free stop becomes a new tab stop.
        for (int i = 0; i < kTabCount && m_trackedTab < 0; ++i)
            if (m_tabs[static_cast<size_t>(i)].position == 0)
                m_trackedTab = i;
        // m_tracked is still None here, so the refused press leaves no drag behind.
        if (m_trackedTab < 0)
            return false; // all 32 are set
        m_tracked = RulerPart::Tab;
    }
    // The limits are taken once per press and hold for the whole drag. The right indent cannot
    // pass the greater of the two left ones.
    m_left.minimum = m_first.minimum = 0;
    m_left.maximum = m_first.maximum = m_right.position;
    m_right.minimum = std::max(m_left.position, m_first.position);
    m_right.maximum = PageExtent();
    for (RulerMarker& tab : m_tabs)
    {
        tab.minimum = 0;
        tab.maximum = PageExtent();
    }
    // The press already places the marker, which is how a new tab stop gets its position. At 96
    // pixels per inch x 3 is 45 twips, which snaps to 0, so that stop stays absent.
    MouseMove(x, y);
    return true;
}

void RulerModel::MouseMove(int x, int y)
{
    if (m_tracked == RulerPart::None)
        return;
    const bool inside = x >= 0 && x < TwipsToPixels(PageExtent()) && y >= 0 && y < kStripHeight;
    Track(Snap(PixelsToTwips(x)), inside);
}

void RulerModel::MouseUp(int x, int y)
{
    if (m_tracked == RulerPart::None)
        return;
    // The release point counts too, and it must be applied while the marker is still tracked.
    MouseMove(x, y);
    m_tracked = RulerPart::None;
    m_trackedTab = -1;
}

void RulerModel::Track(int twips, bool inside)
{
    RulerMarker* m = TrackedMarker();
    if (!m)
        return;
    // std::clamp needs ordered bounds; if the maximum lies below the minimum, the minimum is used
    // for both.
    auto clamp = [](int v, const RulerMarker& k) { return std::clamp(v, k.minimum, std::max(k.minimum, k.maximum)); };
    switch (m_tracked)
    {
    case RulerPart::Tab:
        // Off the strip the stop goes to 0, which means absent, but it stays tracked: moving back
        // before the release restores it.
        m->position = inside ? clamp(twips, *m) : (m->minimum >= 1 ? m->minimum : 0);
        break;
    case RulerPart::LeftBox:
    {
        // Both move by the same amount, and the first-line indent stays
        // within its own bounds.
        int lo = m_left.minimum;
        int hi = m_left.maximum;
        // With the left indent at 1136 and the first line at 568, the box stops at 568, where the
        // first line reaches 0, so their distance is kept.
        lo = std::max(lo, m_left.position - (m_first.position - m_first.minimum));
        hi = std::min(hi, m_left.position + (m_first.maximum - m_first.position));
        const int target = std::clamp(twips, lo, std::max(lo, hi));
        const int delta = target - m_left.position;
        m_left.position = target;
        m_first.position += delta;
        break;
    }
    default:
        // The single indents ignore `inside` and keep following x when the mouse leaves the strip.
        m->position = clamp(twips, *m);
        break;
    }
}

int RulerModel::GuideX() const
{
    const RulerMarker* m = const_cast<RulerModel*>(this)->TrackedMarker();
    if (!m || m->position == 0)
        return -1;
    return TwipsToPixels(m->position);
}

} // namespace editor
