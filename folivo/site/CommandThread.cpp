#include "folivo/site/CommandThread.h"

#include <cstdio>

#include <set>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "folivo/engine/BookEngine.h"
#include "folivo/engine/importers/UmdImport.h"
#include "folivo/engine/MainMessages.h"
#include "folivo/site/TransferThread.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"

namespace fs = std::filesystem;

namespace
{

// The item's kind: its last four characters, lower-case; a Word document
// saved as ".docx" is a ".doc" like any other.
std::wstring Ending(const std::wstring& item)
{
    std::wstring tail = item.size() >= 5 ? item.substr(item.size() - 5) : item;
    for (wchar_t& c : tail)
        c = static_cast<wchar_t>(towlower(c));
    if (tail == L".docx")
        return L".doc";
    return tail.size() >= 4 ? tail.substr(tail.size() - 4) : tail;
}

std::wstring SourceOf(const std::wstring& item)
{
    const size_t mark = item.find(L"-|");
    return mark == std::wstring::npos ? item : item.substr(mark + 2);
}

} // namespace

CCommandThread::CCommandThread(CBookEngine& engine, IShellServices& shell, std::mutex& lock,
                               std::list<std::wstring>& importQueue, bool& importPending)
    : m_engine(engine), m_shell(shell), m_lock(lock), m_queue(importQueue),
      m_pending(importPending)
{
    m_importers[L".jar"] = [this](auto& t, auto& p, int* n) { return m_engine.ImportJar(t, p, n); };
    m_importers[L".chm"] = [this](auto& t, auto& p, int* n) { return m_engine.ImportChm(t, p, n); };
    m_importers[L".txt"] = [this](auto& t, auto& p, int* n)
    { return m_engine.ImportTxtChapters(t, p, n); };
    m_importers[L".umd"] = [this](auto& t, auto& p, int* n) {
        return importers::CUmdImport(m_engine.GetAppDir(), m_engine.Shell()).Import(t, p, *n) ? 1
                                                                                              : 0;
    };
    // Docpilot cuts the document; the main frame adds its entries itself
    // (WM_ADD_WORD_ENTRIES), so no title comes back to add here.
    m_importers[L".doc"] = [this](auto& t, auto& p, int* n)
    { return m_engine.ImportWordDocument(t, p, n); };
    m_duvrant.program = "Duvrant";
    m_duvrant.args = {"5"};
}

CCommandThread::~CCommandThread()
{
    Stop();
}

bool CCommandThread::Start()
{
    if (m_thread.joinable())
        return false;
    {
        std::lock_guard<std::mutex> guard(m_wakeLock);
        m_stop = false;
    }
    m_loopEnded = false;
    m_thread = std::thread(
        [this]
        {
            Loop();
            m_loopEnded = true;
        });
    return true;
}

void CCommandThread::Stop()
{
    {
        std::lock_guard<std::mutex> guard(m_wakeLock);
        m_stop = true;
    }
    m_wake.notify_all();
    if (!m_thread.joinable())
        return;
    // Duvrant fetches web pages for as long as they take: at close it is
    // ended rather than waited for (also when it starts just after a check).
    while (!m_loopEnded)
    {
        m_duvrantRunner.Stop();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    m_thread.join();
}

void CCommandThread::Wake()
{
    {
        std::lock_guard<std::mutex> guard(m_wakeLock);
        m_woken = true;
    }
    m_wake.notify_all();
}

void CCommandThread::QueueImport(const std::list<std::wstring>& items)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_queue.insert(m_queue.end(), items.begin(), items.end());
        m_pending = true;
    }
    Wake();
}

void CCommandThread::SetImporter(const std::wstring& ending, Importer importer)
{
    m_importers[ending] = std::move(importer);
}

void CCommandThread::Loop()
{
    for (;;)
    {
        DrainUploadOutput();
        RunImportBatch();
        PollFriendShares();
        std::unique_lock<std::mutex> guard(m_wakeLock);
        m_wake.wait_for(guard, std::chrono::milliseconds(100), [this] { return m_stop || m_woken; });
        m_woken = false;
        if (m_stop)
            return;
    }
}

void CCommandThread::SetTransferThread(CTransferThread* transfer, std::function<bool()> mayPoll)
{
    std::lock_guard<std::mutex> guard(m_transferLock);
    m_transfer = transfer;
    m_mayPoll = std::move(mayPoll);
}

bool CCommandThread::DrainUploadOutput()
{
    CTransferThread* transfer;
    {
        std::lock_guard<std::mutex> guard(m_transferLock);
        transfer = m_transfer;
    }
    if (!transfer)
        return false;
    bool any = false;
    std::wstring line;
    int which = 0;
    unsigned step = 0;
    while (!StopRequested() && transfer->TakeUploadLine(&line, &which, &step))
    {
        transfer->ParseUploadProgress(line, which, step);
        any = true;
    }
    return any;
}

void CCommandThread::PollFriendShares()
{
    CTransferThread* transfer;
    std::function<bool()> mayPoll;
    {
        std::lock_guard<std::mutex> guard(m_transferLock);
        transfer = m_transfer;
        mayPoll = m_mayPoll;
    }
    const auto now = m_clock();
    if (!transfer || !mayPoll || !mayPoll())
    {
        // This time does not count; the count so far stays.
        m_pollLast = {};
        return;
    }
    if (m_pollIdle.count() == 0)
        transfer->Post(TM_CHECK_DOWNLOADS);
    const std::chrono::steady_clock::duration tick = std::chrono::milliseconds(1);
    m_pollIdle += m_pollLast == std::chrono::steady_clock::time_point{}
                      ? tick
                      : std::max<std::chrono::steady_clock::duration>(now - m_pollLast, tick);
    m_pollLast = now;
    if (m_pollIdle > kFriendPollPeriod)
        m_pollIdle = std::chrono::steady_clock::duration{0};
}

bool CCommandThread::StopRequested()
{
    std::lock_guard<std::mutex> guard(m_wakeLock);
    return m_stop;
}

bool CCommandThread::TakeItem(std::wstring* item)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_queue.empty())
        return false;
    *item = std::move(m_queue.front());
    m_queue.pop_front();
    return true;
}

void CCommandThread::AppendPathLine(const std::wstring& source, int number)
{
    std::ofstream out(plat::ToFsPath(m_engine.GetAppDir() + L"/pathtemp.txt"),
                      std::ios::binary | std::ios::app);
    out << plat::WideToUtf8(source) << ' ' << number << '\n';
}

bool CCommandThread::RunImportBatch()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_pending)
            return false;
    }
    CAppState& app = m_engine.App();
    m_shell.SendJobState(0, 0);
    int running = app.m_nEntryCount;
    int next = 0;
    m_shell.SendMainMessage(WM_GET_NEXT_ENTRY_ID, reinterpret_cast<uintptr_t>(&next), 0);
    std::error_code ec;
    fs::remove(plat::ToFsPath(m_engine.GetAppDir() + L"/pathtemp.txt"), ec);
    bool anyPathLine = false;

    // One entry; returns the number the main frame gave it.
    auto addEntry = [this](const std::wstring& text)
    {
        return static_cast<int>(
            m_shell.SendMainMessage(WM_ADD_ENTRY, reinterpret_cast<uintptr_t>(&text), 0));
    };

    std::wstring item;
    bool wordCancelled = false;
    // The wait window's 取消 ends the batch: no further item is taken, a
    // running Duvrant is ended, and the entries whose pages were not made
    // leave the catalogue again.
    bool cancelled = false;
    int added = 0;
    std::vector<int> pathEntries;
    while (!StopRequested())
    {
        if (m_shell.IsWaitCancelled())
        {
            cancelled = true;
            break;
        }
        if (!TakeItem(&item))
            break;
        const std::wstring ending = Ending(item);
        const bool isTxt = ending == L".txt";
        const auto importer = m_importers.find(ending);
        if (ending == L".doc")
        {
            // The word processor must let go of the document first; Cancel
            // ends the batch here and leaves the later items queued.
            int answer = 0;
            m_shell.SendMainMessage(WM_ASK_CLOSE_WORD, 0,
                                    reinterpret_cast<intptr_t>(&answer));
            if (answer == 0)
            {
                wordCancelled = true;
                break;
            }
        }
        if (importer != m_importers.end())
        {
            const std::wstring source = isTxt ? SourceOf(item) : item;
            std::vector<std::wstring> titles;
            int first = next;
            importer->second(titles, source, &next);
            for (const std::wstring& title : titles)
            {
                const int id = addEntry(title + L"-|" + source);
                if (id > 0)
                    ++added;
                // The page was written for the number the batch expected; when
                // the catalogue gave another one, the page follows the entry.
                if (id > 0 && id != first)
                {
                    const std::wstring data = m_engine.GetAppDir() + L"/current_data/";
                    fs::rename(plat::ToFsPath(data + std::to_wstring(first) + L".htm"),
                               plat::ToFsPath(data + std::to_wstring(id) + L".htm"), ec);
                }
                ++first;
                ++running;
            }
            m_shell.SendJobProgress(++m_progress);
            if (app.m_nEntryCount > running)
                running = app.m_nEntryCount;
            app.m_nEntryCount = running;
        }
        else
        {
            const int id = addEntry(item);
            ++running;
            if (id > 0)
            {
                ++added;
                pathEntries.push_back(id);
            }
            AppendPathLine(SourceOf(item), id > 0 ? id : next);
            anyPathLine = true;
            next = std::max(next, id) + 1;
            m_shell.SendJobProgress(++m_progress);
            // A text importer later in the batch numbers its chapters after
            // this entry.
            app.m_nEntryCount = std::max(app.m_nEntryCount, running);
        }
    }

    std::set<int> made; // the entries whose pages Duvrant wrote
    if (anyPathLine && !StopRequested() && !cancelled)
    {
        plat::ProcessSpec duvrant = m_duvrant;
        duvrant.workDir = plat::ToFsPath(m_engine.GetAppDir());
        plat::ConsoleHandlers handlers;
        handlers.onLine = [&made](plat::OutputStream, std::string&& line)
        {
            int number = 0;
            char word[8] = {};
            if (std::sscanf(line.c_str(), "%d %7s", &number, word) == 2)
                made.insert(number);
        };
        if (m_duvrantRunner.Start(duvrant, handlers))
        {
            while (m_duvrantRunner.IsRunning())
            {
                if (!cancelled && (m_shell.IsWaitCancelled() || StopRequested()))
                {
                    cancelled = !StopRequested();
                    m_duvrantRunner.Stop();
                }
                std::unique_lock<std::mutex> guard(m_wakeLock);
                m_wake.wait_for(guard, std::chrono::milliseconds(50), [this] { return m_stop; });
            }
            m_duvrantRunner.Wait();
        }
    }
    int dropped = 0;
    if (cancelled)
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            dropped = static_cast<int>(m_queue.size());
            m_queue.clear();
        }
        std::vector<int> unmade;
        for (int id : pathEntries)
            if (!made.count(id))
                unmade.push_back(id);
        if (!unmade.empty() &&
            m_shell.SendMainMessage(WM_REMOVE_ENTRIES,
                                    reinterpret_cast<uintptr_t>(&unmade), 0))
        {
            added -= static_cast<int>(unmade.size());
            running -= static_cast<int>(unmade.size());
            app.m_nEntryCount = running;
        }
        dropped += static_cast<int>(unmade.size());
    }
    app.m_nEntryCount = cancelled ? running : std::max(app.m_nEntryCount, running);
    m_progress = 0;
    // The last message goes before the flag comes down: the UI thread that
    // waits for the flag and then stops the thread must find no send of the
    // batch still waiting for it.
    m_shell.SendJobState(1, app.m_nEntryCount);
    if (cancelled)
        m_shell.ShowMessage(L"已取消导入：保留了已完成的" + std::to_wstring(added) +
                            L"个书目，取消的" + std::to_wstring(dropped) + L"项没有添加。");
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_pending = !wordCancelled && !cancelled && !m_queue.empty();
    }
    return true;
}
