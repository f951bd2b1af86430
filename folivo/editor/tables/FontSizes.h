// Font sizes in pixels. The page's own size command knows only the seven
// sizes of the FONT element; the editor applies size 7 and then turns every
// FONT it made into an inline CSS size in pixels, and reads the size at the
// caret back in pixels (a FONT's CSS size, else its size attribute, else the
// page's default from its embedded style sheet, else 16).
//
// Thread rules: works on one document of the caller's thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/html/HtmlDocument.h"

namespace editor::tables
{

using plat::html::Element;

// Inline wrappers the size operations look through.
extern const wchar_t kInlineTagList[];

// The pixel size of a FONT size attribute 1..7; 0 for anything else.
int HtmlFontSizeToPx(int size);
// "14px".
std::wstring PixelSizeText(unsigned pixels);

// The element itself or its nearest ancestor whose "<TAG>" is not in `list`.
Element SkipAncestorsInList(Element e, const std::wstring& list);

// Every FONT with a size attribute in `e` (itself included) loses the
// attribute and takes `sizeText` as its inline font size.
void ConvertFontSizes(Element e, const std::wstring& sizeText);

// One element on the way from the caret up: its tag, its inline CSS font size
// and its size attribute.
struct FontProbe
{
    std::wstring tag;
    std::wstring cssFontSize;
    std::wstring sizeAttribute;
};

// The probes from `e` up to the document's root.
std::vector<FontProbe> ProbeChain(Element e);

// The size in pixels at the first probe: the nearest FONT (past inline
// wrappers) with a usable CSS size or size attribute 1..7, else `defaultPx`.
int FontSizeFromChain(const std::vector<FontProbe>& chain, int defaultPx);

// The page default from the BODY rule's font-size text of the embedded style
// sheet: its pixels, or 16 when missing or below 4.
int DefaultFontSizeFromCss(const std::wstring& bodyFontSize);

// The font-size of the BODY rule in the first STYLE element of the document,
// "" when none.
std::wstring BodyRuleFontSize(plat::html::Document& doc);

// The size at the element holding the caret (or the page's default when
// none does).
int QueryFontSizePx(plat::html::Document& doc, Element caret);

// The attribute the editor puts on the FONT elements its size command made.
extern const wchar_t kNewFontMark[];

// Over a page text whose new FONT elements carry kNewFontMark: those (and the
// sized FONT elements inside them) take `pixels` as their CSS size and are
// tagged to be selected again after the reload; nothing when none is tagged.
std::optional<std::wstring> ApplyFontSizeOnPage(const std::wstring& pageHtml, unsigned pixels);

// Reads the editor's probe text: the BODY rule's font-size on the first line,
// then one "TAG<tab>css size<tab>size attribute" line per element upwards.
std::vector<FontProbe> ParseFontProbe(const std::wstring& text, std::wstring& bodyFontSize);

} // namespace editor::tables
