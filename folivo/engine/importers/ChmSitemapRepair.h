// The repair of a help book's contents file (its sitemap) into XML that the
// sitemap import can read: the text is cut to its outermost list, and a file
// whose items are not closed gets its "</LI>" tags, nested lists inside the
// items they belong to.
//
// Thread rules: pure functions; any thread.
#pragma once

#include <string>

namespace importers
{

std::wstring RepairSitemap(std::wstring text);

} // namespace importers
