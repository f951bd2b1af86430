// The import items waiting for the command thread, and the pending flag that
// says they form a batch. The wizard's content pages, dropped files and a help
// file's fallback add items through Add, as the tests do; Add also wakes the
// command thread, so a batch starts when its items arrive rather than at the
// thread's next look. The command thread takes the items one by one and ends
// the batch.
//
// Import item: a bare path (.umd, .jar, .chm, .doc) or "title-|source".
//
// Thread rules: any thread. Each function takes the application's lock for
// itself, so none may be called with that lock held; the waker is called
// after the lock is released.
#pragma once

#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <vector>

class CImportQueue
{
public:
    // `lock` is the application's lock, which guards the items and the flag.
    explicit CImportQueue(std::mutex& lock) : m_lock(lock) {}
    CImportQueue(const CImportQueue&) = delete;
    CImportQueue& operator=(const CImportQueue&) = delete;

    // Appends the items and then raises the pending flag, so that a batch
    // never starts on part of them, and wakes the waiter. An empty list
    // changes nothing.
    void Add(const std::list<std::wstring>& items);
    // What Add calls once the items are in (the command thread's wake);
    // empty for none. Once this returns, the waker it replaced is no longer
    // running.
    void SetWaker(std::function<void()> wake);

    bool Pending() const;
    size_t Size() const;
    std::vector<std::wstring> Items() const;

    // The command thread's side. Take: the front item; false when none.
    bool Take(std::wstring* item);
    // Drops the waiting items; how many there were.
    size_t Clear();
    // The flag stays up only when the batch may go on and items are left.
    void EndBatch(bool mayGoOn);

private:
    std::mutex& m_lock;
    std::list<std::wstring> m_items;
    bool m_pending = false;
    std::mutex m_wakerLock; // guards m_waker; held while it runs
    std::function<void()> m_waker;
};
