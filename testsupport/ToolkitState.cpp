// The toolkit's state read from GTK and the X connection. Whether a menu is
// open is read from GTK's windows rather than counted from wx's open and
// close events: a count that misses one close stays "open" for the rest of
// the program, and every later menu step would then send its keys before
// its menu is there.
#include "testsupport/ToolkitState.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

namespace xinput
{

bool MenuShown()
{
    bool shown = false;
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w && !shown; w = w->next)
    {
        // A menu (a menu bar's or a context menu) opens in a popup window of
        // its own that holds the menu; the window is mapped while it is open.
        GtkWidget* window = GTK_WIDGET(w->data);
        if (!gtk_widget_get_mapped(window) || !GTK_IS_BIN(window))
            continue;
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(window));
        shown = child && GTK_IS_MENU(child) && gtk_widget_get_mapped(child);
    }
    g_list_free(windows);
    return shown;
}

bool InputQueued()
{
    GdkDisplay* display = gdk_display_get_default();
    if (display && GDK_IS_X11_DISPLAY(display))
    {
        Display* x = gdk_x11_display_get_xdisplay(display);
        XSync(x, False);
        if (XPending(x) > 0)
            return true;
    }
    return gdk_events_pending();
}

} // namespace xinput
