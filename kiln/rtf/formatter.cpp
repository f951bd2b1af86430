#include "kiln/rtf/formatter.h"

#include "platform/text/HtmlEscape.h"

#include <cstdio>

namespace
{

// Half-points: the size of text whose size is not set.
const int kDefaultFontSize = 24;

// Two lower-case hex digits per component; components outside 0..255 are
// taken modulo 256 so that each stays two digits.
std::string HexColor(const rtf_color& c)
{
    auto byte = [](int v) { return static_cast<unsigned>(((v % 256) + 256) % 256); };
    char buf[8];
    std::snprintf(buf, sizeof(buf), "#%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b));
    return buf;
}

long long ColorSum(const rtf_color& c)
{
    return static_cast<long long>(c.r) + c.g + c.b;
}

const char* HighlightName(int index)
{
    switch (index)
    {
    case 0:
        return "Window";
    case 1:
        return "black";
    case 2:
        return "blue";
    case 3:
        return "aqua";
    case 4:
        return "lime";
    case 5:
        return "fuchsia";
    case 6:
        return "red";
    case 7:
        return "yellow";
    case 9:
        return "navy";
    case 10:
        return "teal";
    case 11:
        return "green";
    case 12:
        return "purple";
    case 13:
        return "maroon";
    case 14:
        return "olive";
    case 15:
        return "gray";
    case 16:
        return "silver";
    default:
        return "";
    }
}

// The font name comes from the document and lands inside a double-quoted
// attribute: characters that could end the attribute or open markup are
// written as entities.
std::string AttributeSafe(const std::string& name)
{
    std::string out;
    for (char c : name)
    {
        // The references are ASCII: one byte a character.
        if (const wchar_t* ref = plat::HtmlReference(static_cast<unsigned char>(c)))
            for (; *ref; ++ref)
                out += static_cast<char>(*ref);
        else
            out += c;
    }
    return out;
}

const char* FamilySuffix(int family)
{
    switch (family)
    {
    case rtf_font::ff_serif:
        return ", serif";
    case rtf_font::ff_sans_serif:
        return ", sans-serif";
    case rtf_font::ff_cursive:
        return ", cursive";
    case rtf_font::ff_fantasy:
        return ", fantasy";
    case rtf_font::ff_monospace:
        return ", monospace";
    default:
        return "";
    }
}

// What character equality compares, as one text.
std::string CharKey(const formatting_options& o)
{
    std::string key;
    for (int v : {int(o.bold), int(o.italic), int(o.underline), o.vertical_pos, o.font_size,
                  o.fg_color.r, o.fg_color.g, o.fg_color.b, o.bg_color.r, o.bg_color.g,
                  o.bg_color.b, o.highlight, o.font.family})
    {
        key += std::to_string(v);
        key += ',';
    }
    return key + o.font.name;
}

// Sub- and superscript text is drawn at 0.7 of its size.
void ShrinkScript(formatting_options& o)
{
    if (o.vertical_pos != formatting_options::va_normal)
        o.font_size = static_cast<int>((o.font_size != 0 ? o.font_size : kDefaultFontSize) * 0.7);
}

} // namespace

formatter::formatter() = default;
formatter::formatter(const formatter& other) = default;
formatter& formatter::operator=(const formatter& other) = default;

formatter::~formatter()
{
    clear();
}

void formatter::push(const formatting_options& o)
{
    m_index[CharKey(o)].push_back(m_stack.size());
    m_stack.push_back(o);
}

void formatter::pop()
{
    auto it = m_index.find(CharKey(m_stack.back()));
    it->second.pop_back();
    if (it->second.empty())
        m_index.erase(it);
    m_stack.pop_back();
}

std::string formatter::format(const formatting_options& opt)
{
    formatting_options o = opt;
    // Script text is compared at the size its span was opened with, so a run
    // of superscript characters stays in one span.
    ShrinkScript(o);
    std::string m;
    formatting_options t;
    // Text goes on in the formatting of the innermost span far more often
    // than it changes.
    if (!m_stack.empty() && m_stack.back().char_equal(o))
        return m;
    if (!m_stack.empty())
    {
        auto found = m_index.find(CharKey(o));
        if (found != m_index.end())
        {
            // Back to the formatting of an open span: close the ones inside it.
            const size_t unequal = m_stack.size() - 1 - found->second.back();
            for (size_t i = 0; i < unequal; i++)
            {
                m += "</span>";
                pop();
            }
            return m;
        }
        t = m_stack.back();
    }

    // Sub- and superscript spans cannot be restyled from inside: a change of
    // the vertical position closes all of them first.
    if (t.vertical_pos != formatting_options::va_normal && t.vertical_pos != o.vertical_pos)
    {
        while (!m_stack.empty() && m_stack.back().vertical_pos != formatting_options::va_normal)
        {
            m += "</span>";
            pop();
        }
        t = m_stack.empty() ? formatting_options() : m_stack.back();
    }

    std::string s;
    if (o.bold != t.bold)
        s += std::string("font-weight:") + (o.bold ? "bold" : "normal") + ";";
    if (o.italic != t.italic)
        s += std::string("font-style:") + (o.italic ? "italic" : "normal") + ";";
    if (o.underline != t.underline)
        s += std::string("text-decoration:") + (o.underline ? "underline" : "none") + ";";
    if (o.font_size != t.font_size)
    {
        // Back to a size that is not set means the default 12pt; "0pt" would
        // hide the text.
        int size = o.font_size != 0 ? o.font_size : kDefaultFontSize;
        s += "font-size:" + std::to_string(size / 2) + "pt;";
    }
    if (o.vertical_pos != t.vertical_pos)
    {
        s += std::string("vertical-align:") +
             (o.vertical_pos == formatting_options::va_sub ? "sub" : "super") + ";";
    }
    if (o.fg_color != t.fg_color)
        s += "color:" + (ColorSum(o.fg_color) < 1 ? std::string("#000000") : HexColor(o.fg_color)) +
             ";";
    if (o.bg_color != t.bg_color)
    {
        s += "background-color:" +
             (ColorSum(o.bg_color) < 1 ? std::string("Window") : HexColor(o.bg_color)) + ";";
    }
    if (o.highlight != t.highlight)
        s += std::string("background-color:") + HighlightName(o.highlight) + ";";
    if (o.font != t.font)
    {
        s += "font-family:'" +
             (o.font.name.empty() ? std::string("serif") : AttributeSafe(o.font.name)) + "'" +
             FamilySuffix(o.font.family) + ";";
    }

    push(o);
    return m + "<span style=\"" + s + "\">";
}

std::string formatter::close() const
{
    std::string m;
    for (size_t i = 0; i < m_stack.size(); i++)
        m += "</span>";
    return m;
}

void formatter::clear()
{
    m_stack.clear();
    m_index.clear();
}
