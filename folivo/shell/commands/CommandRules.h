// The rules of the main frame's messages and commands that decide something,
// kept apart from the windows: each takes the steps it needs as functions, so
// that the windows only follow them and the rules are checked without a
// display.
//
// Thread rules: UI thread (they read and write the application state).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace folivo
{

class CFolivoAppState;
struct SiteSession;

// The text of WM_ADD_ENTRY, "name-|source": false (nothing is added) without
// "-|"; an empty name becomes "no name".
bool SplitEntryText(const std::wstring& text, std::wstring& name, std::wstring& source);

// A page's extracted text as HTML for the editor's caret: "&", "<" and ">"
// escaped, then "<br>" after every line feed.
std::wstring InsertedTextHtml(const std::wstring& text);

// The range of the job gauge when a job begins: two steps per queued import
// item, or per announced step when the queue is empty.
int JobGaugeRange(std::size_t queuedItems, intptr_t announcedSteps);

// The addresses of the site commands (0 for a command that opens none):
// `site` is the site address. The pages opened as the logged-in user go
// through the session's jump address. Values from the settings and the
// site's replies are percent-encoded where they enter an address.
std::wstring SiteCommandAddress(int command, const SiteSession& session, const std::wstring& site);

// A make-kind command (ID_MAKE_JAR .. ID_DIRECT_UPLOAD).
struct MakeKindSteps
{
    std::function<int()> entryCount;
    // ID_MAKE: the wizard in its make mode, then the making.
    std::function<void()> runMake;
    // The wizard in `mode` (which it may rewrite); false when cancelled. It
    // makes the book itself when it ends in the make mode.
    std::function<bool(int& mode)> runWizard;
    // The direct upload of the file the details page chose, at once.
    std::function<void()> uploadNow;
};
// The wizard mode and book kind of a make-kind command; false for others.
bool MakeKindOf(int command, int& wizardMode, int& kind);
void RunMakeKindCommand(CFolivoAppState& app, int command, const MakeKindSteps& steps);

// ID_WIZARD, the new book.
struct NewBookSteps
{
    std::function<int()> entryCount;
    std::function<void(int tip)> askSave;
    std::function<bool(int& mode)> runWizard;
    std::function<void()> uploadNow;
    // The pending files become import items of the command thread.
    std::function<void(std::vector<std::wstring>& files)> importFiles;
};
void RunNewBookCommand(CFolivoAppState& app, const NewBookSteps& steps);

// Files dropped on the main window. True when they were handed to the import
// (the book has a name); false when the user was told to set the book up
// first and the new-book wizard runs, or when nothing dropped was a file or a
// folder. Pipes, devices and sockets (also behind a link) are refused with a
// message each, before anything else.
struct DropSteps
{
    std::function<void()> makeDataFolder;
    std::function<void(const std::wstring& text)> tell;
    std::function<void()> runNewBook;
    std::function<void(std::vector<std::wstring>& files)> importFiles;
};
bool DropFiles(CFolivoAppState& app, const std::vector<std::wstring>& files, const DropSteps& steps);

// ID_RESTORE_DEFAULTS. The defaults come back only once the book is saved or
// the user has agreed to lose it; true when the program is to restart.
struct RestoreSteps
{
    std::function<int()> entryCount;
    // An OK/Cancel box; true for OK.
    std::function<bool(const std::wstring& text)> confirm;
    // The save command; true when it wrote the project.
    std::function<bool()> save;
    // Yes/No: lose the unsaved book; true for Yes.
    std::function<bool(const std::wstring& text)> confirmDiscard;
};
bool RunRestoreDefaults(CFolivoAppState& app, const RestoreSteps& steps);

} // namespace folivo
