// Docpilot's command line: which job to run, and the document of a print job.
//
//   Docpilot printdoc=<document>   print the document (to the print file)
//   Docpilot fromword              import a Word document (./fromword.txt)
//   Docpilot                       build a Word book or a PDF (./wordic.txt)
//
// The mode words are looked for in the arguments only (never in the program's
// own path), without regard to letter case; "printdoc" wins over "fromword".
// The document is the rest of the arguments after "printdoc" and the one
// character after it (the "="), the arguments joined by single blanks; its
// letter case and blanks are kept.
#pragma once

#include <string>
#include <vector>

namespace docpilot
{

enum class JobKind
{
    Book,
    Import,
    Print,
};

struct Command
{
    JobKind kind = JobKind::Book;
    std::string document; // Print only; bytes as given (UTF-8 on this system)
};

// `args` are the arguments after the program name.
Command ParseCommandArgs(const std::vector<std::string>& args);

} // namespace docpilot
