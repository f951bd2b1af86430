// The format bar's fixed tables.
#include "folivo/editor/frame/FormatTables.h"

#include <cwchar>
#include <cwctype>

#include "folivo/editor/EditCommands.h"
#include "platform/text/TextParts.h"

namespace editor
{

// Supplies the format bar's colour and block-format data and converts between it and what the page
// speaks. Colour bytes leave as "#rrggbb" text; the page's name for the caret's block comes in, is
// matched to a tag, and that tag decides which menu item is checked. The menu builder hands its
// items over a single time, so whoever receives them has to keep them.
const NamedColour kColourTable[kColourCount] = {
    {L"Black", 0, 0, 0},
    {L"Brown", 165, 42, 0},
    {L"Dark Olive Green", 0, 64, 64},
    {L"Dark Green", 0, 85, 0},
    {L"Dark Teal", 0, 0, 94},
    {L"Dark Blue", 0, 0, 139},
    {L"Indigo", 75, 0, 130},
    {L"Gray-80%", 40, 40, 40},
    {L"Dark Red", 139, 0, 0},
    {L"Orange", 255, 104, 32},
    {L"Dark Yellow", 139, 139, 0},
    {L"Green", 0, 147, 0},
    {L"Teal", 56, 142, 142},
    {L"Blue", 0, 0, 255},
    {L"Blue-Gray", 123, 123, 192},
    {L"Gray-50%", 102, 102, 102},
    {L"Red", 255, 0, 0},
    {L"Light Orange", 255, 173, 91},
    {L"Lime", 50, 205, 50},
    {L"Sea Green", 60, 179, 113},
    {L"Aqua", 51, 204, 204},
    {L"Light Blue", 125, 158, 192},
    {L"Violet", 128, 0, 128},
    {L"Gray-40%", 127, 127, 127},
    {L"Pink", 255, 192, 203},
    {L"Gold", 255, 215, 0},
    {L"Yellow", 255, 255, 0},
    {L"Bright Green", 0, 255, 0},
    {L"Turquoise", 0, 255, 255},
    {L"Sky Blue", 0, 204, 255},
    {L"Plum", 234, 128, 102},
    {L"Gray-25%", 192, 192, 192},
    {L"Rose", 255, 228, 225},
    {L"Tan", 255, 254, 153},
    {L"Light Yellow", 255, 255, 224},
    {L"Light Green ", 204, 255, 204},
    {L"Light Turquoise", 204, 255, 255},
    {L"Pale Blue", 153, 204, 255},
    {L"Lavender", 204, 153, 255},
    {L"White", 255, 255, 255},
};

std::wstring ColourHex(unsigned char red, unsigned char green, unsigned char blue)
{
    // Eight characters are exactly '#', six digits and the terminating null. Each byte prints as
    // two digits, so Orange (255, 104, 32) becomes "#ff6820".
    wchar_t text[8];
    std::swprintf(text, 8, L"#%02x%02x%02x", red, green, blue);
    return text;
}

const std::vector<BlockFormat>& BlockFormats()
{
    // Position decides the command id: entry i gets kBlockFormatFirst + i, so inserting or moving
    // an entry changes the ids of those behind it.
    static const std::vector<BlockFormat> formats = {
        {L"普通", L"div"},       {L"段落", L"p"},         {L"标题 1", L"h1"},
        {L"标题 2", L"h2"},      {L"标题 3", L"h3"},      {L"标题 4", L"h4"},
        {L"标题 5", L"h5"},      {L"标题 6", L"h6"},      {L"已编排格式", L"pre"},
        {L"地址", L"address"},   {L"引用", L"blockquote"},
    };
    return formats;
}

std::wstring NormaliseBlockTag(const std::wstring& value)
{
    const std::wstring lower = plat::Lower(value);
    // Tags are compared in lower case, display names exactly: "H1" and "标题 1" both give "h1". An
    // unknown value gives "".
    for (const BlockFormat& f : BlockFormats())
        if (lower == f.tag || value == f.name)
            return f.tag;
    return {};
}

std::optional<std::vector<BlockFormatItem>> BlockFormatMenu::TryBuild(bool editorPresent,
                                                                      const std::wstring* currentTag)
{
    // A missing editor or answer leaves m_built false, so a later call can still succeed. An empty
    // answer is different: it builds the menu with nothing checked.
    if (m_built || !editorPresent || !currentTag)
        return std::nullopt;
    const std::wstring current = NormaliseBlockTag(*currentTag);
    std::vector<BlockFormatItem> items;
    const std::vector<BlockFormat>& formats = BlockFormats();
    // The second condition keeps ids inside the reserved range should the table outgrow it.
    for (size_t i = 0; i < formats.size() && kBlockFormatFirst + static_cast<int>(i) <= kBlockFormatLast; ++i)
        items.push_back({kBlockFormatFirst + static_cast<int>(i), formats[i].name, current == formats[i].tag});
    m_built = true;
    return items;
}

} // namespace editor
