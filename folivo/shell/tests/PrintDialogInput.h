// GTK's print dialog as the window tests meet it: found on the screen, and
// given keys by the user once it is there (from inside the dialog's own loop,
// which the print call runs).
#pragma once

#include "testsupport/XInput.h"

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <gdk/gdkx.h>

#include <string>
#include <sys/wait.h>

namespace printinput
{

// GTK's print dialog on the screen, or null.
inline GtkWidget* ShownPrintDialog()
{
    GtkWidget* found = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next)
        if (GTK_IS_PRINT_UNIX_DIALOG(w->data) && gtk_widget_get_mapped(GTK_WIDGET(w->data)))
            found = GTK_WIDGET(w->data);
    g_list_free(windows);
    return found;
}

// Watches for the dialog; once it is there the user gives it the keyboard
// and presses `keys` (Escape: nothing is printed).
struct KeysToThePrintDialog
{
    std::string keys;
    pid_t user = -1;
    int ticks = 0;
    guint timer = 0;
    explicit KeysToThePrintDialog(std::string keysToPress = "Escape") : keys(std::move(keysToPress))
    {
        timer = g_timeout_add(
            50,
            +[](gpointer p) -> gboolean
            {
                auto* w = static_cast<KeysToThePrintDialog*>(p);
                GtkWidget* dialog = ShownPrintDialog();
                if (++w->ticks > 600 || !dialog)
                    return w->ticks <= 600;
                const unsigned long xid = gdk_x11_window_get_xid(gtk_widget_get_window(dialog));
                w->user = xinput::Start({"windowfocus", "--sync", std::to_string(xid), "key", w->keys});
                w->timer = 0;
                return FALSE;
            },
            this);
    }
    ~KeysToThePrintDialog()
    {
        if (timer)
            g_source_remove(timer);
        if (user > 0)
            waitpid(user, nullptr, 0);
    }
};

} // namespace printinput
