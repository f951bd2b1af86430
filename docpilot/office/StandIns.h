// Characters that the office's HTML import drops, and the stand-ins that carry
// them through it.
//
// LibreOffice's HTML import takes a character whose code point ends in 0000 to
// 001F (U+10000..U+1001F, U+20000..U+2001F, ... U+100000..U+10001F) for a
// control character and drops it, whether the page holds it as a character or
// as a numeric reference. A page that holds any is handed over with each such
// character in its text replaced by a reference to a private-use character
// that appears nowhere in the page nor in `taken`; the office keeps those, and
// the caller puts the real characters back in the document afterwards.
//
// In the address of a link or a picture (href, src) such a character becomes
// the URL escapes of its UTF-8 bytes instead, which name the same address.
// Other attribute values stay as they are (a Word book keeps none of them).
//
// The page is read as every page file is (plat::html::DecodePageText). One
// with a byte-order mark keeps its encoding; any other (UTF-8 without a mark,
// GBK, GB18030 and the like) is handed over as UTF-16 with a mark.
//
// Thread rules: none (pure functions).
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace office
{

// True for a character the office's HTML import drops.
bool DroppedByHtmlImport(char32_t c);

struct StandInPage
{
    std::string bytes;                     // the page to hand over
    std::map<char32_t, char32_t> standIns; // stand-in -> the character it carries
};

// The page with stand-ins, or nothing when it holds no character the import
// drops (or no stand-in is free, which takes thousands of different ones).
std::optional<StandInPage> WithStandIns(std::string_view page, const std::set<char32_t>& taken);

} // namespace office
