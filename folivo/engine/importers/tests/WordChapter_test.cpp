// The clean-up of a Word chapter before the book keeps it: nothing in it may
// reach the network or run script.
#include "folivo/engine/importers/WordChapter.h"

#include "platform/codepage/CodePage.h"

#include <gtest/gtest.h>

namespace
{

// The comparison is exact, upper and lower case included.
bool Has(const std::wstring& text, const std::wstring& part)
{
    return text.find(part) != std::wstring::npos;
}

TEST(WordChapter, NetworkPicturesAndScriptLinksGoTheRestStays)
{
    // The network addresses come in three forms: plain http, upper case after a blank, and one
    // without a scheme. The `&#9;` is a tab, which browsers drop from an address, so that
    // picture's source reads as a javascript: link.
    const std::wstring page =
        L"<html><head><meta charset=\"GBK\"></head><body><p>图前的正文。</p>"
        L"<p><img src=\"http://127.0.0.1:9/docx_linked.png\" width=\"100\">"
        L"<img src=\" HTTPS://x.example/b.png\"><img src=\"//x.example/c.png\">"
        L"<img src=\"t_html_m1.png\"><img src=\"data:image/png;base64,AAAA\">"
        L"<img src=\"java&#9;script:alert(1)\"></p>"
        L"<p><a href=\"javascript:alert(1)\">脚本链接</a> 与 "
        L"<a href=\"VBScript:x\">乙</a><a href=\"data:text/html,x\">丙</a>"
        L"<a href=\"https://example.com/ok\">正常链接</a><a href=\"#t\">书签</a></p>"
        L"<![if !vml]><p>保留</p><![endif]></body></html>";
    wordimport::ChapterCleanup what;
    const std::wstring out = wordimport::CleanChapterPage(page, &what);
    SCOPED_TRACE(plat::WideToUtf8(out));
    EXPECT_EQ(what.picturesLeftOut, 3);
    // Three anchors (javascript:, VBScript:, data:text/html) and the picture with the script
    // source, which is counted here and not among the pictures.
    EXPECT_EQ(what.linksRemoved, 4);
    for (const wchar_t* gone : {L"127.0.0.1", L"x.example", L"script:", L"data:text"})
        EXPECT_FALSE(Has(out, gone)) << plat::WideToUtf8(gone);
    // A removed link loses its target but keeps its words, and a picture held in a data: address
    // stays, since it needs no network.
    for (const wchar_t* kept :
         {L"图前的正文。", L"t_html_m1.png", L"data:image/png", L"脚本链接", L"乙", L"丙",
          L"href=\"https://example.com/ok\"", L"href=\"#t\"", L"正常链接", L"保留"})
        EXPECT_TRUE(Has(out, kept)) << plat::WideToUtf8(kept);
    EXPECT_FALSE(Has(out, L"<![")) << "the office's conditional markers go";
}

TEST(WordChapter, APageWithNothingToTakeOutKeepsItsMarkup)
{
    // The upper-case P and the CR LF would not survive a page being parsed and written anew, so
    // equality shows the markup was left alone.
    const std::wstring page = L"<!DOCTYPE html>\r\n<html><body><P>甲<img src=\"a.png\"></P></body></html>";
    wordimport::ChapterCleanup what;
    EXPECT_EQ(wordimport::CleanChapterPage(page, &what), page);
    EXPECT_EQ(what.picturesLeftOut + what.linksRemoved, 0);
}

// A text chapter is the document's text: markup typed in Word stays text.
TEST(WordChapter, TextChaptersAreEscapedAndKeepTheirLines)
{
    // Without page markup around it the chapter is taken as text, so the picture's address may
    // stay: escaped, it loads nothing. Each CR LF is kept and followed by a <BR>.
    const std::wstring out = wordimport::CleanChapterPage(
        L"第一行 a<b & c\r\n<img src=\"http://127.0.0.1:9/x.png\">\r\n末行");
    EXPECT_EQ(out, L"第一行 a&lt;b &amp; c\r\n<BR>&lt;img src=&quot;http://127.0.0.1:9/x.png&quot;&gt;"
                   L"\r\n<BR>末行");
}

} // namespace
