// CBookEngine::ImportRtfPage: the editor's paste of Word content. The rich
// text the clipboard holds is written unchanged to html_doc.rtf, Rtfmill turns
// it into a page with its pictures under imgs/, and the page's style sheet and
// body, cleaned, go in at the caret with picture addresses into the program
// folder. A picture alone on the clipboard becomes imgs/<n>.png without
// Rtfmill. Either way the page shows the book's own copy of each picture, in
// current_data/images.
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>

#include "folivo/engine/page/RtfPasteHtml.h"
#include "folivo/engine/BookEngine.h"
#include "folivo/engine/OffUiThread.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"
#include "platform/process/ConsoleRunner.h"

namespace fs = std::filesystem;

namespace
{

constexpr int kNotTakenOver = 6;
// Rtfmill's bounds for one paste. Time: 60 s; a 10 MB document of two million
// paragraphs converts in about 20 s. Address space: 1 GiB, far above what
// ordinary documents need (tens of MB) and below what a hostile one took
// (2.3 GB). Builds with AddressSanitizer reserve terabytes of address space
// for its shadow memory, so they set no such limit.
constexpr std::chrono::seconds kRtfmillTime{60};
#if defined(__SANITIZE_ADDRESS__)
#define FOLIVO_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FOLIVO_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(FOLIVO_ADDRESS_SANITIZER)
constexpr rlim_t kRtfmillMemory = 0;
#else
constexpr rlim_t kRtfmillMemory = rlim_t(1) << 30;
#endif

std::string ReadHead(const fs::path& path, size_t bytes)
{
    std::ifstream in(path, std::ios::binary);
    std::string head(bytes, '\0');
    in.read(head.data(), static_cast<std::streamsize>(bytes));
    head.resize(static_cast<size_t>(in.gcount()));
    return head;
}

} // namespace

int CBookEngine::ImportRtfPage()
{
    IRichContentView* view = m_editor.FindJarContentView();
    if (!view)
        return kNotTakenOver;
    const IRichContentView::Content content = view->TakeClipboard();
    if (content == IRichContentView::Content::None)
        return kNotTakenOver;

    const ShellWindow main = m_shell.MainWindow();
    ShowWaitWindow(main);
    std::wstring fragment;
    if (content == IRichContentView::Content::Rtf)
    {
        const fs::path rtf = Resolve(L"html_doc.rtf");
        if (!view->SaveRtfFile(plat::FromFsPath(rtf)))
        {
            HideWaitWindow(main);
            return kNotTakenOver;
        }
        plat::ProcessSpec spec;
        spec.program = "Rtfmill";
        spec.workDir = Resolve(L"");
        spec.errorOutput = plat::ErrorOutput::Discard;
        // A big document takes a while: the converter runs off the UI thread,
        // behind the wait window, whose 取消 stops it.
        plat::ConsoleResult result;
        bool stopped = false;
        RunOffUiThread(
            m_shell,
            [&](const std::atomic<bool>& cancel)
            {
                plat::ConsoleRunner runner;
                plat::ConsoleHandlers handlers;
                handlers.onLine = [&result](plat::OutputStream, std::string&& line)
                { result.lines.push_back(std::move(line)); };
                if (!runner.Start(spec, handlers))
                {
                    result.status = runner.LastStatus();
                    return;
                }
                // The child's address space, set as soon as it runs (it reads
                // the document before it needs much).
                if (kRtfmillMemory > 0)
                {
                    const struct rlimit limit = {kRtfmillMemory, kRtfmillMemory};
                    ::prlimit(static_cast<pid_t>(runner.ProcessId()), RLIMIT_AS, &limit, nullptr);
                }
                const auto deadline = std::chrono::steady_clock::now() + kRtfmillTime;
                while (runner.IsRunning())
                {
                    if (!stopped && (cancel || std::chrono::steady_clock::now() > deadline))
                    {
                        stopped = true;
                        runner.Stop();
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
                runner.Wait();
                result.status = runner.LastStatus();
            });
        if (stopped)
        {
            // Stopped by the user or over its time: nothing is pasted (the
            // page's own paste of the same content would take as long).
            HideWaitWindow(main);
            return 1;
        }
        if (!result.status.Started())
        {
            // Without the converter the content still arrives, as the page's
            // own paste makes it.
            HideWaitWindow(main);
            return kNotTakenOver;
        }
        // A failed run still printed the part of the page it had made.
        const unsigned codePage = editor::RtfAnsiCodePage(ReadHead(rtf, 4096));
        // The pictures go into the book's picture folder, which the project
        // and every book carry; imgs/ is the converter's scratch folder.
        fragment = editor::PastedRtfFragment(plat::MultiByteToWide(result.Text(), codePage), GetAppDir(),
                                             [this](const std::wstring& file) { return TakePictureIntoBook(file); });
    }
    else
    {
        std::error_code ec;
        const fs::path folder = Resolve(L"imgs");
        fs::create_directories(folder, ec);
        // Numbers go on from what Rtfmill or earlier pastes left there.
        for (int n = 1; n < 100000 && fragment.empty(); ++n)
        {
            const fs::path png = folder / (std::to_string(n) + ".png");
            if (fs::exists(png, ec) || fs::exists(folder / (std::to_string(n) + ".jpg"), ec))
                continue;
            if (view->SavePicture(plat::FromFsPath(png)))
            {
                std::wstring address = TakePictureIntoBook(plat::FromFsPath(png));
                if (address.empty())
                    address = plat::PathToFileUrl(plat::FromFsPath(png));
                fragment = L"<IMG src=\"" + address + L"\">";
            }
            else if (!fs::exists(png, ec))
                break; // not a name clash: the picture cannot be written
        }
    }
    if (IHtmlEditor* editor = m_editor.FindHtmlEditor(); editor && !fragment.empty())
    {
        editor->InsertHtml(fragment);
        editor->NotifyFrame(editor::kNotifyChanged, 1);
    }
    HideWaitWindow(main);
    return 1;
}
