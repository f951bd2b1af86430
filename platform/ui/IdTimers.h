// Timers by number, as a window keeps them: starting a timer with a number
// that runs already restarts it with the new period and procedure.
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

    void Start(int id, int periodMs, Procedure procedure);
    bool Stop(int id);
    bool IsRunning(int id) const;

private:
    void OnTimer(wxTimerEvent& event);

    struct Entry;
    std::map<int, std::unique_ptr<Entry>> m_timers;
};

} // namespace plat::ui
