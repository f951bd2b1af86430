// Single instance and the hand-over channel.
//
// The first Folivo of a user holds an exclusive lock on a file in the
// per-user runtime folder ($XDG_RUNTIME_DIR/folivo, mode 0700). Once its main
// window is ready it listens on a Unix socket beside the lock; a second
// process sends its request there and ends. The server accepts a record only
// from a peer of the same user (SO_PEERCRED) and drops malformed records.
//
// Record: the bytes "FLV1", the code and the text's byte count (both 32-bit
// little-endian), then the text in UTF-8. Code 0 only brings the window up;
// codes 1 to 3 are the hand-over codes of the main frame.
//
// Thread rules: CInstanceLock and SendHandOver from any one thread;
// CHandOverServer is started and stopped on the UI thread and delivers each
// request on the UI thread (posted, so that stopping never waits for the UI).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace plat::ui
{

struct HandOver
{
    uint32_t code = 0;
    std::wstring text;
};

constexpr uint32_t kMaxHandOverCode = 3;
constexpr uint32_t kMaxHandOverBytes = 64 * 1024;

std::string EncodeHandOver(const HandOver& request);
// False for anything but one complete, well-formed record.
bool DecodeHandOver(const std::string& bytes, HandOver& request);

// $XDG_RUNTIME_DIR/folivo, or the folder "instance" of the user's own program
// folder when the runtime folder is not set; created with mode 0700.
std::filesystem::path InstanceRuntimeDir();

class CInstanceLock
{
public:
    CInstanceLock() = default;
    ~CInstanceLock();
    CInstanceLock(const CInstanceLock&) = delete;
    CInstanceLock& operator=(const CInstanceLock&) = delete;

    // Takes the lock when it is free; true when another process holds it.
    bool AnotherInstanceRuns();
    bool Held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

class CHandOverServer
{
public:
    using Receiver = std::function<void(const HandOver&)>;

    CHandOverServer();
    ~CHandOverServer();
    CHandOverServer(const CHandOverServer&) = delete;
    CHandOverServer& operator=(const CHandOverServer&) = delete;

    // Starts listening; the receiver runs on the UI thread for each accepted
    // record. False when the socket cannot be made.
    bool Listen(Receiver receiver);
    void Stop();
    bool Listening() const { return m_listenFd >= 0; }

private:
    void Run();
    void Serve(int fd);

    Receiver m_receiver;
    int m_listenFd = -1;
    int m_wakePipe[2] = {-1, -1};
    std::filesystem::path m_socketPath;
    std::thread m_thread;
};

// Sends the request to the running instance and waits (up to the timeout) for
// its acknowledgement. False when no instance listens or it refused the record.
bool SendHandOver(const HandOver& request, int timeoutMs = 5000);

} // namespace plat::ui
