/*
 * Checks Document from bytes to results: how the encoding is chosen, what the parser keeps of
 * broken, deep or NUL-ridden pages, and how the tree is written back, read as text, walked and
 * edited. Pages come either from fixture files through LoadFile or from strings through FromBytes,
 * where the address passed along becomes the base for links. Expected strings are exact, down to
 * line breaks and attribute quotes, so a change in the serialiser or in InnerText shows up in many
 * tests at once.
 */
#include "platform/html/HtmlDocument.h"
#include "platform/codepage/CodePage.h"
#include "platform/codepage/tests/HeldOutCorpus.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using plat::html::Document;

namespace
{

// FOLIVO_TESTDATA must be set when the tests run, since a std::string can't be made from the null
// that getenv would return.
std::wstring Fixture(const char* name)
{
    return plat::Utf8ToWide(std::string(std::getenv("FOLIVO_TESTDATA")) + "/" + name);
}

// The "/dir/page.htm" part matters: tests of relative links expect "a.htm" to land in /dir/ and
// "../b.htm" at the root.
std::unique_ptr<Document> Parse(const std::string& html)
{
    return Document::FromBytes(html, L"http://example.com/dir/page.htm");
}

TEST(HtmlDocument, ReadsEachEncodingOfPageFiles)
{
    // The charset column holds the name Document reports, which is "unicode" for a UTF-16 page
    // known by its byte order mark. The page without a META still has to come out as utf-8.
    struct Case
    {
        const char* file;
        std::wstring charset;
        std::wstring text;
    } cases[] = {
        {"gbk-meta.htm", L"gbk", L"中文 text"},
        {"utf16le-bom.htm", L"unicode", L"第一段\r\n第二行\r\n\U0001F600 emoji"},
        {"utf8-nometa.htm", L"utf-8", L"中文 UTF-8"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        std::wstring error;
        auto doc = Document::LoadFile(Fixture(c.file), &error);
        ASSERT_TRUE(doc) << plat::WideToUtf8(error);
        EXPECT_EQ(doc->Charset(), c.charset);
        EXPECT_EQ(doc->Body().InnerText(), c.text);
    }
    // The error argument may be left out; a missing file then gives just a null document.
    EXPECT_FALSE(Document::LoadFile(Fixture("missing.htm")));
}

// A page that names no charset and is not UTF-8 is read as what it is: Big5
// as Big5, GB18030 (with its four-byte characters) as GB18030.
TEST(HtmlDocument, PagesWithoutACharsetAreReadAsWhatTheyAre)
{
    // Charset reports "gbk" for the GB18030 page too, although its four-byte characters must still
    // be decoded.
    struct Case
    {
        const char* name;
        std::wstring text;
        unsigned codePage;
        std::wstring charset;
    } cases[] = {
        {"Big5", corpus::Traditional() + corpus::Traditional(), plat::kCodePageBig5, L"big5"},
        {"GB18030", corpus::AllLines(), plat::kCodePageGb18030, L"gbk"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto doc = Parse("<html><body><p>" + plat::WideToMultiByte(c.text, c.codePage) +
                         "</p></body></html>");
        ASSERT_TRUE(doc);
        EXPECT_EQ(doc->Charset(), c.charset);
        std::wstring want = c.text;
        std::wstring got = doc->Body().InnerText();
        // Blanks and line breaks are taken out of both strings, because HTML folds white space and
        // the corpus lines would not come back as they were. What remains must match character for
        // character.
        for (std::wstring* t : {&want, &got})
            for (size_t at; (at = t->find_first_of(L" \r\n")) != std::wstring::npos;)
                t->erase(at, 1);
        EXPECT_EQ(corpus::FirstDifference(want, got), std::wstring::npos) << plat::WideToUtf8(got);
    }
}

// Only a META tag names the page's charset: one commented out, or the word in
// a script or in the text, does not, whatever comes first.
TEST(HtmlDocument, OnlyAMetaOutsideCommentsNamesTheCharset)
{
    // The body is in GBK bytes, so obeying a wrong charset would show in the text as well as in
    // the reported name.
    const std::string gbk = plat::WideToMultiByte(L"中文网页正文", plat::kCodePageGbk);
    const std::string realMeta = "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">";
    struct Case
    {
        const char* name;
        std::string head;
    } cases[] = {
        {"commented-out meta first", "<!-- <meta charset=\"utf-8\"> -->" + realMeta},
        {"a comment of many lines", "<!--\n<meta charset=utf-8>\n<meta charset=big5>\n-->" + realMeta},
        {"charset in a script", "<script>var c = \"charset=utf-8\";</script>" + realMeta},
        {"a metadata tag", "<metadata charset=utf-8></metadata>" + realMeta},
    };
    // Each head puts a false utf-8 ahead of the real META, so taking the first "charset=" found
    // would fail. The "metadata" case also fails a search that only looks for tags starting with
    // "<meta".
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto doc = Parse("<html><head>" + c.head + "</head><body><p>" + gbk + "</p></body></html>");
        ASSERT_TRUE(doc);
        EXPECT_EQ(doc->Charset(), L"gbk");
        EXPECT_EQ(doc->Body().InnerText(), L"中文网页正文");
    }
}

TEST(HtmlDocument, SerialisesWithUpperCaseTags)
{
    auto doc = Parse("<html><head><title>t</title></head><body><div class=a id=\"x y\">a<br>b"
                     "<img src=\"p.gif\" alt=\"\"></div><!-- c --></body></html>");
    // Plain values such as class=a are written bare, while a value with a blank or an empty one
    // gets quotes. src is quoted even when its value is plain.
    EXPECT_EQ(
        doc->DocumentElement().OuterHtml(),
        L"<HTML>\r\n<HEAD>\r\n<TITLE>t</TITLE></HEAD>\r\n<BODY>\r\n<DIV class=a id=\"x y\">a<BR>b"
        L"<IMG src=\"p.gif\" alt=\"\"></DIV><!-- c --></BODY></HTML>");
    // Reading back what was written changes nothing: line starts don't pile up.
    auto again = Parse(plat::WideToUtf8(doc->DocumentElement().OuterHtml()));
    EXPECT_EQ(again->DocumentElement().OuterHtml(), doc->DocumentElement().OuterHtml());
    // InnerHtml starts directly with the tag, without the line break that OuterHtml puts between
    // BODY and its first block.
    EXPECT_EQ(doc->Body().InnerHtml().find(L"<DIV"), 0u);
}

TEST(HtmlDocument, BrokenMarkupStillGivesABody)
{
    auto doc = Document::LoadFile(Fixture("broken.htm"));
    ASSERT_TRUE(doc);
    // Paragraphs are set apart by an empty line, a DIV by a single break, and table cells by a
    // tab.
    EXPECT_EQ(doc->Body().InnerText(),
              L"one\r\n\r\ntwo\r\n\r\nbold both italic\r\na\tb\r\ntrailing &  x");
    EXPECT_EQ(doc->ByTagName(L"TD").size(), 2u);
}

TEST(HtmlDocument, SerialisesFixturePagesAsTheJobsReadThem)
{
    // Script and style content is written back raw, so "<p>" inside a script keeps its angle
    // brackets, while a bare "&" in text becomes "&amp;". The NOSCRIPT content is kept as ordinary
    // markup.
    struct Case
    {
        const char* file;
        std::wstring html;
    } cases[] = {
        {"broken.htm",
         L"<HTML>\r\n<HEAD></HEAD>\r\n<BODY>\r\n<P>one</P>\r\n<P>two</P>\r\n<DIV><B>bold "
         L"<I>both</I></B> italic</DIV>\r\n<TABLE>\r\n<TR><TD>a</TD><TD>b</TD></TR></TABLE>"
         L"trailing &amp; &nbsp;x</BODY></HTML>"},
        {"scripts.htm",
         L"<HTML>\r\n<HEAD>\r\n<SCRIPT>document.write(\"<p>injected</p>\")</SCRIPT>\r\n<STYLE>p{"
         L"color:red}</STYLE></HEAD>\r\n<BODY onload=\"evil()\">\r\n<P>visible</P>\r\n<SCRIPT>"
         L"alert(1)</SCRIPT><NOSCRIPT>ns</NOSCRIPT><A href=\"sub/page.htm\">rel</A> <A "
         L"href=\"http://example.com/abs\">abs</A><A name=x>noref</A><IMG "
         L"src=\"pic.gif\"></BODY></HTML>"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        auto doc = Document::LoadFile(Fixture(c.file));
        ASSERT_TRUE(doc);
        EXPECT_EQ(doc->DocumentElement().OuterHtml(), c.html);
    }
}

TEST(HtmlDocument, ScriptsNeverRunAndGiveNoText)
{
    auto doc = Document::LoadFile(Fixture("scripts.htm"));
    ASSERT_TRUE(doc);
    std::wstring text = doc->Body().InnerText();
    EXPECT_EQ(text.find(L"injected"), std::wstring::npos);
    EXPECT_EQ(text.find(L"alert"), std::wstring::npos);
    EXPECT_NE(text.find(L"visible"), std::wstring::npos);
    auto links = doc->LinkAddresses();
    // The page has three anchors, but the one with only a name gives no link.
    ASSERT_EQ(links.size(), 2u);
    EXPECT_NE(links[0].find(L"/tests/testdata/sub/page.htm"), std::wstring::npos);
    // rfind with position 0 tests for a prefix: a relative link in a loaded file resolves to a
    // file address.
    EXPECT_EQ(links[0].rfind(L"file:///", 0), 0u);
    EXPECT_EQ(links[1], L"http://example.com/abs");
    ASSERT_EQ(doc->Images().size(), 1u);
    // GetAttribute returns the value as the page wrote it; only ResolveUrl and LinkAddresses make
    // it absolute.
    EXPECT_EQ(doc->Images()[0].GetAttribute(L"src"), L"pic.gif");
}

TEST(HtmlDocument, LinksResolveAgainstTheBase)
{
    auto doc = Parse("<a href=\"a.htm\">1</a><a href=\"../b.htm\">2</a><a href=\" /c \">3</a>"
                     "<a href=\"#top\">4</a><area href=\"//other.org/d\">");
    auto links = doc->LinkAddresses();
    // AREA elements count as links along with anchors, in document order. The blanks around " /c "
    // are dropped, "#top" keeps the page's own name, and "//other.org/d" takes only the scheme
    // from the base.
    ASSERT_EQ(links.size(), 5u);
    EXPECT_EQ(links[0], L"http://example.com/dir/a.htm");
    EXPECT_EQ(links[1], L"http://example.com/b.htm");
    EXPECT_EQ(links[2], L"http://example.com/c");
    EXPECT_EQ(links[3], L"http://example.com/dir/page.htm#top");
    EXPECT_EQ(links[4], L"http://other.org/d");
    // Blanks, backslashes and Chinese names, as hand-made pages write them.
    auto loose = Parse("<img src=\"pics/图 1.png\"><img src=\"a\\b.gif\">");
    // The blank becomes %20 but the Chinese character stays as it is, so resolved addresses are
    // not pure ASCII.
    EXPECT_EQ(loose->ResolveUrl(loose->Images()[0].GetAttribute(L"src")),
              L"http://example.com/dir/pics/图%201.png");
    EXPECT_EQ(loose->ResolveUrl(loose->Images()[1].GetAttribute(L"src")),
              L"http://example.com/dir/a/b.gif");
    auto based = Parse("<head><base href=\"http://b.net/x/\"></head><a href=\"y\">y</a>");
    // A BASE tag replaces the page's own address for resolving.
    EXPECT_EQ(based->LinkAddresses().at(0), L"http://b.net/x/y");
}

// A page's address may hold characters outside ASCII (a program folder named
// in Chinese): relative addresses resolve against it all the same.
TEST(HtmlDocument, AddressesResolveUnderNonAsciiFolders)
{
    // The base mixes raw Chinese names with an existing %20. Both must come through unchanged: not
    // escaped again, and not decoded.
    auto doc = Document::FromBytes("<img src=x>", L"file:///home/用户/程序%20一/current_data/7.htm");
    ASSERT_TRUE(doc);
    struct
    {
        const wchar_t* relative;
        const wchar_t* resolved;
    } cases[] = {
        {L"images/图.png", L"file:///home/用户/程序%20一/current_data/images/图.png"},
        {L"../a b.png", L"file:///home/用户/程序%20一/a%20b.png"},
        {L"..\\章\\c.gif", L"file:///home/用户/程序%20一/章/c.gif"},
        {L"http://例子.cn/图.gif", L"http://例子.cn/图.gif"},
        // The page's own escapes of ASCII stay; no stand-in of ours is read
        // into what the page wrote.
        {L"%41%2F~~99999999999999999999~~.png",
         L"file:///home/用户/程序%20一/current_data/%41%2F~~99999999999999999999~~.png"},
        {L"%E4%B8%AD%FF.png", L"file:///home/用户/程序%20一/current_data/%E4%B8%AD%FF.png"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(plat::WideToUtf8(c.relative));
        EXPECT_EQ(doc->ResolveUrl(c.relative), c.resolved);
    }
    auto based = Document::FromBytes("<head><base href=\"file:///数据/页/\"></head><a href=\"甲.htm\">y</a>",
                                     L"http://example.com/");
    // The file base wins over the http address the page was loaded under, non-ASCII folders
    // included.
    EXPECT_EQ(based->LinkAddresses().at(0), L"file:///数据/页/甲.htm");
}

// libxml2 cuts a page at 256 levels of nesting and at 10 MB of text in one
// run unless told otherwise; the rest of the page would be lost silently.
TEST(HtmlDocument, DeepAndLongPagesLoadWhole)
{
    std::string deep = "<html><body>";
    for (int i = 0; i < 1000; i++)
        deep += "<font size=2>x";
    deep += "END</body></html>";
    auto doc = Document::FromBytes(deep, L"file:///p.htm");
    ASSERT_TRUE(doc);
    EXPECT_TRUE(doc->Whole());
    // The END text must sit inside the innermost FONT. Counting the tags alone would not show that
    // the text after the last one survived.
    EXPECT_NE(doc->Body().InnerHtml().find(L"xEND</FONT>"), std::wstring::npos);
    EXPECT_EQ(doc->ByTagName(L"FONT").size(), 1000u);

    // 12 MB in a single run is over the 10 MB limit, and TAIL comes after it, so finding TAIL
    // proves that parsing went on past the run.
    const std::string text(12 * 1024 * 1024, 'a');
    auto longRun = Document::FromBytes("<p>" + text + "</p>TAIL", L"file:///p.htm");
    ASSERT_TRUE(longRun);
    EXPECT_TRUE(longRun->Whole());
    EXPECT_NE(longRun->Body().InnerText().find(L"TAIL"), std::wstring::npos);

    std::string tooDeep;
    for (int i = 0; i < 10000; i++)
        tooDeep += "<span>";
    auto refused = Document::FromBytes(tooDeep + "x", L"file:///p.htm");
    ASSERT_TRUE(refused);
    // Nesting of 10,000 levels is still cut, yet a document comes back. Callers learn of the loss
    // only from Whole, not from a null pointer.
    EXPECT_FALSE(refused->Whole());
}

// A NUL in a page (an old text import left them in its pages) is left out of
// the page: after a tag, as at the start of an imported line, the parser took
// it for the end of the page and dropped the rest.
TEST(HtmlDocument, ANulInAPageIsLeftOutNotTakenForItsEnd)
{
    const std::wstring page =
        L"<html><body><p>前文后文</p>\r\n<BR>末行\r\n<BR>下一行</body></html>";
    using Encode = std::string (*)(const std::wstring&);
    // Only the UTF-16 form carries a mark of its encoding; the other two name no charset, so
    // working out the encoding must cope with the NUL too.
    const Encode encodings[] = {
        [](const std::wstring& t) { return "\xFF\xFE" + plat::WideToUtf16Bytes(t, false); },
        [](const std::wstring& t) { return plat::WideToUtf8(t); },
        [](const std::wstring& t) { return plat::WideToMultiByte(t, plat::kCodePageGb18030); },
    };
    const std::wstring whole = Document::FromBytes(encodings[0](page), L"file:///p.htm")->Body().InnerText();
    // Makes sure the reference text is itself complete; otherwise two equally truncated results
    // would compare equal.
    ASSERT_NE(whole.find(L"下一行"), std::wstring::npos);
    // The three places are the middle of a text run, the start of a line right after a BR tag, and
    // just before a tag.
    for (const size_t at : {page.find(L"后文"), page.find(L"末行"), page.find(L"<p>")})
        for (const Encode encode : encodings)
        {
            SCOPED_TRACE(at);
            std::wstring withNul = page;
            // The form with a count is needed, since a string literal holding a NUL would be taken
            // as empty.
            withNul.insert(at, 1, L'\0');
            auto doc = Document::FromBytes(encode(withNul), L"file:///p.htm");
            ASSERT_TRUE(doc);
            EXPECT_TRUE(doc->Whole());
            EXPECT_EQ(doc->Body().InnerText(), whole);
        }
}

TEST(HtmlDocument, EditsAttributesStylesAndContent)
{
    auto doc = Parse(
        "<body><p style=\"color:red\">a<font style=\"folivo:true\">b<i>c</i></font>d</p></body>");
    auto fonts = doc->ByTagName(L"FONT");
    ASSERT_EQ(fonts.size(), 1u);
    EXPECT_EQ(fonts[0].StyleCssText(), L"folivo:true");
    fonts[0].Remove(false); // unwrap: the content stays
    EXPECT_EQ(doc->Body().InnerHtml(), L"<P style=\"color:red\">ab<I>c</I>d</P>");

    auto p = doc->ByTagName(L"P")[0];
    // Empty style text takes the attribute away altogether: the OuterHtml below has no style left.
    p.SetStyleCssText(L"");
    p.SetAttribute(L"align", L"center");
    EXPECT_TRUE(p.SetInnerHtml(L"<b>x</b><br>中"));
    EXPECT_EQ(p.OuterHtml(), L"<P align=center><B>x</B><BR>中</P>");
    // Text set this way has its line breaks turned into BR elements, one for each CR LF pair.
    p.SetInnerText(L"1\r\n2");
    EXPECT_EQ(p.InnerHtml(), L"1<BR>2");
    EXPECT_FALSE(doc->Images().size());
    EXPECT_TRUE(doc->Body().SetInnerHtml(L"<p>new</p>&lt;tag&gt; &amp; \u00A0"));
    // A no-break space is written as an entity, so it can't be mistaken for an ordinary blank when
    // the page is read again.
    EXPECT_EQ(doc->Body().InnerHtml(), L"<P>new</P>&lt;tag&gt; &amp; &nbsp;");
    // Called without an argument, Remove takes the content along, unlike the unwrapping call
    // above.
    doc->ByTagName(L"P")[0].Remove();
    EXPECT_EQ(doc->Body().InnerText(), L"<tag> &");
}

TEST(HtmlDocument, WalksInDocumentOrderWhileRemoving)
{
    auto doc = Parse("<body><div id=a><p id=b><i id=c>x</i></p></div><p id=d>y</p></body>");
    std::wstring order;
    for (auto e = doc->DocumentElement(); e; e = e.Next())
        order += e.TagName() + L" ";
    // Next goes depth first, parents before children. HEAD is listed although the source has none,
    // because the parser adds it.
    EXPECT_EQ(order, L"HTML HEAD BODY DIV P I P ");
    // Removing the element met, after taking the one past its subtree.
    order.clear();
    for (auto e = doc->Body().Next(); e;)
    {
        order += e.GetAttribute(L"id");
        // The successor must be taken before the removal, while the element is still in the tree.
        // Next(false) skips the subtree, so from "a" the walk goes to "d"; "b" and "c" leave with
        // their parent and are never visited, which gives "ad".
        auto next = e.Next(false);
        e.Remove(true);
        e = next;
    }
    EXPECT_EQ(order, L"ad");
    EXPECT_EQ(doc->Body().InnerHtml(), L"");
}

TEST(HtmlDocument, SettingTheCharsetRewritesTheMeta)
{
    auto doc =
        Parse("<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"
              "<meta charset=gbk></head><body>x</body>");
    // Both ways of naming a charset are rewritten, the content of an http-equiv tag and the short
    // charset attribute, so the two can't disagree afterwards.
    doc->SetCharset(L"utf-8");
    EXPECT_EQ(doc->Charset(), L"utf-8");
    EXPECT_EQ(doc->Head().InnerHtml(),
              L"<META http-equiv=Content-Type content=\"text/html; charset=utf-8\">\r\n<META "
              L"charset=utf-8>");
    auto plain = Parse("<head><title>t</title></head><body>x</body>");
    plain->SetCharset(L"GBK");
    // A page without such a META gets none added; the head stays as it was.
    EXPECT_EQ(plain->Head().InnerHtml(), L"<TITLE>t</TITLE>");
}

TEST(HtmlDocument, OnlyHttpAddressesAreFetched)
{
    std::wstring error;
    // Refusal is by scheme and comes back as null with a message in `error`.
    EXPECT_FALSE(Document::LoadUrl(L"file:///etc/passwd", {}, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(Document::LoadUrl(L"ftp://example.com/x", {}, &error));
}

} // namespace
