// Timers by number, as a window keeps them: starting a timer with a number
// that runs already restarts it with the new period and procedure, when the
// same owner starts it. Owners keep to their own ranges of numbers; a start
// that would replace a running timer of another owner is refused (and
// reported on the error output), so that one part can never silently take
// over another part's timer.
//
// Thread rules: UI thread only; the procedures run on the UI thread.
#pragma once

#include <functional>
#include <map>
#include <memory>

#include <wx/event.h>

class wxTimer;
class wxTimerEvent;

namespace plat::ui
{

class CIdTimers : public wxEvtHandler
{
public:
    using Procedure = std::function<void(int id)>;

    CIdTimers();
    ~CIdTimers() override;

    // False when the number runs for another owner.
    bool Start(int id, int periodMs, Procedure procedure, const void* owner = nullptr);
    bool Stop(int id);
    bool IsRunning(int id) const;

private:
    void OnTimer(wxTimerEvent& event);

    struct Entry;
    std::map<int, std::unique_ptr<Entry>> m_timers;
};

} // namespace plat::ui
