// The converter program's top: the HTML run and reading a document file.
#pragma once

#include "Scrivel/docBuf.h"
#include "appUtil/sioGeneral.h"

// Converts "html_doc.rtf" of the working folder onto the stream; 0, or -1
// (with the part of the page that was written).
int convertToHtml(const char* argument, SioOutputStream* out);
// A base for the run's style class numbers that other runs are unlikely to share.
int appTextAttributeBase();
int appMain(int argc, char** argv);

struct AppDescriptor;
// The PostScript command that "getps" runs (input, output, paper text); the
// program sets it when it is built with the printer.
typedef int (*AppPostScriptCommand)(AppDescriptor* ad, const char* inputName,
                                    const char* outputName, const char* paperText);
extern AppPostScriptCommand appPostScriptCommand;
