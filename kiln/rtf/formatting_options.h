// The character and paragraph formatting in force while the RTF-to-HTML
// converter reads a text, with the colour and font records it refers to.
#pragma once

#include <string>

// An RTF colour; -1 in a component means "not set".
struct rtf_color
{
    int r = -1;
    int g = -1;
    int b = -1;

    bool operator==(const rtf_color& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const rtf_color& o) const { return !(*this == o); }
};

// An entry of the font table. Only family and name count for equality: the
// pitch and the character set do not change the CSS written for a font.
struct rtf_font
{
    enum font_family
    {
        ff_none = 0,
        ff_serif = 1,
        ff_sans_serif = 2,
        ff_cursive = 3,
        ff_fantasy = 4,
        ff_monospace = 5,
    };

    int family = ff_none;
    std::string name;
    int pitch = 0;
    int charset = 0;

    bool operator==(const rtf_font& o) const { return family == o.family && name == o.name; }
    bool operator!=(const rtf_font& o) const { return !(*this == o); }
};

struct formatting_options
{
    enum valign_type
    {
        va_normal = 0,
        va_sub = 1,
        va_sup = 2,
    };
    enum align_type
    {
        align_left = 0,
        align_right = 1,
        align_center = 2,
        align_justify = 3,
    };

    // Character formatting.
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int vertical_pos = va_normal;
    int font_size = 0; // half-points; 0 is not set
    int highlight = 0;
    rtf_color fg_color;
    rtf_color bg_color;
    rtf_font font;
    // Paragraph formatting, in points.
    int left_indent = 0;
    int right_indent = 0;
    int space_before = 0;
    int space_after = 0;
    int alignment = align_left;
    bool in_table = false;

    // Compares the character formatting only: the paragraph fields and the
    // in-table flag never open or close a span.
    bool char_equal(const formatting_options& o) const;

    // The DIV start tag of a paragraph in this formatting.
    std::string paragraph_tag() const;
};
