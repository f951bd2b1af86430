// Folivo's command line: what the program was started for, and what a second
// instance hands over to the running one.
//
// Forms (one argument; a link may come quoted):
//   (none)                        start normally
//   <path>                        a project file (.fvb) to open after start
//   folivo://<book id>/           show the site's linked book
//   office_folivo_new/<document>  Word mode 1: print the Word document to PDF
//   office_folivo/<document>      Word mode 2: make a PDF of the waiting print file
// The Word modes are recognised by the argument's prefix, so a project in a
// folder named office_folivo opens normally.
//
// Thread rules: plain functions, any thread.
#pragma once

#include <string>
#include <vector>

namespace folivo
{

enum class StartMode
{
    Normal,
    Project,
    Link,
    WordPrint, // Word mode 1
    WordPdf,   // Word mode 2
};

struct StartRequest
{
    StartMode mode = StartMode::Normal;
    // The project path or the link ("folivo://..."); empty in the Word modes.
    std::wstring fileName;
    // The Word document of the Word modes.
    std::wstring document;
};

// The program's arguments (without the program itself) as text. An argument
// that is not valid UTF-8 (a file name from another system) cannot name a file
// we could open again: it is left out, and its place (1 for the first
// argument) is added to `skipped`.
std::vector<std::wstring> ArgumentsAsText(int argc, const char* const* argv,
                                          std::vector<int>* skipped = nullptr);

// `args` are the program's arguments without the program itself.
StartRequest ParseStartRequest(const std::vector<std::wstring>& args);

// The document of a Word-mode argument, from the text after "office_folivo_new/"
// or "office_folivo/": a Windows path is cut before its first "/"; a path of
// this system loses only a trailing "/".
std::wstring WordModeDocument(const std::wstring& text);

// What a second instance sends: code 2 and the link; else code 3 and the PDF
// when one waits for upload; else code 1 and the project path; else code 0
// (bring the running window up, nothing more).
void ChooseHandOver(const StartRequest& request, const std::wstring& pendingPdf, unsigned& code,
                    std::wstring& text);

} // namespace folivo
