#include "PageTestUtil.h"

using namespace pagetest;

namespace
{

class PageJobsTest : public PageTest
{
protected:
    // Writes `html` as data page `name` and runs `mode` on it; returns the body
    // of the page file afterwards (or "" when the file was not rewritten).
    std::wstring EditBody(int mode, const std::wstring& html, const std::wstring& text1,
                          const std::wstring& text2 = L"")
    {
        const std::string original = "<html><body>" + plat::WideToUtf8(html) + "</body></html>";
        WriteBytes(Data("50.htm"), original);
        Run(mode, L"./current_data/50.htm", text1, text2);
        const std::string bytes = ReadBytes(Data("50.htm"));
        if (bytes == original)
            return L"";
        std::wstring page = ReadPage(Data("50.htm"));
        size_t open = page.find(L"<BODY>");
        size_t close = page.rfind(L"</BODY>");
        if (open == std::wstring::npos || close == std::wstring::npos)
            return page;
        return page.substr(open + 6, close - open - 6);
    }
};

TEST_F(PageJobsTest, SearchGivesHitLinesAndACountLine)
{
    WritePage(Data("3.htm"), L"<html><body><p>The Word is here.</p><p>one two three four five "
                             L"six seven eight nine ten eleven twelve word.</p><p>swordfish "
                             L"words</p></body></html>");
    WritePage(Data("4.htm"), L"<html><body><p>nothing to see</p></body></html>");
    WritePage(Data("5.htm"), L"<html><body><p>word again</p></body></html>");
    EXPECT_EQ(Run(10, L"./current_data/3.htm", L"word"),
              L"\r\n pos:1,3.htm -- 'word' is here.\r\n\r\none two three four five six seven "
              // Whole words only are hits; the context marks every occurrence.
              L"\r\n pos:2,3.htm -- 'word'.\r\n\r\ns'word'fish 'word's"
              L"\r\nfound items count: 2 in file - 3.htm");
    EXPECT_EQ(Run(10, L"./current_data/4.htm", L"word"), L"");
    // The next page is searched from its beginning, and counts from 1 again.
    EXPECT_EQ(Run(10, L"./current_data/5.htm", L"word"),
              L"\r\n pos:1,5.htm -- 'word' again\r\nfound items count: 1 in file - 5.htm");
    EXPECT_EQ(Run(10, L"./current_data/5.htm", L"again"),
              L"\r\n pos:1,5.htm -- 'again'\r\nfound items count: 1 in file - 5.htm");
}

TEST_F(PageJobsTest, SearchFindsChineseWords)
{
    WritePage(Data("6.htm"), L"<html><body><p>第一章开始，第二章</p></body></html>");
    EXPECT_EQ(Run(10, L"./current_data/6.htm", L"章"),
              L"\r\n pos:1,6.htm -- '章'开始，第二'章'"
              L"\r\n pos:2,6.htm -- '章'\r\nfound items count: 2 in file - 6.htm");
}

TEST_F(PageJobsTest, PlainReplaceWorksOnTheEscapedHtml)
{
    struct Case
    {
        std::wstring body, find, by, expected;
    } cases[] = {
        {L"<p>a &lt;b&gt; c</p>", L"<b>", L"\"q\"", L"\r\n<P>a \"q\" c</P>"},
        // A blank of the text to find stands for &nbsp; in the HTML: the page
        // is saved though nothing was replaced.
        {L"<p>one two</p>", L"one two", L"x", L"\r\n<P>one two</P>"},
        {L"<p>one&nbsp;two</p>", L"one two", L"x", L"\r\n<P>x</P>"},
        // Not in the text: the page file stays untouched.
        {L"<p>abc</p>", L"zzz", L"x", L""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(plat::WideToUtf8(c.body));
        EXPECT_EQ(EditBody(2, c.body, c.find, c.by), c.expected);
    }
    std::wstring text = L"<a href=\"x\">&amp;";
    CHtmlPage::EscapeHtml(text);
    EXPECT_EQ(text, L"&lt;a href=&quot;x&quot;&gt;&amp;amp;");
}

TEST_F(PageJobsTest, IndentsAndRemovesEmptyLines)
{
    EXPECT_EQ(EditBody(3, L"<div>a</div>b<br>c", L""),
              L"\r\n<DIV>\u3000\u3000a</DIV>b<BR>\u3000\u3000c");
    EXPECT_EQ(EditBody(3, L"<p>plain</p>", L""), L"\r\n<P>plain</P>"); // saved unchanged
    EXPECT_EQ(EditBody(4, L"a<br><br><br><br>b", L""), L"a<BR>b");
    EXPECT_EQ(EditBody(4, L"a<br>\n<br>b<div>&nbsp;</div>c<br><div>d</div>", L""),
              L"a<BR>b\r\nc\r\n<DIV>d</DIV>");
    EXPECT_EQ(EditBody(4, L"a<br>\u3000\u3000<br>b", L""), L"a<BR>b");
}

TEST_F(PageJobsTest, FontTwiceLeavesOneMarkedFont)
{
    const std::wstring tag = L"<Font Style=\"color:red;folivo:true;\" >";
    const std::wstring tag2 = L"<Font Style=\"font-size:12pt;folivo:true;\" >";
    WritePage(Data("7.htm"), L"<html><body><p>text</p><font color=blue>keep</font></body></html>");
    Run(14, L"./current_data/7.htm", L"", tag);
    Run(14, L"./current_data/7.htm", L"", tag2);
    const std::wstring page = ReadPage(Data("7.htm"));
    EXPECT_NE(page.find(L"<BODY><FONT style=\"font-size:12pt;folivo:true;\">\r\n<P>text</P><FONT "
                        L"color=blue>keep</FONT></FONT></BODY>"),
              std::wstring::npos)
        << plat::WideToUtf8(page);
    // An empty tag only takes the old font away.
    Run(14, L"./current_data/7.htm", L"", L"");
    EXPECT_EQ(ReadPage(Data("7.htm")).find(L"folivo"), std::wstring::npos);
}

TEST_F(PageJobsTest, CutsTheAdvertisementBeforeTheMarker)
{
    // Element by element: the advertisement's elements go, and the marker with
    // what precedes it in its paragraph.
    EXPECT_EQ(EditBody(0,
                       L"<div>广告一</div><div>广告二</div><div id=c><p>正文开始 内容一</p>"
                       L"<p>内容二</p></div>",
                       L"正文开始"),
              L"\r\n<DIV id=c>\r\n<P> 内容一</P>\r\n<P>内容二</P></DIV>");
    // The marker element itself holds the marker: what precedes it goes.
    EXPECT_EQ(EditBody(0, L"ad <b>a&amp;b</b> rest", L"a&b"), L"<B>a&amp;b</B> rest");
    // Marker text split over elements: the fallback cuts the HTML as text.
    EXPECT_EQ(EditBody(0, L"ad text<b>ma</b>rker rest", L"marker"), L" rest");
    // The marker's last three characters are not in the HTML: saved unchanged.
    EXPECT_EQ(EditBody(0, L"ad <b>a&amp;</b>b rest", L"a&b"), L"ad <B>a&amp;</B>b rest");
    EXPECT_EQ(EditBody(0, L"no marker here", L"a&b"), L"");
}

TEST_F(PageJobsTest, CutsTheAdvertisementAfterTheMarker)
{
    EXPECT_EQ(EditBody(1,
                       L"<div id=c><p>内容一</p><p>内容二 完 以下广告</p><p>广告三</p></div>"
                       L"<div>广告四</div>",
                       L"以下广告"),
              L"\r\n<DIV id=c>\r\n<DIV id=c>\r\n<P>内容一</P>\r\n<P>内容二 完 </P></DIV></DIV>");
    EXPECT_EQ(EditBody(1, L"rest <b>a&amp;b</b> ad", L"a&b"), L"rest <B>a&amp;b</B>");
    // The fallback: the HTML from the marker's first three characters on goes.
    EXPECT_EQ(EditBody(1, L"rest <b>mark</b>er ad text", L"marker"), L"rest <B></B>");
    EXPECT_EQ(EditBody(1, L"rest <b>a&amp;</b>b ad", L"a&b"), L"rest <B>a&amp;</B>b ad");
}

} // namespace

namespace
{

// Pages deeper than the parser's old cut of 256 levels, or with a text run
// over its old 10 MB, are written back whole by every job that writes; a page
// too deep to be taken in whole is never written back.
TEST_F(PageJobsTest, DeepAndLongPagesAreWrittenBackWhole)
{
    std::string deep = "<html><body>";
    for (int i = 0; i < 300; i++)
        deep += "<font size=2>" + std::to_string(i);
    deep += "END</body></html>";
    const std::string longText =
        "<html><body><p>" + std::string(11 * 1024 * 1024, 'a') + "</p>TAIL</body></html>";
    struct
    {
        const char* name;
        int mode;
        const std::string* page;
        fs::path written; // below the program folder
    } cases[] = {
        {"font on a deep page", 14, &deep, "current_data/60.htm"},
        {"project page of a deep page", 8, &deep, "fvb/60.htm"},
        {"data page of a deep page", 13, &deep, "current_data/60.htm"},
        {"replace on a deep page", 2, &deep, "current_data/60.htm"},
        {"font on a long text", 14, &longText, "current_data/60.htm"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteBytes(Data("60.htm"), *c.page);
        Run(c.mode, L"./current_data/60.htm", c.mode == 2 ? L"END" : L"",
            c.mode == 2 ? L"FIN" : L"<font style=\"folivo:true\">");
        EXPECT_TRUE(m_page->LoadedWhole());
        const std::wstring page = ReadPage(m_appDir / c.written);
        if (c.page == &deep)
        {
            EXPECT_NE(page.find(c.mode == 2 ? L"299FIN" : L"299END"), std::wstring::npos);
            size_t fonts = 0;
            for (size_t at = page.find(L"<FONT size=2>"); at != std::wstring::npos;
                 at = page.find(L"<FONT size=2>", at + 1))
                fonts++;
            EXPECT_EQ(fonts, 300u);
        }
        else
        {
            EXPECT_NE(page.find(L"TAIL"), std::wstring::npos);
            EXPECT_NE(page.find(std::wstring(11 * 1024 * 1024, L'a')), std::wstring::npos);
        }
    }
}

TEST_F(PageJobsTest, APageTooDeepToLoadWholeIsNeverWrittenBack)
{
    std::string deep = "<html><body>";
    for (int i = 0; i < 20000; i++)
        deep += "<font>";
    deep += "END</body></html>";
    for (int mode : {14, 13, 8, 2})
    {
        SCOPED_TRACE(mode);
        WriteBytes(Data("61.htm"), deep);
        Run(mode, L"./current_data/61.htm", L"END", L"<font style=\"folivo:true\">");
        EXPECT_FALSE(m_page->LoadedWhole());
        EXPECT_EQ(ReadBytes(Data("61.htm")), deep);
        EXPECT_FALSE(fs::exists(m_appDir / "fvb" / "61.htm"));
    }
    // Reading jobs still answer.
    Run(9, L"./current_data/61.htm");
    EXPECT_FALSE(m_page->LoadedWhole());
}

} // namespace
