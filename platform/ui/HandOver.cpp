/*
 * Keeps one instance per user and passes a later process's request to the running one. The lock
 * decides who listens; SendHandOver encodes a record, writes it to the socket and waits for one
 * answer byte. On the other side a thread polls the socket and a wake pipe, checks the peer and
 * the record, posts the request to the UI thread and answers 1, or 0 for a malformed record. Both
 * ends derive folder and address through the same helpers, so they meet without further agreement.
 */
#include "platform/ui/HandOver.h"

#include "platform/codepage/CodePage.h"
#include "platform/fs/AppDir.h"
#include "platform/ui/UiThread.h"

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace plat::ui
{

namespace
{

constexpr char kMagic[4] = {'F', 'L', 'V', '1'};
// Magic, code and text length, 4 bytes each; the text starts at offset 12.
constexpr size_t kHeader = 12;

void PutU32(std::string& out, uint32_t v)
{
    // Lowest byte first whatever the machine's order: 258 is written as 02 01 00 00.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

uint32_t GetU32(const std::string& in, size_t at)
{
    uint32_t v = 0;
    // The step through unsigned char matters: a plain char of 0x80 or more may be negative and
    // would fill the upper bits with ones.
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
    return v;
}

// Strict UTF-8: no overlongs, no surrogates, nothing above U+10FFFF, no NUL.
bool IsCleanUtf8(const std::string& s)
{
    size_t i = 0;
    while (i < s.size())
    {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == 0)
            return false;
        if (c < 0x80)
        {
            ++i;
            continue;
        }
        int extra;
        uint32_t cp;
        if ((c & 0xE0) == 0xC0)
            extra = 1, cp = c & 0x1F;
        else if ((c & 0xF0) == 0xE0)
            extra = 2, cp = c & 0x0F;
        else if ((c & 0xF8) == 0xF0)
            extra = 3, cp = c & 0x07;
        else
            return false;
        // A sequence cut off by the end of the text fails here, before its bytes are read: a
        // three-byte lead at index 5 needs a size of at least 8.
        if (i + extra >= s.size())
            return false;
        for (int k = 1; k <= extra; ++k)
        {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Smallest code point for each number of continuation bytes, which catches overlong forms:
        // C0 80 decodes to 0, below the 0x80 that two bytes must reach.
        static const uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

std::filesystem::path SocketPath()
{
    return InstanceRuntimeDir() / "instance.sock";
}

// The socket's address: its path when that fits into an address (107 bytes);
// else an abstract name made of the user id and a hash of the path, so that
// a deep program folder still gets one socket per folder. Whoever holds the
// name, both ends check that the peer is the same user.
bool MakeAddress(const std::filesystem::path& path, sockaddr_un& addr, socklen_t& length)
{
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    const std::string s = path.string();
    // Strictly less, so that the terminating NUL fits as well.
    if (s.size() < sizeof addr.sun_path)
    {
        std::memcpy(addr.sun_path, s.c_str(), s.size() + 1);
        length = sizeof addr;
        return true;
    }
    uint64_t hash = 1469598103934665603ull; // FNV-1a
    for (unsigned char c : s)
        hash = (hash ^ c) * 1099511628211ull;
    char name[64];
    const int n = std::snprintf(name, sizeof name, "folivo-%u-%016llx", static_cast<unsigned>(getuid()),
                                static_cast<unsigned long long>(hash));
    // sun_path[0] stays 0: an abstract name, no file.
    std::memcpy(addr.sun_path + 1, name, static_cast<size_t>(n));
    // An abstract name is compared over its full length, zeros included, so the length must end
    // right after the name instead of covering the whole struct.
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + static_cast<size_t>(n));
    return true;
}

// Reads exactly n bytes or fails once the deadline passes.
bool ReadAll(int fd, char* buf, size_t n, std::chrono::steady_clock::time_point deadline)
{
    size_t got = 0;
    while (got < n)
    {
        // The remaining time is worked out anew on each pass, so a peer that sends byte by byte
        // cannot stretch the total wait. Less than a whole millisecond rounds to 0 and counts as
        // expired.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0)
            return false;
        pollfd p{fd, POLLIN, 0};
        int r = poll(&p, 1, static_cast<int>(left));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        ssize_t k = read(fd, buf + got, n - got);
        if (k < 0 && errno == EINTR)
            continue;
        // Zero means that the peer closed before all n bytes came.
        if (k <= 0)
            return false;
        got += static_cast<size_t>(k);
    }
    return true;
}

bool WriteAll(int fd, const char* buf, size_t n)
{
    size_t put = 0;
    while (put < n)
    {
        // With MSG_NOSIGNAL a peer that has gone gives an error here instead of a SIGPIPE, which
        // would end the process by default.
        ssize_t k = send(fd, buf + put, n - put, MSG_NOSIGNAL);
        if (k < 0 && errno == EINTR)
            continue;
        if (k <= 0)
            return false;
        put += static_cast<size_t>(k);
    }
    return true;
}

} // namespace

std::string EncodeHandOver(const HandOver& request)
{
    const std::string text = plat::WideToUtf8(request.text);
    std::string out(kMagic, 4);
    PutU32(out, request.code);
    PutU32(out, static_cast<uint32_t>(text.size()));
    out += text;
    return out;
}

bool DecodeHandOver(const std::string& bytes, HandOver& request)
{
    if (bytes.size() < kHeader || std::memcmp(bytes.data(), kMagic, 4) != 0)
        return false;
    const uint32_t code = GetU32(bytes, 4);
    const uint32_t len = GetU32(bytes, 8);
    // The size must match exactly, so trailing bytes are refused as well as missing ones.
    if (code > kMaxHandOverCode || len > kMaxHandOverBytes || bytes.size() != kHeader + len)
        return false;
    std::string text = bytes.substr(kHeader);
    if (!IsCleanUtf8(text))
        return false;
    // The caller's request is written only after every check, so a failed decode leaves it
    // unchanged.
    request.code = code;
    request.text = plat::Utf8ToWide(text);
    return true;
}

std::filesystem::path InstanceRuntimeDir()
{
    std::filesystem::path dir;
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime == '/')
        dir = std::filesystem::path(runtime) / "folivo";
    else
    {
        // Never a fixed name in the shared temporary folder, which another
        // user could take first: the user's own program folder.
        const std::filesystem::path home = plat::ProgramDir();
        std::error_code ec;
        std::filesystem::create_directories(home, ec);
        dir = home / "instance";
    }
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return dir;
    // Refuse a folder that another user made or opened up for us.
    struct stat st;
    // lstat does not follow a symbolic link, so a link fails the S_ISDIR test. A folder of our own
    // with wider rights is narrowed to 0700, which DirIsOurs asks for.
    if (lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid())
        chmod(dir.c_str(), 0700);
    return dir;
}

namespace
{
bool DirIsOurs(const std::filesystem::path& dir)
{
    struct stat st;
    return lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
           (st.st_mode & 077) == 0;
}
} // namespace

CInstanceLock::~CInstanceLock()
{
    if (m_fd >= 0)
        close(m_fd); // releases the lock
}

// False means "go on starting", not "lock taken": it is also the answer when the folder or the
// file cannot be used. Held() tells the two apart.
bool CInstanceLock::AnotherInstanceRuns()
{
    if (m_fd >= 0)
        return false;
    const std::filesystem::path dir = InstanceRuntimeDir();
    if (!DirIsOurs(dir))
        return false; // no safe place for a lock: run alone
    const std::filesystem::path path = dir / "instance.lock";
    // flock belongs to the open file description, so a program started from here that inherited
    // the descriptor could keep the lock after this process ends; O_CLOEXEC prevents that.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        close(fd);
        return errno == EWOULDBLOCK;
    }
    // The descriptor stays open for the life of this object, as closing it gives the lock up.
    m_fd = fd;
    return false;
}

CHandOverServer::CHandOverServer() = default;

CHandOverServer::~CHandOverServer()
{
    Stop();
}

bool CHandOverServer::Listen(Receiver receiver)
{
    if (m_listenFd >= 0)
        return true;
    const std::filesystem::path dir = InstanceRuntimeDir();
    if (!DirIsOurs(dir))
        return false;
    m_socketPath = dir / "instance.sock";
    sockaddr_un addr;
    socklen_t addrLength = 0;
    if (!MakeAddress(m_socketPath, addr, addrLength))
        return false;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // Only the holder of the instance lock listens, so a socket file left
    // behind by a crashed instance is stale.
    unlink(m_socketPath.c_str());
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), addrLength) != 0 || listen(fd, 4) != 0)
    {
        close(fd);
        return false;
    }
    chmod(m_socketPath.c_str(), 0600);
    if (pipe2(m_wakePipe, O_CLOEXEC) != 0)
    {
        close(fd);
        unlink(m_socketPath.c_str());
        return false;
    }
    // The members are set before the thread starts, because Run and Serve read them without a
    // lock.
    m_listenFd = fd;
    m_receiver = std::move(receiver);
    m_thread = std::thread([this] { Run(); });
    return true;
}

// The order matters: wake the thread, join it, and only then close the descriptors, which it may
// still be polling. A second call, such as the destructor's after an explicit Stop, returns at the
// first test.
void CHandOverServer::Stop()
{
    if (m_listenFd < 0)
        return;
    const char wake = 1;
    (void)!write(m_wakePipe[1], &wake, 1);
    if (m_thread.joinable())
        m_thread.join();
    close(m_listenFd);
    close(m_wakePipe[0]);
    close(m_wakePipe[1]);
    m_listenFd = -1;
    m_wakePipe[0] = m_wakePipe[1] = -1;
    unlink(m_socketPath.c_str());
}

void CHandOverServer::Run()
{
    // Connections are served one after another on this thread; a silent peer holds up the next
    // one, and Stop, until Serve's deadline passes.
    for (;;)
    {
        pollfd fds[2] = {{m_listenFd, POLLIN, 0}, {m_wakePipe[0], POLLIN, 0}};
        int r = poll(fds, 2, -1);
        if (r < 0 && errno == EINTR)
            continue;
        // The wake pipe is looked at before the listening socket, so a stop wins over a connection
        // that arrives at the same moment.
        if (r < 0 || (fds[1].revents & POLLIN))
            return;
        if (!(fds[0].revents & POLLIN))
            continue;
        int conn = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (conn < 0)
            continue;
        Serve(conn);
        close(conn);
    }
}

void CHandOverServer::Serve(int fd)
{
    ucred cred{};
    socklen_t len = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != getuid())
        return;
    // One deadline covers header and text together.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    std::string bytes(kHeader, '\0');
    if (!ReadAll(fd, bytes.data(), kHeader, deadline))
        return;
    // The length is checked before the buffer grows, so a record takes at most 12 + 65536 bytes
    // whatever the header claims.
    const uint32_t textLen = GetU32(bytes, 8);
    if (std::memcmp(bytes.data(), kMagic, 4) != 0 || textLen > kMaxHandOverBytes)
    {
        WriteAll(fd, "\0", 1);
        return;
    }
    bytes.resize(kHeader + textLen);
    HandOver request;
    if (!ReadAll(fd, bytes.data() + kHeader, textLen, deadline) || !DecodeHandOver(bytes, request))
    {
        WriteAll(fd, "\0", 1);
        return;
    }
    // The posted task gets its own copies, as it may run after this server has been stopped or
    // destroyed.
    Receiver receiver = m_receiver;
    PostToUi([receiver, request] { receiver(request); });
    // The answer says that the request was passed on to the UI thread, not that the receiver has
    // handled it.
    WriteAll(fd, "\1", 1);
}

bool SendHandOver(const HandOver& request, int timeoutMs)
{
    sockaddr_un addr;
    socklen_t addrLength = 0;
    const std::filesystem::path dir = InstanceRuntimeDir();
    if (!DirIsOurs(dir) || !MakeAddress(SocketPath(), addr, addrLength))
        return false;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool ok = false;
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), addrLength) == 0)
    {
        ucred cred{};
        socklen_t len = sizeof cred;
        // Hand nothing to a listener of another user.
        if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == getuid())
        {
            const std::string bytes = EncodeHandOver(request);
            char ack = 0;
            // Success needs the byte 1: a 0, a connection closed without an answer and a timeout
            // all give false.
            ok = WriteAll(fd, bytes.data(), bytes.size()) &&
                 ReadAll(fd, &ack, 1,
                         std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs)) &&
                 ack == 1;
        }
    }
    close(fd);
    return ok;
}

} // namespace plat::ui
