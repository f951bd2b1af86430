// CEditorRuler.
#include "folivo/editor/frame/EditorRuler.h"

#include <algorithm>

#include <wx/dcbuffer.h>
#include <wx/settings.h>

using editor::RulerMarker;
using editor::RulerModel;

namespace
{

// Falls back to the common 96 pixels per inch when the display reports no usable resolution, so
// the model is never given zero.
int ScreenPpi()
{
    const wxSize ppi = wxGetDisplayPPI();
    return ppi.x > 0 ? ppi.x : 96;
}

// A marker's triangle, pointing up or down, in a w×h box at (x, y).
void Triangle(wxDC& dc, int x, int y, int w, int h, bool up)
{
    // The corners stay inside the box, whose last column and row are w - 1 and h - 1. Pen and
    // brush are the caller's, so they must be set first.
    wxPoint pts[3];
    if (up)
    {
        pts[0] = wxPoint(x + w / 2, y);
        pts[1] = wxPoint(x, y + h - 1);
        pts[2] = wxPoint(x + w - 1, y + h - 1);
    }
    else
    {
        pts[0] = wxPoint(x, y);
        pts[1] = wxPoint(x + w - 1, y);
        pts[2] = wxPoint(x + w / 2, y + h - 1);
    }
    dc.DrawPolygon(3, pts);
}

} // namespace

CEditorRuler::CEditorRuler(wxWindow* parent, int id, std::function<wxWindow*()> view)
    : wxWindow(parent, id, wxDefaultPosition, wxSize(-1, kTopBorder + RulerModel::kStripHeight + kBottomBorder),
               wxFULL_REPAINT_ON_RESIZE, "Ruler"),
      m_model(ScreenPpi()), m_view(std::move(view))
{
    SetMinSize(wxSize(-1, kTopBorder + RulerModel::kStripHeight + kBottomBorder));
    // Required by the buffered paint DC in OnPaint: the system then leaves the background alone,
    // and OnPaint has to fill the whole window itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CEditorRuler::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &CEditorRuler::OnMouse, this);
    Bind(wxEVT_LEFT_UP, &CEditorRuler::OnMouse, this);
    Bind(wxEVT_MOTION, &CEditorRuler::OnMouse, this);
    // wx requires a window that captures the mouse to handle this event. The drag is ended with a
    // release far off the ruler, and there is no ReleaseMouse because the capture is already gone.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) {
        m_model.MouseUp(-1000, -1000);
        MoveGuide();
        Refresh();
    });
    Bind(wxEVT_SYS_COLOUR_CHANGED, [this](wxSysColourChangedEvent&) { Refresh(); });
    // The window grew or shrank (maximised, restored): once the view below
    // has its new size, the page strip follows it.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        // Skipped so that the default size handling still runs.
        event.Skip();
        CallAfter([this] { FollowViewWidth(); });
    });
}

void CEditorRuler::FollowViewWidth()
{
    // Before UpdateGeometry has set up the model there is nothing to follow, and during a drag the
    // layout must not change under the mouse.
    if (!m_model.Initialised() || m_model.Tracking() != editor::RulerPart::None)
        return;
    wxWindow* view = m_view ? m_view() : nullptr;
    if (!view || view->GetClientSize().x <= 0 || view->GetClientSize().x == m_viewWidth)
        return;
    m_viewWidth = view->GetClientSize().x;
    m_model.Relayout(m_viewWidth);
    // Goes through screen coordinates because the view need not share the ruler's parent. A view
    // whose left edge is 3 pixels into the ruler gives a left border of 13.
    const wxPoint origin = ScreenToClient(view->ClientToScreen(wxPoint(0, 0)));
    m_leftBorder = origin.x + 10;
    Refresh();
}

// May be called repeatedly: it returns early while there is no view with a width, and again once
// the model is initialised. Later width changes are left to FollowViewWidth.
void CEditorRuler::UpdateGeometry()
{
    if (m_model.Initialised() || m_model.Tracking() != editor::RulerPart::None)
        return;
    wxWindow* view = m_view ? m_view() : nullptr;
    if (!view || view->GetClientSize().x <= 0)
        return;
    // The page from the view's own size, not its place on the screen.
    const wxSize size = view->GetClientSize();
    m_model.Initialise(size.x, size.y);
    m_viewWidth = size.x;
    const wxPoint origin = ScreenToClient(view->ClientToScreen(wxPoint(0, 0)));
    m_leftBorder = origin.x + 10;
    Refresh();
}

void CEditorRuler::SetViewScroll(int pixels)
{
    pixels = std::max(0, pixels);
    if (pixels == m_scroll)
        return;
    m_scroll = pixels;
    // The guide is a window of its own, so repainting the ruler would not move it.
    MoveGuide();
    Refresh();
}

void CEditorRuler::OnPaint(wxPaintEvent&)
{
    // Made before any early return, because a paint handler has to create its paint DC even when
    // it draws little.
    wxAutoBufferedPaintDC dc(this);
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    const wxColour window = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    const wxColour text = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
    const wxColour shadow = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
    dc.SetBackground(wxBrush(face));
    dc.Clear();
    if (!m_model.Initialised())
        return;
    // From here on x 0 is the page's left margin and y 0 the top of the strip. OnMouse subtracts
    // the same two offsets, so a marker is hit where it is drawn; change both together.
    dc.SetDeviceOrigin(DrawingOffset(), kTopBorder);
    const int W = m_model.TwipsToPixels(m_model.TextWidth());
    const int P = m_model.TwipsToPixels(m_model.PageExtent());

    // Page strip: the text area white, the rest of the page in the face colour.
    dc.SetPen(wxPen(shadow));
    dc.SetBrush(wxBrush(window));
    // With W 600 and P 700 this fills x 1 to 599, and the rectangle for the rest of the page fills
    // x 602 to 698. The std::max calls stop a narrow page from giving a negative width.
    dc.DrawRectangle(1, 1, std::max(0, W - 1), 15);
    dc.SetBrush(wxBrush(face));
    dc.DrawRectangle(W + 2, 1, std::max(0, P - W - 3), 15);
    dc.SetPen(wxPen(window));
    dc.DrawLine(0, 16, W, 16);

    // Ticks and numbers.
    dc.SetPen(wxPen(text));
    for (const auto& [twips, medium] : m_model.Ticks())
    {
        const int x = m_model.TwipsToPixels(twips);
        // wx leaves out a line's end point, so a medium tick is 5 pixels high and a small one 2,
        // both around the strip's middle.
        dc.DrawLine(x, medium ? 6 : 7, x, medium ? 11 : 9);
    }
    dc.SetFont(wxFont(wxFontInfo(7)));
    dc.SetTextForeground(text);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    for (const auto& [twips, label] : m_model.Numbers())
    {
        const wxSize ext = dc.GetTextExtent(label);
        dc.DrawText(label, m_model.TwipsToPixels(twips) - ext.x / 2, 8 - ext.y / 2);
    }

    // Tab stops (an L) and the default tab ticks.
    dc.SetBrush(wxBrush(text));
    for (const RulerMarker& tab : m_model.Tabs())
    {
        // A tab at position 0 would stand on the left margin itself, so it is not drawn.
        if (tab.position == 0)
            continue;
        const auto r = m_model.MarkerRect(tab);
        dc.DrawLine(r.x, r.y, r.x, r.y + r.h);
        dc.DrawLine(r.x, r.y + r.h - 1, r.x + r.w, r.y + r.h - 1);
    }
    dc.SetPen(wxPen(shadow));
    for (int twips : m_model.DefaultTabTicks())
    {
        const int x = m_model.TwipsToPixels(twips);
        dc.DrawLine(x, 16, x, 18);
    }

    // Indent markers.
    dc.SetPen(wxPen(text));
    // The markers come last so that they cover the ticks and numbers beneath them. The first-line
    // marker alone points down.
    dc.SetBrush(wxBrush(face));
    const auto tri = m_model.LeftTriangleRect();
    Triangle(dc, tri.x, tri.y, tri.w, tri.h, true);
    const auto box = m_model.MarkerRect(m_model.LeftIndent());
    dc.DrawRectangle(box.x, box.y, box.w, box.h);
    const auto first = m_model.MarkerRect(m_model.FirstLineIndent());
    Triangle(dc, first.x, first.y, first.w, first.h, false);
    const auto right = m_model.MarkerRect(m_model.RightIndent());
    Triangle(dc, right.x, right.y, right.w, right.h, true);
}

void CEditorRuler::OnMouse(wxMouseEvent& event)
{
    // Undoes the device origin of OnPaint. With a left border of 13 and a scroll of 40 the offset
    // is -27, so a click at window x 73 is ruler x 100.
    const int x = event.GetX() - DrawingOffset();
    const int y = event.GetY() - kTopBorder;
    if (event.LeftDown())
    {
        // The mouse is captured only when the model took hold of something. The capture keeps the
        // drag going when the pointer leaves the narrow strip.
        if (m_model.MouseDown(x, y))
        {
            if (!HasCapture())
                CaptureMouse();
        }
    }
    else if (event.LeftUp())
    {
        // The model is told of every release, including one that ends no drag; the capture is
        // given back only if this window holds it.
        m_model.MouseUp(x, y);
        if (HasCapture())
            ReleaseMouse();
    }
    else if (event.Dragging() && m_model.Tracking() != editor::RulerPart::None)
        m_model.MouseMove(x, y);
    else
        return;
    // Reached after a press, a release or a drag step. Plain movement has returned above, so it
    // costs no repaint.
    MoveGuide();
    Refresh();
    // Paints at once instead of waiting for the event loop, so the marker keeps up with the mouse.
    Update();
}

void CEditorRuler::MoveGuide()
{
    // The guide is a thin window of its own over the view: a native web view
    // cannot be drawn over with XOR.
    wxWindow* view = m_view ? m_view() : nullptr;
    // A negative position means that there is no guide to show. The window is then only hidden,
    // and used again for the next drag.
    const int gx = m_model.GuideX();
    if (!view || gx < 0)
    {
        if (m_guide)
            m_guide->Hide();
        return;
    }
    if (!m_guide)
    {
        // Made on first use as a child of the ruler's parent, which also deletes it. It is a
        // sibling of the ruler because it has to reach outside the ruler's own area.
        m_guide = new wxWindow(GetParent(), wxID_ANY, wxDefaultPosition, wxSize(1, 1));
        m_guide->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
    }
    // Both points are converted to the parent's coordinates, since the guide is placed in the
    // parent. The column comes from the ruler, the top and height from the view.
    const wxPoint top = GetParent()->ScreenToClient(view->ClientToScreen(wxPoint(0, 0)));
    const wxPoint me = GetParent()->ScreenToClient(ClientToScreen(wxPoint(DrawingOffset() + gx, 0)));
    m_guide->SetSize(me.x, top.y, 1, view->GetClientSize().y);
    m_guide->Show();
    m_guide->Raise();
}
