// The gutter columns of the catalogue tree and the rules the tree view follows
// for them, kept apart from the wx view so that they can be tested headless.
//
// Columns: the title column (id 1, header "书名", shown), a column with id 13
// that is never shown, the tree's own column (id 0xFFFF, header "URL", the
// entry's source) and the position column (id 0xFFFE, header "Pos", the
// outline number). The language file may replace the titles of columns 1 and
// 0xFFFF (CBookEngine::InitViewCaptions).
//
// Thread rule: the UI thread.
#pragma once

#include <string>
#include <vector>

constexpr unsigned kColumnHidden = 13;
constexpr unsigned kColumnTitle = 1;
constexpr unsigned kColumnTree = 0xFFFF;
constexpr unsigned kColumnPosition = 0xFFFE;

struct GutterColumn
{
    unsigned id;
    const wchar_t* title;
    int alignment; // 0 left, 1 centred
};

// The text whose width sets the title column's width (15 characters).
inline const wchar_t kTitleColumnSample[] = L"第一章　书名标题示例文字宽度样";

// How a row is drawn: 0 not selected, 1 selected while the tree has the focus,
// 2 selected without it, 3 the drop target.
int GetItemDrawState(bool selected, bool treeHasFocus, bool dropTarget);

class CCatalogueColumns
{
public:
    // The column table in its order: 13, 1, 0xFFFF.
    static const std::vector<GutterColumn>& Table();
    // The row of the table; null for 0xFFFE and unknown ids.
    static const GutterColumn* FindGutterColumn(unsigned id);

    // Keeps the shown columns (bit n+1 for a shown column n). true when the set
    // changed and the gutter must be laid out again. `posColumnShowing`: the
    // tree shows its position column, which counts as bit 13 of the old set.
    bool SetVisibleColumns(const std::vector<unsigned>& ids, bool posColumnShowing = false);
    bool IsShown(unsigned id) const;

    // The width a gutter column gets: -1 when the column is not in the table
    // (not handled), 0 when it is not shown, `titleWidth` for the title column,
    // `currentWidth` for another shown column.
    int ColumnWidth(unsigned id, int titleWidth, int currentWidth) const;

private:
    unsigned m_shownMask = 0;
};
