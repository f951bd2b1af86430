/*
 * Each timer number has one entry, made at its first start and kept after a stop. The entries'
 * wxTimers all report to this one handler, which finds the procedure by the number in the event.
 */
#include "platform/ui/IdTimers.h"

#include <wx/timer.h>

#include <cstdio>

namespace plat::ui
{

struct CIdTimers::Entry
{
    wxTimer timer;
    Procedure procedure;
    const void* owner = nullptr;
};

CIdTimers::CIdTimers()
{
    Bind(wxEVT_TIMER, &CIdTimers::OnTimer, this);
}

CIdTimers::~CIdTimers()
{
    for (auto& [id, entry] : m_timers)
        entry->timer.Stop();
}

bool CIdTimers::Start(int id, int periodMs, Procedure procedure, const void* owner)
{
    auto& entry = m_timers[id];
    if (!entry)
    {
        entry = std::make_unique<Entry>();
        entry->timer.SetOwner(this, id);
    }
    else if (entry->timer.IsRunning() && entry->owner != owner)
    {
        std::fprintf(stderr, "timer %d runs for another part; not replaced\n", id);
        return false;
    }
    // A stopped number may be taken by another owner. Starting a wxTimer that runs stops it first,
    // so a restart begins a full new period.
    entry->owner = owner;
    entry->procedure = std::move(procedure);
    entry->timer.Start(periodMs);
    return true;
}

bool CIdTimers::Stop(int id)
{
    auto it = m_timers.find(id);
    if (it == m_timers.end())
        return false;
    it->second->timer.Stop();
    // True for each number that was started before, even if its timer is stopped already.
    return true;
}

bool CIdTimers::IsRunning(int id) const
{
    auto it = m_timers.find(id);
    return it != m_timers.end() && it->second->timer.IsRunning();
}

void CIdTimers::OnTimer(wxTimerEvent& event)
{
    auto it = m_timers.find(event.GetId());
    if (it == m_timers.end() || !it->second->procedure)
        return;
    Procedure procedure = it->second->procedure; // the procedure may stop or restart itself
    procedure(event.GetId());
}

} // namespace plat::ui
