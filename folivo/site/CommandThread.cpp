/*
 * Serves the import queue on a worker thread, one batch at a time. Each item goes by its ending to
 * an importer, which writes numbered pages whose titles become entries, or is listed in
 * pathtemp.txt for Duvrant, which runs once after the last item. A Batch object passes through the
 * steps in RunImportBatch and carries the next page number, the counts and the reason for an early
 * end. The stop and wake flags share m_wakeLock, while the catalogue is reached only by messages
 * to the main frame.
 */
#include "folivo/site/CommandThread.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "folivo/engine/BookEngine.h"
#include "folivo/engine/MainMessages.h"
#include "folivo/engine/importers/ChmImport.h"
#include "folivo/engine/importers/JarImport.h"
#include "folivo/engine/importers/TextImport.h"
#include "folivo/engine/importers/UmdImport.h"
#include "folivo/engine/importers/WordImport.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"
#include "platform/text/TextParts.h"

namespace fs = std::filesystem;

namespace
{

// The item's kind: its last four characters, lower-case; a Word document
// saved as ".docx" is a ".doc" like any other.
std::wstring Ending(const std::wstring& item)
{
    // Five characters are needed to tell ".docx" apart: "Tales.DOCX" gives ".docx" and so ".doc",
    // while "a.txt" is cut again to ".txt". An item shorter than four characters comes back whole.
    std::wstring tail = item.size() >= 5 ? item.substr(item.size() - 5) : item;
    tail = plat::Lower(tail);
    if (tail == L".docx")
        return L".doc";
    return tail.size() >= 4 ? tail.substr(tail.size() - 4) : tail;
}

// Cuts at the first "-|", so "Poems-|/b/p.txt" gives "/b/p.txt" and a later "-|" stays in the
// source. An item without the mark is all source.
std::wstring SourceOf(const std::wstring& item)
{
    const size_t mark = item.find(L"-|");
    return mark == std::wstring::npos ? item : item.substr(mark + 2);
}

} // namespace

CCommandThread::CCommandThread(CBookEngine& engine, IShellServices& shell, CImportQueue& imports)
    : m_engine(engine), m_shell(shell), m_imports(imports)
{
    const std::wstring programDir = m_engine.GetAppDir();
    // The importers run later, on the command thread, so the folder is captured by value.
    // EntryCount() is asked at each call, not here, because the catalogue may have grown since the
    // last item.
    m_importers[L".jar"] = [this, programDir](auto& titles, auto& path, int* next)
    {
        return importers::CJarImport(programDir, m_shell)
                   .Import(titles, path, *next, EntryCount() + 1);
    };
    m_importers[L".txt"] = [this, programDir](auto& titles, auto& path, int* next)
    {
        return importers::CTxtImport(programDir, m_shell)
                   .Import(titles, path, *next, EntryCount() + 1);
    };
    m_importers[L".umd"] = [this, programDir](auto& titles, auto& path, int* next)
    { return importers::CUmdImport(programDir, m_shell).Import(titles, path, *next); };
    // The main frame adds the entries of a help file and of a Word document
    // itself (WM_IMPORT_CHM_SITEMAP, WM_ADD_WORD_ENTRIES), so no title comes
    // back to add here.
    m_importers[L".chm"] = [this, programDir](auto&, auto& path, int* next)
    { return importers::CChmImport(programDir, m_shell).Import(path, *next); };
    m_importers[L".doc"] = [this, programDir](auto&, auto& path, int* next)
    {
        return importers::CWordImport(programDir, m_shell)
            .Import(path, *next, m_engine.App().m_book.m_strBookName);
    };
    m_duvrant.program = "Duvrant";
    m_duvrant.args = {"5"};
    m_imports.SetWaker([this] { Wake(); });
}

// The waker goes first, so that the queue no longer calls into an object being destroyed. Stop
// must then join, since destroying a joinable std::thread terminates the program.
CCommandThread::~CCommandThread()
{
    m_imports.SetWaker(nullptr);
    Stop();
}

bool CCommandThread::Start()
{
    // A thread stays joinable until Stop has joined it, even when its loop has ended.
    if (m_thread.joinable())
        return false;
    {
        std::lock_guard<std::mutex> guard(m_wakeLock);
        m_stop = false;
    }
    // Must come before the thread is made: set afterwards, it could overwrite the true of a loop
    // that ended at once, and Stop would wait forever.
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
    // Stop may be called twice or before Start. m_stop stays set until Start clears it, so a batch
    // run meanwhile takes no item.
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
        // The flag keeps a wake that arrives in the middle of a cycle: Loop then finds it set and
        // goes round again without sleeping.
        m_woken = true;
    }
    m_wake.notify_all();
}

void CCommandThread::SetTransferThread(CTransferThread* transfer, std::function<bool()> mayPoll)
{
    m_transfers.SetTransferThread(transfer, std::move(mayPoll));
    // A thread asleep without a tick starts ticking now.
    Wake();
}

void CCommandThread::SetImporter(const std::wstring& ending, Importer importer)
{
    // Only an ending in the form Ending() returns is ever found, so ".docx" as a key would have no
    // effect. The map has no lock: set importers before the thread runs.
    m_importers[ending] = std::move(importer);
}

void CCommandThread::Loop()
{
    for (;;)
    {
        m_transfers.DrainUploadOutput();
        RunImportBatch();
        m_transfers.PollFriendShares();
        // Locked only after the three steps, since they call StopRequested, which takes this same
        // non-recursive mutex.
        std::unique_lock<std::mutex> guard(m_wakeLock);
        const auto woken = [this] { return m_stop || m_woken; };
        if (m_transfers.HasTransferThread())
            m_wake.wait_for(guard, kTransferTick, woken);
        else
            m_wake.wait(guard, woken);
        // Cleared under the lock, after the wait: several wakes during one cycle become a single
        // further cycle.
        m_woken = false;
        if (m_stop)
            return;
    }
}

bool CCommandThread::StopRequested()
{
    std::lock_guard<std::mutex> guard(m_wakeLock);
    return m_stop;
}

void CCommandThread::AppendPathLine(const std::wstring& source, int number)
{
    // Opened and closed for each line, so the list is complete on disk before Duvrant starts.
    // Binary mode keeps the line end a single "\n".
    std::ofstream out(plat::ToFsPath(m_engine.GetAppDir() + L"/pathtemp.txt"),
                      std::ios::binary | std::ios::app);
    out << plat::WideToUtf8(source) << ' ' << number << '\n';
}

int CCommandThread::EntryCount()
{
    return static_cast<int>(m_shell.SendMainMessage(WM_GET_ENTRY_COUNT, 0, 0));
}

int CCommandThread::AddEntry(const std::wstring& text)
{
    // The main frame gets the address of the caller's string, so this must be a sent message that
    // is handled before the call returns, not a posted one.
    return static_cast<int>(
        m_shell.SendMainMessage(WM_ADD_ENTRY, reinterpret_cast<uintptr_t>(&text), 0));
}

bool CCommandThread::RunImportBatch()
{
    if (!m_imports.Pending())
        return false;
    Batch batch;
    BeginBatch(batch);
    ImportItems(batch);
    RunDuvrant(batch);
    TakeBackCancelled(batch);
    EndBatch(batch);
    return true;
}

void CCommandThread::BeginBatch(Batch& batch)
{
    m_shell.SendJobState(0, 0);
    m_shell.SendMainMessage(WM_GET_NEXT_ENTRY_ID, reinterpret_cast<uintptr_t>(&batch.next), 0);
    std::error_code ec;
    // Lines are appended, so a list left by an earlier batch would be handed to Duvrant again. A
    // missing file is no error here.
    fs::remove(plat::ToFsPath(m_engine.GetAppDir() + L"/pathtemp.txt"), ec);
}

void CCommandThread::ImportItems(Batch& batch)
{
    std::wstring item;
    while (!StopRequested())
    {
        // Asked before Take, so that the item not yet taken is still in the queue when
        // TakeBackCancelled clears and counts it.
        if (m_shell.IsWaitCancelled())
        {
            batch.cancelled = true;
            return;
        }
        if (!m_imports.Take(&item))
            return;
        const std::wstring ending = Ending(item);
        if (ending == L".doc" && !WordMayGoOn(batch))
            return;
        const auto importer = m_importers.find(ending);
        if (importer != m_importers.end())
            RunImporter(importer->second, ending == L".txt" ? SourceOf(item) : item, batch);
        else
            ListForDuvrant(item, batch);
        m_shell.SendJobProgress(++m_progress);
    }
}

bool CCommandThread::WordMayGoOn(Batch& batch)
{
    // The word processor must let go of the document first; Cancel ends the
    // batch here and leaves the later items queued.
    int answer = 0;
    m_shell.SendMainMessage(WM_ASK_CLOSE_WORD, 0, reinterpret_cast<intptr_t>(&answer));
    // The answer starts at 0, so a question nobody answers counts as Cancel. This is kept apart
    // from batch.cancelled: entries already added stay, and Duvrant still runs for the lines
    // listed so far.
    batch.wordCancelled = answer == 0;
    return !batch.wordCancelled;
}

void CCommandThread::RunImporter(const Importer& importer, const std::wstring& source,
                                 Batch& batch)
{
    std::vector<std::wstring> titles;
    // Titles and pages run in step: with next at 12, the first title belongs to 12.htm and the
    // second to 13.htm. If the first entry gets number 20, 12.htm is renamed to 20.htm.
    int first = batch.next;
    importer(titles, source, &batch.next);
    for (const std::wstring& title : titles)
    {
        const int id = AddEntry(title + L"-|" + source);
        if (id > 0)
            ++batch.added;
        // The page was written for the number the batch expected; when the
        // catalogue gave another one, the page follows the entry.
        if (id > 0 && id != first)
        {
            const std::wstring data = m_engine.GetAppDir() + L"/current_data/";
            std::error_code ec;
            fs::rename(plat::ToFsPath(data + std::to_wstring(first) + L".htm"),
                       plat::ToFsPath(data + std::to_wstring(id) + L".htm"), ec);
            // The entry would show an empty page, or another one's.
            if (ec)
                m_shell.ShowMessage(L"书目“" + title + L"”的页面无法写入（" +
                                    plat::Utf8ToWide(ec.message()) + L"）。");
        }
        // Moves on even when no entry was added, or the later titles would be paired with the
        // wrong pages.
        ++first;
    }
}

void CCommandThread::ListForDuvrant(const std::wstring& item, Batch& batch)
{
    const int id = AddEntry(item);
    if (id > 0)
    {
        ++batch.added;
        batch.pathEntries.push_back(id);
    }
    AppendPathLine(SourceOf(item), id > 0 ? id : batch.next);
    batch.anyPathLine = true;
    // Steps past both numbers, so none is used twice: next 12 and entry 15 give 16, and a refused
    // entry (0) gives 13.
    batch.next = std::max(batch.next, id) + 1;
}

void CCommandThread::RunDuvrant(Batch& batch)
{
    if (!batch.anyPathLine || StopRequested() || batch.cancelled)
        return;
    plat::ProcessSpec duvrant = m_duvrant;
    duvrant.workDir = plat::ToFsPath(m_engine.GetAppDir());
    plat::ConsoleHandlers handlers;
    handlers.onLine = [&made = batch.made](plat::OutputStream, std::string&& line)
    {
        int number = 0;
        char word[8] = {};
        // A line counts when it begins with a number followed by a word: "12 ok" records 12, "12"
        // alone nothing. "%7s" leaves the eighth byte for the terminating null.
        if (std::sscanf(line.c_str(), "%d %7s", &number, word) == 2)
            made.insert(number);
    };
    if (!m_duvrantRunner.Start(duvrant, handlers))
        return;
    while (m_duvrantRunner.IsRunning())
    {
        if (!batch.cancelled && (m_shell.IsWaitCancelled() || StopRequested()))
        {
            // A stop is not a cancel: the listed entries stay in the catalogue. As the flag then
            // stays false, Stop is repeated each round until Duvrant has ended.
            batch.cancelled = !StopRequested();
            m_duvrantRunner.Stop();
        }
        std::unique_lock<std::mutex> guard(m_wakeLock);
        // Waits for m_stop alone, so a new item in the queue does not cut the pause short; its
        // wake stays noted for Loop.
        m_wake.wait_for(guard, std::chrono::milliseconds(50), [this] { return m_stop; });
    }
    m_duvrantRunner.Wait();
    // Duvrant has read its list: it is a work file of this batch only.
    std::error_code ec;
    fs::remove(plat::ToFsPath(m_engine.GetAppDir() + L"/pathtemp.txt"), ec);
}

// Runs after Duvrant because it needs the finished set of made pages. With 3 items still queued,
// entries 12, 13 and 14 listed and only 12 made, 13 and 14 are removed: added falls by 2 and
// dropped becomes 5.
void CCommandThread::TakeBackCancelled(Batch& batch)
{
    if (!batch.cancelled)
        return;
    batch.dropped = static_cast<int>(m_imports.Clear());
    std::vector<int> unmade;
    for (int id : batch.pathEntries)
        if (!batch.made.count(id))
            unmade.push_back(id);
    if (!unmade.empty() &&
        m_shell.SendMainMessage(WM_REMOVE_ENTRIES, reinterpret_cast<uintptr_t>(&unmade), 0))
        batch.added -= static_cast<int>(unmade.size());
    batch.dropped += static_cast<int>(unmade.size());
}

void CCommandThread::EndBatch(const Batch& batch)
{
    m_progress = 0;
    // The last message goes before the flag comes down: the UI thread that
    // waits for the flag and then stops the thread must find no send of the
    // batch still waiting for it.
    m_shell.SendJobState(1, EntryCount());
    if (batch.cancelled)
        m_shell.ShowMessage(L"已取消导入：保留了已完成的" + std::to_wstring(batch.added) +
                            L"个书目，取消的" + std::to_wstring(batch.dropped) + L"项没有添加。");
    // True unless the Word question or the wait window cancelled the batch; a stop of the thread
    // does not make it false.
    m_imports.EndBatch(!batch.wordCancelled && !batch.cancelled);
}
