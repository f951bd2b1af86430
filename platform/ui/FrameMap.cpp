#include "platform/ui/FrameMap.h"

#include <wx/toplevel.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <memory>

namespace plat::ui
{

namespace
{
struct MapWait
{
    std::function<void()> mapped;
    gulong handler = 0;
};

gboolean OnMapEvent(GtkWidget* widget, GdkEvent*, gpointer data)
{
    auto* wait = static_cast<MapWait*>(data);
    // Once only: the handler goes before it runs the call, which may map again.
    std::function<void()> mapped = std::move(wait->mapped);
    g_signal_handler_disconnect(widget, wait->handler);
    if (mapped)
        mapped();
    return FALSE;
}
} // namespace

void WhenFirstMapped(wxTopLevelWindow& window, std::function<void()> mapped)
{
    GtkWidget* widget = window.GetHandle();
    if (!widget)
        return;
    auto* wait = new MapWait{std::move(mapped), 0};
    gtk_widget_add_events(widget, GDK_STRUCTURE_MASK);
    wait->handler = g_signal_connect_data(
        widget, "map-event", G_CALLBACK(OnMapEvent), wait,
        [](gpointer data, GClosure*) { delete static_cast<MapWait*>(data); }, GConnectFlags(0));
}

void ForceMove(wxTopLevelWindow& window, wxPoint at)
{
    if (GtkWidget* widget = window.GetHandle())
        gtk_window_move(GTK_WINDOW(widget), at.x, at.y);
}

void LayOutAtOwnSizeOnFirstShow(wxTopLevelWindow& window)
{
    GtkWidget* widget = window.GetHandle();
    if (!widget || gtk_widget_get_realized(widget))
        return;
    GtkAllocation allocation;
    gtk_widget_get_allocation(widget, &allocation);
    if (allocation.width > 1)
        return;
    // The X window is made at the allocation's size when the window is
    // realised for its first show.
    int width = 0, height = 0;
    gtk_window_get_size(GTK_WINDOW(widget), &width, &height);
    allocation.width = std::max(width, 2);
    allocation.height = std::max(height, 1);
    gtk_widget_set_allocation(widget, &allocation);
}

} // namespace plat::ui
