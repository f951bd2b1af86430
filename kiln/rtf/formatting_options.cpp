/*
 * Compares formattings for the span logic and turns a paragraph's fields into the inline style of
 * its DIV.
 */
#include "kiln/rtf/formatting_options.h"

bool formatting_options::char_equal(const formatting_options& o) const
{
    return bold == o.bold && italic == o.italic && underline == o.underline &&
           vertical_pos == o.vertical_pos && font_size == o.font_size && fg_color == o.fg_color &&
           bg_color == o.bg_color && highlight == o.highlight && font == o.font;
}

std::string formatting_options::paragraph_tag() const
{
    // Every part ends with its own semicolon, so any subset joins into a valid style: align_center
    // with left_indent 36 gives text-align:center;margin-left:36pt;.
    std::string style;
    switch (alignment)
    {
    case align_right:
        style += "text-align:right;";
        break;
    case align_center:
        style += "text-align:center;";
        break;
    case align_justify:
        style += "text-align:justify;";
        break;
    // Left alignment, like a value outside the enum, adds nothing.
    default:
        break;
    }
    // Only zero is left out; a negative indent is written with its sign.
    if (left_indent != 0)
        style += "margin-left:" + std::to_string(left_indent) + "pt;";
    if (right_indent != 0)
        style += "margin-right:" + std::to_string(right_indent) + "pt;";
    if (space_before != 0)
        style += "margin-top:" + std::to_string(space_before) + "pt;";
    if (space_after != 0)
        style += "margin-bottom:" + std::to_string(space_after) + "pt;";
    if (style.empty())
        return "<DIV>";
    return "<DIV style=\"" + style + "\">";
}
