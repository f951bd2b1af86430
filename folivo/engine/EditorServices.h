// What the book engine uses of the HTML editor and the other views that show a
// page: opening a page, inserting HTML, the source view's text, and the edit
// operations of the active view. The editor implements these with wx; the
// tests with fakes.
//
// Thread rules: the UI thread only.
#pragma once

#include <optional>
#include <string>

// A page's text with the page file it was loaded from. The text is written
// back only into that file: a page read while another one was coming (or a
// text that came from no page file, empty path) is never saved over an
// entry's page.
struct PageText
{
    std::wstring pagePath;
    std::wstring html;
    // The text is the page file's as it was shown, untouched by the user
    // since: only the view's way of writing HTML differs, and the file needs
    // no write.
    bool untouched = false;
};

// The edit operations of a view, called directly instead of faking keys.
class IEditCommands
{
public:
    virtual ~IEditCommands() = default;
    virtual void SelectAll() = 0;
    // As Ctrl+V in the view, the editor's paste of Word content included.
    virtual void Paste() = 0;
    virtual void Copy() = 0;
    virtual void Cut() = 0;
    virtual void Undo() = 0;
    virtual void Redo() = 0;
};

namespace editor
{

// The editor's notification codes (IHtmlEditor::NotifyFrame, the main
// window's WM_EDITOR_NOTIFY): the editor sends them, and so does the engine
// when it changes the page itself.
enum : int
{
    kNotifyFirstSettled = 5000,
    kNotifyChanged = 5001, // the page changed
    kNotifyLostFocus = 5002,
    kNotifyApplyStyle = 5003, // a page was cleaned: the style sheet and margins go on it
    kNotifySettled = 5004,
};

} // namespace editor

// The WYSIWYG editor CHtmlEditor.
class IHtmlEditor
{
public:
    virtual ~IHtmlEditor() = default;
    // Remembers the address, clears the document and loads the address.
    virtual void OpenPage(const std::wstring& url) = 0;
    // The edited page as HTML.
    virtual std::wstring GetPageHtml() = 0;
    // The edited page with the page file its load came from; nothing when
    // the page shown changed while it was read (the text's file is then
    // unknown). A view that keeps no page file gives a text of no file.
    virtual std::optional<PageText> GetShownPage() { return PageText{{}, GetPageHtml()}; }
    // Puts an HTML fragment at the caret.
    virtual void InsertHtml(const std::wstring& fragment) = 0;
    // The editor notification (editor::kNotify...) to the editor's frame and
    // the main frame.
    virtual void NotifyFrame(int code, int flag) = 0;
    // Loads a page text read from `pagePath` (remembered as the page last
    // shown; pictures relative to it resolve against it).
    virtual void SetPageHtml(const std::wstring& pagePath, const std::wstring& html)
    {
        (void)pagePath;
        (void)html;
    }
    // The same for a text just read from the page file `pagePath`: until the
    // user changes it, GetShownPage reports it untouched.
    virtual void ShowPageFile(const std::wstring& pagePath, const std::wstring& html)
    {
        SetPageHtml(pagePath, html);
    }
};

// The HTML source view CSourceView: its text is the page's HTML.
class ISourceView
{
public:
    virtual ~ISourceView() = default;
    virtual void SetText(const std::wstring& text) = 0;
    virtual std::wstring GetText() = 0;
    // The text of the page file `pagePath` (empty: of no page file).
    virtual void SetPageText(const std::wstring& pagePath, const std::wstring& text)
    {
        (void)pagePath;
        SetText(text);
    }
    // The text with the page file it belongs to.
    virtual PageText GetShownPage() { return PageText{{}, GetText()}; }
};

// The results bar CResultsBar: a read-only edit of search results.
class IResultsBar
{
public:
    virtual ~IResultsBar() = default;
    // Shows the bar (a docking pane of the main frame).
    virtual void Show() = 0;
    // Appends `line` at the end of the edit and scrolls to it.
    virtual void AppendLine(const std::wstring& line) = 0;
    // Empties the bar: it holds the hits of the last listing search only.
    virtual void Clear() {}
};

// The hidden rich-edit view CJarContentView, which takes pasted Word content
// off the clipboard for the converter.
class IRichContentView
{
public:
    enum class Content
    {
        None,    // nothing that the paste converts (only text or HTML, say)
        Rtf,     // rich text, kept as the clipboard's bytes
        Picture, // a picture, and nothing else, on the clipboard
    };
    virtual ~IRichContentView() = default;
    // Empties the view and takes the clipboard's rich text, or its picture
    // when the clipboard holds nothing else.
    virtual Content TakeClipboard() = 0;
    // Writes the rich text taken, unchanged; false when the file cannot be
    // written (nothing is written then).
    virtual bool SaveRtfFile(const std::wstring& path) = 0;
    // Writes the picture taken as PNG to `path`, which must not exist yet;
    // false when it exists or cannot be written.
    virtual bool SavePicture(const std::wstring& path) = 0;
};

class IEditorServices
{
public:
    virtual ~IEditorServices() = default;
    virtual IHtmlEditor* FindHtmlEditor() = 0;
    virtual ISourceView* FindSourceView() = 0;
    // The active view of a frame (0 the main frame, 1 the editor frame, 2 the
    // list frame), or null.
    virtual IEditCommands* GetFrameActiveView(int frame) = 0;
    // The results bar, or null. The shell must override it; the default has none.
    virtual IResultsBar* FindResultsBar() { return nullptr; }
    // The web tab: shows `url` (an entry's source address) in the web view
    // and the editor frame's address box. False when there is no web view.
    virtual bool ShowWebSource(const std::wstring& url)
    {
        (void)url;
        return false;
    }
    // The view that takes pasted Word content, or null.
    virtual IRichContentView* FindJarContentView() { return nullptr; }
};
