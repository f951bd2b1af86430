#include "platform/ui/MsgTarget.h"

#include "platform/ui/UiThread.h"

#include <cassert>
#include <map>
#include <mutex>

namespace plat::ui
{

struct CMsgTarget::State
{
    // Only the UI thread touches the table; `alive` is read by queued calls,
    // which also run on the UI thread, so no lock is needed.
    bool alive = true;
    std::map<unsigned, MsgHandler> handlers;

    intptr_t Dispatch(unsigned msg, uintptr_t wParam, intptr_t lParam)
    {
        if (!alive)
            return 0;
        auto it = handlers.find(msg);
        if (it == handlers.end())
            return 0;
        MsgHandler handler = it->second; // the handler may replace itself
        return handler(wParam, lParam);
    }
};

CMsgTarget::CMsgTarget() : m_state(std::make_shared<State>()) {}

CMsgTarget::~CMsgTarget()
{
    assert(IsUiThread());
    m_state->alive = false;
    m_state->handlers.clear();
}

void CMsgTarget::OnMsg(unsigned msg, MsgHandler handler)
{
    assert(IsUiThread());
    m_state->handlers[msg] = std::move(handler);
}

bool CMsgTarget::Handles(unsigned msg) const
{
    return m_state->handlers.count(msg) != 0;
}

intptr_t CMsgTarget::Dispatch(unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    assert(IsUiThread());
    return m_state->Dispatch(msg, wParam, lParam);
}

bool CMsgTarget::Post(unsigned msg, uintptr_t wParam, intptr_t lParam) const
{
    std::shared_ptr<State> state = m_state;
    return PostToUi([state, msg, wParam, lParam] { state->Dispatch(msg, wParam, lParam); });
}

intptr_t CMsgTarget::Send(unsigned msg, uintptr_t wParam, intptr_t lParam) const
{
    std::shared_ptr<State> state = m_state;
    intptr_t result = 0;
    SendToUi([&] { result = state->Dispatch(msg, wParam, lParam); });
    return result;
}

} // namespace plat::ui
