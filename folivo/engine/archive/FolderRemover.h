// Deletes folders on a thread of its own, so that the user does not wait for
// the disk: what a project open leaves (its temporary folder with the project
// it replaced, after a sync of the program folder), the staging folder of the
// last save, and work folders that a maker empties (RemoveLater).
//
// The folders handed over are temporary folders of ours whose names the next
// start cleans up (RecoverProjectFolder), so a folder that a program ending
// meanwhile leaves behind still goes.
//
// Thread rules: Finish from any thread; Wait and the destructor wait until
// every folder handed over so far is gone.
#pragma once

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>
#include <utility>

namespace engine::archive
{

class CFolderRemover
{
public:
    CFolderRemover() = default;
    ~CFolderRemover();
    CFolderRemover(const CFolderRemover&) = delete;
    CFolderRemover& operator=(const CFolderRemover&) = delete;

    // Syncs `synced` (when not empty), then deletes `folder` with its content.
    // Done at once, on the caller's thread, when no thread can be started.
    void Finish(std::filesystem::path folder, std::filesystem::path synced = {});
    // Moves `folder`, when there is one, into a new temporary folder beside it
    // (".folivo-gone-" and six characters) and deletes that later; deletes
    // `folder` at once when it cannot be moved. false when `folder` is still
    // there.
    bool RemoveLater(const std::filesystem::path& folder);
    void Wait();

private:
    void Run();

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<std::pair<std::filesystem::path, std::filesystem::path>> m_pending;
    bool m_busy = false;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace engine::archive
