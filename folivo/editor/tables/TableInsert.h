// New HTML at the caret: the editor replaces the selection by a marker text,
// the program puts the HTML in the marker's place in the page text, and the
// page is loaded again. Also the HTML of the tables the editor inserts.
//
// Thread rules: pure functions, any thread.
#pragma once

#include <optional>
#include <string>

namespace editor::tables
{

// A marker that no page holds: 27 capitals, digits and underscores.
extern const wchar_t kInsertionMarker[];

// The table menu's fixed table: two rows of three empty cells.
extern const wchar_t kFixedTableHtml[];

// A table of `rows` x `columns` cells, each "<DIV>&nbsp;</DIV>", border 1 and
// cell padding 3; empty when either number is below 1.
std::wstring BuildTableHtml(int rows, int columns);

// The page text with the marker replaced by `html`; nothing when the page
// holds no marker.
std::optional<std::wstring> ReplaceInsertionMarker(const std::wstring& pageHtml,
                                                   const std::wstring& html);

} // namespace editor::tables
