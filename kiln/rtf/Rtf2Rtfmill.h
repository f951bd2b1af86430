// Kiln's RTF-to-HTML converter. It walks an RTF text once and writes an HTML
// fragment: each paragraph a DIV whose runs are spans, tables as table
// elements, no html, head or body. Destinations that carry no text (pictures,
// objects, headers, footers, style sheets) are skipped.
#pragma once

#include <string>

class CRtf2Rtfmill
{
public:
    CRtf2Rtfmill();
    ~CRtf2Rtfmill();

    // Converts rtf and returns 1 with the HTML in html. A paragraph that no
    // \par or \sect ends, and a table that no paragraph after it ends, do not
    // reach the HTML. On a failure it writes one line to standard error,
    // returns 0 and leaves html as it was.
    int RTF2Html(const std::string& rtf, std::string& html);
};
