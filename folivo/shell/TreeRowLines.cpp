// The row separators over GTK's tree view.
#include "folivo/shell/TreeRowLines.h"

#include <wx/dataview.h>
#include <wx/settings.h>

#include <gtk/gtk.h>

namespace folivo
{

namespace
{

void FillLine(cairo_t* cr, int x1, int x2, int y)
{
    if (x2 > x1)
        cairo_rectangle(cr, x1, y, x2 - x1, 1);
}

// Moves `path` to the row shown below it: its first child when it is
// expanded, else its next sibling or the next sibling of a parent; false at
// the end of the tree.
bool NextShownRow(GtkTreeView* view, GtkTreeModel* model, GtkTreePath* path)
{
    GtkTreeIter iter;
    if (gtk_tree_view_row_expanded(view, path))
    {
        gtk_tree_path_down(path);
        if (gtk_tree_model_get_iter(model, &iter, path))
            return true;
        gtk_tree_path_up(path);
    }
    for (;;)
    {
        gtk_tree_path_next(path);
        if (gtk_tree_model_get_iter(model, &iter, path))
            return true;
        if (!gtk_tree_path_up(path) || gtk_tree_path_get_depth(path) == 0)
            return false;
    }
}

// Runs after the tree view has drawn; draws on its rows' window only.
gboolean OnDrawn(GtkWidget* widget, cairo_t* cr, gpointer data)
{
    const auto* column = static_cast<const wxDataViewColumn*>(data);
    GtkTreeView* view = GTK_TREE_VIEW(widget);
    GdkWindow* bin = gtk_tree_view_get_bin_window(view);
    if (!bin || !gtk_cairo_should_draw_window(cr, bin))
        return FALSE;
    const int width = gdk_window_get_width(bin);

    GtkTreePath* focused = nullptr;
    if (gtk_widget_has_focus(widget))
        gtk_tree_view_get_cursor(view, &focused, nullptr);
    GtkTreeViewColumn* textColumn = column ? GTK_TREE_VIEW_COLUMN(column->GetGtkHandle()) : nullptr;

    cairo_save(cr);
    gtk_cairo_transform_to_window(cr, widget, bin);
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    cairo_set_source_rgb(cr, face.Red() / 255.0, face.Green() / 255.0, face.Blue() / 255.0);
    // Row after row, the first to the last in sight (in the rows' window's
    // terms).
    GtkTreePath* path = nullptr;
    GtkTreePath* last = nullptr;
    if (gtk_tree_view_get_visible_range(view, &path, &last))
    {
        GtkTreeModel* model = gtk_tree_view_get_model(view);
        for (bool more = true; more;)
        {
            GdkRectangle row;
            gtk_tree_view_get_background_area(view, path, nullptr, &row);
            const int bottom = row.y + row.height - 1;
            GdkRectangle text = {0, 0, 0, 0};
            if (focused && textColumn && gtk_tree_path_compare(path, focused) == 0)
                gtk_tree_view_get_cell_area(view, path, textColumn, &text);
            if (text.width > 0 && text.y + text.height > bottom)
            {
                FillLine(cr, 0, text.x, bottom);
                FillLine(cr, text.x + text.width, width, bottom);
            }
            else
                FillLine(cr, 0, width, bottom);
            more = gtk_tree_path_compare(path, last) < 0 && NextShownRow(view, model, path);
        }
    }
    if (path)
        gtk_tree_path_free(path);
    if (last)
        gtk_tree_path_free(last);
    cairo_fill(cr);
    cairo_restore(cr);
    if (focused)
        gtk_tree_path_free(focused);
    return FALSE;
}

} // namespace

void DrawRowSeparators(wxDataViewCtrl* tree, wxDataViewColumn* textColumn)
{
    // The column lives as long as the tree view.
    g_signal_connect_after(tree->GtkGetTreeView(), "draw", G_CALLBACK(OnDrawn), textColumn);
}

} // namespace folivo
