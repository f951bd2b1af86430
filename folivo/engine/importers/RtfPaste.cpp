// CBookEngine::ImportRtfPage: the editor's paste of Word content. The rich
// text the clipboard holds is written unchanged to html_doc.rtf, Rtfmill turns
// it into a page with its pictures under imgs/, and the page's style sheet and
// body, cleaned, go in at the caret with picture addresses into the program
// folder. A picture alone on the clipboard becomes imgs/<n>.png without
// Rtfmill.
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "folivo/editor/RtfPasteHtml.h"
#include "folivo/engine/BookEngine.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"
#include "platform/process/ConsoleRunner.h"

namespace fs = std::filesystem;

namespace
{

constexpr int kNotTakenOver = 6;
constexpr int kPageChanged = 5001;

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
        const plat::ConsoleResult result = plat::RunAndCollect(spec);
        if (!result.status.Started())
        {
            // Without the converter the content still arrives, as the page's
            // own paste makes it.
            HideWaitWindow(main);
            return kNotTakenOver;
        }
        // A failed run still printed the part of the page it had made.
        const unsigned codePage = editor::RtfAnsiCodePage(ReadHead(rtf, 4096));
        fragment = editor::PastedRtfFragment(plat::MultiByteToWide(result.Text(), codePage),
                                             GetAppDir());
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
                fragment = L"<IMG src=\"" + plat::PathToFileUrl(plat::FromFsPath(png)) + L"\">";
            else if (!fs::exists(png, ec))
                break; // not a name clash: the picture cannot be written
        }
    }
    if (IHtmlEditor* editor = m_editor.FindHtmlEditor(); editor && !fragment.empty())
    {
        editor->InsertHtml(fragment);
        editor->NotifyFrame(kPageChanged, 1);
    }
    HideWaitWindow(main);
    return 1;
}
