// One RTF control word or control symbol, read from the text just after its
// backslash, and the table of the control words that the RTF-to-HTML converter
// acts on. Everything not in the table reads as `rkw_unknown`.
#pragma once

#include <map>
#include <string>

class rtf_keyword
{
public:
    enum keyword_type
    {
        rkw_unknown = 0,
        rkw_b,
        rkw_bin,
        rkw_blue,
        rkw_brdrnone,
        rkw_bullet,
        rkw_cb,
        rkw_cell,
        rkw_cellx,
        rkw_cf,
        rkw_clbrdrb,
        rkw_clbrdrl,
        rkw_clbrdrr,
        rkw_clbrdrt,
        rkw_clvertalb,
        rkw_clvertalc,
        rkw_clvertalt,
        rkw_clvmgf,
        rkw_clvmrg,
        rkw_colortbl,
        rkw_emdash,
        rkw_emspace,
        rkw_endash,
        rkw_enspace,
        rkw_f,
        rkw_fprq,
        rkw_fcharset,
        rkw_fnil,
        rkw_froman,
        rkw_fswiss,
        rkw_fmodern,
        rkw_fscript,
        rkw_fdecor,
        rkw_ftech,
        rkw_fbidi,
        rkw_field,
        rkw_filetbl,
        rkw_fldrslt,
        rkw_fonttbl,
        rkw_footer,
        rkw_footerf,
        rkw_fs,
        rkw_green,
        rkw_header,
        rkw_headerf,
        rkw_highlight,
        rkw_i,
        rkw_info,
        rkw_intbl,
        rkw_ldblquote,
        rkw_li,
        rkw_line,
        rkw_lquote,
        rkw_margl,
        rkw_object,
        rkw_paperw,
        rkw_par,
        rkw_pard,
        rkw_pict,
        rkw_plain,
        rkw_qc,
        rkw_qj,
        rkw_ql,
        rkw_qr,
        rkw_rdblquote,
        rkw_red,
        rkw_ri,
        rkw_row,
        rkw_rquote,
        rkw_sa,
        rkw_sb,
        rkw_sect,
        rkw_softline,
        rkw_stylesheet,
        rkw_sub,
        rkw_super,
        rkw_tab,
        rkw_title,
        rkw_trleft,
        rkw_trowd,
        rkw_trrh,
        rkw_ul,
        rkw_ulnone,
    };

    // Control words compare byte by byte: "B" and "Par" are unknown words.
    typedef std::map<std::string, keyword_type> keyword_map;
    static const keyword_map keymap;

    // Reads from p, the character just after a backslash, and leaves p past
    // what was read; never reads at or beyond end. At the end of the text it
    // gives a control symbol with the character '\0'.
    rtf_keyword(std::string::const_iterator& p, std::string::const_iterator end);
    rtf_keyword(const rtf_keyword& other);
    rtf_keyword& operator=(const rtf_keyword& other);
    ~rtf_keyword();

    bool is_control_char() const { return m_isControlChar; }
    char control_char() const { return m_controlChar; }
    int parameter() const { return m_param; }
    keyword_type keyword() const { return m_keyword; }
    // The letters of a control word; empty for a control symbol.
    const std::string& word() const { return m_word; }

private:
    std::string m_word;
    keyword_type m_keyword = rkw_unknown;
    int m_param = -1;
    char m_controlChar = '\0';
    bool m_isControlChar = false;
};
