// CShellCtrl: runs one console command as a child process with piped standard
// input and output, and hands the child's output, as wide text, to the virtual
// OnText once it looks like a transfer tool's progress output.
//
// The command text is split into an argument vector by plat::SplitCommandLine
// (platform/process/CommandLine.h: blanks separate, double quotes group, nothing
// else is special) and started by the platform's console runner: never through a
// shell. The program is looked up in the install folder, then on PATH
// ("name.exe" means "name"), and runs in the program folder. Standard output and
// standard error share one pipe.
//
// Output arrives in raw chunks of at most 4096 bytes, decoded as UTF-8 (a
// character cut at the end of a chunk is completed with the next one). Chunks are
// dropped until one contains "connect", "%", "Left  Speed" or "Total"; from that
// chunk on every chunk goes to OnText. No line splitting is done.
//
// Thread rules:
// - OnText and the two calls of OnDestroy at the child's end (7, then the exit
//   code) run on the runner's own thread; the owner may call OnDestroy at any
//   time from its own thread. A subclass guards what its overrides share.
// - OnDestroy waits for an OnText call that is under way, and no OnText call
//   follows it. An OnText override must therefore not wait for a thread that is
//   inside OnDestroy.
// - OnDestroy signals the child only while it has not been reaped, so calling it
//   after the child has ended never reaches an unrelated process.
// - The owner calls OnDestroy and closeWaitThr before it lets the object go. The
//   destructor stops and waits too, but by then a subclass's overrides are gone.
#pragma once

#include "kiln/StringBase.h"
#include "platform/process/ConsoleRunner.h"

#include <mutex>
#include <string>
#include <string_view>

class CShellCtrl
{
public:
    CShellCtrl();
    // A copy has the texts of its source and none of its child, pipes or threads.
    CShellCtrl(const CShellCtrl& other);
    CShellCtrl& operator=(const CShellCtrl& other);
    virtual ~CShellCtrl();

    // Receives the output (see above); `length` is the number of characters in
    // `text`, which is also zero-terminated. The base does nothing.
    virtual void OnText(wchar_t* text, int length);
    // Stops the child (when it has not been reaped), ends the delivery of output and
    // closes the child's input. The code is not used here. When the child has ended
    // (and all its output has gone to OnText), the runner's thread calls it twice:
    // with 7 for the end of the output, then with the child's exit code (128 + the
    // signal number when a signal ended it). The owner may call it with any code.
    virtual void OnDestroy(int code);

    int setCmd(const CStringBase<wchar_t>& command);
    CStringBase<wchar_t> getStyle() const;
    int setStyle(CStringBase<wchar_t> style);

    // Starts the command; 1 on success, 0 when it cannot start (empty command, a
    // command longer than 259 UTF-16 units, unknown program, a run still going).
    int CreateShellRedirect();

    // Writes the text's UTF-16 code units (little-endian, surrogate pairs outside
    // the BMP, no terminator) to the child's standard input.
    void WriteToPipe(const wchar_t* text);

    // Waits until the runner's thread has ended; a child still running is stopped
    // first. Returns 1. Called on the runner's thread (from an override), it only
    // stops the child: that thread ends after the override returns.
    int closeWaitThr();

protected:
    // The reader's step for one chunk read from the output pipe: decoding, the
    // start filter, then OnText. Runs on the runner's thread.
    static int ReadPipeThreadProc(CShellCtrl* self, std::string_view chunk);
    // The waiter's step once the child has been reaped: OnDestroy with its code.
    static int waitTerminateThreadProc(CShellCtrl* self, const plat::ExitStatus& status);

private:
    int CreateChildProcess(unsigned long& processId);

    CStringBase<wchar_t> m_command;
    CStringBase<wchar_t> m_style;
    long m_processId = -1; // -1 while no child was started

    // Guards the reader's state; held across OnText so that OnDestroy can wait for
    // a call under way. Recursive: OnText may itself call OnDestroy.
    std::recursive_mutex m_readerMutex;
    bool m_passing = false;       // the start filter has opened
    bool m_readerStopped = false; // OnDestroy ran: no more OnText
    std::string m_pendingBytes;   // an incomplete UTF-8 character from the last chunk

    plat::ConsoleRunner m_runner;
};
