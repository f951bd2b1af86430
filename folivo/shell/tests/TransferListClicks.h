// Real X input on the upload and download lists: where a cell or the empty
// part of a list is on the screen, and a command chosen from a list's context
// menu as the user chooses it.
#pragma once

#include "folivo/shell/TransferListCtrl.h"
#include "folivo/shell/TransferListsView.h"
#include "testsupport/XInput.h"

#include <gtest/gtest.h>

#include <string>

namespace listclick
{

// The screen point of the middle of a cell of a shown list.
inline wxPoint CellPoint(folivo::CTransferListsView& view, int row, int column)
{
    folivo::CTransferListCtrl* list = view.List();
    const wxRect r =
        list->GetItemRect(list->RowToItem(row), list->GetColumn(static_cast<unsigned>(column)));
    // The rectangle is in the coordinates of the rows' own window.
    return list->GetMainWindow()->ClientToScreen(wxPoint(r.x + r.width / 2, r.y + r.height / 2));
}

// A screen point of the list below its last row, where a click meets no row:
// halfway between the last row and the list's bottom edge, clear of the
// scroll bar that GTK lays over that edge while the pointer moves.
inline wxPoint BelowTheRows(folivo::CTransferListsView& view)
{
    folivo::CTransferListCtrl* list = view.List();
    wxWindow* rows = list->GetMainWindow();
    const wxSize size = rows->GetClientSize();
    int top = 0;
    if (const int count = view.GetRowCount(); count > 0)
        top = list->GetItemRect(list->RowToItem(count - 1)).GetBottom() + 1;
    return rows->ClientToScreen(wxPoint(size.x / 2, (top + size.y) / 2));
}

// Right-clicks at `at` and chooses item `item` (1-based) of the context menu
// that opens there.
inline void ChooseFromMenuAt(wxPoint at, int item)
{
    ASSERT_TRUE(xinput::MoveTo(at));
    // The menu's own loop runs the keys once it is open.
    std::string keys = "key --delay 100";
    for (int i = 0; i < item; ++i)
        keys += " Down";
    // On a loaded display a right-click that comes while the last menu's
    // grab is ending can be dropped: no menu opens, and the user clicks again.
    bool chosen = false;
    for (int attempt = 0; attempt < 3 && !chosen; ++attempt)
        chosen = xinput::RunModalSteps({xinput::Now("click 3"), xinput::WhenMenuOpen(keys + " Return")},
                                       15000);
    ASSERT_TRUE(chosen) << "no context menu opened at " << at.x << "," << at.y;
}

// Clicks the row, so that it is the selected one, and chooses item `item` of
// its context menu.
inline void ChooseFromRowMenu(folivo::CTransferListsView& view, int row, int item)
{
    ASSERT_TRUE(xinput::Click(CellPoint(view, row, 1)));
    ASSERT_TRUE(xinput::WaitUntil([&] { return view.SelectedRow() == row; }))
        << "the click did not select row " << row;
    ChooseFromMenuAt(CellPoint(view, row, 1), item);
}

} // namespace listclick
