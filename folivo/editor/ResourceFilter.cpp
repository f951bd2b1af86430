#include "folivo/editor/ResourceFilter.h"

#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"
#include "platform/html/LocalGuardProxy.h"

#include <wx/webview.h>

#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <string_view>

namespace editor
{

namespace
{

// A text for a content rule's expression and a JSON string at once.
std::string Escaped(const std::string& text)
{
    std::string out;
    for (const char c : text)
    {
        if (std::string_view(".*+?^$[](){}|").find(c) != std::string_view::npos)
            out += "\\\\";
        else if (c == '\\' || c == '"')
            out += "\\\\\\";
        out += c;
    }
    return out;
}

std::string Rule(const std::string& filter, const char* action)
{
    return "{\"trigger\":{\"url-filter\":\"" + filter + "\"},\"action\":{\"type\":\"" + action +
           "\"}}";
}

} // namespace

std::string LocalResourceRules(const std::vector<std::wstring>& allowedFolders, bool webGuarded)
{
    std::string rules = "[" + Rule("^file:", "block");
    // Without the proxy nothing tells a local host from another: no web
    // load at all. (The expressions know no "|": one rule per scheme.)
    if (!webGuarded)
        rules += "," + Rule("^https?:", "block") + "," + Rule("^wss?:", "block");
    for (const std::wstring& folder : allowedFolders)
    {
        if (folder.empty())
            continue;
        std::wstring url = plat::PathToFileUrl(folder);
        if (url.back() != L'/')
            url += L'/';
        rules += "," + Rule("^" + Escaped(plat::WideToUtf8(url)), "ignore-previous-rules");
    }
    return rules + "]";
}

namespace
{

// Every web connection of the views goes through the guard proxy, which
// judges a host by the addresses its name resolves to. The setting holds for
// the web context's network session, shared by the program's views.
bool GuardWebConnections(WebKitWebView* view)
{
    const plat::html::LocalGuardProxy& proxy = plat::html::LocalGuardProxy::Shared();
    if (proxy.Port() <= 0)
        return false;
    WebKitWebsiteDataManager* manager = webkit_web_view_get_website_data_manager(view);
    if (!manager)
        return false;
    WebKitNetworkProxySettings* settings =
        webkit_network_proxy_settings_new(proxy.Uri().c_str(), nullptr);
    webkit_website_data_manager_set_network_proxy_settings(manager, WEBKIT_NETWORK_PROXY_MODE_CUSTOM,
                                                           settings);
    webkit_network_proxy_settings_free(settings);
    return true;
}

} // namespace

bool BlockLocalResources(wxWebView* web, const std::vector<std::wstring>& allowedFolders)
{
    auto* native = static_cast<WebKitWebView*>(web->GetNativeBackend());
    if (!native)
        return false;
    const bool guarded = GuardWebConnections(native);
    const std::string rules = LocalResourceRules(allowedFolders, guarded);
    const std::string store = std::string(g_get_user_cache_dir()) + "/Folivo/content-rules";
    WebKitUserContentFilterStore* filters = webkit_user_content_filter_store_new(store.c_str());
    // One compiled set per text of rules.
    const std::string id = "local-" + std::to_string(std::hash<std::string>()(rules));
    GBytes* source = g_bytes_new(rules.data(), rules.size());
    struct Pending
    {
        bool done = false;
        WebKitUserContentFilter* filter = nullptr;
    } pending;
    webkit_user_content_filter_store_save(
        filters, id.c_str(), source, nullptr,
        [](GObject* object, GAsyncResult* result, gpointer data)
        {
            auto* p = static_cast<Pending*>(data);
            GError* error = nullptr;
            p->filter = webkit_user_content_filter_store_save_finish(
                WEBKIT_USER_CONTENT_FILTER_STORE(object), result, &error);
            if (error)
                g_error_free(error);
            p->done = true;
        },
        &pending);
    // The view must not show a page before its rules hold.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!pending.done && std::chrono::steady_clock::now() < end)
        g_main_context_iteration(nullptr, TRUE);
    g_bytes_unref(source);
    g_object_unref(filters);
    if (!pending.filter)
        return false;
    webkit_user_content_manager_add_filter(webkit_web_view_get_user_content_manager(native),
                                           pending.filter);
    webkit_user_content_filter_unref(pending.filter);
    return guarded;
}

} // namespace editor
