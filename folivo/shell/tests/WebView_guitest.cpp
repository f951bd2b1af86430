// The web view and the status-bar advert driven as a user drives them: links
// clicked with real X input (xdotool) on the test's own display.
#include "testsupport/XInput.h"
#include "testsupport/ScreenGrab.h"

#include "folivo/shell/StatusAdvertLinks.h"
#include "folivo/shell/WebView.h"
#include "platform/fs/Path.h"
#include "testsupport/Shot.h"

#include <wx/frame.h>
#include <wx/hyperlink.h>
#include <wx/image.h>
#include <wx/statusbr.h>
#include <wx/utils.h>
#include <wx/webview.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace folivo;

namespace
{

// Clicks real links in the web view and in the status-bar advert and checks which of them reach
// the program. The fixture puts a web view in a frame and gives it a host that records the calls
// it gets; tests load a page, ask it where an element lies and click there. The advert tests hand
// in their own request function and launcher, so no site is asked and no browser starts. Page
// loads, clicks and replies arrive through the event loop, so a test has to pump between an action
// and its check.
const std::wstring kSite = L"https://www.example.com";


bool WaitFor(const std::function<bool()>& done)
{
    return xinput::WaitUntil(done);
}

// The ASSERT leaves only this helper, so after a failed xdotool call the test is marked as failed
// but carries on.
void Xdo(const std::string& args)
{
    ASSERT_TRUE(xinput::Send(args)) << "xdotool " << args;
}

// Keeps what the view passes on, by kind of call. A login link on one of our pages is recorded
// twice, once in links and once in logins.
struct RecordingHost : IWebViewHost
{
    std::vector<AppLink> links;
    int logins = 0;
    std::vector<std::pair<int, std::wstring>> named;
    std::wstring imagePath;
    void OnAppLink(CWebView&, const AppLink& link) override { links.push_back(link); }
    void OnLoginForUpload(CWebView&) override { ++logins; }
    void OnNamedCommand(CWebView&, int id, const std::wstring& file) override { named.emplace_back(id, file); }
    void OnImagePath(CWebView&, const std::wstring& path) override { imagePath = path; }
};

struct WebFixture : ::testing::Test
{
    RecordingHost host;
    wxFrame* frame = nullptr;
    CWebView* view = nullptr;
    // The address of the last page reported as loaded. Load empties it and then waits for it.
    std::wstring loaded;

    void SetUp() override
    {
        ASSERT_DISPLAY();
        frame = new wxFrame(nullptr, wxID_ANY, "Folivo web view", wxPoint(0, 0), wxSize(800, 600));
        view = new CWebView(frame, 0, {plat::FromFsPath(FOLIVO_SHIPPED_HTML), kSite}, &host);
        view->Browser()->Bind(wxEVT_WEBVIEW_LOADED,
                              [this](wxWebViewEvent& e)
                              {
                                  loaded = e.GetURL().ToStdWstring();
                                  // Skip passes the event on, so handlers bound before this one
                                  // still learn that the page has loaded.
                                  e.Skip();
                              });
        frame->Show();
        frame->Raise();
        wxtest::Pump();
    }
    void TearDown() override
    {
        // The frame is still null when SetUp stopped early for want of a display.
        if (frame)
            frame->Destroy();
        // Destroy only marks a top-level frame for deletion. The pump carries it out while the
        // host, a member of the fixture, still exists.
        wxtest::Pump();
    }

    void Load(const std::wstring& url)
    {
        // Emptied before navigating, so an earlier load of the same page cannot satisfy the wait.
        // Only the file name is compared, because the browser may write the rest of the address
        // differently.
        loaded.clear();
        view->Navigate(url);
        const std::wstring name = plat::FileName(url);
        ASSERT_TRUE(WaitFor([&] { return loaded.find(name) != std::wstring::npos; })) << "page did not load";
        wxtest::Pump();
    }

    // Clicks the middle of the element with the id, as the user would.
    void ClickElement(const std::string& id)
    {
        wxString out;
        // The rectangle is relative to the visible part of the page, so the element must not be
        // scrolled out of view. A left edge of 10 and a width of 41 give 30.5, rounded to 31. The
        // id goes into the script as it is and must not contain a quote.
        ASSERT_TRUE(view->Browser()->RunScript(
            "(function(){var r=document.getElementById('" + id +
                "').getBoundingClientRect();return Math.round(r.left+r.width/2)+','+Math.round(r.top+r.height/2);})()",
            &out));
        long x = 0, y = 0;
        ASSERT_TRUE(out.BeforeFirst(',').ToLong(&x) && out.AfterFirst(',').ToLong(&y)) << out;
        // The page's point counts from the corner of the browser window, while xdotool needs it
        // from the corner of the screen.
        const wxPoint screen = view->Browser()->ClientToScreen(wxPoint(int(x), int(y)));
        Xdo(xinput::PointerTo(screen));
        Xdo("click 1");
    }
};

// This is the same folder that SetUp gives to the view, which is what makes the page one of our
// own.
std::wstring ShippedPage(const char* name)
{
    return plat::PathToFileUrl(plat::FromFsPath(fs::path(FOLIVO_SHIPPED_HTML) / name));
}

} // namespace

TEST_F(WebFixture, AppLinkOfOurPageReachesTheHost)
{
    Load(ShippedPage("upload_step1.html"));
    ClickElement("login");
    // The login comes as a call of its own, besides the general one whose command and parameter
    // are checked next.
    ASSERT_TRUE(WaitFor([&] { return host.logins == 1; }));
    ASSERT_EQ(host.links.size(), 1u);
    EXPECT_EQ(host.links[0].command, APP_LOGIN_FOR_UPLOAD);
    EXPECT_EQ(host.links[0].parameter, L"login");
    // the link was vetoed: the page stays
    EXPECT_NE(view->Browser()->GetCurrentURL().Find("upload_step1.html"), wxNOT_FOUND);
    testshot::Shot(frame, "webview", "upload_step1");
}

TEST_F(WebFixture, ImagePageRoundTripsThroughScripts)
{
    Load(ShippedPage("selimage.htm"));
    // The path has a blank, quotes and Chinese letters, so it comes back unchanged only if Call
    // quotes it properly for the script and the link's text is decoded on the way back.
    ASSERT_TRUE(view->Call("setImg", {L"file:///tmp/封面 \"1\".png"}, nullptr));
    ClickElement("use");
    ASSERT_TRUE(WaitFor([&] { return !host.imagePath.empty(); }));
    EXPECT_EQ(host.imagePath, L"file:///tmp/封面 \"1\".png");
    // a function the page lacks is a failed call, not an error
    EXPECT_FALSE(view->Call("noSuchFunction", {}, nullptr));
}

TEST_F(WebFixture, UploadPageIsFilledAfterLoading)
{
    UploadPageData data{L"我的书<b>", L"me", L"作者", L"25KB", {L"张三", L"z@x.cn", L"李四"}};
    // The view gets a pointer, and the wait below watches the same object change, so the data has
    // to live as long as the view may use it.
    view->SetUploadData(&data);
    // Only number 0 has a text here; for the others, false says that there is none.
    view->SetLangLookup(
        [](int i, std::wstring& text)
        {
            if (i != 0)
                return false;
            text = L"请确认";
            return true;
        });
    Load(ShippedPage("upload_step2.htm"));
    // The list starts with three strings and is down to one element when the page has been filled,
    // so its size serves as the sign that the filling is over.
    ASSERT_TRUE(WaitFor([&] { return data.friends.size() == 1; }));
    std::wstring text;
    // Call takes a function expression as well as a name. textContent gives plain text, so finding
    // <b> in it shows that the book's name went into the page as text and not as markup.
    ASSERT_TRUE(view->Call("(function(){return document.getElementById('fileName').textContent+'|'+"
                           "document.getElementById('0c0000f0').textContent;})",
                           {}, &text));
    EXPECT_EQ(text, L"我的书<b>|请确认");
    testshot::Shot(frame, "webview", "upload_step2");
}

TEST_F(WebFixture, AppLinkOfAnotherPageIsIgnored)
{
    const char* home = std::getenv("FOLIVO_HOME");
    ASSERT_TRUE(home);
    // The page is written outside the shipped folder. Its links have the same app: form as ours,
    // so only where the page comes from can make the difference.
    const fs::path page = fs::path(home) / "foreign.htm";
    fs::create_directories(page.parent_path());
    std::ofstream(page) << "<html><body><a id='go' href='app:1001@login' style='font-size:40px'>go</a>"
                           "<a id='down' href='app:1003@down' style='font-size:40px'>down</a></body></html>";
    // The name is given a command on purpose: if it had none, an empty record of named commands
    // would not show that the page was the reason.
    view->SetCommandMap({{L"down", 12814}});
    Load(plat::PathToFileUrl(plat::FromFsPath(page)));
    ClickElement("go");
    ClickElement("down");
    // The count proves that both clicks hit their links. Without it, the empty records below could
    // also come from clicks that missed.
    ASSERT_TRUE(WaitFor([&] { return view->IgnoredLinks() == 2; }));
    wxtest::Pump();
    EXPECT_TRUE(host.links.empty());
    EXPECT_EQ(host.logins, 0);
    EXPECT_TRUE(host.named.empty());
}

// Offline (here: a port where nothing listens), the view shows our own page
// in Chinese, whose 重试 link tries again; the shipped pages still load.
TEST_F(WebFixture, AnUnreachableSiteShowsOurOwnChinesePage)
{
    // The port in the zeroed address is 0, so bind picks a free one and getsockname reads it back.
    // The socket never listens and is closed, so a connection to that port is refused.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof addr;
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &size), 0);
    ::close(s);
    const std::wstring url =
        L"http://127.0.0.1:" + std::to_wstring(ntohs(addr.sin_port)) + L"/ebook/index.html";

    // A failed script call counts as not shown, so this can be polled while one page is giving way
    // to another.
    auto shows = [&](const std::wstring& text)
    {
        std::wstring body;
        return view->Call("(function(){return document.body?document.body.innerText:'';})", {}, &body) &&
               body.find(text) != std::wstring::npos;
    };
    view->Navigate(url);
    // Both conditions are needed: the count may rise before the page's text can be read.
    ASSERT_TRUE(WaitFor([&] { return view->UnreachablePages() == 1 && shows(L"无法打开网页"); }));
    EXPECT_TRUE(shows(url));
    EXPECT_FALSE(shows(L"Error")) << "no English error text of the browser";
    testshot::Shot(frame, "webview", "unreachable");

    ClickElement("retry");
    // The text was already there before the click, so it is the count of 2 that proves a second
    // try.
    ASSERT_TRUE(WaitFor([&] { return view->UnreachablePages() == 2 && shows(L"无法打开网页"); }));

    Load(ShippedPage("upload_step1.html"));
    EXPECT_TRUE(WaitFor([&] { return !shows(L"无法打开网页"); })) << "the shipped page replaces ours";
    EXPECT_EQ(view->UnreachablePages(), 2);
}

TEST(StatusAdvertGuiTest, AdvertShowsInTheStatusBarAndOpensOnlyWebAddresses)
{
    ASSERT_DISPLAY();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Folivo", wxPoint(0, 0), wxSize(700, 300));
    wxStatusBar* bar = frame->CreateStatusBar(2);
    // -1 gives the first field the width left over by the second, which is fixed at 120.
    bar->SetStatusWidths(2, std::array<int, 2>{-1, 120}.data());
    CStatusAdvert advert({L"Get help", L"https://www.example.com/help/"});
    // The reply splits at "-|" into 5, 30 and two entries, each a text and an address parted by
    // "|". The first address is relative to the site; the second is not a web address.
    CStatusAdvertLinks links(bar, advert, kSite, [](const std::atomic<bool>&)
                             { return std::wstring(L"5-|30-|新书推荐|a.htm-|B|file:///etc/passwd"); });
    std::vector<std::wstring> opened;
    links.launcher = [&](const std::wstring& url)
    {
        opened.push_back(url);
        return true;
    };
    frame->Show();
    links.Update(true);
    // The reply comes from a thread of its own.
    WaitFor([&] { return links.Numbers() == std::make_pair(5, 30); });
    ASSERT_TRUE(links.First() && links.Second());
    EXPECT_EQ(links.First()->GetLabel(), L"新书推荐");
    EXPECT_EQ(links.Second()->GetLabel(), L"B");
    EXPECT_EQ(links.Numbers(), std::make_pair(5, 30));
    EXPECT_TRUE(links.First()->IsShownOnScreen());
    frame->Raise();
    frame->Refresh();
    testshot::Shot(frame, "webview", "status_advert");

    // The label starts at the left edge of a control that may be wider than its text, so the
    // middle of the text is clicked: for a text 60 wide, 30 to the right of the edge.
    for (wxHyperlinkCtrl* link : {links.First(), links.Second()})
    {
        const wxRect r = link->GetScreenRect();
        const wxSize text = link->GetTextExtent(link->GetLabel());
        Xdo(xinput::PointerTo({r.x + text.x / 2, r.y + r.height / 2}));
        Xdo("click 1");
        xinput::Deliver(); // the click is handled before the next one
    }
    EXPECT_TRUE(WaitFor([&] { return !opened.empty(); }));
    // Both links have been clicked by now, so the single entry shows that the file address was not
    // launched. The relative a.htm was joined to the site's address with a slash.
    EXPECT_EQ(opened, std::vector<std::wstring>{L"https://www.example.com/a.htm"});

    links.Update(false);
    wxtest::Pump();
    EXPECT_FALSE(links.First()->IsShown());
    frame->Destroy();
    wxtest::Pump();
}

// A site that never answers the advert request holds nothing: the links show
// the texts they have and answer a click at once, and closing the window
// stops the request.
TEST(StatusAdvertGuiTest, AnAdvertRequestThatNeverEndsHoldsNothing)
{
    ASSERT_DISPLAY();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Folivo", wxPoint(0, 0), wxSize(700, 300));
    wxStatusBar* bar = frame->CreateStatusBar(2);
    bar->SetStatusWidths(2, std::array<int, 2>{-1, 120}.data());
    CStatusAdvert advert({L"Get help", L"https://www.example.com/help/"});
    // Atomic because the request's own thread sets it while the UI thread polls it.
    std::atomic<bool> asked{false};
    auto links = std::make_unique<CStatusAdvertLinks>(
        bar, advert, kSite,
        [&](const std::atomic<bool>& cancel)
        {
            asked = true;
            // As a site that never answers, until the request is stopped.
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
            // The loop looks at the stop flag every 10 ms. Its limit of 120 seconds is far above
            // the 5 and 10 seconds allowed below, so an Update or a close that waited for the full
            // request would be noticed.
            while (!cancel && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return std::wstring(L"5-|30-|late|https://www.example.com/late");
        });
    std::vector<std::wstring> opened;
    links->launcher = [&](const std::wstring& url)
    {
        opened.push_back(url);
        return true;
    };
    frame->Show();
    const auto start = std::chrono::steady_clock::now();
    links->Update(true);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    ASSERT_TRUE(WaitFor([&] { return asked.load(); }));
    EXPECT_TRUE(links->Requesting());
    ASSERT_TRUE(links->First());
    // No reply has come, so the label is still the text the advert was constructed with.
    EXPECT_EQ(links->First()->GetLabel(), L"Get help");
    ASSERT_TRUE(WaitFor([&] { return links->First()->IsShownOnScreen(); }));
    frame->Raise();
    xinput::Deliver();
    const wxRect r = links->First()->GetScreenRect();
    const wxSize text = links->First()->GetTextExtent(links->First()->GetLabel());
    Xdo(xinput::PointerTo({r.x + text.x / 2, r.y + r.height / 2}));
    Xdo("click 1");
    EXPECT_TRUE(WaitFor([&] { return !opened.empty(); }));
    EXPECT_EQ(opened, std::vector<std::wstring>{L"https://www.example.com/help/"});
    // The request is still running after the click was answered, so the click cannot have waited
    // for it to end.
    EXPECT_TRUE(links->Requesting());
    const auto closing = std::chrono::steady_clock::now();
    // The destructor has to raise the stop flag, or the request would run on to its limit. It goes
    // before the frame, whose status bar the links sit in.
    links.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - closing, std::chrono::seconds(10));
    frame->Destroy();
    wxtest::Pump();
}
