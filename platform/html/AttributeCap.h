// A cap on the attributes of one element, applied to a page's text before it
// is parsed: libxml2 checks each attribute against all earlier ones of its
// element, so an element with a hundred thousand of them takes minutes.
//
// Thread rules: any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace plat::html
{

// More than any real page puts on one element.
constexpr std::size_t kMaxAttributesPerElement = 512;

// Start tags of `html` with more than `maxAttributes` attributes keep their
// first `maxAttributes`; the rest of such a tag up to its ">" goes, and
// nothing else changes (comments are passed over). False, with `out`
// untouched, when no tag had too many.
bool CapAttributes(std::string_view html, std::size_t maxAttributes, std::string& out);

} // namespace plat::html
