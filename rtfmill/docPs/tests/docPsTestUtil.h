// What the PostScript tests share: a printer writing into memory, documents
// read from RTF text, printing a file through the whole command, and running
// Ghostscript on the result.
#pragma once

#include "docLayout/tests/docLayoutRecorder.h"
#include "docPs/appPrintPs.h"
#include "docPs/docPsPrint.h"

#include "appUtil/sioMemory.h"
#include "testsupport/TempFolder.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace pstest
{

// A printer whose output goes into a memory buffer, with a drawing context
// of its callbacks over a document.
struct Capture
{
    MemoryBuffer mb;
    DocPsPrinter dpp;
    DrawingContext dc;
    DocBuffer* bd = nullptr;

    explicit Capture(DocBuffer* doc = nullptr)
    {
        memoryBufferInit(&mb);
        docPsPrinterInit(&dpp);
        dpp.dppState.psOutput = sioMemoryOutputCreate(&mb);
        bd = doc ? doc : docNewDocument();
        dpp.dppDocument = bd;
        dpp.dppFontList = layouttest::fontList();
        docInitDrawingContext(&dc);
        dc.dcDocument = bd;
        dc.dcPostScriptFontList = dpp.dppFontList;
        docPsSetDrawingCallbacks(&dc);
    }
    ~Capture()
    {
        sioOutputClose(dpp.dppState.psOutput);
        docPsPrinterClean(&dpp);
        memoryBufferClean(&mb);
        docDocumentFree(bd);
    }
    // What was written since the last call.
    std::string take()
    {
        sioOutputFlush(dpp.dppState.psOutput);
        std::string s(reinterpret_cast<const char*>(mb.mbBytes), mb.mbSize);
        std::string out = s.substr(taken);
        taken = s.size();
        return out;
    }
    size_t taken = 0;
};

// The application record as the program has it, with the print callbacks.
inline AppDescriptor printDescriptor()
{
    AppDescriptor ad = appDescriptor;
    appPrintInstallCallbacks(&ad);
    ad.adPostScriptFonts = PostScriptFontList{nullptr, 0};
    return ad;
}

struct ShellRun
{
    int status = -1;
    std::string out;
};

// Runs a command line through the shell in a folder; its output and status.
inline ShellRun shell(const std::string& command, const std::filesystem::path& folder)
{
    ShellRun r;
    std::string full = "cd '" + folder.string() + "' && " + command + " 2>&1";
    FILE* p = popen(full.c_str(), "r");
    if (!p)
        return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        r.out.append(buf, n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// Ghostscript renders every page of the file without an error.
inline ShellRun renderWithGhostscript(const std::filesystem::path& ps, const std::string& device,
                                 const std::string& outputPattern, int dpi)
{
    return shell("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=" + device + " -r" +
                     std::to_string(dpi) + " -sOutputFile='" + outputPattern + "' '" +
                     ps.string() + "'",
                 ps.parent_path());
}

} // namespace pstest
