// What the editor's views may load for a page: a page of someone else's
// project must not make the program fetch from this machine, its local
// networks or its files (and so reach a local service, or show and keep what
// it finds there). Web connections go through the guard proxy
// (platform/html/LocalGuardProxy.h), which judges a host by the addresses its
// name resolves to; WebKit's content rules block file: loads before they
// start.
//
// Thread rules: UI thread only.
#pragma once

#include <string>
#include <vector>

class wxWebView;

namespace editor
{

// The content rules: file: loads outside `allowedFolders` are blocked, and
// every web load when the web connections are not guarded.
std::string LocalResourceRules(const std::vector<std::wstring>& allowedFolders, bool webGuarded);

// Guards `web`'s connections (the proxy setting is the web context's: it holds
// for every view of the program) and puts the rules on it (compiled once per
// set of folders and kept in the user's cache). Waits for the compilation;
// false when the guard or the rules could not be put in place (a view
// without the guard loads nothing from the web).
bool BlockLocalResources(wxWebView* web, const std::vector<std::wstring>& allowedFolders);

} // namespace editor
