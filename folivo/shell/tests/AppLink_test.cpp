/*
 * Checks the helpers around the program's HTML pages: reading app: links, judging page addresses,
 * quoting script arguments and filling pages by script calls. The first tests hand literal inputs
 * to free functions and compare the results. The filling tests put a FakePage in the browser's
 * place; it logs calls in JsCall's own form, so the expected script text can be compared word for
 * word. A function named as lacking makes the fake answer false, which shows where the filling
 * stops.
 */
#include "folivo/shell/AppLink.h"
#include "folivo/shell/PageFill.h"

#include <gtest/gtest.h>

#include <map>

using namespace folivo;

TEST(AppLinkTest, ParsesCommandAndParameter)
{
    struct Case
    {
        const wchar_t* url;
        bool isLink;
        int command;
        const wchar_t* parameter;
    };
    // The number ends at the first character that is not a digit, so 12abc gives 12 and no digits
    // give 0. The first @ splits, so a@b stays whole; without an @ the parameter is one space.
    const Case cases[] = {
        {L"APP:1003@Down", true, 1003, L"Down"},
        {L"app:1001", true, 1001, L" "},
        {L"app:12abc@x", true, 12, L"x"},
        {L"app:1004@a@b", true, 1004, L"a@b"},
        {L"app:@p", true, 0, L"p"},
        {L"App:1002@%41", true, 1002, L"%41"}, // no decoding
        {L"http://app:1003@x", false, 0, L""},
        {L"apps:1003@x", false, 0, L""},
        {L"", false, 0, L""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::string(c.url, c.url + wcslen(c.url)));
        const auto link = ParseAppLink(c.url);
        ASSERT_EQ(link.has_value(), c.isLink);
        if (!c.isLink)
            continue;
        EXPECT_EQ(link->command, c.command);
        EXPECT_EQ(link->parameter, c.parameter);
    }
}

TEST(AppLinkTest, OnlyOurPagesAndTheSiteOverHttpsAreTrusted)
{
    const TrustedOrigins origins{L"/opt/folivo/html", L"https://www.Example.com"};
    struct Case
    {
        const wchar_t* page;
        bool trusted;
    };
    // The page folder must be followed by a slash, so htmlx does not match html, and a path with
    // .. is refused. Scheme and host compare without regard to case, but the host must end where
    // the configured one does.
    const Case cases[] = {
        {L"file:///opt/folivo/html/upload_step2.htm", true},
        {L"file:///opt/folivo/html/sub/selimage.htm?x=1", true},
        {L"file:///opt/folivo/html", false},
        {L"file:///opt/folivo/htmlx/a.htm", false},
        {L"file:///opt/folivo/html/../evil.htm", false},
        {L"file:///tmp/page.htm", false},
        {L"https://www.example.com/ebook/down_detail.jsp?book_id=1", true},
        {L"HTTPS://WWW.EXAMPLE.COM/x", true},
        {L"http://www.example.com/ebook/down_detail.jsp", false},
        {L"https://www.example.com.evil.org/x", false},
        {L"https://www.example.com@evil.org/x", false},
        {L"https://evil.org/?https://www.example.com", false},
        {L"about:blank", false},
        {L"data:text/html,<a href='app:1002'>", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::string(c.page, c.page + wcslen(c.page)));
        EXPECT_EQ(IsTrustedPage(c.page, origins), c.trusted);
    }
    EXPECT_FALSE(IsTrustedPage(L"https://www.example.com/x", {L"/opt/folivo/html", L""}));
    // A site configured over plain http: its own pages, on its port only.
    const TrustedOrigins plain{L"/opt/folivo/html", L"http://127.0.0.1:8080"};
    EXPECT_TRUE(IsTrustedPage(L"http://127.0.0.1:8080/ebook/down_detail.jsp", plain));
    EXPECT_FALSE(IsTrustedPage(L"http://127.0.0.1:8081/ebook/down_detail.jsp", plain));
    EXPECT_FALSE(IsTrustedPage(L"http://127.0.0.2:8080/x", plain));
}

TEST(AppLinkTest, ScriptArgumentsCannotLeaveTheirLiteral)
{
    EXPECT_EQ(JsCall("addItem", {L"张三", L"a@b.cn"}), "addItem(\"张三\",\"a@b.cn\")");
    EXPECT_EQ(JsCall("getReceiver", {}), "getReceiver()");
    EXPECT_EQ(JsStringLiteral(L"a\");alert(1);//"), "\"a\\\");alert(1);//\"");
    // A line break cannot stand inside a JavaScript string, and U+2028 counted as one before
    // ES2019. The angle brackets are escaped so that the text cannot close a script element in
    // HTML.
    EXPECT_EQ(JsStringLiteral(L"x\\\n\r\u2028</script>"),
              "\"x\\\\\\n\\r\\u2028\\u003c/script\\u003e\"");
}

TEST(AppLinkTest, TextHelpers)
{
    EXPECT_EQ(UrlEncode(L"a b&c=d/书"), L"a%20b%26c%3Dd%2F%E4%B9%A6");
    EXPECT_EQ(UploadSizeText(999), L"0KB");
    EXPECT_EQ(UploadSizeText(25'600), L"25KB");
    EXPECT_EQ(UploadSizeText(0), L"");
    // The index becomes the last hex digit, so 10 gives a and 11 gives b.
    EXPECT_EQ(DownDetailLangKey(9), L"0c0000e9");
    EXPECT_EQ(UploadLangKey(10), L"0c0000fa");
    EXPECT_EQ(UploadLangKey(11), L"0c0000fb");
}

namespace
{

// A page that records the calls and fails those of functions it lacks.
struct FakePage : IPageScript
{
    std::vector<std::string> lacking;
    std::vector<std::string> calls;
    // The result pointer is never written, so a caller that needs a script's return value gets
    // none from this fake.
    bool Call(std::string_view function, const std::vector<std::wstring>& args, std::wstring*) override
    {
        for (const auto& f : lacking)
            if (f == function)
                return false;
        calls.push_back(JsCall(function, args));
        return true;
    }
};

} // namespace

TEST(PageFillTest, UploadPageGetsTextsDetailsAndWholeFriendPairs)
{
    FakePage page;
    const LangTextLookup lang = [](int i, std::wstring& text)
    {
        // An index without a text makes no call and does not end the filling, unlike a failed
        // call.
        if (i != 0 && i != 11) // the table lacks the others
            return false;
        text = L"t" + std::to_wstring(i);
        return true;
    };
    // Friends are a flat list of name and address. Three strings make one pair, which is sent and
    // removed, and 李四 stays behind for want of an address.
    UploadPageData data{L"书", L"me", L"作者", L"0KB", {L"张三", L"z@x.cn", L"李四"}};
    FillUploadPage(page, lang, data);
    const std::vector<std::string> expected = {
        "setLangStr(\"0c0000f0\",\"t0\")",
        "setLangStr(\"0c0000fb\",\"t11\")",
        "addFileInfo(\"书\",\"me\",\"作者\",\"0KB\")",
        "addItem(\"张三\",\"z@x.cn\")",
    };
    EXPECT_EQ(page.calls, expected);
    ASSERT_EQ(data.friends.size(), 1u);
    EXPECT_EQ(data.friends[0], L"李四");
}

TEST(PageFillTest, FirstFailedCallEndsTheFilling)
{
    const LangTextLookup lang = [](int, std::wstring& text)
    {
        text = L"x";
        return true;
    };
    {
        FakePage page;
        page.lacking = {"setLangStr"};
        UploadPageData data{L"a", L"b", L"c", L"", {L"n", L"m"}};
        FillUploadPage(page, lang, data);
        EXPECT_TRUE(page.calls.empty());
        EXPECT_EQ(data.friends.size(), 2u);
    }
    {
        FakePage page;
        page.lacking = {"addFileInfo"};
        UploadPageData data{L"a", L"b", L"c", L"", {L"n", L"m"}};
        FillUploadPage(page, lang, data);
        // The twelve texts, indexes 0 to 11, went out before addFileInfo failed; no friend was
        // sent, so both strings remain.
        EXPECT_EQ(page.calls.size(), 12u);
        EXPECT_EQ(data.friends.size(), 2u);
    }
    {
        FakePage page;
        FillDownDetailPage(page, lang);
        ASSERT_EQ(page.calls.size(), 10u);
        EXPECT_EQ(page.calls.back(), "setLangStr(\"0c0000e9\",\"x\")");
    }
}
