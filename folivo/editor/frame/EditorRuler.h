// CEditorRuler: the centimetre ruler above the tabbed editor view: page
// strip, ticks and numbers, indent markers and tab stops that the mouse
// drags (RulerModel holds the rules). A dotted guide line runs down the
// editor while a marker is dragged. Nothing here changes the page.
//
// Thread rules: the UI thread only.
#pragma once

#include <functional>

#include <wx/window.h>

#include "folivo/editor/frame/RulerModel.h"

class CEditorRuler : public wxWindow
{
public:
    static constexpr int kTopBorder = 4;
    static constexpr int kBottomBorder = 6;

    // `view` gives the editor view whose width sets the page and under
    // which the guide line runs (null until there is one).
    CEditorRuler(wxWindow* parent, int id, std::function<wxWindow*()> view);

    // The first update: takes the geometry once, when the view exists.
    void UpdateGeometry();
    // Takes the view's width again when it changed (after a size change).
    void FollowViewWidth();
    editor::RulerModel& Model() { return m_model; }
    // The editor page's horizontal scroll position (pixels): the strip and
    // its markers move left with the page; repaints when it changed.
    void SetViewScroll(int pixels);
    int ViewScroll() const { return m_scroll; }
    // Where ruler x 0 (the page's left margin) stands in the window: the left
    // border less the page's scroll position.
    int DrawingOffset() const { return m_leftBorder - m_scroll; }

private:
    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);
    void MoveGuide();

    editor::RulerModel m_model;
    std::function<wxWindow*()> m_view;
    int m_leftBorder = 0;
    int m_scroll = 0;
    int m_viewWidth = 0; // the view's width the model was laid out for
    wxWindow* m_guide = nullptr;
};
