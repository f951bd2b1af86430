#include "folivo/editor/ResourceFilter.h"

#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"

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

std::string LocalResourceRules(const std::vector<std::wstring>& allowedFolders)
{
    // Hosts as the URL parser leaves them: "2130706433" and "0x7f.1" are
    // "127.0.0.1" by then. The expressions know no "|": one rule per form.
    static const char* const hosts[] = {
        "127\\\\.",  "10\\\\.",        "192\\\\.168\\\\.", "172\\\\.1[6-9]\\\\.", "172\\\\.2[0-9]\\\\.",
        "172\\\\.3[01]\\\\.", "169\\\\.254\\\\.", "0\\\\.", "100\\\\.6[4-9]\\\\.", "100\\\\.[7-9][0-9]\\\\.",
        "100\\\\.1[01][0-9]\\\\.", "100\\\\.12[0-7]\\\\.", "\\\\[", "localhost[:/]", "[^/]*\\\\.localhost[:/]",
    };
    std::string rules = "[";
    for (const char* host : hosts)
        rules += Rule(std::string("^[a-z]+://([^/]*@)?") + host, "block") + ",";
    rules += Rule("^file:", "block");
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

bool BlockLocalResources(wxWebView* web, const std::vector<std::wstring>& allowedFolders)
{
    auto* native = static_cast<WebKitWebView*>(web->GetNativeBackend());
    if (!native)
        return false;
    const std::string rules = LocalResourceRules(allowedFolders);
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
    return true;
}

} // namespace editor
