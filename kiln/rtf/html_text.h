// The HTML of one paragraph as the RTF-to-HTML converter writes it. It is bound
// to the converter's current formatting: every write uses the formatting in
// force at that moment and is preceded by the span markup that it needs.
#pragma once

#include "kiln/rtf/formatter.h"
#include "kiln/rtf/formatting_options.h"

#include <string>

class html_text
{
public:
    explicit html_text(const formatting_options& opt);
    html_text(const html_text& other);
    ~html_text();

    // One byte of text, written as it is.
    void write(char c);
    // An entity or a bit of markup such as "&nbsp;" or "<br>".
    void write(const std::string& s);

    std::string& str() { return m_text; }
    // The closing tags of the spans still open.
    std::string close() const { return m_format.close(); }
    void clear();

private:
    const formatting_options& m_opt;
    formatter m_format;
    std::string m_text;
};
