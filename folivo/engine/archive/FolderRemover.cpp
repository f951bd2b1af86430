/*
 * Queues folders under one mutex for a single worker thread, started by the first Finish that
 * manages it. The worker takes them in order and deletes with the mutex released, so callers can
 * queue more meanwhile. One condition variable serves both directions: it wakes the worker for
 * work or stop, and Wait when a folder is done.
 */
#include "folivo/engine/archive/FolderRemover.h"

#include "platform/fs/AtomicFile.h"

#include <stdlib.h>

#include <system_error>

namespace engine::archive
{

namespace
{

void FinishNow(const std::filesystem::path& folder, const std::filesystem::path& synced)
{
    // The sync comes first so that renames in `synced` reach the disk before the replaced content
    // is deleted.
    if (!synced.empty())
        plat::SyncPath(synced);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

} // namespace

CFolderRemover::~CFolderRemover()
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_stop = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void CFolderRemover::Finish(std::filesystem::path folder, std::filesystem::path synced)
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (!m_thread.joinable())
        {
            try
            {
                m_thread = std::thread([this] { Run(); });
            }
            catch (const std::system_error&)
            {
            }
        }
        // Still not joinable means the thread failed to start; the arguments are then unmoved and
        // used below, outside the lock.
        if (m_thread.joinable())
        {
            m_pending.emplace_back(std::move(folder), std::move(synced));
            m_changed.notify_all();
            return;
        }
    }
    FinishNow(folder, synced);
}

bool CFolderRemover::RemoveLater(const std::filesystem::path& folder)
{
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(folder, ec)))
        return true;
    std::string aside = (folder.parent_path() / ".folivo-gone-XXXXXX").native();
    if (::mkdtemp(aside.data()) != nullptr)
    {
        std::filesystem::rename(folder, std::filesystem::path(aside) / folder.filename(), ec);
        Finish(aside);
    }
    // After a successful move this finds nothing; otherwise it deletes in place.
    std::filesystem::remove_all(folder, ec);
    return !std::filesystem::exists(std::filesystem::symlink_status(folder, ec));
}

void CFolderRemover::Wait()
{
    std::unique_lock<std::mutex> hold(m_lock);
    m_changed.wait(hold, [this] { return m_pending.empty() && !m_busy; });
}

void CFolderRemover::Run()
{
    std::unique_lock<std::mutex> hold(m_lock);
    for (;;)
    {
        // Every folder handed over goes before the thread ends.
        m_changed.wait(hold, [this] { return m_stop || !m_pending.empty(); });
        if (m_pending.empty())
            return;
        const auto [folder, synced] = std::move(m_pending.front());
        m_pending.pop_front();
        // Covers the gap in which the queue is already empty but the folder still exists, so Wait
        // does not return early.
        m_busy = true;
        hold.unlock();
        FinishNow(folder, synced);
        hold.lock();
        m_busy = false;
        m_changed.notify_all();
    }
}

} // namespace engine::archive
