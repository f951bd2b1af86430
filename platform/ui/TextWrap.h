// Breaking a prompt's text into lines that fit a width. wxStaticText::Wrap
// breaks only at blanks, so a Chinese sentence (which has none) ran off the
// dialog's edge; here a line may also break before or after any CJK
// character, and a word without a break point is cut where it must be.
//
// Thread rules: any thread (the measuring function decides).
#pragma once

#include <functional>
#include <string>

namespace plat::ui
{

// `measure` gives the pixel width of a piece of text. CR LF and lone CR count
// as line ends; the result ends its lines with LF only.
std::wstring WrapText(const std::wstring& text, int width,
                      const std::function<int(const std::wstring&)>& measure);

} // namespace plat::ui
