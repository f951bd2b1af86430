// The frame's own steps in the live page, each one script call with its
// values as JSON literals: the page's flat text and selecting a span of it
// (to select a search hit), inserting a picture or a link, applying a colour
// or a block format.
//
// Thread rules: the UI thread only.
#pragma once

#include <string>

class CHtmlEditor;

namespace editor
{

// The body's text as the frame searches it: the text nodes in document
// order, blocks separated by a line break.
std::wstring PageFlatText(CHtmlEditor& editor);
// Selects [start, end) of that text and scrolls it into view.
bool SelectFlatSpan(CHtmlEditor& editor, const std::wstring& flatText, size_t start, size_t end);
// The n-th occurrence (from 1) of `text` in the page, matched as the page
// search counts its hits, becomes the selection. False when there are fewer.
bool SelectNthOccurrence(CHtmlEditor& editor, const std::wstring& text, int n);

// A page command with a value (execCommand); true when the page ran it.
bool ExecPageCommand(CHtmlEditor& editor, const std::string& name, const std::wstring& value);
// A link to `href` over the selection, or its address as the link's text
// at the caret when nothing is selected.
bool InsertLink(CHtmlEditor& editor, const std::wstring& href);
bool InsertPicture(CHtmlEditor& editor, const std::wstring& src);

// The same steps as scripts to run without waiting (a timer must never wait
// for the page: the wait would run other handlers inside it).
std::string FlatTextScript();
std::string SelectSpanScript(const std::wstring& flatText, size_t start, size_t end);

// The frame's own script, put into every page the editor loads: the steps
// above, and a listener that reports on every caret move the caret's font
// size in pixels and its block format, as a message of kind "frameCaret"
// with the string fields "px", "block" and "ok" ("1" when the page can
// apply a block format there).
extern const char kFramePageScript[];

// One string field of a flat JSON object, "" when missing.
std::wstring JsonStringField(const std::wstring& json, const std::wstring& name);

} // namespace editor
