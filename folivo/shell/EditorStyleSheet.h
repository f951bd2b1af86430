// The program's style sheet and page margins on the page in the editor: a
// head without a link gets a link to <program folder>/html/style.css; a
// head that has one gets its last link's relative address made absolute, so
// the sheet is found wherever the page is shown; the body gets a top margin
// of 2 and a left margin of 3. The main frame does this whenever the editor
// reports a cleaned page (notification 5003), for the load that was cleaned.
//
// Thread rules: the UI thread only (the apply works on the editor's page).
#pragma once

#include <optional>
#include <string>

class CHtmlEditor;

namespace folivo
{

// The addresses the apply works with.
struct StyleSheetPlaces
{
    std::wstring sheet;      // the program's style sheet, as a file address
    std::wstring rootPrefix; // put before an address that begins with "/"
    std::wstring pagePrefix; // put before any other relative address
};

// `lastUrl` is the address of the page the editor shows ("" for none).
StyleSheetPlaces StyleSheetPlacesFor(const std::wstring& appDir, const std::wstring& lastUrl);

// The address a link keeps: one holding ":" stays, one beginning with "/"
// gets the root prefix, any other the page's folder.
std::wstring AbsoluteLinkHref(const std::wstring& href, const StyleSheetPlaces& places);

// What the apply does to a page's head, from what the head holds.
struct StyleSheetChange
{
    enum class Kind
    {
        None,       // the head stays
        InsertLink, // a link to the program's sheet becomes the head's last child
        SetHref,    // the last link's address becomes `href`
    } kind = Kind::None;
    std::wstring href;
};
// `headHasLinkText`: the head's HTML holds "<LINK" (any case);
// `lastLinkHref`: the address of the head's last direct LINK child, none when
// it has no such child.
StyleSheetChange DecideStyleSheetChange(bool headHasLinkText,
                                        const std::optional<std::wstring>& lastLinkHref,
                                        const StyleSheetPlaces& places);

// Applies the sheet and the margins to the page of editor load `load`; does
// nothing when that load is no longer the one shown (the page was replaced
// or is being replaced). Never reloads the page. True when it was applied.
bool ApplyEditorStyleSheet(CHtmlEditor& editor, long load, const std::wstring& appDir);

} // namespace folivo
