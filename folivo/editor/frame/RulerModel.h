// The ruler's model without a window: centimetre units in twips, the page
// strip, the left, first-line and right indent markers, up to 32 tab stops,
// and what a press, a drag and a release of the mouse do to them. The ruler
// is a pointing aid only: nothing here touches the page.
//
// Coordinates: mouse points are in ruler pixels with the drawing offset
// already taken off (x 0 is the page's left margin, y 0 the strip's top).
//
// Thread rules: owned by one ruler window, UI thread.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace editor
{

struct RulerUnit
{
    int twipsPerUnit;
    int smallTick;
    int mediumTick;
    int numberStep;
    int snap;
};
// The ruler works in centimetres.
constexpr RulerUnit kCentimetreUnit{568, 142, 284, 568, 142};

struct RulerMarker
{
    int position = 0; // twips from the left margin
    int minimum = 0;
    int maximum = 0;
    int top = 0; // pixels
    int width = 9;
    int height = 8;
    int alignment = 6; // 0 left edge at the position, 6 centred, else right edge
};

enum class RulerPart
{
    None,
    LeftBox,      // the left indent's box: drags the first-line indent along
    LeftTriangle, // the left indent alone
    FirstLine,
    Right,
    Tab,
};

class RulerModel
{
public:
    static constexpr int kTabCount = 32;
    static constexpr int kPageWidth = 13040;
    static constexpr int kStripHeight = 17;

    explicit RulerModel(int pixelsPerInch = 96);

    // The first update: the page geometry from the editor view. The margins
    // are the view's own rectangle (0 and its width, taken as twips), so the
    // ruler does not depend on where the window stands on the screen.
    void Initialise(int viewWidth, int viewHeight);
    bool Initialised() const { return m_initialised; }
    // The view's width changed (the window was maximised, restored or
    // resized): the page takes the new width; a right indent that stood at
    // the text's end stays there, the markers stay inside the text.
    void Relayout(int viewWidth);

    int TwipsToPixels(int twips) const;
    int PixelsToTwips(int pixels) const;
    int Snap(int twips) const;
    // Text width W and page extent P, in twips.
    int TextWidth() const { return kPageWidth - m_leftMargin - m_rightMargin; }
    int PageExtent() const { return kPageWidth - m_leftMargin; }

    const RulerMarker& LeftIndent() const { return m_left; }
    const RulerMarker& FirstLineIndent() const { return m_first; }
    const RulerMarker& RightIndent() const { return m_right; }
    const std::array<RulerMarker, kTabCount>& Tabs() const { return m_tabs; }
    // The present tab stops' positions (a stop at 0 is absent), in tab order.
    std::vector<int> TabStops() const;

    // The numbered positions before the page extent, except the text width:
    // (twips, label); the first at 760 pixels or more reads "A4".
    std::vector<std::pair<int, std::wstring>> Numbers() const;
    // Default tab ticks: every 720 twips from the first multiple of 720
    // above the rightmost tab stop (720 without one), before the text width.
    std::vector<int> DefaultTabTicks() const;
    // Small and medium ticks (twips, true for medium), skipping numbered
    // positions and the text width, before the page extent.
    std::vector<std::pair<int, bool>> Ticks() const;

    // A marker's picture rectangle in ruler pixels: x, y, width, height.
    struct Rect
    {
        int x, y, w, h;
        bool Contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
    };
    Rect MarkerRect(const RulerMarker& marker) const;
    Rect LeftTriangleRect() const;

    // Mouse: a press picks a marker (or adds a tab stop), a move drags it,
    // a release ends the drag. True when the press started a drag.
    bool MouseDown(int x, int y);
    void MouseMove(int x, int y);
    void MouseUp(int x, int y);
    RulerPart Tracking() const { return m_tracked; }
    // The x (pixels) of the guide line while a marker is dragged; -1 when
    // none shows (no drag, or the marker at 0).
    int GuideX() const;

private:
    RulerMarker* TrackedMarker();
    void Track(int twips, bool inside);

    int m_ppi;
    bool m_initialised = false;
    int m_leftMargin = 0;
    int m_rightMargin = 0;
    RulerMarker m_left;
    RulerMarker m_first;
    RulerMarker m_right;
    std::array<RulerMarker, kTabCount> m_tabs;
    RulerPart m_tracked = RulerPart::None;
    int m_trackedTab = -1;
};

} // namespace editor
