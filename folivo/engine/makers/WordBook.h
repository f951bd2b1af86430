// The Word book job for Docpilot: the exchange file wordic.txt (GB18030 in
// Base64, so every character of a title reaches Docpilot) and the run, which
// takes minutes: it runs off the UI thread while the wait window counts, and
// the wait window's 取消 ends Docpilot (its office goes with it).
//
// Thread rules: the UI thread.
#pragma once

#include <list>
#include <string>

class IShellServices;

namespace makers
{

class CWordBookJob
{
public:
    // `programDir`: the program folder, where wordic.txt goes and Docpilot
    // runs; `shell`: the wait window's cancel and the off-UI-thread runner.
    CWordBookJob(std::wstring programDir, IShellServices& shell);

    // Writes the job (mode 2 Word book, 1 PDF; the page lines are used up)
    // and runs Docpilot. false when that failed on the way or was cancelled.
    bool Run(std::list<std::wstring>& pages, const std::wstring& bookName, int mode);

private:
    std::wstring m_programDir;
    IShellServices& m_shell;
};

} // namespace makers
