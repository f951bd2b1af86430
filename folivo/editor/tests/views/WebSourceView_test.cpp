// The web tab (来源) of someone else's project: a source address that is this
// machine's own network address, in its IPv4 and IPv4-mapped IPv6 forms, or
// a link-local address with a zone, loads nothing from there, and the tab says
// why in the program's language.
#include "folivo/editor/WebSourceView.h"

#include "platform/codepage/CodePage.h"
#include "testsupport/LoopbackServer.h"
#include "testsupport/NetworkAddress.h"
#include "testsupport/XInput.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/webview.h>

namespace
{

TEST(WebSourceView, ThisMachinesNetworkAddressIsRefusedWithAPageThatSaysSo)
{
    ASSERT_DISPLAY();
    const std::string own = testsupport::NetworkAddress();
    ASSERT_FALSE(own.empty()) << "this test needs a network interface besides loopback";
    loopback::CLoopbackServer listener(own);
    listener.SetDefault(loopback::Reply("200 OK", "<html><body>OWN PAGE</body></html>",
                                        "Content-Type: text/html\r\n"));
    const std::string port = std::to_string(listener.Port());

    auto* frame = new wxFrame(nullptr, wxID_ANY, "web tab", wxPoint(0, 0), wxSize(800, 600));
    auto* view = new CWebSourceView(frame);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(view, 1, wxEXPAND);
    frame->SetSizer(sizer);
    frame->Show();
    auto pageText = [&]
    {
        wxString text;
        view->WebView()->RunScript("document.body ? document.body.innerText : ''", &text);
        return text.ToStdWstring();
    };
    const std::wstring refusal = L"为安全起见不予打开";
    // A link-local address with its zone, which WebKit itself cannot load,
    // is refused in the same words.
    for (const std::string& url : {"http://" + own + ":" + port + "/source.htm",
                                   "http://[::ffff:" + own + "]:" + port + "/source.htm",
                                   "http://[fe80::1%25eth0]:" + port + "/source.htm"})
    {
        SCOPED_TRACE(url);
        view->Navigate(L"");
        EXPECT_TRUE(xinput::WaitUntil([&] { return pageText().find(refusal) == std::wstring::npos; }));
        view->Navigate(plat::Utf8ToWide(url));
        EXPECT_TRUE(xinput::WaitUntil(
            [&]
            {
                const std::wstring text = pageText();
                return text.find(refusal) != std::wstring::npos || text.find(L"OWN PAGE") != std::wstring::npos;
            }));
        EXPECT_NE(pageText().find(refusal), std::wstring::npos) << plat::WideToUtf8(pageText());
    }
    for (const auto& request : listener.Requests())
        ADD_FAILURE() << "fetched from this machine: " << request.requestLine;
    EXPECT_EQ(listener.Connections(), 0);
    frame->Destroy();
    wxtest::Pump();
}

} // namespace
