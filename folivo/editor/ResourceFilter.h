// What the editor's view may load for a page: a page of someone else's
// project must not make the program fetch from this machine, its local
// networks or its files (and so reach a local service, or show and keep what
// it finds there). WebKit's content rules block such loads before they start.
//
// Thread rules: UI thread only.
#pragma once

#include <string>
#include <vector>

class wxWebView;

namespace editor
{

// The content rules: loads from loopback, private, link-local and shared
// addresses, IPv6 literals and "localhost" are blocked, and file: loads
// outside `allowedFolders`.
std::string LocalResourceRules(const std::vector<std::wstring>& allowedFolders);

// Puts the rules on `web` (compiled once per set of folders and kept in the
// user's cache). Waits for the compilation; false when the rules could not be
// put in place.
bool BlockLocalResources(wxWebView* web, const std::vector<std::wstring>& allowedFolders);

} // namespace editor
