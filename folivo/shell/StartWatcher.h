// A watcher of the running program. The test build of Folivo installs one
// that traces the start-up, answers prompts and takes screenshots (see
// tests/program); the shipped program has none, and then every call below
// does nothing.
//
// Thread rules: UI thread only.
#pragma once

#include <string>

namespace folivo
{

class CMainFrame;

class IStartWatcher
{
public:
    virtual ~IStartWatcher() = default;
    // First thing of the start-up.
    virtual void Init() = 0;
    // The main frame is up and shown.
    virtual void Attach(CMainFrame* frame) = 0;
    virtual void Trace(const std::wstring& line) = 0;
};

void SetStartWatcher(IStartWatcher* watcher);
void WatchInit();
void WatchAttach(CMainFrame* frame);
void WatchTrace(const std::wstring& line);

} // namespace folivo
