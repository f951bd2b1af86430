/*
 * Starts real child processes through ConsoleRunner and RunAndCollect and checks what callers can
 * observe: lines, exit status, handler order, stopping, signal state and input. Spec describes a
 * program with separate arguments, while Sh wraps a shell script for cases that need several
 * commands or background jobs. Many tests end with NoChildLeft, which looks at the whole test
 * process, so a child left behind by one test can fail a later one. The tests rely on common Unix
 * tools and on /proc.
 */
#include "platform/process/ConsoleRunner.h"

#include "platform/fs/AppDir.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <mutex>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace plat;

namespace
{

void WriteFile(const fs::path& file, const std::string& text, bool executable)
{
    fs::create_directories(file.parent_path());
    // The temporary stream closes at the end of this statement. The text is therefore written
    // before the mode is set, and no open write handle remains that could make a later exec fail
    // with ETXTBSY.
    std::ofstream(file, std::ios::binary) << text;
    ::chmod(file.c_str(), executable ? 0755 : 0644);
}

ProcessSpec Spec(std::string program, std::vector<std::string> args = {})
{
    ProcessSpec spec;
    spec.program = std::move(program);
    spec.args = std::move(args);
    return spec;
}

// The script travels as a single argument, so things like $$, & and >&2 are interpreted by sh and
// not by the runner.
ProcessSpec Sh(const std::string& script)
{
    return Spec("sh", {"-c", script});
}

// True when this process has no child left, reaped or not.
bool NoChildLeft()
{
    // With WNOHANG, waitpid gives 0 while a child still runs and the child's id when it finds a
    // zombie, which it also reaps. Only a process without children gets -1 with ECHILD.
    return ::waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD;
}

// The meaning of code depends on kind: the exit code for Exited, the signal number for Signalled.
struct RunCase
{
    const char* name;
    ProcessSpec spec;
    std::vector<std::string> lines;
    ExitStatus::Kind kind;
    int code;
};

} // namespace

TEST(ConsoleRunner, RunsToTheEndAndKeepsLinesAndStatus)
{
    // Doubled backslashes leave the escapes for the printf program to expand. printf also repeats
    // its format until the arguments run out, so "%s|" with "a b", "c  d" and "" prints "a b|c
    // d||"; the final bar proves that the empty argument arrived.
    const RunCase cases[] = {
        {"child printing without a final newline",
         Spec("printf", {"a\\nb\\r\\nc"}),
         {"a\n", "b\r\n", "c"},
         ExitStatus::Exited,
         0},
        {"progress updates split at CR",
         Spec("printf", {"get\\r 45 x\\r 46 y\\n"}),
         {"get", "\r 45 x", "\r 46 y\n"},
         ExitStatus::Exited,
         0},
        {"arguments with blanks arrive whole",
         Spec("printf", {"%s|", "a b", "c  d", ""}),
         {"a b|c  d||"},
         ExitStatus::Exited,
         0},
        {"no shell between us and the program",
         Spec("printf", {"%s", "$(echo hi);*|x"}),
         {"$(echo hi);*|x"},
         ExitStatus::Exited,
         0},
        {"name.exe means name", Spec("printf.exe", {"ok"}), {"ok"}, ExitStatus::Exited, 0},
        {"standard error merged in order",
         Sh("echo 1; echo 2 >&2; echo 3"),
         {"1\n", "2\n", "3\n"},
         ExitStatus::Exited,
         0},
        {"exit code kept", Sh("echo x; exit 3"), {"x\n"}, ExitStatus::Exited, 3},
        {"killed by a signal", Sh("kill -9 $$"), {}, ExitStatus::Signalled, SIGKILL},
        {"silent child", Spec("true"), {}, ExitStatus::Exited, 0},
    };
    for (const RunCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ConsoleResult result = RunAndCollect(c.spec);
        EXPECT_EQ(result.lines, c.lines);
        EXPECT_EQ(result.status.kind, c.kind);
        EXPECT_EQ(result.status.code, c.code);
    }
    EXPECT_TRUE(NoChildLeft());
}

TEST(ConsoleRunner, ChildThatFailsToStart)
{
    fs::path dir = testfolder::FreshDir("ConsoleRunner/nostart");
    WriteFile(dir / "not-executable", "#!/bin/sh\necho no\n", false);
    // This file has execute permission, so the failure comes from exec itself: the interpreter its
    // first line names does not exist.
    WriteFile(dir / "bad-interpreter", "#!/nonexistent/folivo-interp\n", true);
    // The program itself is a valid one, which leaves the missing folder as the reason for the
    // failure.
    ProcessSpec inMissingFolder = Spec("true");
    inMissingFolder.workDir = dir / "no-such-folder";

    struct Case
    {
        const char* name;
        ProcessSpec spec;
    };
    const Case cases[] = {
        {"unknown program", Spec("folivo-no-such-program-x")},
        {"empty program name", Spec("")},
        {"file without execute permission", Spec((dir / "not-executable").string())},
        {"exec itself fails", Spec((dir / "bad-interpreter").string())},
        {"working folder missing", inMissingFolder},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // One counter serves all three handlers. It must still be 0 after both Run and Start,
        // since a run that never began has no output and no exit to report.
        int calls = 0;
        ConsoleHandlers handlers;
        handlers.onLine = [&](OutputStream, std::string&&) { ++calls; };
        handlers.onOutputEnd = [&] { ++calls; };
        handlers.onExit = [&](const ExitStatus&) { ++calls; };

        ConsoleRunner runner;
        ExitStatus status = runner.Run(c.spec, handlers);
        EXPECT_EQ(status.kind, ExitStatus::StartFailed);
        EXPECT_NE(status.error, 0);
        EXPECT_FALSE(runner.IsRunning());
        EXPECT_FALSE(runner.Stop());

        // Start only returns false, so the kind of failure has to be read from LastStatus
        // afterwards.
        EXPECT_FALSE(runner.Start(c.spec, handlers));
        EXPECT_EQ(runner.LastStatus().kind, ExitStatus::StartFailed);
        EXPECT_FALSE(runner.IsRunning());
        EXPECT_EQ(calls, 0);
    }
    EXPECT_EQ(RunAndCollect(Spec("folivo-no-such-program-x")).status.error, ENOENT);
    EXPECT_TRUE(NoChildLeft());
}

TEST(ConsoleRunner, WorkingFolder)
{
    fs::path dir = testfolder::FreshDir("ConsoleRunner/work dir");
    // The script prints only its first argument. "hello a b" therefore shows that "a b" came in as
    // one argument; cut in two it would print "hello a".
    WriteFile(dir / "tools" / "hello", "#!/bin/sh\necho hello \"$1\"\n", true);

    ProcessSpec pwd = Spec("pwd");
    EXPECT_EQ(RunAndCollect(pwd).Text(), ProgramDir().string() + "\n") << "default: program folder";
    pwd.workDir = dir;
    EXPECT_EQ(RunAndCollect(pwd).Text(), dir.string() + "\n");

    // A program named by a relative path is found in the working folder.
    for (const char* name : {"tools/hello", "tools\\hello.exe", "./tools/hello"})
    {
        SCOPED_TRACE(name);
        ProcessSpec spec = Spec(name, {"a b"});
        spec.workDir = dir;
        EXPECT_EQ(RunAndCollect(spec).Text(), "hello a b\n");
    }
}

TEST(ConsoleRunner, FromCommandLine)
{
    // The wide line becomes narrow words: the first is the program, the rest are its arguments.
    // The quotes group "%s|" and "a b" and do not reach printf.
    ProcessSpec spec = ProcessSpec::FromCommandLine(L"printf \"%s|\" \"a b\" 中文");
    EXPECT_EQ(spec.program, "printf");
    EXPECT_EQ(RunAndCollect(spec).Text(), "a b|中文|");
    EXPECT_EQ(ConsoleTextToWide(RunAndCollect(spec).Text()), L"a b|中文|");
    // A line of blanks holds no words, so there is no program to start.
    EXPECT_EQ(RunAndCollect(ProcessSpec::FromCommandLine(L"  ")).status.kind,
              ExitStatus::StartFailed);
}

TEST(ConsoleRunner, ErrorOutputModes)
{
    struct Case
    {
        const char* name;
        ErrorOutput mode;
        std::vector<std::string> out;
        std::vector<std::string> err;
    };
    const Case cases[] = {
        {"separate", ErrorOutput::Separate, {"out\n"}, {"err\n"}},
        {"discard", ErrorOutput::Discard, {"out\n"}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The script writes one line to each stream, so a line that lands in the wrong list, or
        // one that should have been dropped, shows up in the comparison below.
        ProcessSpec spec = Sh("echo out; echo err >&2");
        spec.errorOutput = c.mode;
        std::vector<std::string> out, err;
        ConsoleHandlers handlers;
        handlers.onLine = [&](OutputStream s, std::string&& line)
        { (s == OutputStream::Err ? err : out).push_back(std::move(line)); };
        ConsoleRunner runner;
        EXPECT_TRUE(runner.Run(spec, handlers).Succeeded());
        EXPECT_EQ(out, c.out);
        EXPECT_EQ(err, c.err);
    }
}

TEST(ConsoleRunner, HandlersComeInOrder)
{
    ConsoleRunner runner;
    // The events string records the order of calls: L for a line, E for the end of output, X for
    // the exit.
    std::string chunks, lines, events;
    ConsoleHandlers handlers;
    handlers.onChunk = [&](OutputStream, std::string_view bytes) { chunks.append(bytes); };
    handlers.onLine = [&](OutputStream, std::string&& line)
    {
        lines += line;
        events += "L";
    };
    handlers.onOutputEnd = [&] { events += "E"; };
    handlers.onExit = [&](const ExitStatus& status)
    {
        events += "X";
        // The run still counts as running inside onExit; IsRunning turns false only once the
        // handler is done.
        EXPECT_TRUE(runner.IsRunning());
        EXPECT_EQ(status.code, 4);
    };
    // The text "a\nb" gives two lines, and the second has no line end, so it can be handed on only
    // when the output ends. It must still come before E, which makes the expected order LLEX.
    ExitStatus status = runner.Run(Sh("printf 'a\\nb'; exit 4"), handlers);
    EXPECT_EQ(status.code, 4);
    EXPECT_EQ(chunks, "a\nb");
    EXPECT_EQ(lines, chunks);
    EXPECT_EQ(events, "LLEX");
    EXPECT_FALSE(runner.IsRunning());
    EXPECT_EQ(runner.LastStatus().code, 4);
}

// The callers' pattern: the runner appends lines under a lock while another
// thread takes them from the front, polling while the run goes on or lines remain.
TEST(ConsoleRunner, ThreadedRunFeedsAReaderOnAnotherThread)
{
    ConsoleRunner runner;
    std::mutex lock;
    std::deque<std::string> list;
    ConsoleHandlers handlers;
    handlers.onLine = [&](OutputStream, std::string&& line)
    {
        std::lock_guard<std::mutex> guard(lock);
        list.push_back(std::move(line));
    };
    ASSERT_TRUE(
        runner.Start(Sh("for i in 1 2 3 4 5; do echo $i; sleep 0.02; done; printf end"), handlers));

    std::vector<std::string> read;
    std::thread reader(
        [&]
        {
            for (;;)
            {
                // The running flag is read before the list is looked at, and this order matters.
                // Read afterwards, the last lines could arrive between finding the list empty and
                // seeing the run over, and the reader would leave without them.
                bool running = runner.IsRunning();
                {
                    std::lock_guard<std::mutex> guard(lock);
                    if (!list.empty())
                    {
                        read.push_back(list.front());
                        list.pop_front();
                        // Leaving the block releases the lock, and the next line is fetched
                        // without sleeping.
                        continue;
                    }
                }
                // Reached only with an empty list, so a finished run ends the loop only after its
                // lines have been taken.
                if (!running)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    reader.join();
    runner.Wait();
    EXPECT_EQ(read, (std::vector<std::string>{"1\n", "2\n", "3\n", "4\n", "5\n", "end"}));
    EXPECT_TRUE(runner.LastStatus().Succeeded());

    // The runner can be used again.
    ASSERT_TRUE(runner.Start(Spec("printf", {"again"}), handlers));
    runner.Wait();
    // The reader emptied the list earlier, so only the new run's line is in it. No lock is needed
    // after Wait, as the run that appended to the list is over.
    EXPECT_EQ(list, std::deque<std::string>{"again"});
    EXPECT_TRUE(NoChildLeft());
}

TEST(ConsoleRunner, StopSignalsOnlyAnUnreapedChild)
{
    ConsoleRunner runner;
    EXPECT_FALSE(runner.Stop()) << "nothing started";

    std::atomic<int> exits{0};
    ConsoleHandlers handlers;
    handlers.onExit = [&](const ExitStatus&) { ++exits; };
    EXPECT_EQ(runner.ProcessId(), -1);
    ASSERT_TRUE(runner.Start(Spec("sleep", {"30"}), handlers));
    EXPECT_TRUE(runner.IsRunning());
    EXPECT_GT(runner.ProcessId(), 0);
    // The refused Start must leave the first run untouched: the checks below still expect the
    // sleeping child to be the one that is stopped and reported.
    EXPECT_FALSE(runner.Start(Spec("true"), handlers)) << "one run at a time";

    EXPECT_TRUE(runner.Stop());
    runner.Wait();
    EXPECT_FALSE(runner.IsRunning());
    EXPECT_EQ(runner.LastStatus().kind, ExitStatus::Signalled);
    EXPECT_EQ(runner.LastStatus().code, SIGKILL);
    // Exactly one exit is counted, although the same handlers were also passed to the refused
    // Start.
    EXPECT_EQ(exits, 1);

    // Once reaped, the child's id may belong to another process: no signal.
    EXPECT_FALSE(runner.Stop());
    EXPECT_EQ(runner.Run(Spec("true")).kind, ExitStatus::Exited);
    EXPECT_FALSE(runner.Stop());
    EXPECT_TRUE(NoChildLeft());
}

TEST(ConsoleRunner, StopFromInsideAHandler)
{
    ConsoleRunner runner;
    ConsoleHandlers handlers;
    // Stop is called while Run is still delivering output, so it must not wait for the run to end,
    // or the two would block each other.
    handlers.onLine = [&](OutputStream, std::string&&) { runner.Stop(); };
    ExitStatus status = runner.Run(Sh("echo go; sleep 30"), handlers);
    EXPECT_EQ(status.kind, ExitStatus::Signalled);
}

TEST(ConsoleRunner, DestructorStopsARunningChild)
{
    {
        ConsoleRunner runner;
        // The runner goes out of scope while its child still sleeps. For NoChildLeft to hold
        // afterwards, the destructor has to both end the child and reap it.
        ASSERT_TRUE(runner.Start(Spec("sleep", {"30"}), {}));
    }
    EXPECT_TRUE(NoChildLeft());
}

// Whether process `pid` has ended (gone, or a zombie nobody has reaped yet),
// waiting up to thirty seconds for it.
bool EndsSoon(pid_t pid)
{
    // 600 rounds of 50 ms make the thirty seconds.
    for (int i = 0; i < 600; i++)
    {
        // Signal 0 delivers nothing and only asks whether the process exists. A zombie still
        // answers, which is why its state is read from /proc as well.
        if (::kill(pid, 0) != 0 && errno == ESRCH)
            return true;
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // The program name stands in parentheses and may itself hold blanks or a ")", so the last
        // ")" is the one to search for. In "123 (sleep) Z 1" the state letter is two characters
        // after it.
        const size_t close = text.rfind(')');
        if (close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z')
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Whether a signal is on its way to process `pid` or has ended it: pending,
// or the process gone or a zombie.
bool EndsSoonAfterASignal(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    // No status file means that the process is gone.
    if (!status)
        return true;
    std::string line;
    while (std::getline(status, line))
    {
        if (line.rfind("State:", 0) == 0 && line.find('Z') != std::string::npos)
            return true;
        // SigPnd and ShdPnd are hexadecimal masks of the signals pending for the thread and for
        // the whole process. Any character besides zeros and blanks is a set bit: a pending
        // SIGKILL, signal 9, shows as ...0100.
        if ((line.rfind("SigPnd:", 0) == 0 || line.rfind("ShdPnd:", 0) == 0) &&
            line.find_first_not_of("0\t ", line.find(':') + 1) != std::string::npos)
            return true;
    }
    return false;
}

TEST(ConsoleRunner, StopEndsWhatTheChildStarted)
{
    for (bool threaded : {false, true})
    {
        SCOPED_TRACE(threaded ? "Start" : "Run");
        ConsoleRunner runner;
        std::atomic<pid_t> grandchild{0};
        ConsoleHandlers handlers;
        handlers.onLine = [&](OutputStream, std::string&& line)
        {
            // The shell prints the id of its background sleep through $!. stol stops at the line
            // end that the line still carries.
            grandchild = static_cast<pid_t>(std::stol(line));
            runner.Stop();
        };
        // The final wait keeps the shell alive, so Stop meets a running child that has a running
        // child of its own.
        const ProcessSpec spec = Sh("sleep 30 & echo $!; wait");
        if (threaded)
        {
            ASSERT_TRUE(runner.Start(spec, handlers));
            runner.Wait();
        }
        else
            runner.Run(spec, handlers);
        EXPECT_EQ(runner.LastStatus().kind, ExitStatus::Signalled);
        ASSERT_GT(grandchild.load(), 0);
        // The sleep is the shell's child and not ours, so waitpid cannot report on it and its end
        // has to be polled for.
        EXPECT_TRUE(EndsSoon(grandchild));
    }
}

// A child started by Start() lives on when the thread that asked for it ends.
TEST(ConsoleRunner, ChildOutlivesTheThreadThatStartedIt)
{
    ConsoleRunner runner;
    pid_t thread = 0;
    std::thread(
        [&]
        {
            thread = gettid();
            ASSERT_TRUE(runner.Start(Spec("sleep", {"30"}), {}));
        })
        .join();
    // Once the thread is gone from the process, whatever its end does to the
    // children it started has been done.
    const std::string task = "/proc/self/task/" + std::to_string(thread);
    // join can return shortly before the kernel removes the thread's entry, so this waits for it
    // to vanish, for at most 3000 times 10 ms, or thirty seconds.
    for (int i = 0; i < 3000 && ::access(task.c_str(), F_OK) == 0; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_NE(::access(task.c_str(), F_OK), 0) << "the thread never ended";
    // Linux ties a parent-death signal to the thread that created the child, not to the whole
    // process. Looking for pending signals also catches one that was sent but has not yet taken
    // effect.
    EXPECT_FALSE(EndsSoonAfterASignal(static_cast<pid_t>(runner.ProcessId())));
    EXPECT_TRUE(runner.IsRunning());
    EXPECT_EQ(::kill(static_cast<pid_t>(runner.ProcessId()), 0), 0);
    EXPECT_TRUE(runner.Stop());
    runner.Wait();
    EXPECT_EQ(runner.LastStatus().kind, ExitStatus::Signalled);
}

// When the program dies, whatever it started dies with it: an archiver left
// unpacking would otherwise go on writing into the program folder.
TEST(ConsoleRunner, ChildrenEndWhenTheProgramDies)
{
    // The pipe carries the sleeping child's id from the forked program back to the test.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t program = ::fork();
    ASSERT_GE(program, 0);
    if (program == 0)
    {
        ::close(fds[0]);
        ConsoleRunner runner;
        // The forked copy leaves through _exit on failure, so it never returns into the test
        // framework and runs the remaining tests a second time.
        if (!runner.Start(Spec("sleep", {"30"}), {}))
            ::_exit(1);
        const pid_t child = static_cast<pid_t>(runner.ProcessId());
        if (::write(fds[1], &child, sizeof child) != sizeof child)
            ::_exit(1);
        ::pause();
        ::_exit(0);
    }
    ::close(fds[1]);
    pid_t child = 0;
    // This blocks until the id arrives. Because our write end is closed already, a forked program
    // that exits early gives end of file and a failed assertion instead of a hang.
    ASSERT_EQ(::read(fds[0], &child, sizeof child), static_cast<ssize_t>(sizeof child));
    ::close(fds[0]);
    // The child must be there before the program is killed; otherwise its absence afterwards would
    // prove nothing.
    ASSERT_EQ(::kill(child, 0), 0);
    ::kill(program, SIGKILL);
    ::waitpid(program, nullptr, 0);
    EXPECT_TRUE(EndsSoon(child));
}

// The child starts clean whatever the starting thread has set up: no signal
// blocked, none ignored, no handler of ours (it shares our memory until it
// runs the program).
TEST(ConsoleRunner, ChildStartsWithDefaultSignals)
{
    // The old actions are kept so that they can be put back once the child has reported; signal
    // actions belong to the whole test process.
    struct sigaction handler = {}, oldUsr1 = {}, oldPipe = {};
    handler.sa_handler = [](int) {};
    ASSERT_EQ(::sigaction(SIGUSR1, &handler, &oldUsr1), 0);
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGPIPE, &ignore, &oldPipe), 0);
    std::string status;
    // A signal mask belongs to one thread, so blocking signals in a short-lived thread leaves the
    // test's own thread as it was. Blocked and ignored signals survive exec, so the child shows
    // zeros only if they were reset before the program ran.
    std::thread(
        [&]
        {
            sigset_t blocked;
            sigemptyset(&blocked);
            sigaddset(&blocked, SIGTERM);
            sigaddset(&blocked, SIGUSR2);
            pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
            // /proc/self is resolved by cat, so the masks it prints are those of the child.
            status = RunAndCollect(Spec("cat", {"/proc/self/status"})).Text();
        })
        .join();
    ::sigaction(SIGUSR1, &oldUsr1, nullptr);
    ::sigaction(SIGPIPE, &oldPipe, nullptr);
    for (const char* line : {"SigBlk:\t0000000000000000\n", "SigIgn:\t0000000000000000\n",
                             "SigCgt:\t0000000000000000\n"})
        EXPECT_NE(status.find(line), std::string::npos) << line << status;
}

// Many starts at once from several threads each get their own child, output
// and status.
TEST(ConsoleRunner, StartsFromManyThreadsAtOnce)
{
    std::atomic<int> right{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back(
            [t, &right]
            {
                for (int i = 0; i < 15; ++i)
                {
                    const std::string word = std::to_string(t) + "-" + std::to_string(i);
                    // Each run has its own word, such as "3-7", and an exit code that cycles
                    // through 0, 1 and 2. Output or status that reached the wrong caller would not
                    // match and would leave the total below 90.
                    ConsoleResult r = RunAndCollect(Sh("echo " + word + "; exit " +
                                                       std::to_string(i % 3)));
                    if (r.Text() == word + "\n" && r.status.kind == ExitStatus::Exited &&
                        r.status.code == i % 3)
                        ++right;
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(right.load(), 6 * 15);
    EXPECT_TRUE(NoChildLeft());
}

// A background grandchild that keeps the pipe open must not hold the run.
TEST(ConsoleRunner, RunEndsWithTheChildNotWithItsBackgroundChildren)
{
    auto start = std::chrono::steady_clock::now();
    // The background sleep inherits the output pipe and keeps it open for six seconds. A run that
    // waited for end of file would exceed the four-second limit below.
    ConsoleResult result = RunAndCollect(Sh("sleep 6 & echo done"));
    auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(result.Text(), "done\n");
    EXPECT_TRUE(result.status.Succeeded());
    EXPECT_LT(elapsed, std::chrono::seconds(4));
}

TEST(ConsoleRunner, StandardInput)
{
    ConsoleRunner runner;
    std::vector<std::string> lines;
    ConsoleHandlers handlers;
    handlers.onLine = [&](OutputStream, std::string&& line) { lines.push_back(line); };

    ProcessSpec cat = Spec("cat");
    cat.pipeInput = true;
    ASSERT_TRUE(runner.Start(cat, handlers));
    EXPECT_TRUE(runner.WriteInput("ab\n"));
    EXPECT_TRUE(runner.WriteInput("c"));
    // cat reads until end of file, so Wait would not return if the input stayed open.
    runner.CloseInput();
    runner.Wait();
    EXPECT_EQ(lines, (std::vector<std::string>{"ab\n", "c"}));
    EXPECT_FALSE(runner.WriteInput("late")) << "the run is over";

    // A child that closes its input: the write fails, and SIGPIPE does not end us.
    ProcessSpec closer = Sh("exec 0<&-; sleep 0.2");
    closer.pipeInput = true;
    ASSERT_TRUE(runner.Start(closer, {}));
    // One mebibyte is more than a pipe holds by default (64 KiB), so the write cannot finish by
    // filling the buffer before the child closes its end.
    EXPECT_FALSE(runner.WriteInput(std::string(1 << 20, 'x')));
    runner.Wait();

    // Without pipeInput the child reads end of file at once.
    EXPECT_EQ(RunAndCollect(Spec("cat")).lines, std::vector<std::string>{});
    EXPECT_FALSE(runner.WriteInput("x"));
}

TEST(ConsoleRunner, StripLineEnd)
{
    EXPECT_EQ(StripLineEnd("a\r\n"), "a");
    // A leading CR, as progress lines have it, is removed too, while the blank after it stays.
    EXPECT_EQ(StripLineEnd("\r 45 x"), " 45 x");
    EXPECT_EQ(StripLineEnd("b\n"), "b");
    EXPECT_EQ(StripLineEnd("c"), "c");
    EXPECT_EQ(StripLineEnd("\r"), "");
}
