// Link and picture addresses from outside text (pages, documents, the link
// dialogs): the one reading of which of them run script or carry their own
// content. Blanks and control characters inside an address do not hide its
// scheme ("java\tscript:" is "javascript:"), as browsers drop them too.
//
// Thread rules: pure functions; any thread.
#pragma once

#include <string>
#include <string_view>

namespace plat
{

// The address without blanks and control characters, in lower case.
std::wstring FlatAddress(std::wstring_view address);

// A javascript: or vbscript: address: it runs script where it is followed.
bool IsScriptAddress(std::wstring_view address);

// An address a link or picture in a page must not have: a script address or
// a data: address (which brings its own content, script included).
bool IsRefusedLinkAddress(std::wstring_view address);

// An address that a picture would be fetched from over the network: http:,
// https:, ftp: or one that takes the page's scheme ("//host/...").
bool IsNetworkAddress(std::wstring_view address);

} // namespace plat
