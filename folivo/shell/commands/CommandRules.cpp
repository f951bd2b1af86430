/*
 * Decides what the shell's menu commands and file drops do, while the windows, prompts and imports
 * they need come in as callbacks. The book's kind and file name, the current record and the list
 * of pending files live in CFolivoAppState and link the flows. A drop without a named book leaves
 * its files pending and starts the new-book command, and RunNewBookCommand takes pending files
 * once its wizard has run. The remaining functions compute texts, addresses and numbers from their
 * arguments alone.
 */
#include "folivo/shell/commands/CommandRules.h"

#include "folivo/shell/AppLink.h"
#include "folivo/shell/FolivoAppState.h"
#include "folivo/shell/Resource.h"
#include "folivo/shell/wizard/PageSets.h"
#include "platform/fs/Path.h"
#include "platform/text/HtmlEscape.h"

#include <filesystem>

#include <mutex>

namespace folivo
{

// The first "-|" divides the text, so later ones stay in the source: "A-|b-|c" gives "A" and
// "b-|c". Without a mark both outputs keep their old values.
bool SplitEntryText(const std::wstring& text, std::wstring& name, std::wstring& source)
{
    const size_t mark = text.find(L"-|");
    if (mark == std::wstring::npos)
        return false;
    name = text.substr(0, mark);
    if (name.empty())
        name = L"no name";
    source = text.substr(mark + 2);
    return true;
}

std::wstring InsertedTextHtml(const std::wstring& text)
{
    // Escaping comes first, otherwise the added <br> tags would be escaped too. "a<b" followed by
    // a newline becomes "a&lt;b", the newline and <br>.
    const std::wstring escaped = plat::HtmlEscape(text);
    std::wstring html;
    html.reserve(escaped.size() + escaped.size() / 8);
    for (wchar_t c : escaped)
    {
        html += c;
        if (c == L'\n')
            html += L"<br>";
    }
    return html;
}

// Two steps per item: 3 queued items give 6. The announced count matters only with an empty queue,
// so 0 queued and 5 announced give 10.
int JobGaugeRange(std::size_t queuedItems, intptr_t announcedSteps)
{
    return static_cast<int>(2 * (queuedItems ? static_cast<intptr_t>(queuedItems) : announcedSteps));
}

std::wstring SiteCommandAddress(int command, const SiteSession& session, const std::wstring& site)
{
    // The jump address takes the session id in place of its "%s" and the
    // page behind it.
    auto asUser = [&session](const std::wstring& page)
    {
        std::wstring jump = session.jump_format;
        // A format without "%s" is used unchanged, and an empty one leaves just the page's
        // address.
        const size_t at = jump.find(L"%s");
        if (at != std::wstring::npos)
            jump.replace(at, 2, UrlEncode(session.session_id));
        return jump + page;
    };
    switch (command)
    {
    case ID_SITE_HOME:
    case ID_GOTO_SITE:
        return asUser(site + L"/ebook/index.html");
    case ID_SITE_FORUM:
        return site + L"/bbs/";
    case ID_FEEDBACK:
        return site + L"/ebook/bugreport.jsp";
    case ID_HELP_TOPICS:
    case ID_HELP:
        return site + L"/help/index.html";
    case ID_MY_HOMEPAGE:
        // The author's own page needs both ids; with either one empty the welcome page opens
        // instead.
        if (!session.vu_seq_id.empty() && !session.session_id.empty())
            return asUser(site + L"/ebook/authorhome_index_" + UrlEncode(session.vu_seq_id) +
                          L".jsp");
        return asUser(site + L"/ebook/authorhome_welcome.jsp");
    case ID_MY_BLOG:
        if (session.blog_name.empty())
            return asUser(site + L"/blog/");
        return asUser(site + L"/blog/hi/" + UrlEncode(session.blog_name));
    default:
        // An empty address tells the caller that the command has no site page.
        return {};
    }
}

// On an unknown command the result is false and both outputs stay untouched.
bool MakeKindOf(int command, int& wizardMode, int& kind)
{
    static const struct
    {
        int command, mode, kind;
    } kinds[] = {
        {ID_MAKE_CHM, WIZ_MAKE_CHM, BOOK_CHM},   {ID_MAKE_JAR, WIZ_MAKE_JAR, BOOK_JAR},
        {ID_MAKE_PDF, WIZ_MAKE_PDF, BOOK_PDF},   {ID_MAKE_HTML, WIZ_MAKE_HTML, BOOK_HTML},
        {ID_MAKE_UMD, WIZ_MAKE_UMD, BOOK_UMD},   {ID_MAKE_WORD, WIZ_MAKE_WORD, BOOK_WORD},
        {ID_MAKE_TXT, WIZ_MAKE_TXT, BOOK_TXT},   {ID_MAKE_BLOG, WIZ_MAKE_BLOG, BOOK_BLOG},
        {ID_DIRECT_UPLOAD, WIZ_DIRECT_UPLOAD, BOOK_DIRECT_UPLOAD},
    };
    for (const auto& k : kinds)
        if (k.command == command)
        {
            wizardMode = k.mode;
            kind = k.kind;
            return true;
        }
    return false;
}

void RunMakeKindCommand(CFolivoAppState& app, int command, const MakeKindSteps& steps)
{
    int mode = 0, kind = 0;
    if (!MakeKindOf(command, mode, kind))
        return;
    // With entries present the book is made at once as the chosen kind; the wizard runs only for
    // an empty book.
    if (steps.entryCount() > 0)
    {
        app.m_book.m_nBookKind = kind;
        steps.runMake();
        return;
    }
    // A cancelled wizard leaves the book's kind as it was.
    if (!steps.runWizard(mode))
        return;
    if (kind != BOOK_DIRECT_UPLOAD)
    {
        app.m_book.m_nBookKind = kind;
        return;
    }
    // The mode is tested again after the wizard; WIZ_MAKE ends the command before the kind changes
    // or an upload starts.
    if (mode == WIZ_MAKE)
        return;
    app.m_book.m_nBookKind = BOOK_DIRECT_UPLOAD;
    if (app.m_currentRecord.upload_type == 0)
        steps.uploadNow();
}

void RunNewBookCommand(CFolivoAppState& app, const NewBookSteps& steps)
{
    if (steps.entryCount() > 0)
        steps.askSave(2);
    int mode = WIZ_NEW_BOOK;
    const bool finished = steps.runWizard(mode);
    // Taken before the result is checked, so a cancelled wizard discards these files instead of
    // importing them.
    std::vector<std::wstring> files = app.TakePendingFiles();
    if (!finished)
        return;
    // The last book's file name is no name for the new one: the make page
    // makes one from the new title.
    app.m_book.m_strFileName.clear();
    if (app.m_currentRecord.upload_type == 0 && app.m_book.m_nBookKind == BOOK_DIRECT_UPLOAD)
        steps.uploadNow();
    // Files are imported only into a book that has a name.
    if (!files.empty() && !app.m_book.m_strBookName.empty())
        steps.importFiles(files);
}

bool DropFiles(CFolivoAppState& app, const std::vector<std::wstring>& dropped, const DropSteps& steps)
{
    // A pipe, a device or a socket (also behind a link) would be waited on or
    // read without end by the importers: only files and folders go on. What
    // does not exist is left to the importers, which say so.
    std::vector<std::wstring> files;
    for (const std::wstring& file : dropped)
    {
        std::error_code ec;
        const auto status = std::filesystem::status(plat::ToFsPath(file), ec);
        if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status) &&
            !std::filesystem::is_directory(status))
            steps.tell(L"“" + file + L"”不是普通文件（是管道或设备），没有导入。");
        else
            files.push_back(file);
    }
    // When every dropped item was refused, the drop ends here, before the pending list or the data
    // folder is touched.
    if (files.empty() && !dropped.empty())
        return false;
    // The files join those already pending, under the shared state's access function, so the
    // import below handles both together.
    app.WithShared(
        [&](CFolivoAppState::Shared& shared)
        { shared.m_pendingFiles.insert(shared.m_pendingFiles.end(), files.begin(), files.end()); });
    steps.makeDataFolder();
    if (app.m_book.m_strBookName.empty())
    {
        steps.tell(L"请先设置好书籍基本信息");
        // The files stay pending across this call. False means only that this function imported
        // nothing itself.
        steps.runNewBook();
        return false;
    }
    std::vector<std::wstring> pending = app.TakePendingFiles();
    steps.importFiles(pending);
    return true;
}

bool RunRestoreDefaults(CFolivoAppState& app, const RestoreSteps& steps)
{
    const bool withEntries = steps.entryCount() > 0;
    const std::wstring text =
        withEntries ? L"程序将重启以恢复默认值，按\"确定\"保存您现在的内容进*.fvb文件"
                    : L"程序将重启以恢复默认值，按\"确定\"继续";
    if (!steps.confirm(text))
        return false;
    // A save that did not happen (cancelled, failed) must not lose the book
    // without the user's word.
    if (withEntries && !steps.save() &&
        !steps.confirmDiscard(L"书籍内容没有保存。仍要恢复默认值并放弃现在的内容吗？"))
        return false;
    // Reached only after the user agreed and the book was saved, empty or given up, so closing
    // need not ask about saving again.
    app.m_bAskSaveAtClose = false;
    return true;
}

} // namespace folivo
