/*
 * Keeps several multi-line edits at the same scroll position by listening to their GTK
 * adjustments. The constructor makes one Link for each edit and direction and connects it to
 * "value-changed"; the signal reaches OnChanged, which hands the link to Follow, and Follow moves
 * the other links of the same direction. m_busy stops the changes Follow makes from starting
 * another round. The destructor disconnects the signals before it frees the links.
 */
#include "folivo/shell/wizard/SyncScroll.h"

#include <gtk/gtk.h>
#include <wx/textctrl.h>

namespace folivo
{

// The signal holds this object's address as its user data, so a link must stay in place until its
// handler is disconnected; that is why m_links stores pointers. A null view makes Follow use plain
// pixels.
struct CSyncScroll::Link
{
    CSyncScroll* owner;
    GtkTextView* view;
    GtkAdjustment* adjustment;
    bool vertical;
    gulong handler;
};

namespace
{

GtkAdjustment* AdjustmentOf(wxTextCtrl* edit, bool vertical)
{
    // A multi-line edit is a text view inside a scrolled window.
    GtkWidget* widget = edit ? static_cast<GtkWidget*>(edit->GetHandle()) : nullptr;
    if (!widget || !GTK_IS_SCROLLED_WINDOW(widget))
        return nullptr;
    GtkScrolledWindow* scrolled = GTK_SCROLLED_WINDOW(widget);
    return vertical ? gtk_scrolled_window_get_vadjustment(scrolled)
                    : gtk_scrolled_window_get_hadjustment(scrolled);
}

GtkTextView* ViewOf(wxTextCtrl* edit)
{
    GtkWidget* widget = edit ? static_cast<GtkWidget*>(edit->GetHandle()) : nullptr;
    if (!widget || !GTK_IS_SCROLLED_WINDOW(widget))
        return nullptr;
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget));
    return child && GTK_IS_TEXT_VIEW(child) ? GTK_TEXT_VIEW(child) : nullptr;
}

} // namespace

CSyncScroll::CSyncScroll(std::vector<wxTextCtrl*> edits)
{
    for (wxTextCtrl* edit : edits)
        for (bool vertical : {true, false})
            if (GtkAdjustment* adj = AdjustmentOf(edit, vertical))
            {
                // The link's own reference keeps the adjustment alive should the edit be destroyed
                // first, so the destructor can still disconnect from it.
                g_object_ref(adj);
                auto* link = new Link{this, ViewOf(edit), adj, vertical, 0};
                link->handler = g_signal_connect(adj, "value-changed", G_CALLBACK(&CSyncScroll::OnChanged), link);
                m_links.push_back(link);
            }
}

CSyncScroll::~CSyncScroll()
{
    for (Link* link : m_links)
    {
        // Disconnected before the link is deleted; otherwise a later scroll would call OnChanged
        // with a dangling pointer.
        g_signal_handler_disconnect(link->adjustment, link->handler);
        g_object_unref(link->adjustment);
        delete link;
    }
}

void CSyncScroll::OnChanged(void*, void* link)
{
    const Link* l = static_cast<const Link*>(link);
    l->owner->Follow(*l);
}

void CSyncScroll::Follow(const Link& from)
{
    // Setting the others' positions reports their changes too; those are
    // the echo of this one and are not passed on again.
    if (m_busy)
        return;
    m_busy = true;
    const double value = gtk_adjustment_get_value(from.adjustment);
    // Vertically: the line at the top, and how far into it the view starts.
    int line = 0;
    double into = 0;
    if (from.vertical && from.view)
    {
        GtkTextIter iter;
        int top = 0;
        gtk_text_view_get_line_at_y(from.view, &iter, static_cast<int>(value), &top);
        line = gtk_text_iter_get_line(&iter);
        int y = 0, height = 0;
        gtk_text_view_get_line_yrange(from.view, &iter, &y, &height);
        // The part of the line already scrolled away. A line at y 100, 20 high, with the view at
        // 105 gives 0.25; where the same line is at y 120 and 24 high, the target is 126. A line
        // without height gives 0 instead of a division by zero.
        into = height > 0 ? (value - y) / height : 0;
    }
    for (Link* other : m_links)
    {
        if (other == &from || other->vertical != from.vertical)
            continue;
        double target = value;
        if (from.vertical && from.view && other->view)
        {
            GtkTextIter iter;
            // An edit with fewer lines gives a position in its last line.
            gtk_text_buffer_get_iter_at_line(gtk_text_view_get_buffer(other->view), &iter, line);
            int y = 0, height = 0;
            gtk_text_view_get_line_yrange(other->view, &iter, &y, &height);
            target = y + into * height;
        }
        // This emits "value-changed" at once, so Follow is entered again while m_busy is still set
        // and returns there.
        gtk_adjustment_set_value(other->adjustment, target);
    }
    m_busy = false;
}

double CSyncScroll::Position(wxTextCtrl* edit, bool vertical)
{
    GtkAdjustment* adj = AdjustmentOf(edit, vertical);
    return adj ? gtk_adjustment_get_value(adj) : -1;
}

int CSyncScroll::TopLine(wxTextCtrl* edit)
{
    GtkTextView* view = ViewOf(edit);
    GtkAdjustment* adj = AdjustmentOf(edit, true);
    if (!view || !adj)
        return -1;
    GtkTextIter iter;
    int top = 0;
    gtk_text_view_get_line_at_y(view, &iter, static_cast<int>(gtk_adjustment_get_value(adj)), &top);
    return gtk_text_iter_get_line(&iter);
}

} // namespace folivo
