/*
 * Holds waiting import items in a list with a batch flag, both under the application's lock; a
 * second lock guards the waker, so that it runs with the first one free.
 */
#include "folivo/site/ImportQueue.h"

void CImportQueue::Add(const std::list<std::wstring>& items)
{
    if (items.empty())
        return;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_items.insert(m_items.end(), items.begin(), items.end());
        m_pending = true;
    }
    // The waker runs under this lock, so it must not add items or call SetWaker, which would lock
    // it again.
    std::lock_guard<std::mutex> guard(m_wakerLock);
    if (m_waker)
        m_waker();
}

void CImportQueue::SetWaker(std::function<void()> wake)
{
    std::lock_guard<std::mutex> guard(m_wakerLock);
    m_waker = std::move(wake);
}

bool CImportQueue::Pending() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_pending;
}

size_t CImportQueue::Size() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_items.size();
}

std::vector<std::wstring> CImportQueue::Items() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return {m_items.begin(), m_items.end()};
}

bool CImportQueue::Take(std::wstring* item)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_items.empty())
        return false;
    *item = std::move(m_items.front());
    m_items.pop_front();
    return true;
}

size_t CImportQueue::Clear()
{
    std::lock_guard<std::mutex> guard(m_lock);
    const size_t dropped = m_items.size();
    // The pending flag stays as it is until EndBatch.
    m_items.clear();
    return dropped;
}

void CImportQueue::EndBatch(bool mayGoOn)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // With false, items left over wait until a later Add raises the flag again.
    m_pending = mayGoOn && !m_items.empty();
}
