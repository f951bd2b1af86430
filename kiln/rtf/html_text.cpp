/*
 * Puts the span markup for the current formatting before each piece of text.
 */
#include "kiln/rtf/html_text.h"

html_text::html_text(const formatting_options& opt) : m_opt(opt) {}

html_text::html_text(const html_text& other) = default;

html_text::~html_text() = default;

void html_text::write(char c)
{
    m_text += m_format.format(m_opt);
    m_text += c;
}

void html_text::write(const std::string& s)
{
    m_text += m_format.format(m_opt);
    m_text += s;
}

void html_text::clear()
{
    // Both reset together, since the open spans' start tags vanish with the text.
    m_text.clear();
    m_format.clear();
}
