// The global font that the book-settings page chooses for every chapter page:
// the texts the page shows for a choice. The choice itself is the chapter
// font record the main frame's WM_APPLY_FONT handler reads; all zero means
// that no font was chosen.
//
// Thread rules: any thread (plain data).
#pragma once

#include "folivo/shell/ChapterFont.h"

#include <array>
#include <string>

namespace folivo
{

bool IsNoFont(const ChapterFontChoice& choice);

// The six result texts of the page, in the order of its statics 1123 to 1128:
// face, colour name (one of sixteen, else empty), size "%dpx", "粗斜体" /
// "斜体" / "粗体" / empty, "删除线" when struck out, "下划线" when underlined.
std::array<std::wstring, 6> FontResultTexts(const ChapterFontChoice& choice);

} // namespace folivo
