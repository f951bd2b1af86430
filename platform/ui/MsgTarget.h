// Numbered private messages delivered to a window's message table.
//
// A window (or any long-lived receiver) owns a CMsgTarget and registers one
// handler per message type (platform/thread/Message.h: a struct that names
// its number). Post moves the message into the UI thread's queue, which owns
// it until it is handled or dropped, and returns at once; Send runs the
// handler on the UI thread and returns its result, waiting when called from a
// worker, so the handler may read the sender's message and write its answers
// into it. Messages that reach a target after it was destroyed are dropped (a
// Send then returns 0): no raw pointer of the receiver crosses threads.
//
// Workers keep a CMsgHandle (a copy of the target's address that stays safe
// when the receiver is gone). Close() (the window is closing) makes every
// later post or send fail at once and drops what is queued, so that a worker
// never waits for a window that will not answer.
//
// Thread rules: On, Dispatch, Close and destruction on the UI thread; Post,
// Send, PostTask and the handle's calls from any thread. Never hold a lock
// while sending.
#pragma once

#include "platform/thread/Message.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>

namespace plat::ui
{

using MsgHandler = std::function<intptr_t(plat::MessageRef)>;

class CMsgHandle
{
public:
    CMsgHandle() = default;
    // False when the message cannot be queued (no application object, or the
    // target is closed or gone).
    bool Post(plat::OwnedMessage msg) const;
    // The handler's result; 0 when the target is closed or gone.
    intptr_t Send(plat::MessageRef msg) const;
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

    // `handler(T&)` runs for each message T; it returns the result a send
    // gets (0 when it returns nothing). Replaces an earlier handler of the
    // same number.
    template <class T, class F>
        requires plat::NumberedMessage<T>
    void On(F handler)
    {
        OnMsg(T::kId,
              [handler = std::move(handler)](plat::MessageRef msg) mutable -> intptr_t
              {
                  T* typed = msg.As<T>();
                  if (!typed)
                      return 0;
                  if constexpr (std::is_void_v<std::invoke_result_t<F&, T&>>)
                  {
                      handler(*typed);
                      return 0;
                  }
                  else
                      return static_cast<intptr_t>(handler(*typed));
              });
    }
    bool Handles(unsigned msg) const;

    // Runs the handler at once on the calling (UI) thread; 0 when unhandled.
    intptr_t Dispatch(plat::MessageRef msg);

    // False when the message cannot be queued (no application object).
    bool Post(plat::OwnedMessage msg) const;
    intptr_t Send(plat::MessageRef msg) const;

    CMsgHandle Handle() const;
    // From now on posts and sends fail and queued ones do nothing.
    void Close();

private:
    void OnMsg(unsigned msg, MsgHandler handler);

    CMsgHandle m_handle;
};

} // namespace plat::ui
