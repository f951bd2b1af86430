// CRedirect: the console runner of the book engine. It runs one console tool
// (7za, curl, the help compiler, Rtfmill, Docpilot, ...) through the platform's
// runner: an argument vector, never a shell, started in the program folder.
// Output (standard output and error merged, in order) arrives as wide lines
// with their line ends, so the entries joined give the whole output. How the
// tool ended is kept (LastStatus), for callers that decide by it.
//
// Thread rules: setCmd, SetCommand, setResultList, RunNoThread and Run on the
// thread that owns the runner; IsRunning, Stop and LastStatus on any thread.
// During Run() lines are appended on the runner's own thread under the lock
// given to setResultList, which readers on other threads take too.
#pragma once

#include <list>
#include <mutex>
#include <string>

#include "platform/process/ConsoleRunner.h"

class CRedirect
{
public:
    CRedirect() = default;
    CRedirect(const CRedirect&) = delete;
    CRedirect& operator=(const CRedirect&) = delete;

    // The command as an argument vector.
    void SetCommand(const plat::ProcessSpec& spec);
    // A whole command line, cut into words by plat::SplitCommandLine; false for
    // a text without a program.
    bool setCmd(const std::wstring& commandLine);
    // The list that receives the output lines; `lock` (may be null) guards it.
    void setResultList(std::list<std::wstring>* lines, std::mutex* lock = nullptr);

    // Runs the command to its end and returns how it ended.
    plat::ExitStatus RunNoThread();
    // Starts the command on a thread of its own; false when it could not start.
    bool Run();
    // Ends a command started with Run; false when none is running.
    bool Stop();
    void Wait() { m_runner.Wait(); }
    bool IsRunning() const { return m_runner.IsRunning(); }
    plat::ExitStatus LastStatus() const { return m_runner.LastStatus(); }

    // The command line as given to setCmd, or the argument vector joined by blanks.
    std::wstring getCmd() const;

private:
    plat::ConsoleHandlers Handlers();

    plat::ConsoleRunner m_runner;
    plat::ProcessSpec m_spec;
    std::wstring m_commandLine;
    std::list<std::wstring>* m_lines = nullptr;
    std::mutex* m_lock = nullptr;
};
