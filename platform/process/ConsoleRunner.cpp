#include "platform/process/ConsoleRunner.h"

#include "platform/codepage/CodePage.h"
#include "platform/fs/AppDir.h"
#include "platform/process/CommandLine.h"
#include "platform/process/LineSplitter.h"
#include "platform/process/ProgramLookup.h"

#include <cerrno>
#include <csignal>
#include <future>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sched.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace plat
{

struct ConsoleRunner::Child
{
    // Guards pid, pidfd and reaped: a signal is sent only under this lock and only
    // while reaped is false, and the child is reaped only under it.
    std::mutex mutex;
    pid_t pid = -1;
    int pidfd = -1; // -1 when the kernel has no pidfd_open
    bool reaped = false;

    int outFd = -1; // read ends, used by the reading thread only
    int errFd = -1;

    std::mutex inputMutex; // guards inputFd
    int inputFd = -1;

    ~Child()
    {
        for (int fd : {outFd, errFd, inputFd, pidfd})
            if (fd >= 0)
                ::close(fd);
    }
};

namespace
{

constexpr size_t kChunkSize = 4096;

// Through syscall(): glibc 2.36's <sys/pidfd.h> declares its wrappers without C
// linkage, so C++ code cannot link against them.
int PidfdOpen(pid_t pid)
{
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

int PidfdSendSignal(int pidfd, int sig)
{
    return static_cast<int>(::syscall(SYS_pidfd_send_signal, pidfd, sig, nullptr, 0));
}

void CloseFd(int& fd)
{
    if (fd >= 0)
    {
        ::close(fd);
        fd = -1;
    }
}

// A close-on-exec pipe whose ends are above the standard descriptors, so that
// dup2 onto 0, 1 and 2 in the child never meets a pipe end already sitting there
// (which happens when our own standard descriptors are closed).
int MakePipe(int fds[2])
{
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return errno;
    for (int i = 0; i < 2; ++i)
    {
        if (fds[i] > 2)
            continue;
        int moved = ::fcntl(fds[i], F_DUPFD_CLOEXEC, 3);
        if (moved < 0)
        {
            int err = errno;
            ::close(fds[0]);
            ::close(fds[1]);
            return err;
        }
        ::close(fds[i]);
        fds[i] = moved;
    }
    return 0;
}

// What the child needs between its start and exec, made before it starts: it
// shares our memory and may not allocate or take a lock.
struct ChildPlan
{
    const char* file = nullptr;
    char* const* argv = nullptr;
    char* const* envp = nullptr;
    const char* workDir = nullptr;
    pid_t parent = 0;
    int stdinFd = -1;  // -1: /dev/null
    int stdoutFd = -1;
    int stderrFd = -1; // -1: /dev/null
    // errno of the step that failed; written by the child before it ends,
    // read by us once it has (we are suspended until it execs or ends).
    volatile int error = 0;
    // A forked child (ThreadSanitizer builds) writes that errno here.
    int errorPipe = -1;
};

// The child's code keeps no sanitizer marks on its stack: it never returns to
// take them back, and the stack is ours again once it has gone.
#define CHILD_CODE __attribute__((no_sanitize_address))

[[noreturn]] CHILD_CODE void ChildFail(ChildPlan& plan)
{
    plan.error = errno != 0 ? errno : ECHILD;
    if (plan.errorPipe >= 0)
    {
        const int error = plan.error;
        (void)!::write(plan.errorPipe, &error, sizeof error);
    }
    ::_exit(127);
}

// Makes `fd` (-1: /dev/null opened with `nullFlags`) the child's descriptor
// `target`; false with errno set when it cannot.
CHILD_CODE bool Attach(int fd, int target, int nullFlags)
{
    if (fd >= 0)
        return ::dup2(fd, target) >= 0;
    const int null = ::open("/dev/null", nullFlags);
    return null >= 0 && (null == target || ::dup2(null, target) >= 0);
}

// The child's side of the start: only system calls, on a small stack of its own.
// It runs in our memory until the exec (a vfork), so that a start costs no copy
// of our page tables, whatever our size.
CHILD_CODE int ChildMain(void* arg)
{
    ChildPlan& plan = *static_cast<ChildPlan*>(arg);
    // The child starts with every signal at its default and none blocked: a
    // handler of ours must never run here, nor a worker thread's mask or an
    // ignored SIGPIPE be inherited. All signals are blocked until then (they
    // were blocked before the start).
    struct sigaction dfl = {};
    dfl.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; sig++)
        if (sig != SIGKILL && sig != SIGSTOP)
            ::sigaction(sig, &dfl, nullptr);
    sigset_t none;
    sigemptyset(&none);
    if (::sigprocmask(SIG_SETMASK, &none, nullptr) != 0)
        ChildFail(plan);
    // A group of its own, so that Stop ends what it started too; and it ends
    // with the thread that started it, so that nothing outlives us when we die.
    if (::setpgid(0, 0) != 0)
        ChildFail(plan);
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0)
        ChildFail(plan);
    if (::getppid() != plan.parent)
        ::_exit(127); // we died before the signal was asked for
    if (!Attach(plan.stdinFd, 0, O_RDONLY) || !Attach(plan.stdoutFd, 1, O_WRONLY) ||
        !Attach(plan.stderrFd, 2, O_WRONLY))
        ChildFail(plan);
    if (::chdir(plan.workDir) != 0)
        ChildFail(plan);
    // Descriptors that some library opened without close-on-exec stay ours.
    // (The error pipe stays: it closes itself at the exec.)
    if (plan.errorPipe >= 3)
    {
        const unsigned pipeFd = static_cast<unsigned>(plan.errorPipe);
        ::syscall(SYS_close_range, 3u, pipeFd - 1, 0u);
        ::syscall(SYS_close_range, pipeFd + 1, ~0u, 0u);
    }
    else
        ::syscall(SYS_close_range, 3u, ~0u, 0u);
    ::execve(plan.file, plan.argv, plan.envp);
    ChildFail(plan);
}

// Starts the child of `plan`; returns its pid, or -1 with errno set. When the
// child could not exec, it has been reaped and `plan.error` tells why.
pid_t StartChild(ChildPlan& plan)
{
    // Enough for the system calls above and a first lazy binding of each.
    constexpr size_t kStackSize = 256 * 1024;
    void* stack = ::mmap(nullptr, kStackSize, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK | MAP_NORESERVE, -1, 0);
    if (stack == MAP_FAILED)
        return -1;
    // No handler of ours may run in the child before it has set them all to
    // their defaults.
    sigset_t all, old;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &old);
    plan.error = 0;
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer cannot follow a child that runs in our memory (it takes
    // the child's steps for the starting thread's): in its builds the child is
    // forked, and tells through a pipe why it could not exec.
    int errorPipe[2] = {-1, -1};
    if (MakePipe(errorPipe) != 0)
    {
        ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
        ::munmap(stack, kStackSize);
        return -1;
    }
    plan.errorPipe = errorPipe[1];
    const pid_t pid = ::fork();
    if (pid == 0)
        ChildMain(&plan);
    const int cloneError = errno;
    ::close(errorPipe[1]);
    if (pid > 0)
    {
        int error = 0;
        ssize_t n;
        while ((n = ::read(errorPipe[0], &error, sizeof error)) < 0 && errno == EINTR)
        {
        }
        // Nothing in it: the exec closed the pipe.
        if (n == static_cast<ssize_t>(sizeof error))
            plan.error = error;
    }
    ::close(errorPipe[0]);
#else
    const pid_t pid = ::clone(ChildMain, static_cast<char*>(stack) + kStackSize,
                              CLONE_VM | CLONE_VFORK | SIGCHLD, &plan);
    const int cloneError = errno;
#endif
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    ::munmap(stack, kStackSize);
    if (pid < 0)
    {
        errno = cloneError;
        return -1;
    }
    if (plan.error != 0)
    {
        // It never ran the program: reap it here.
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR)
        {
        }
    }
    return pid;
}

int Spawn(const ProcessSpec& spec, ConsoleRunner::Child& child)
{
    std::filesystem::path workDir = spec.workDir.empty() ? ProgramDir() : spec.workDir;
    std::filesystem::path file = FindProgram(spec.program, workDir);
    if (file.empty())
        return ENOENT;

    int outPipe[2] = {-1, -1};
    int errPipe[2] = {-1, -1};
    int inPipe[2] = {-1, -1};
    auto closeAll = [&]
    {
        for (int* p : {outPipe, errPipe, inPipe})
        {
            CloseFd(p[0]);
            CloseFd(p[1]);
        }
    };
    int err = MakePipe(outPipe);
    if (!err && spec.errorOutput == ErrorOutput::Separate)
        err = MakePipe(errPipe);
    if (!err && spec.pipeInput)
        err = MakePipe(inPipe);
    if (err)
    {
        closeAll();
        return err;
    }

    // Everything the child needs is made before it starts.
    std::string argv0 = ProgramNameWithoutExe(spec.program);
    std::vector<char*> argv;
    argv.reserve(spec.args.size() + 2);
    argv.push_back(argv0.data());
    for (const std::string& arg : spec.args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    // The caller's environment with the ProcessSpec's entries in place of their names.
    std::vector<std::string> envStrings;
    std::vector<char*> envp;
    if (!spec.env.empty())
    {
        for (char** e = environ; *e; ++e)
        {
            const std::string_view entry = *e;
            const std::string_view name = entry.substr(0, entry.find('=') + 1);
            bool replaced = false;
            for (const std::string& mine : spec.env)
                replaced = replaced || std::string_view(mine).substr(0, mine.find('=') + 1) == name;
            if (!replaced)
                envStrings.emplace_back(entry);
        }
        envStrings.insert(envStrings.end(), spec.env.begin(), spec.env.end());
        for (std::string& e : envStrings)
            envp.push_back(e.data());
        envp.push_back(nullptr);
    }
    const std::string fileName = file.string();
    const std::string workDirName = workDir.string();
    ChildPlan plan;
    plan.file = fileName.c_str();
    plan.argv = argv.data();
    plan.envp = spec.env.empty() ? environ : envp.data();
    plan.workDir = workDirName.c_str();
    plan.parent = ::getpid();
    plan.stdinFd = spec.pipeInput ? inPipe[0] : -1;
    plan.stdoutFd = outPipe[1];
    plan.stderrFd = spec.errorOutput == ErrorOutput::Merge      ? outPipe[1]
                    : spec.errorOutput == ErrorOutput::Separate ? errPipe[1]
                                                                : -1;

    const pid_t pid = StartChild(plan);
    if (pid < 0)
    {
        err = errno;
        closeAll();
        return err;
    }
    if (plan.error != 0)
    {
        closeAll();
        return plan.error;
    }
    // Also here, so that the group exists before Stop can be called.
    ::setpgid(pid, pid);
    CloseFd(outPipe[1]);
    CloseFd(errPipe[1]);
    CloseFd(inPipe[0]);
    child.pid = pid;
    child.pidfd = PidfdOpen(pid); // -1 on old kernels: we then fall back on the pid
    child.outFd = outPipe[0];
    child.errFd = errPipe[0];
    child.inputFd = inPipe[1];
    return 0;
}

// Reads once from `fd`; closes it at end of file or on an error.
// Returns the number of bytes handed on.
size_t ReadOnce(int& fd, char* buffer, size_t size,
                const std::function<void(std::string_view)>& deliver)
{
    for (;;)
    {
        ssize_t n = ::read(fd, buffer, size);
        if (n > 0)
        {
            deliver(std::string_view(buffer, static_cast<size_t>(n)));
            return static_cast<size_t>(n);
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            return 0;
        CloseFd(fd);
        return 0;
    }
}

// The child has ended: read what it left in the pipe, and no more (a background
// grandchild may keep writing), then close our end.
void DrainAndClose(int& fd, const std::function<void(std::string_view)>& deliver)
{
    if (fd < 0)
        return;
    int available = 0;
    if (::ioctl(fd, FIONREAD, &available) == 0)
    {
        char buffer[kChunkSize];
        size_t left = static_cast<size_t>(available);
        while (left > 0 && fd >= 0)
        {
            size_t n = ReadOnce(fd, buffer, std::min(left, sizeof buffer), deliver);
            if (n == 0)
                break;
            left -= n;
        }
    }
    CloseFd(fd);
}

void WaitForExit(ConsoleRunner::Child& child)
{
    if (child.pidfd >= 0)
    {
        pollfd p{child.pidfd, POLLIN, 0};
        while (::poll(&p, 1, -1) < 0 && errno == EINTR)
        {
        }
        return;
    }
    // Without a pidfd: wait, but leave the child a zombie, so that its pid cannot
    // be given to another process before we have marked it reaped.
    siginfo_t info;
    while (::waitid(P_PID, static_cast<id_t>(child.pid), &info, WEXITED | WNOWAIT) < 0 &&
           errno == EINTR)
    {
    }
}

// Whether the child has ended, without reaping it (pid fallback only).
bool HasExited(const ConsoleRunner::Child& child)
{
    siginfo_t info{};
    int r;
    while ((r = ::waitid(P_PID, static_cast<id_t>(child.pid), &info, WEXITED | WNOHANG | WNOWAIT)) <
               0 &&
           errno == EINTR)
    {
    }
    return r < 0 || info.si_pid != 0;
}

ExitStatus Reap(ConsoleRunner::Child& child)
{
    WaitForExit(child);
    ExitStatus status;
    std::lock_guard<std::mutex> lock(child.mutex);
    int raw = 0;
    pid_t r;
    while ((r = ::waitpid(child.pid, &raw, 0)) < 0 && errno == EINTR)
    {
    }
    child.reaped = true;
    CloseFd(child.pidfd);
    if (r < 0)
    {
        // Someone else in the process reaped it; how it ended is lost.
        status.kind = ExitStatus::Exited;
        status.code = -1;
        status.error = errno;
    }
    else if (WIFSIGNALED(raw))
    {
        status.kind = ExitStatus::Signalled;
        status.code = WTERMSIG(raw);
    }
    else
    {
        status.kind = ExitStatus::Exited;
        status.code = WEXITSTATUS(raw);
    }
    return status;
}

void CloseChildInput(ConsoleRunner::Child& child)
{
    std::lock_guard<std::mutex> lock(child.inputMutex);
    CloseFd(child.inputFd);
}

ExitStatus Pump(ConsoleRunner::Child& child, const ConsoleHandlers& handlers)
{
    LineSplitter outLines, errLines;
    auto deliverTo = [&](OutputStream stream)
    {
        return [&handlers, &outLines, &errLines, stream](std::string_view bytes)
        {
            if (handlers.onChunk)
                handlers.onChunk(stream, bytes);
            if (handlers.onLine)
            {
                LineSplitter& splitter = stream == OutputStream::Err ? errLines : outLines;
                splitter.Feed(bytes, [&](std::string&& line)
                              { handlers.onLine(stream, std::move(line)); });
            }
        };
    };
    const std::function<void(std::string_view)> deliverOut = deliverTo(OutputStream::Out);
    const std::function<void(std::string_view)> deliverErr = deliverTo(OutputStream::Err);

    char buffer[kChunkSize];
    while (child.outFd >= 0 || child.errFd >= 0)
    {
        pollfd fds[3];
        nfds_t count = 0;
        int outIndex = -1, errIndex = -1, pidIndex = -1;
        if (child.outFd >= 0)
        {
            outIndex = static_cast<int>(count);
            fds[count++] = {child.outFd, POLLIN, 0};
        }
        if (child.errFd >= 0)
        {
            errIndex = static_cast<int>(count);
            fds[count++] = {child.errFd, POLLIN, 0};
        }
        if (child.pidfd >= 0)
        {
            pidIndex = static_cast<int>(count);
            fds[count++] = {child.pidfd, POLLIN, 0};
        }
        // Without a pidfd the child's end is noticed by looking every 100 ms.
        int ready = ::poll(fds, count, child.pidfd >= 0 ? -1 : 100);
        if (ready < 0)
        {
            if (errno == EINTR)
                continue;
            break;
        }
        if ((pidIndex >= 0 && fds[pidIndex].revents) || (pidIndex < 0 && HasExited(child)))
        {
            DrainAndClose(child.outFd, deliverOut);
            DrainAndClose(child.errFd, deliverErr);
            break;
        }
        if (outIndex >= 0 && fds[outIndex].revents)
            ReadOnce(child.outFd, buffer, sizeof buffer, deliverOut);
        if (errIndex >= 0 && fds[errIndex].revents)
            ReadOnce(child.errFd, buffer, sizeof buffer, deliverErr);
    }
    CloseFd(child.outFd);
    CloseFd(child.errFd);

    if (handlers.onLine)
    {
        outLines.Finish([&](std::string&& line)
                        { handlers.onLine(OutputStream::Out, std::move(line)); });
        errLines.Finish([&](std::string&& line)
                        { handlers.onLine(OutputStream::Err, std::move(line)); });
    }
    if (handlers.onOutputEnd)
        handlers.onOutputEnd();

    ExitStatus status = Reap(child);
    CloseChildInput(child);
    return status;
}

ExitStatus StartFailure(int error)
{
    ExitStatus status;
    status.kind = ExitStatus::StartFailed;
    status.error = error;
    return status;
}

} // namespace

ProcessSpec ProcessSpec::FromCommandLine(std::wstring_view commandLine)
{
    ProcessSpec spec;
    std::vector<std::wstring> words = SplitCommandLine(commandLine);
    for (size_t i = 0; i < words.size(); ++i)
    {
        if (i == 0)
            spec.program = WideToUtf8(words[i]);
        else
            spec.args.push_back(WideToUtf8(words[i]));
    }
    return spec;
}

ConsoleRunner::ConsoleRunner() = default;

ConsoleRunner::~ConsoleRunner()
{
    Stop();
    Wait();
}

bool ConsoleRunner::Begin(ExitStatus& refused)
{
    std::thread finished;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_running)
        {
            refused = StartFailure(EBUSY);
            return false;
        }
        m_running = true;
        m_status = ExitStatus();
        m_child.reset();
        // A thread of an earlier run that nobody waited for; it has already passed
        // its last use of m_mutex (End), so joining it below is quick.
        finished = std::move(m_thread);
    }
    if (finished.joinable())
        finished.join();
    return true;
}

void ConsoleRunner::End(const ExitStatus& status)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_status = status;
    m_running = false;
}

ExitStatus ConsoleRunner::Run(const ProcessSpec& spec, ConsoleHandlers handlers)
{
    ExitStatus status;
    if (!Begin(status))
        return status;
    auto child = std::make_shared<Child>();
    int err = Spawn(spec, *child);
    if (err)
    {
        status = StartFailure(err);
        End(status);
        return status;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_child = child;
    }
    status = Pump(*child, handlers);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_status = status;
    }
    if (handlers.onExit)
        handlers.onExit(status);
    End(status);
    return status;
}

bool ConsoleRunner::Start(const ProcessSpec& spec, ConsoleHandlers handlers)
{
    ExitStatus status;
    if (!Begin(status))
        return false; // a run is going; LastStatus stays as it is
    auto child = std::make_shared<Child>();
    // The child is started on the runner's own thread: it is ended when the
    // thread that started it goes away, and this thread lives until the child
    // has been reaped, while the caller's may not. The thread takes its own
    // copy of the ProcessSpec: the caller's goes when Start returns.
    std::promise<int> started;
    std::future<int> startResult = started.get_future();
    std::unique_lock<std::mutex> lock(m_mutex);
    m_child = child;
    std::thread thread(
        [this, child, spec, &started, handlers = std::move(handlers)]
        {
            const int err = Spawn(spec, *child);
            started.set_value(err);
            if (err)
                return;
            ExitStatus result = Pump(*child, handlers);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_status = result;
            }
            if (handlers.onExit)
                handlers.onExit(result);
            End(result);
        });
    const int err = startResult.get();
    if (err)
    {
        thread.join();
        m_child.reset();
        lock.unlock();
        End(StartFailure(err));
        return false;
    }
    m_thread = std::move(thread);
    return true;
}

bool ConsoleRunner::IsRunning() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_running;
}

bool ConsoleRunner::Stop()
{
    std::shared_ptr<Child> child;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        child = m_child;
    }
    if (!child)
        return false;
    std::lock_guard<std::mutex> lock(child->mutex);
    if (child->pid <= 0 || child->reaped)
        return false;
    // The child leads a group of its own; while it is not reaped its id cannot
    // name anything else, so the group is what it started (a shell's
    // children included).
    const bool group = ::kill(-child->pid, SIGKILL) == 0;
    if (child->pidfd >= 0)
        return PidfdSendSignal(child->pidfd, SIGKILL) == 0 || group;
    // Not reaped yet, so at worst a zombie: the pid is still our child's.
    return ::kill(child->pid, SIGKILL) == 0 || group;
}

void ConsoleRunner::Wait()
{
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_thread.joinable())
            return;
        if (m_thread.get_id() == std::this_thread::get_id())
            return; // from the runner's own handlers: the run ends after them
        thread = std::move(m_thread);
    }
    thread.join();
}

bool ConsoleRunner::WriteInput(std::string_view bytes)
{
    std::shared_ptr<Child> child;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        child = m_child;
    }
    if (!child)
        return false;
    std::lock_guard<std::mutex> lock(child->inputMutex);
    if (child->inputFd < 0)
        return false;

    // A child that closed its input would raise SIGPIPE, which ends the whole
    // process by default: block it on this thread and take back a SIGPIPE that the
    // write raised.
    sigset_t pipeSet, oldMask, pending;
    sigemptyset(&pipeSet);
    sigaddset(&pipeSet, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSet, &oldMask);
    sigpending(&pending);
    bool wasPending = sigismember(&pending, SIGPIPE);

    bool ok = true;
    while (!bytes.empty())
    {
        ssize_t n = ::write(child->inputFd, bytes.data(), bytes.size());
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            if (errno == EPIPE && !wasPending)
            {
                timespec zero{0, 0};
                while (sigtimedwait(&pipeSet, nullptr, &zero) < 0 && errno == EINTR)
                {
                }
            }
            ok = false;
            break;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
    return ok;
}

void ConsoleRunner::CloseInput()
{
    std::shared_ptr<Child> child;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        child = m_child;
    }
    if (child)
        CloseChildInput(*child);
}

long ConsoleRunner::ProcessId() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_child ? static_cast<long>(m_child->pid) : -1;
}

ExitStatus ConsoleRunner::LastStatus() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_status;
}

std::string ConsoleResult::Text() const
{
    std::string text;
    for (const std::string& line : lines)
        text += line;
    return text;
}

ConsoleResult RunAndCollect(const ProcessSpec& spec)
{
    ConsoleResult result;
    ConsoleRunner runner;
    ConsoleHandlers handlers;
    handlers.onLine = [&result](OutputStream, std::string&& line)
    { result.lines.push_back(std::move(line)); };
    result.status = runner.Run(spec, std::move(handlers));
    return result;
}

std::wstring ConsoleTextToWide(std::string_view bytes)
{
    return Utf8ToWide(bytes);
}

std::string_view StripLineEnd(std::string_view line)
{
    if (!line.empty() && line.back() == '\n')
        line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (!line.empty() && line.front() == '\r')
        line.remove_prefix(1);
    return line;
}

} // namespace plat
