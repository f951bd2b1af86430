// The console runner: starts one console program with an argument vector (never
// through a shell), reads what it writes, and keeps how it ended.
//
// - The program is found as ProgramLookup.h says (install folder, then $PATH;
//   "name.exe" means "name"). It starts in the given working folder, or in the
//   program folder (plat::ProgramDir) when none is given; our own current
//   directory is never used or changed.
// - Standard output and standard error share one pipe by default, so their
//   bytes arrive in the order the program wrote them; they can also be read
//   apart, or standard error dropped. Standard input reads /dev/null unless a
//   pipe is asked for (WriteInput, CloseInput).
// - Output is handed on as raw chunks (at most 4096 bytes, cut wherever the
//   read returned) and/or as lines cut by LineSplitter (line ends kept; a lone
//   CR starts a new line). The bytes are what the program wrote; Debian's
//   tools write UTF-8, see ConsoleTextToWide.
// - Output ends when every pipe is closed, or when the program itself has ended
//   and what it left in the pipes has been read: a program's background child
//   that keeps the pipe open does not keep the run going.
// - The child is always reaped, so no zombie stays behind. Stop() signals the
//   child only while it has not been reaped (through a pidfd where the kernel
//   has one), so a process id that the system has given to another process
//   since is never signalled.
// - Each child leads a process group of its own, and Stop() ends the whole
//   group: a tool started through a shell does not leave its own children
//   running. A child is also ended (SIGKILL) when the thread that started it
//   goes away, so nothing we start outlives us: Run() starts it on the calling
//   thread, which waits for it; Start() on the runner's own thread.
//
// Thread rules:
// - Run, Start and Wait may be called from any thread; one run at a time (a
//   second Run/Start while a run is going fails with EBUSY, also from inside a
//   handler, and Wait called from a handler of Start returns at once).
// - IsRunning, Stop, WriteInput, CloseInput, ProcessId and LastStatus may be
//   called from any thread at any time, handlers included.
// - A caller that keeps the output in a list guarded by a lock of its own takes
//   that lock in its handler; it must not hold it while it calls Run or Wait
//   (or destroys the runner), since the handler may be waiting for it.
// - Handlers of Run() run on the calling thread; handlers of Start() on the
//   runner's own thread. They are called without any lock of the runner held,
//   one at a time, in this order: chunks/lines as output arrives, onOutputEnd,
//   onExit. IsRunning() is true until onExit has returned.
// - The destructor stops a running child and waits for the runner's thread; it
//   must not run on that thread.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace plat
{

enum class OutputStream
{
    Out = 1, // standard output, or both streams when they are merged
    Err = 2,
};

enum class ErrorOutput
{
    Merge,    // standard error goes into the standard output pipe
    Separate, // standard error has a pipe of its own (OutputStream::Err)
    Discard,  // standard error goes to /dev/null
};

struct ProcessSpec
{
    std::string program;           // bare name, "name.exe", or a path (ProgramLookup.h)
    std::vector<std::string> args; // the arguments that follow the program name
    std::filesystem::path workDir; // empty: the program folder
    ErrorOutput errorOutput = ErrorOutput::Merge;
    bool pipeInput = false; // false: standard input reads /dev/null
    // "NAME=value" entries that replace or add to the caller's environment.
    std::vector<std::string> env;

    // The words of `commandLine` as SplitCommandLine (CommandLine.h) cuts them,
    // in UTF-8; the first word is the program. An empty text gives an empty program,
    // which fails to start.
    static ProcessSpec FromCommandLine(std::wstring_view commandLine);
};

struct ExitStatus
{
    enum Kind
    {
        NotRun,      // nothing was started yet
        StartFailed, // `error` tells why (ENOENT: no such program; EBUSY: a run is going)
        Exited,      // `code` is the exit code
        Signalled,   // `code` is the signal that ended the program
    };
    Kind kind = NotRun;
    int code = 0;
    int error = 0; // errno of a failed start; ECHILD when someone else reaped the child

    bool Started() const { return kind == Exited || kind == Signalled; }
    bool Succeeded() const { return kind == Exited && code == 0 && error == 0; }
};

struct ConsoleHandlers
{
    // Raw bytes, as read.
    std::function<void(OutputStream stream, std::string_view bytes)> onChunk;
    // Whole lines, line ends kept; each stream is cut on its own.
    std::function<void(OutputStream stream, std::string&& line)> onLine;
    // All output has been handed on (the last unfinished line included).
    std::function<void()> onOutputEnd;
    // The child has been reaped. Not called when the start failed.
    std::function<void(const ExitStatus& status)> onExit;
};

class ConsoleRunner
{
public:
    ConsoleRunner();
    ~ConsoleRunner();
    ConsoleRunner(const ConsoleRunner&) = delete;
    ConsoleRunner& operator=(const ConsoleRunner&) = delete;

    // Runs the program to its end on the calling thread. A failed start calls no
    // handler and returns StartFailed.
    ExitStatus Run(const ProcessSpec& spec, ConsoleHandlers handlers = {});

    // Starts the program and reads it on a thread of the runner's own; returns at
    // once. False when the start failed (LastStatus tells why) or a run is still
    // going (LastStatus then tells nothing new); no handler is called then.
    bool Start(const ProcessSpec& spec, ConsoleHandlers handlers);

    // True from the start of a run until its onExit handler has returned.
    bool IsRunning() const;

    // Ends the running child and its process group (SIGKILL). True when a signal was sent; false when no
    // child is running or it has already been reaped. Does not wait: Wait() or
    // onExit tell when the run is over.
    bool Stop();

    // Waits until the run begun by Start() is over. Returns at once when none is,
    // and when called from that run's own handlers.
    void Wait();

    // Writes all of `bytes` to the child's standard input (ProcessSpec::pipeInput).
    // Blocks while the pipe is full. False when there is no input pipe or the child
    // no longer reads it.
    bool WriteInput(std::string_view bytes);
    // Closes the child's standard input, so that it reads end of file.
    void CloseInput();

    // The process id of the current or last child (-1 before the first start).
    // For logs and display only: signal the child through Stop().
    long ProcessId() const;

    // How the last run ended: NotRun before the first run and while a run is going
    // (its status is set just before its onExit handler runs); StartFailed after a
    // failed start.
    ExitStatus LastStatus() const;

    struct Child; // one started child; internal

private:
    bool Begin(ExitStatus& refused);
    void End(const ExitStatus& status);

    mutable std::mutex m_mutex; // guards every member below
    std::shared_ptr<Child> m_child;
    std::thread m_thread;
    bool m_running = false;
    ExitStatus m_status;
};

// Runs the program synchronously and returns how it ended with its output lines
// (streams merged unless the ProcessSpec says otherwise).
struct ConsoleResult
{
    ExitStatus status;
    std::vector<std::string> lines;

    std::string Text() const; // the lines joined: the whole output
};
ConsoleResult RunAndCollect(const ProcessSpec& spec);

// Console output bytes as wide text (UTF-8, with substitution).
std::wstring ConsoleTextToWide(std::string_view bytes);

// `line` without its line end (LF, CR LF) and without a CR that starts it.
std::string_view StripLineEnd(std::string_view line);

} // namespace plat
