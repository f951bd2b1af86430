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

namespace
{

// The open menu: a menu (a menu bar's or a context menu) opens in a popup
// window of its own that holds the menu; the window is mapped while it is
// open.
GtkWidget* OpenMenu()
{
    GtkWidget* menu = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w && !menu; w = w->next)
    {
        GtkWidget* window = GTK_WIDGET(w->data);
        if (!gtk_widget_get_mapped(window) || !GTK_IS_BIN(window))
            continue;
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(window));
        if (child && GTK_IS_MENU(child) && gtk_widget_get_mapped(child))
            menu = child;
    }
    g_list_free(windows);
    return menu;
}

} // namespace

bool MenuShown()
{
    return OpenMenu() != nullptr;
}

std::vector<std::string> OpenMenuItems()
{
    std::vector<std::string> items;
    GtkWidget* menu = OpenMenu();
    if (!menu)
        return items;
    GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
    for (GList* c = children; c; c = c->next)
    {
        GtkWidget* item = GTK_WIDGET(c->data);
        if (!gtk_widget_get_visible(item))
            continue;
        if (GTK_IS_SEPARATOR_MENU_ITEM(item))
            items.push_back("-");
        else if (GTK_IS_MENU_ITEM(item))
        {
            const char* label = gtk_menu_item_get_label(GTK_MENU_ITEM(item));
            items.push_back(std::string(label ? label : "") + (gtk_widget_get_sensitive(item) ? "" : "(off)"));
        }
    }
    g_list_free(children);
    return items;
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
