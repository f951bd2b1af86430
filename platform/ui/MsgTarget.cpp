#include "platform/ui/MsgTarget.h"

#include "platform/thread/PostAndWait.h"
#include "platform/ui/UiThread.h"

#include <atomic>
#include <cassert>
#include <map>
#include <mutex>

namespace plat::ui
{

struct CMsgHandle::State
{
    // Only the UI thread touches the table and `alive`; queued calls also run
    // on the UI thread. `open` is read by the workers before they queue.
    bool alive = true;
    std::atomic<bool> open{true};
    // A worker checks `open` and queues its send under this lock, so once
    // Close has returned every send that will ever reach the target is in
    // the queue, and the closing window can answer them all before it
    // joins the workers.
    std::mutex gate;
    std::map<unsigned, MsgHandler> handlers;

    intptr_t Dispatch(plat::MessageRef msg)
    {
        if (!alive)
            return 0;
        auto it = handlers.find(msg.Id());
        if (it == handlers.end())
            return 0;
        MsgHandler handler = it->second; // the handler may replace itself
        return handler(msg);
    }
};

// From a worker the check of `open` and the queueing are one step under the
// target's gate.
bool CMsgHandle::SendWhileOpen(const std::shared_ptr<State>& state, const std::function<void()>& fn)
{
    if (IsUiThread())
    {
        if (!state->open)
            return false;
        fn();
        return true;
    }
    // A call dropped unrun (the program is ending) releases the sender.
    return PostAndWait([&fn] { fn(); },
                       [&state](std::function<void()> call)
                       {
                           std::lock_guard<std::mutex> lock(state->gate);
                           return state->open && PostToUi(std::move(call));
                       });
}

// The queued call owns the message: it is freed when the call has run, or
// when the call is dropped unrun (the target closed, the program ending).
bool CMsgHandle::Post(plat::OwnedMessage msg) const
{
    std::shared_ptr<State> state = m_state;
    if (!state || !state->open)
        return false;
    return PostToUi([state, msg = std::move(msg)] { state->Dispatch(msg); });
}

intptr_t CMsgHandle::Send(plat::MessageRef msg) const
{
    std::shared_ptr<State> state = m_state;
    if (!state)
        return 0;
    intptr_t result = 0;
    SendWhileOpen(state, [&] { result = state->Dispatch(msg); });
    return result;
}

bool CMsgHandle::PostTask(std::function<void()> fn) const
{
    std::shared_ptr<State> state = m_state;
    if (!state || !state->open)
        return false;
    return PostToUi(
        [state, fn = std::move(fn)]
        {
            if (state->alive)
                fn();
        });
}

bool CMsgHandle::SendTask(const std::function<void()>& fn) const
{
    std::shared_ptr<State> state = m_state;
    if (!state)
        return false;
    bool ran = false;
    SendWhileOpen(state,
        [&]
        {
            if (!state->alive)
                return;
            fn();
            ran = true;
        });
    return ran;
}

bool CMsgHandle::IsOpen() const
{
    return m_state && m_state->open;
}

CMsgTarget::CMsgTarget()
{
    m_handle.m_state = std::make_shared<CMsgHandle::State>();
}

CMsgTarget::~CMsgTarget()
{
    assert(IsUiThread());
    Close();
    m_handle.m_state->handlers.clear();
}

void CMsgTarget::OnMsg(unsigned msg, MsgHandler handler)
{
    assert(IsUiThread());
    m_handle.m_state->handlers[msg] = std::move(handler);
}

bool CMsgTarget::Handles(unsigned msg) const
{
    return m_handle.m_state->handlers.count(msg) != 0;
}

intptr_t CMsgTarget::Dispatch(plat::MessageRef msg)
{
    assert(IsUiThread());
    return m_handle.m_state->Dispatch(msg);
}

bool CMsgTarget::Post(plat::OwnedMessage msg) const
{
    return m_handle.Post(std::move(msg));
}

intptr_t CMsgTarget::Send(plat::MessageRef msg) const
{
    return m_handle.Send(msg);
}

CMsgHandle CMsgTarget::Handle() const
{
    return m_handle;
}

void CMsgTarget::Close()
{
    assert(IsUiThread());
    {
        std::lock_guard<std::mutex> lock(m_handle.m_state->gate);
        m_handle.m_state->open = false;
    }
    m_handle.m_state->alive = false;
}

} // namespace plat::ui
