#include "kiln/rtf/Rtf2Rtfmill.h"

#include "kiln/rtf/formatting_options.h"
#include "kiln/rtf/html_text.h"
#include "kiln/rtf/rtf_keyword.h"
#include "kiln/rtf/table.h"
#include "platform/codepage/CodePage.h"
#include "platform/text/HtmlEscape.h"
#include "platform/text/Numbers.h"

#include <algorithm>
#include <exception>
#include <iostream>
#include <list>
#include <map>
#include <memory>
#include <vector>

namespace
{

typedef std::string::const_iterator text_pos;

int HexDigit(char c)
{
    return plat::HexDigitValue(static_cast<unsigned char>(c));
}

// An ASCII character of the text as the page takes it: "&", "<" and ">" by the
// program's one HTML escaping (a bare "&" would start a reference of the
// reader's guessing). Quotes stay: text between elements needs no escaping of
// them.
void WriteTextChar(html_text& out, char c)
{
    const wchar_t* reference = c == '"' ? nullptr : plat::HtmlReference(static_cast<wchar_t>(c));
    if (reference)
        out.write(plat::WideToUtf8(reference));
    else
        out.write(c);
}

// From just inside a group, moves p past the group's closing brace. Escaped
// braces do not count, and the bytes of \binN are passed over unread. Returns
// false when the text ends first.
bool SkipGroup(text_pos& p, text_pos end)
{
    long long depth = 1;
    while (p != end)
    {
        char c = *p++;
        if (c == '\\')
        {
            rtf_keyword kw(p, end);
            if (!kw.is_control_char() && kw.keyword() == rtf_keyword::rkw_bin && kw.parameter() > 0)
            {
                auto left = end - p;
                p += kw.parameter() < left ? kw.parameter() : left;
            }
        }
        else if (c == '{')
            depth++;
        else if (c == '}')
        {
            if (--depth == 0)
                return true;
        }
    }
    return false;
}

// The Windows code page that a font's \fcharset names, for the double-byte
// character sets only; 0 otherwise.
unsigned DoubleByteCodePage(int charset)
{
    switch (charset)
    {
    case 128:
        return 932;
    case 129:
        return 949;
    case 134:
        return 936;
    case 136:
        return 950;
    default:
        return 0;
    }
}

// The state of one conversion.
class CRtfConversion
{
public:
    explicit CRtfConversion(const std::string& rtf) : m_p(rtf.begin()), m_end(rtf.end()) {}

    std::string Run();

private:
    void OpenGroup()
    {
        m_saved.push_back(m_cur);
        m_savedUc.push_back(m_uc);
    }
    void CloseGroup();
    void OnControlSymbol(char c, bool trail);
    void OnHexByte(int value, bool trail);
    void OnUnicode(int param);
    void WriteCodePoint(char32_t cp);
    bool SkipSubstitute(char c);
    unsigned CodePage() const;
    void OnControlWord(const rtf_keyword& kw);
    void SkipRestOfGroup();
    void ReadColorTable();
    void ReadFontTable();
    std::string ParagraphString();
    void EndParagraph();
    void EndCell();
    void EndRow();

    text_pos m_p;
    text_pos m_end;

    formatting_options m_cur;
    std::vector<formatting_options> m_saved;
    html_text m_par{m_cur};
    std::string m_out;
    std::vector<rtf_color> m_colors;
    std::map<int, rtf_font> m_fonts;
    bool m_asterisk = false;

    // Text outside ASCII: the document's code page (\ansicpg; 1252 when it
    // names none), whether the next byte is the second of a double-byte
    // character, and the Unicode escapes with the substitutes that follow
    // each of them (\ucN, kept per group).
    unsigned m_codePage = 1252;
    bool m_trailNext = false;
    int m_uc = 1;
    std::vector<int> m_savedUc;
    int m_skip = 0;
    char32_t m_highSurrogate = 0;

    // Rows point at their definition lists, so the lists never move. The first
    // list stands in for \cellx and \row met before any \trowd.
    std::list<table_cell_defs> m_cellDefsList = std::list<table_cell_defs>(1);
    table_cell_defs* m_cellDefs = &m_cellDefsList.back();
    std::unique_ptr<table_cell_def> m_cellDef = std::make_unique<table_cell_def>();
    std::unique_ptr<table_cell> m_cell = std::make_unique<table_cell>();
    std::unique_ptr<table_row> m_row = std::make_unique<table_row>();
    table m_table;
    bool m_inTable = false;
    int m_lastRowLeft = 0;
    int m_lastRowHeight = 0;
};

std::string CRtfConversion::Run()
{
    while (m_p != m_end)
    {
        char c = *m_p++;
        const bool trail = m_trailNext;
        m_trailNext = false;
        if (m_skip > 0 && SkipSubstitute(c))
            continue;
        switch (c)
        {
        case '\r':
        case '\n':
            // Writers break lines anywhere, between the two bytes of a
            // character too.
            m_trailNext = trail;
            break;
        case ' ':
            m_par.write("&nbsp;");
            break;
        case '&':
        case '<':
        case '>':
            WriteTextChar(m_par, c);
            break;
        case '{':
            OpenGroup();
            break;
        case '}':
            CloseGroup();
            break;
        case '\\':
        {
            rtf_keyword kw(m_p, m_end);
            if (kw.is_control_char())
                OnControlSymbol(kw.control_char(), trail);
            else
                OnControlWord(kw);
            break;
        }
        default:
            m_par.write(c);
            if (!trail && plat::IsLeadByte(static_cast<unsigned char>(c), CodePage()))
                m_trailNext = true;
            break;
        }
    }
    return m_out;
}

// The code page of the text at hand: a font with a double-byte character set
// speaks for its text; otherwise the document's.
unsigned CRtfConversion::CodePage() const
{
    const unsigned font = DoubleByteCodePage(m_cur.font.charset);
    return font != 0 ? font : m_codePage;
}

// While the substitutes of a \uN are being passed over: a character, a hex
// escape or a control word counts as one; a brace ends the substitutes.
// Returns true when c was consumed.
bool CRtfConversion::SkipSubstitute(char c)
{
    switch (c)
    {
    case '\r':
    case '\n':
        return true;
    case '{':
    case '}':
        m_skip = 0;
        return false;
    case '\\':
    {
        text_pos p = m_p;
        rtf_keyword kw(p, m_end);
        if (kw.is_control_char() && kw.control_char() == '\'')
            p += std::min<std::ptrdiff_t>(2, m_end - p);
        else if (!kw.is_control_char() && kw.word() == "u")
        {
            // A new escape ends the substitutes of the one before.
            m_skip = 0;
            return false;
        }
        m_p = p;
        m_skip--;
        return true;
    }
    default:
        m_skip--;
        return true;
    }
}

void CRtfConversion::CloseGroup()
{
    if (m_saved.empty())
        return;
    m_cur = m_saved.back();
    m_saved.pop_back();
    m_uc = m_savedUc.back();
    m_savedUc.pop_back();
}

void CRtfConversion::OnUnicode(int param)
{
    m_skip = m_uc;
    if (param == -1)
        return; // "\u" without a number
    // RTF writes the code units above 32767 as negative numbers.
    char32_t unit = static_cast<char32_t>(param < 0 ? param + 65536 : param) & 0xFFFF;
    if (unit >= 0xD800 && unit <= 0xDBFF)
    {
        if (m_highSurrogate)
            WriteCodePoint(0xFFFD);
        m_highSurrogate = unit;
        return;
    }
    if (unit >= 0xDC00 && unit <= 0xDFFF)
    {
        if (!m_highSurrogate)
        {
            WriteCodePoint(0xFFFD);
            return;
        }
        unit = 0x10000 + ((m_highSurrogate - 0xD800) << 10) + (unit - 0xDC00);
        m_highSurrogate = 0;
        WriteCodePoint(unit);
        return;
    }
    if (m_highSurrogate)
    {
        m_highSurrogate = 0;
        WriteCodePoint(0xFFFD);
    }
    WriteCodePoint(unit);
}

// A character from a Unicode escape: in the code page of the text where it
// has a place there, else as a character reference.
void CRtfConversion::WriteCodePoint(char32_t cp)
{
    if (cp < 0x20 || cp == 0x7F)
        return; // control characters have no place in the page
    if (cp < 0x80)
    {
        WriteTextChar(m_par, static_cast<char>(cp));
        return;
    }
    bool substituted = false;
    const std::string bytes = plat::WideToMultiByte(
        std::wstring(1, static_cast<wchar_t>(cp)), CodePage(), &substituted);
    if (!substituted && !bytes.empty())
        m_par.write(bytes);
    else
        m_par.write("&#" + std::to_string(static_cast<unsigned long>(cp)) + ";");
}

void CRtfConversion::OnControlSymbol(char c, bool trail)
{
    switch (c)
    {
    case '\\':
    case '{':
    case '}':
        m_par.write(c);
        break;
    case '\'':
    {
        if (m_end - m_p < 2)
        {
            m_p = m_end;
            break;
        }
        // Two characters are taken either way; unless both are hex digits
        // they are no byte at all (never a NUL or a control character).
        const int high = HexDigit(m_p[0]);
        const int low = HexDigit(m_p[1]);
        m_p += 2;
        if (high >= 0 && low >= 0)
            OnHexByte(high * 16 + low, trail);
        break;
    }
    case '~':
    case ' ':
        m_par.write("&nbsp;");
        break;
    case '*':
        m_asterisk = true;
        break;
    default:
        break;
    }
}

// A byte written as \'hh. The bullet and ellipsis of the single-byte code
// pages are no characters of their own in a double-byte one: there A7 and BC
// are halves of common characters (BC D2 is "家"), so a byte that opens or
// closes such a character passes unchanged.
void CRtfConversion::OnHexByte(int value, bool trail)
{
    const auto byte = static_cast<unsigned char>(value);
    if (trail && byte >= 0x40)
    {
        m_par.write(static_cast<char>(byte));
        return;
    }
    if (plat::IsLeadByte(byte, CodePage()))
    {
        m_par.write(static_cast<char>(byte));
        m_trailNext = true;
        return;
    }
    if (value == 167)
        m_par.write("&bull;");
    else if (value == 188)
        m_par.write("&hellip;");
    // A hex escape must not smuggle markup past the escaping.
    else
        WriteTextChar(m_par, static_cast<char>(value));
}

// Whatever consumes the closing brace of a group ends that group, so the
// formatting saved at its opening brace comes back as it does at a plain "}".
void CRtfConversion::SkipRestOfGroup()
{
    if (SkipGroup(m_p, m_end))
        CloseGroup();
}

void CRtfConversion::OnControlWord(const rtf_keyword& kw)
{
    if (m_asterisk)
    {
        m_asterisk = false;
        SkipRestOfGroup();
        return;
    }
    const int param = kw.parameter();
    if (kw.keyword() == rtf_keyword::rkw_unknown)
    {
        // Unicode text and the code page of the document's bytes.
        if (kw.word() == "u")
            OnUnicode(param);
        else if (kw.word() == "uc" && param >= 0)
            m_uc = param;
        else if (kw.word() == "ansicpg" && param > 0)
            m_codePage = static_cast<unsigned>(param);
        return;
    }
    switch (kw.keyword())
    {
    case rtf_keyword::rkw_b:
        m_cur.bold = param != 0;
        break;
    case rtf_keyword::rkw_i:
        m_cur.italic = param != 0;
        break;
    case rtf_keyword::rkw_ul:
        m_cur.underline = param != 0;
        break;
    case rtf_keyword::rkw_ulnone:
        m_cur.underline = false;
        break;
    case rtf_keyword::rkw_sub:
        m_cur.vertical_pos =
            param != 0 ? formatting_options::va_sub : formatting_options::va_normal;
        break;
    case rtf_keyword::rkw_super:
        m_cur.vertical_pos =
            param != 0 ? formatting_options::va_sup : formatting_options::va_normal;
        break;
    case rtf_keyword::rkw_fs:
        m_cur.font_size = param;
        break;
    case rtf_keyword::rkw_highlight:
        m_cur.highlight = param;
        break;
    case rtf_keyword::rkw_cf:
    case rtf_keyword::rkw_cb:
        if (param >= 0 && static_cast<size_t>(param) < m_colors.size())
        {
            if (kw.keyword() == rtf_keyword::rkw_cf)
                m_cur.fg_color = m_colors[param];
            else
                m_cur.bg_color = m_colors[param];
        }
        break;
    case rtf_keyword::rkw_f:
    {
        auto found = m_fonts.find(param);
        m_cur.font = found == m_fonts.end() ? rtf_font() : found->second;
        break;
    }
    case rtf_keyword::rkw_plain:
        m_cur.bold = m_cur.italic = m_cur.underline = false;
        m_cur.vertical_pos = formatting_options::va_normal;
        m_cur.highlight = 0;
        m_cur.font_size = 0;
        m_cur.fg_color = rtf_color();
        m_cur.bg_color = rtf_color();
        m_cur.font = rtf_font();
        break;
    case rtf_keyword::rkw_li:
        m_cur.left_indent = param / 20;
        break;
    case rtf_keyword::rkw_ri:
        m_cur.right_indent = param / 20;
        break;
    case rtf_keyword::rkw_sb:
        m_cur.space_before = param / 20;
        break;
    case rtf_keyword::rkw_sa:
        m_cur.space_after = param / 20;
        break;
    case rtf_keyword::rkw_ql:
        m_cur.alignment = formatting_options::align_left;
        break;
    case rtf_keyword::rkw_qr:
        m_cur.alignment = formatting_options::align_right;
        break;
    case rtf_keyword::rkw_qc:
        m_cur.alignment = formatting_options::align_center;
        break;
    case rtf_keyword::rkw_qj:
        m_cur.alignment = formatting_options::align_justify;
        break;
    case rtf_keyword::rkw_pard:
        m_cur.left_indent = m_cur.right_indent = 0;
        m_cur.space_before = m_cur.space_after = 0;
        m_cur.alignment = formatting_options::align_left;
        m_cur.in_table = false;
        break;
    case rtf_keyword::rkw_intbl:
        m_cur.in_table = true;
        break;
    case rtf_keyword::rkw_par:
    case rtf_keyword::rkw_sect:
        EndParagraph();
        break;
    case rtf_keyword::rkw_cell:
        EndCell();
        break;
    case rtf_keyword::rkw_row:
        EndRow();
        break;
    case rtf_keyword::rkw_trowd:
        m_cellDefsList.emplace_back();
        m_cellDefs = &m_cellDefsList.back();
        EndRow();
        break;
    case rtf_keyword::rkw_trleft:
        m_row->left = m_lastRowLeft = param;
        break;
    case rtf_keyword::rkw_trrh:
        m_row->height = m_lastRowHeight = param;
        break;
    case rtf_keyword::rkw_cellx:
        m_cellDef->right = param;
        m_cellDefs->push_back(m_cellDef.get());
        m_cellDef.release();
        m_cellDef = std::make_unique<table_cell_def>();
        break;
    case rtf_keyword::rkw_clbrdrt:
        m_cellDef->top_border = true;
        m_cellDef->active_border = &m_cellDef->top_border;
        break;
    case rtf_keyword::rkw_clbrdrb:
        m_cellDef->bottom_border = true;
        m_cellDef->active_border = &m_cellDef->bottom_border;
        break;
    case rtf_keyword::rkw_clbrdrl:
        m_cellDef->left_border = true;
        m_cellDef->active_border = &m_cellDef->left_border;
        break;
    case rtf_keyword::rkw_clbrdrr:
        m_cellDef->right_border = true;
        m_cellDef->active_border = &m_cellDef->right_border;
        break;
    case rtf_keyword::rkw_brdrnone:
        if (m_cellDef->active_border)
            *m_cellDef->active_border = false;
        break;
    case rtf_keyword::rkw_clvertalt:
        m_cellDef->valign = table_cell_def::valign_top;
        break;
    case rtf_keyword::rkw_clvertalb:
        m_cellDef->valign = table_cell_def::valign_bottom;
        break;
    case rtf_keyword::rkw_clvertalc:
        m_cellDef->valign = table_cell_def::valign_center;
        break;
    case rtf_keyword::rkw_clvmgf:
        m_cellDef->first_merged = true;
        break;
    case rtf_keyword::rkw_clvmrg:
        m_cellDef->merged = true;
        break;
    case rtf_keyword::rkw_line:
    case rtf_keyword::rkw_softline:
        m_par.write("<br>");
        break;
    case rtf_keyword::rkw_tab:
        m_par.write("&nbsp;&nbsp;");
        break;
    case rtf_keyword::rkw_emspace:
    case rtf_keyword::rkw_enspace:
        m_par.write("&nbsp;");
        break;
    case rtf_keyword::rkw_emdash:
        m_par.write("&mdash;");
        break;
    case rtf_keyword::rkw_endash:
        m_par.write("&ndash;");
        break;
    case rtf_keyword::rkw_bullet:
        m_par.write("&bull;");
        break;
    case rtf_keyword::rkw_lquote:
        m_par.write("&lsquo;");
        break;
    case rtf_keyword::rkw_rquote:
        m_par.write("&rsquo;");
        break;
    case rtf_keyword::rkw_ldblquote:
        m_par.write("&ldquo;");
        break;
    case rtf_keyword::rkw_rdblquote:
        m_par.write("&rdquo;");
        break;
    case rtf_keyword::rkw_colortbl:
        ReadColorTable();
        break;
    case rtf_keyword::rkw_fonttbl:
        ReadFontTable();
        break;
    // The information group is read to its end and dropped; its escaped braces
    // are text, as everywhere else.
    case rtf_keyword::rkw_info:
    case rtf_keyword::rkw_filetbl:
    case rtf_keyword::rkw_stylesheet:
    case rtf_keyword::rkw_header:
    case rtf_keyword::rkw_headerf:
    case rtf_keyword::rkw_footer:
    case rtf_keyword::rkw_footerf:
    case rtf_keyword::rkw_pict:
    case rtf_keyword::rkw_object:
        SkipRestOfGroup();
        break;
    default:
        break;
    }
}

void CRtfConversion::ReadColorTable()
{
    // The colour carries over from one entry to the next: an entry that sets
    // only \red keeps the green and blue of the entry before it.
    rtf_color color;
    while (m_p != m_end)
    {
        char c = *m_p++;
        if (c == '}')
        {
            CloseGroup();
            return;
        }
        if (c == '\\')
        {
            rtf_keyword kw(m_p, m_end);
            if (kw.is_control_char())
                continue;
            if (kw.keyword() == rtf_keyword::rkw_red)
                color.r = kw.parameter();
            else if (kw.keyword() == rtf_keyword::rkw_green)
                color.g = kw.parameter();
            else if (kw.keyword() == rtf_keyword::rkw_blue)
                color.b = kw.parameter();
        }
        else if (c == ';')
            m_colors.push_back(color);
    }
}

void CRtfConversion::ReadFontTable()
{
    rtf_font font;
    int number = 0;
    bool inEntry = false;
    bool nameComplete = false;
    while (m_p != m_end)
    {
        char c = *m_p++;
        if (c == '{')
            inEntry = true;
        else if (c == '}')
        {
            if (!inEntry)
            {
                CloseGroup();
                return;
            }
            inEntry = false;
            m_fonts.emplace(number, font); // the first font of a number stays
            font = rtf_font();
            nameComplete = false;
        }
        else if (c == ';')
            nameComplete = true;
        else if (c == '\\')
        {
            rtf_keyword kw(m_p, m_end);
            if (kw.is_control_char())
            {
                if (kw.control_char() == '*')
                    SkipGroup(m_p, m_end);
                continue;
            }
            switch (kw.keyword())
            {
            case rtf_keyword::rkw_f:
                number = kw.parameter();
                break;
            case rtf_keyword::rkw_fprq:
                font.pitch = kw.parameter();
                break;
            case rtf_keyword::rkw_fcharset:
                font.charset = kw.parameter();
                break;
            case rtf_keyword::rkw_fnil:
                font.family = rtf_font::ff_none;
                break;
            case rtf_keyword::rkw_froman:
                font.family = rtf_font::ff_serif;
                break;
            case rtf_keyword::rkw_fswiss:
                font.family = rtf_font::ff_sans_serif;
                break;
            case rtf_keyword::rkw_fmodern:
                font.family = rtf_font::ff_monospace;
                break;
            case rtf_keyword::rkw_fscript:
                font.family = rtf_font::ff_cursive;
                break;
            case rtf_keyword::rkw_fdecor:
                font.family = rtf_font::ff_fantasy;
                break;
            default:
                break;
            }
        }
        else if (inEntry && !nameComplete)
            font.name += c;
    }
}

std::string CRtfConversion::ParagraphString()
{
    return m_cur.paragraph_tag() + m_par.str() + "&nbsp;" + m_par.close() + "</DIV>\n";
}

void CRtfConversion::EndParagraph()
{
    std::string par = ParagraphString();
    if (m_inTable)
    {
        if (m_cur.in_table)
            m_cell->text += par;
        else
        {
            m_out += m_table.make();
            m_out += par;
            m_inTable = false;
            m_table.kill_all();
        }
    }
    else
        m_out += par;
    m_par.clear();
}

void CRtfConversion::EndCell()
{
    m_cell->text += ParagraphString();
    m_par.clear();
    m_row->cells.push_back(m_cell.get());
    m_cell.release();
    m_cell = std::make_unique<table_cell>();
}

void CRtfConversion::EndRow()
{
    if (!m_row->cells.empty())
    {
        m_row->cell_defs = m_cellDefs;
        if (m_row->left == -1000)
            m_row->left = m_lastRowLeft;
        if (m_row->height == -1000)
            m_row->height = m_lastRowHeight;
        m_table.push_back(m_row.get());
        m_row.release();
        m_row = std::make_unique<table_row>();
    }
    m_inTable = true;
}

} // namespace

CRtf2Rtfmill::CRtf2Rtfmill() {}

CRtf2Rtfmill::~CRtf2Rtfmill() {}

int CRtf2Rtfmill::RTF2Html(const std::string& rtf, std::string& html)
{
    try
    {
        CRtfConversion conversion(rtf);
        html = conversion.Run();
        return 1;
    }
    catch (const std::exception& e)
    {
        std::cerr << "Error: " << e.what() << std::endl;
    }
    catch (...)
    {
        std::cerr << "Something really bad happened!";
    }
    return 0;
}
