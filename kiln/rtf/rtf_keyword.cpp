/*
 * Splits the text after a backslash into either a control symbol or a control word with an
 * optional number, then looks the word up in a fixed table. The constructor works directly on the
 * caller's iterator, so the caller goes on reading exactly where the keyword ended. Letters,
 * number characters and one delimiting space are taken in that order, each step bounded by the end
 * of the text. A word missing from the table is consumed in the same way, which lets the caller
 * skip it.
 */
#include "kiln/rtf/rtf_keyword.h"

#include <climits>
#include <cstdlib>

namespace
{

// Plain ranges keep the answer independent of the locale, and a byte above 127, negative where
// char is signed, simply is no letter.
bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A hyphen counts at any position, so "12-3" is consumed whole and ParamToInt decides how much of
// it is the number.
bool IsParamChar(char c)
{
    return (c >= '0' && c <= '9') || c == '-';
}

// atoi's reading (leading sign and digits; "12-3" is 12, "-" is 0), but an
// out-of-range number is clamped instead of being undefined.
int ParamToInt(const std::string& text)
{
    // On overflow strtol returns LONG_MAX or LONG_MIN, which the checks below bring into int
    // range. Where long is no wider than int, those limits already are the int limits and neither
    // check fires.
    long v = std::strtol(text.c_str(), nullptr, 10);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

// The keys are whole words without number or delimiter, because the constructor looks up the
// complete run of letters: "fs" never falls back to "f".
rtf_keyword::keyword_map MakeKeymap()
{
    return {
        {"b", rtf_keyword::rkw_b},
        {"bin", rtf_keyword::rkw_bin},
        {"blue", rtf_keyword::rkw_blue},
        {"brdrnone", rtf_keyword::rkw_brdrnone},
        {"bullet", rtf_keyword::rkw_bullet},
        {"cb", rtf_keyword::rkw_cb},
        {"cell", rtf_keyword::rkw_cell},
        {"cellx", rtf_keyword::rkw_cellx},
        {"cf", rtf_keyword::rkw_cf},
        {"clbrdrb", rtf_keyword::rkw_clbrdrb},
        {"clbrdrl", rtf_keyword::rkw_clbrdrl},
        {"clbrdrr", rtf_keyword::rkw_clbrdrr},
        {"clbrdrt", rtf_keyword::rkw_clbrdrt},
        {"clvertalb", rtf_keyword::rkw_clvertalb},
        {"clvertalc", rtf_keyword::rkw_clvertalc},
        {"clvertalt", rtf_keyword::rkw_clvertalt},
        {"clvmgf", rtf_keyword::rkw_clvmgf},
        {"clvmrg", rtf_keyword::rkw_clvmrg},
        {"colortbl", rtf_keyword::rkw_colortbl},
        {"emdash", rtf_keyword::rkw_emdash},
        {"emspace", rtf_keyword::rkw_emspace},
        {"endash", rtf_keyword::rkw_endash},
        {"enspace", rtf_keyword::rkw_enspace},
        {"f", rtf_keyword::rkw_f},
        {"fprq", rtf_keyword::rkw_fprq},
        {"fcharset", rtf_keyword::rkw_fcharset},
        {"fnil", rtf_keyword::rkw_fnil},
        {"froman", rtf_keyword::rkw_froman},
        {"fswiss", rtf_keyword::rkw_fswiss},
        {"fmodern", rtf_keyword::rkw_fmodern},
        {"fscript", rtf_keyword::rkw_fscript},
        {"fdecor", rtf_keyword::rkw_fdecor},
        {"ftech", rtf_keyword::rkw_ftech},
        {"fbidi", rtf_keyword::rkw_fbidi},
        {"field", rtf_keyword::rkw_field},
        {"filetbl", rtf_keyword::rkw_filetbl},
        {"fldrslt", rtf_keyword::rkw_fldrslt},
        {"fonttbl", rtf_keyword::rkw_fonttbl},
        {"footer", rtf_keyword::rkw_footer},
        {"footerf", rtf_keyword::rkw_footerf},
        {"fs", rtf_keyword::rkw_fs},
        {"green", rtf_keyword::rkw_green},
        {"header", rtf_keyword::rkw_header},
        {"headerf", rtf_keyword::rkw_headerf},
        {"highlight", rtf_keyword::rkw_highlight},
        {"i", rtf_keyword::rkw_i},
        {"info", rtf_keyword::rkw_info},
        {"intbl", rtf_keyword::rkw_intbl},
        {"ldblquote", rtf_keyword::rkw_ldblquote},
        {"li", rtf_keyword::rkw_li},
        {"line", rtf_keyword::rkw_line},
        {"lquote", rtf_keyword::rkw_lquote},
        {"margl", rtf_keyword::rkw_margl},
        {"object", rtf_keyword::rkw_object},
        {"paperw", rtf_keyword::rkw_paperw},
        {"par", rtf_keyword::rkw_par},
        {"pard", rtf_keyword::rkw_pard},
        {"pict", rtf_keyword::rkw_pict},
        {"plain", rtf_keyword::rkw_plain},
        {"qc", rtf_keyword::rkw_qc},
        {"qj", rtf_keyword::rkw_qj},
        {"ql", rtf_keyword::rkw_ql},
        {"qr", rtf_keyword::rkw_qr},
        {"rdblquote", rtf_keyword::rkw_rdblquote},
        {"red", rtf_keyword::rkw_red},
        {"ri", rtf_keyword::rkw_ri},
        {"row", rtf_keyword::rkw_row},
        {"rquote", rtf_keyword::rkw_rquote},
        {"sa", rtf_keyword::rkw_sa},
        {"sb", rtf_keyword::rkw_sb},
        {"sect", rtf_keyword::rkw_sect},
        {"softline", rtf_keyword::rkw_softline},
        {"stylesheet", rtf_keyword::rkw_stylesheet},
        {"sub", rtf_keyword::rkw_sub},
        {"super", rtf_keyword::rkw_super},
        {"tab", rtf_keyword::rkw_tab},
        {"title", rtf_keyword::rkw_title},
        {"trleft", rtf_keyword::rkw_trleft},
        {"trowd", rtf_keyword::rkw_trowd},
        {"trrh", rtf_keyword::rkw_trrh},
        {"ul", rtf_keyword::rkw_ul},
        {"ulnone", rtf_keyword::rkw_ulnone},
    };
}

} // namespace

// Filled during static initialisation and constant afterwards; a keyword built by a static
// initialiser in another source file could run before it is filled.
const rtf_keyword::keyword_map rtf_keyword::keymap = MakeKeymap();

rtf_keyword::rtf_keyword(std::string::const_iterator& p, std::string::const_iterator end)
{
    // A control symbol is a single character with no number and no delimiter: from "'e9" only the
    // apostrophe is taken and "e9" is left for the caller. The keyword stays rkw_unknown and the
    // parameter -1, so is_control_char has to be asked to tell it from an unknown word.
    if (p == end || !IsAsciiLetter(*p))
    {
        m_isControlChar = true;
        if (p != end)
            m_controlChar = *p++;
        return;
    }
    while (p != end && IsAsciiLetter(*p))
        m_word += *p++;
    std::string param;
    while (p != end && IsParamChar(*p))
        param += *p++;
    // With no number the parameter is -1, which keeps "b" apart from "b0", whose parameter is 0.
    m_param = param.empty() ? -1 : ParamToInt(param);
    // Just one space belongs to the keyword; a second one is text. "fs24 Hi" gives the word "fs"
    // and parameter 24, and leaves p at the "H".
    if (p != end && *p == ' ')
        ++p;
    auto found = keymap.find(m_word);
    m_keyword = found == keymap.end() ? rkw_unknown : found->second;
}

rtf_keyword::rtf_keyword(const rtf_keyword& other) = default;
rtf_keyword& rtf_keyword::operator=(const rtf_keyword& other) = default;
rtf_keyword::~rtf_keyword() = default;
