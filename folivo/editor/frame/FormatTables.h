// The format bar's fixed tables: the 40 named colours of the colour popups
// (8 to a row) and the block formats (a display name and the tag the page's
// formatBlock command takes), and the rule that builds the block-format menu.
//
// Thread rules: constant data, any thread; BlockFormatMenu belongs to its bar.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace editor
{

struct NamedColour
{
    const wchar_t* name;
    unsigned char red, green, blue;
};

constexpr int kColourCount = 40;
constexpr int kColourColumns = 8;
extern const NamedColour kColourTable[kColourCount];

// "#rrggbb" in lower-case hex, as the colour commands take it.
std::wstring ColourHex(unsigned char red, unsigned char green, unsigned char blue);

struct BlockFormat
{
    const wchar_t* name; // shown in the menu
    const wchar_t* tag;  // formatBlock's value, lower case
};
extern const std::vector<BlockFormat>& BlockFormats();

// The block-format menu: item i has command id 200 + i. It is built only
// when every step worked (an editor to ask, the page answering which format
// the caret is in), so an early attempt before any page was loaded leaves no
// dead menu behind: the next update tries again.
struct BlockFormatItem
{
    int id;
    std::wstring name;
    bool checked;
};

class BlockFormatMenu
{
public:
    // `currentTag` is the page's answer for the caret's block (null when the
    // editor is missing or could not answer). Returns the items once, when
    // they are built; nothing before and after.
    std::optional<std::vector<BlockFormatItem>> TryBuild(bool editorPresent,
                                                         const std::wstring* currentTag);
    bool Built() const { return m_built; }

private:
    bool m_built = false;
};

// The format at the caret as the page names it ("h1", "div", "" or a
// display name some engines give) matched to a tag of the table, or "".
std::wstring NormaliseBlockTag(const std::wstring& value);

} // namespace editor
