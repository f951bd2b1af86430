// Cell and table property values read from and written to the page.
#include "folivo/editor/tables/TableProperties.h"

#include <cwctype>
#include <vector>

#include "folivo/engine/page/TextFunctions.h"
#include "platform/text/TextParts.h"

namespace editor::tables
{

namespace
{

// Works on its own copy of the text. Only the border colour goes through here, so "#ff00aa" on the
// page is shown as "#FF00AA".
std::wstring Upper(std::wstring s)
{
    for (auto& c : s)
        c = static_cast<wchar_t>(std::towupper(c));
    return s;
}

// Both texts are trimmed but keep their case, so SetStyleProperty can write the declarations it
// doesn't touch back as they were spelled; lookups lower the name when they compare.
struct Declaration
{
    std::wstring name;
    std::wstring value;
};

// Cuts the text at each semicolon. Source order and duplicates are kept, because GetStyleProperty
// relies on the last one winning. "width: 120px; color: red" gives (width, 120px) and (color,
// red).
std::vector<Declaration> ParseDeclarations(const std::wstring& css)
{
    std::vector<Declaration> out;
    size_t from = 0;
    while (from < css.size())
    {
        size_t end = css.find(L';', from);
        // The last declaration needs no closing semicolon: it runs to the end of the text, and
        // `from` then passes the size and ends the loop.
        if (end == std::wstring::npos)
            end = css.size();
        const std::wstring part = css.substr(from, end - from);
        // Only the first colon separates name and value; later ones stay in the value. A part
        // without a colon, such as the blank after a final semicolon, is dropped.
        const size_t colon = part.find(L':');
        if (colon != std::wstring::npos)
        {
            Declaration d{plat::Trim(part.substr(0, colon)), plat::Trim(part.substr(colon + 1))};
            if (!d.name.empty())
                out.push_back(d);
        }
        from = end + 1;
    }
    return out;
}

// A field cleared in the dialog takes its attribute off the element instead of leaving an empty
// one behind.
void SetOrRemove(Element e, const wchar_t* name, const std::wstring& value)
{
    if (value.empty())
        e.RemoveAttribute(name);
    else
        e.SetAttribute(name, value);
}

std::wstring OrDefault(const std::wstring& value, const wchar_t* fallback)
{
    return value.empty() ? fallback : value;
}

// Indexed by TableRules, so the order must match that enum: RulesChoice returns the position and
// WriteTableProps looks the text up by it.
const wchar_t* const kRulesValues[] = {L"all", L"rows", L"cols", L"none"};

} // namespace

std::wstring GetStyleProperty(const std::wstring& css, const std::wstring& name)
{
    const std::wstring wanted = plat::Lower(name);
    std::wstring value;
    for (const Declaration& d : ParseDeclarations(css))
        if (plat::Lower(d.name) == wanted)
            value = d.value; // the last one wins, as in CSS
    return value;
}

// Rebuilds the text from its declarations, so spacing is evened out and the property's name comes
// out in lower case. Setting width to "50%" in "color:red;WIDTH:10px;width:20px" gives "color:
// red; width: 50%;".
std::wstring SetStyleProperty(const std::wstring& css, const std::wstring& name,
                              const std::wstring& value)
{
    const std::wstring wanted = plat::Lower(name);
    std::wstring out;
    bool written = false;
    for (const Declaration& d : ParseDeclarations(css))
    {
        if (plat::Lower(d.name) == wanted)
        {
            // The new value takes the place of the first match. Later duplicates are dropped,
            // since the last one would otherwise win over it; with an empty value every match
            // goes.
            if (written || value.empty())
                continue;
            out += (out.empty() ? L"" : L" ") + wanted + L": " + value + L";";
            written = true;
            continue;
        }
        out += (out.empty() ? L"" : L" ") + d.name + L": " + d.value + L";";
    }
    // Reached with nothing written when the property was not in the text: it is appended at the
    // end.
    if (!written && !value.empty())
        out += (out.empty() ? L"" : L" ") + wanted + L": " + value + L";";
    return out;
}

std::wstring LengthForDialog(const std::wstring& cssValue)
{
    std::wstring out = cssValue;
    for (size_t at; (at = out.find(L"px")) != std::wstring::npos;)
        out.erase(at, 2);
    return out;
}

std::wstring LengthForStyle(const std::wstring& typed)
{
    // Empty must stay empty, because SetStyleProperty takes that as the request to remove the
    // property. "120" becomes "120px", "50%" stays as typed.
    if (typed.empty() || typed.find(L'%') != std::wstring::npos)
        return typed;
    return typed + L"px";
}

CellProps ReadCellProps(Element cell)
{
    CellProps p;
    const std::wstring css = cell.StyleCssText();
    p.width = LengthForDialog(GetStyleProperty(css, L"width"));
    p.height = LengthForDialog(GetStyleProperty(css, L"height"));
    p.background = cell.GetAttribute(L"bgcolor");
    return p;
}

void WriteCellProps(Element cell, const CellProps& props)
{
    SetOrRemove(cell, L"bgcolor", props.background);
    // Starts from the element's present style, so declarations other than width and height survive
    // the write.
    std::wstring css = cell.StyleCssText();
    css = SetStyleProperty(css, L"width", LengthForStyle(props.width));
    css = SetStyleProperty(css, L"height", LengthForStyle(props.height));
    cell.SetStyleCssText(css);
}

int RulesChoice(const std::wstring& value)
{
    const std::wstring v = plat::Lower(plat::Trim(value));
    for (int i = 0; i < 4; ++i)
        if (v == kRulesValues[i])
            return i;
    return kRulesAll;
}

TableProps ReadTableProps(Element table)
{
    TableProps p;
    p.rules = RulesChoice(table.GetAttribute(L"rules"));
    p.background = table.GetAttribute(L"bgcolor");
    p.borderColor = Upper(table.GetAttribute(L"bordercolor"));
    // The defaults are real texts from here on: if the user leaves them alone, WriteTableProps
    // writes them out, and a table without cellspacing gets cellspacing "2".
    p.border = OrDefault(table.GetAttribute(L"border"), L"0");
    p.cellSpacing = OrDefault(table.GetAttribute(L"cellspacing"), L"2");
    p.cellPadding = OrDefault(table.GetAttribute(L"cellpadding"), L"1");
    const std::wstring css = table.StyleCssText();
    p.width = LengthForDialog(GetStyleProperty(css, L"width"));
    p.height = LengthForDialog(GetStyleProperty(css, L"height"));
    return p;
}

void WriteTableProps(Element table, const TableProps& props)
{
    // Only the four known rules values are ever written.
    if (props.rules >= kRulesAll && props.rules <= kRulesNone)
        table.SetAttribute(L"rules", kRulesValues[props.rules]);
    SetOrRemove(table, L"bgcolor", props.background);
    SetOrRemove(table, L"bordercolor", props.borderColor);
    SetOrRemove(table, L"border", props.border);
    SetOrRemove(table, L"cellspacing", props.cellSpacing);
    SetOrRemove(table, L"cellpadding", props.cellPadding);
    std::wstring css = table.StyleCssText();
    css = SetStyleProperty(css, L"width", LengthForStyle(props.width));
    css = SetStyleProperty(css, L"height", LengthForStyle(props.height));
    table.SetStyleCssText(css);
}

} // namespace editor::tables
