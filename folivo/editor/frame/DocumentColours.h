// The colours a page uses, for the colour popup's "Document's Colors"
// section: text and background colours from the page's attributes (color,
// bgcolor) and style rules (color, background-color, background), written
// as "#rgb", "#rrggbb" or "rgb(r, g, b)", in the order they first appear.
//
// Thread rules: any thread (plain text work).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace editor
{

// At most `limit` colours as 0xRRGGBB, each once.
std::vector<uint32_t> DocumentColours(const std::wstring& html, size_t limit);

} // namespace editor
