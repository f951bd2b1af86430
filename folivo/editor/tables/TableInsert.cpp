// HTML put in place of the editor's insertion marker.
#include "folivo/editor/tables/TableInsert.h"

namespace editor::tables
{

// Builds table HTML and puts HTML into a page text wherever the marker stands. The builders only
// produce text; ReplaceInsertionMarker then splices it into the page without parsing either one.
const wchar_t kInsertionMarker[] = L"20261214201500_FOLIVOMARKER";

// The cells have no attributes because the caret is placed by searching for a bare "<td>" or
// "<TD>".
const wchar_t kFixedTableHtml[] =
    L"<table width=\"100%\" border=\"1\" bordercolor=\"#0033FF\"><tr><td><div></div></td><td><div>"
    L"</div></td><td><div></div></td></tr><tr><td><div></div></td><td><div></div></td><td><div>"
    L"</div></td></tr></table>";

std::wstring BuildTableHtml(int rows, int columns)
{
    // The empty text makes InsertTable stop before it touches the selection.
    if (rows < 1 || columns < 1)
        return {};
    std::wstring html = L"<TABLE border=1 cellpadding=3>";
    for (int r = 0; r < rows; ++r)
    {
        html += L"<TR>";
        for (int c = 0; c < columns; ++c)
            html += L"<TD><DIV>&nbsp;</DIV></TD>";
        html += L"</TR>";
    }
    html += L"</TABLE>";
    return html;
}

std::optional<std::wstring> ReplaceInsertionMarker(const std::wstring& pageHtml,
                                                   const std::wstring& html)
{
    const std::wstring marker = kInsertionMarker;
    size_t at = pageHtml.find(marker);
    if (at == std::wstring::npos)
        return std::nullopt;
    std::wstring out;
    out.reserve(pageHtml.size() + html.size());
    size_t from = 0;
    // Every occurrence is replaced. The search goes on in the original page after each marker, so
    // the inserted HTML is never searched itself.
    for (; at != std::wstring::npos; at = pageHtml.find(marker, from))
    {
        out.append(pageHtml, from, at - from);
        out += html;
        from = at + marker.size();
    }
    out.append(pageHtml, from, std::wstring::npos);
    return out;
}

} // namespace editor::tables
