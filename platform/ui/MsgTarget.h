// Numbered private messages delivered to a window's message table.
//
// A window (or any long-lived receiver) owns a CMsgTarget and registers one
// handler per message number. Post queues the message to the UI thread and
// returns at once; Send runs the handler on the UI thread and returns its
// result, waiting when called from a worker, so that pointers carried in the
// parameters stay valid while they are read. Messages that reach a target
// after it was destroyed are dropped (a Send then returns 0): no raw pointer
// of the receiver crosses threads.
//
// Workers keep a CMsgHandle (a copy of the target's address that stays safe
// when the receiver is gone). Close() (the window is closing) makes every
// later post or send fail at once and drops what is queued, so that a worker
// never waits for a window that will not answer.
//
// Thread rules: OnMsg, Dispatch, Close and destruction on the UI thread; Post,
// Send, PostTask and the handle's calls from any thread. Never hold a lock
// while sending.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace plat::ui
{

using MsgHandler = std::function<intptr_t(uintptr_t wParam, intptr_t lParam)>;

class CMsgHandle
{
public:
    CMsgHandle() = default;
    // False when the message cannot be queued (no application object, or the
    // target is closed or gone).
    bool Post(unsigned msg, uintptr_t wParam = 0, intptr_t lParam = 0) const;
    // The handler's result; 0 when the target is closed or gone.
    intptr_t Send(unsigned msg, uintptr_t wParam = 0, intptr_t lParam = 0) const;
    // Runs `fn` on the UI thread in the order of the target's messages, while
    // the target is open.
    bool PostTask(std::function<void()> fn) const;
    // Runs `fn` on the UI thread and waits; false when the target is closed
    // or gone (it did not run).
    bool SendTask(const std::function<void()>& fn) const;
    bool IsOpen() const;

private:
    friend class CMsgTarget;
    struct State;
    // Runs `fn` on the UI thread and waits, while the target is open.
    static bool SendWhileOpen(const std::shared_ptr<State>& state, const std::function<void()>& fn);
    std::shared_ptr<State> m_state;
};

class CMsgTarget
{
public:
    CMsgTarget();
    ~CMsgTarget();
    CMsgTarget(const CMsgTarget&) = delete;
    CMsgTarget& operator=(const CMsgTarget&) = delete;

    // Replaces an earlier handler of the same number.
    void OnMsg(unsigned msg, MsgHandler handler);
    bool Handles(unsigned msg) const;

    // Runs the handler at once on the calling (UI) thread; 0 when unhandled.
    intptr_t Dispatch(unsigned msg, uintptr_t wParam = 0, intptr_t lParam = 0);

    // False when the message cannot be queued (no application object).
    bool Post(unsigned msg, uintptr_t wParam = 0, intptr_t lParam = 0) const;
    intptr_t Send(unsigned msg, uintptr_t wParam = 0, intptr_t lParam = 0) const;

    CMsgHandle Handle() const;
    // From now on posts and sends fail and queued ones do nothing.
    void Close();

private:
    CMsgHandle m_handle;
};

} // namespace plat::ui
