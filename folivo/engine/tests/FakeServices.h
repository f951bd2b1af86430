// Fakes of the shell and editor services for the engine tests: prompts answered
// from a script, views that record what they were given.
#pragma once

#include <functional>
#include <optional>
#include <utility>

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "folivo/engine/EditorServices.h"
#include "folivo/engine/ShellServices.h"
#include "platform/fs/Path.h"

namespace enginetest
{

struct FakeHeaders : ICataloguePane, ITabbedView, IListHeaderView
{
    std::map<unsigned, std::wstring> texts;
    int columns = 100;
    void SetGutterColumnHeaderTitle(unsigned id, const std::wstring& t) override { texts[id] = t; }
    void SetTabLabel(int tab, const std::wstring& t) override { texts[tab] = t; }
    bool SetColumnHeader(int column, const std::wstring& t) override
    {
        if (column >= columns)
            return false;
        texts[column] = t;
        return true;
    }
};

class FakeShell : public IShellServices
{
public:
    // Prompts
    std::deque<PromptAnswer> answers; // taken from the front; an empty script answers 2
    std::vector<std::wstring> prompts;
    std::vector<int> promptModes;
    std::vector<std::wstring> messages;
    // Windows
    bool waitWindow = false;
    bool canCreateWaitWindow = true;
    int waitWindowsCreated = 0;
    std::map<ShellWindow, bool> enabled;
    std::vector<ShellWindow> focused;
    int mainWindowObject = 0;
    std::vector<int> sentCommands, postedCommands;
    int navigationPane = -1;
    // Languages: UI id -> language id, language id -> text
    std::map<unsigned, unsigned> langTable;
    std::map<unsigned, std::wstring> langTexts;
    // Views
    FakeHeaders pane, tabs, uploads, downloads;
    bool viewsOpen = true;
    // Timers
    std::map<unsigned, std::function<void()>> timers;
    std::vector<std::wstring> openedUrls;
    std::wstring chosenFile; // empty: the save dialog is cancelled

    void ShowMessage(const std::wstring& text) override { messages.push_back(text); }
    PromptAnswer ShowPrompt(const std::wstring& text, int mode) override
    {
        prompts.push_back(text);
        promptModes.push_back(mode);
        if (answers.empty())
            return PromptAnswer{};
        PromptAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    bool CreateWaitWindow(ShellWindow) override
    {
        if (!canCreateWaitWindow)
            return false;
        waitWindow = true;
        ++waitWindowsCreated;
        return true;
    }
    void DestroyWaitWindow() override { waitWindow = false; }
    bool HasWaitWindow() const override { return waitWindow; }
    ShellWindow MainWindow() override { return &mainWindowObject; }
    void EnableWindow(ShellWindow w, bool e) override { enabled[w] = e; }
    void FocusWindow(ShellWindow w) override { focused.push_back(w); }
    void SendMainCommand(int id) override { sentCommands.push_back(id); }
    void PostMainCommand(int id) override { postedCommands.push_back(id); }
    void ShowNavigationPane(int p) override { navigationPane = p; }
    bool FindLangId(unsigned uiId, unsigned* langId) override
    {
        auto it = langTable.find(uiId);
        if (it == langTable.end())
            return false;
        *langId = it->second;
        return true;
    }
    std::wstring GetLangText(unsigned langId) override
    {
        auto it = langTexts.find(langId);
        return it == langTexts.end() ? L"" : it->second;
    }
    ICataloguePane* FindCataloguePane() override { return viewsOpen ? &pane : nullptr; }
    ITabbedView* FindTabbedView() override { return viewsOpen ? &tabs : nullptr; }
    IListHeaderView* FindUploadListView() override { return viewsOpen ? &uploads : nullptr; }
    IListHeaderView* FindDownloadListView() override { return viewsOpen ? &downloads : nullptr; }
    std::vector<unsigned> timersSet; // every SetTimer id, in order
    void SetTimer(unsigned id, unsigned, std::function<void()> tick) override
    {
        timersSet.push_back(id);
        timers[id] = std::move(tick);
    }
    void KillTimer(unsigned id) override { timers.erase(id); }
    bool OpenUrl(const std::wstring& url) override
    {
        openedUrls.push_back(url);
        return true;
    }
    bool ShowInFileManager(const std::wstring&) override { return true; }
    bool ChooseSaveFile(std::wstring& path, const std::wstring&) override
    {
        suggested = path;
        if (chosenFile.empty())
            return false;
        path = chosenFile;
        return true;
    }
    std::wstring ChooseFolder(const std::wstring&) override { return L""; }
    // Job messages, in the order sent: "state <ends> <count>", "progress <done>".
    std::vector<std::string> jobMessages;
    void SendJobState(int ends, int count) override
    {
        jobMessages.push_back("state " + std::to_string(ends) + " " + std::to_string(count));
    }
    void SendJobProgress(int done) override
    {
        jobMessages.push_back("progress " + std::to_string(done));
    }

    std::wstring suggested;
    // The wait window's cancel: how often it was asked, and the answer; with
    // `cancelWhen`, 取消 is pressed once that holds.
    bool waitCancelled = false;
    int cancelAsked = 0;
    std::function<bool()> cancelWhen;
    bool IsWaitCancelled() override
    {
        ++cancelAsked;
        if (!waitCancelled && cancelWhen && cancelWhen())
            waitCancelled = true;
        return waitCancelled;
    }
};

struct FakeEditCommands : IEditCommands
{
    std::string log;
    void SelectAll() override { log += "all "; }
    void Paste() override { log += "paste "; }
    void Copy() override { log += "copy "; }
    void Cut() override { log += "cut "; }
    void Undo() override { log += "undo "; }
    void Redo() override { log += "redo "; }
};

struct FakeHtmlEditor : IHtmlEditor
{
    std::vector<std::wstring> opened;
    std::wstring html;
    void OpenPage(const std::wstring& url) override
    {
        opened.push_back(url);
        shownPath = url.rfind(L"file://", 0) == 0 ? plat::FileUrlToPath(url) : url;
    }
    std::wstring GetPageHtml() override
    {
        // What runs while the page is read (a script call waits in a nested
        // event loop, where other handlers run).
        // The page's answer is the page as it was when asked.
        const std::wstring answer = html;
        if (auto meanwhile = std::exchange(whileReading, nullptr))
            meanwhile();
        return answer;
    }
    std::function<void()> whileReading;
    // The page file the text shown was loaded from (the switch's loads and
    // pages opened by address set it; a test may set it as a page shown).
    std::wstring shownPath;
    std::optional<PageText> GetShownPage() override
    {
        // The file is the one of the page as it was when asked.
        const std::wstring path = shownPath;
        std::wstring text = GetPageHtml();
        return PageText{path, std::move(text)};
    }
    void InsertHtml(const std::wstring& f) override { html += f; }
    void NotifyFrame(int, int) override {}
    // Page texts loaded by the switch: (page path, text).
    std::vector<std::pair<std::wstring, std::wstring>> loaded;
    void SetPageHtml(const std::wstring& path, const std::wstring& text) override
    {
        loaded.emplace_back(path, text);
        html = text;
        shownPath = path;
    }
};

struct FakeSourceView : ISourceView
{
    std::wstring text;
    int setCount = 0;
    void SetText(const std::wstring& t) override
    {
        text = t;
        ++setCount;
    }
    std::wstring GetText() override { return text; }
    std::wstring pagePath;
    void SetPageText(const std::wstring& path, const std::wstring& t) override
    {
        pagePath = path;
        SetText(t);
    }
    PageText GetShownPage() override { return PageText{pagePath, text}; }
};

struct FakeResultsBar : IResultsBar
{
    int shown = 0;
    std::vector<std::wstring> lines;
    void Show() override { ++shown; }
    void AppendLine(const std::wstring& line) override { lines.push_back(line); }
    void Clear() override { lines.clear(); }
};

class FakeEditor : public IEditorServices
{
public:
    FakeResultsBar results;
    FakeHtmlEditor html;
    FakeSourceView source;
    FakeEditCommands frames[3];
    bool open = true;
    IHtmlEditor* FindHtmlEditor() override { return open ? &html : nullptr; }
    ISourceView* FindSourceView() override { return open ? &source : nullptr; }
    IEditCommands* GetFrameActiveView(int frame) override
    {
        return open && frame >= 0 && frame < 3 ? &frames[frame] : nullptr;
    }
    IResultsBar* FindResultsBar() override { return open ? &results : nullptr; }
    std::vector<std::wstring> webShown;
    bool ShowWebSource(const std::wstring& url) override
    {
        webShown.push_back(url);
        return true;
    }
};

} // namespace enginetest
