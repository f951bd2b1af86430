// Docpilot through the real LibreOffice: imports, books, prints and bad input,
// with the documents made here by LibreOffice itself. After every run no
// private soffice may still be running and no profile folder may be left.
#include "docpilot/office/LibreOffice.h"
#include "docpilot/office/SofficeProcess.h"
#include "platform/codepage/CodePage.h"
#include "platform/process/ConsoleRunner.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <sodium.h>
#include <zlib.h>

#include <array>
#include <chrono>
#include <regex>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>
#include <fstream>
#include <iterator>

#include <stdlib.h>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;

// The office's start is bounded as Docpilot bounds it ($FOLIVO_OFFICE_TIMEOUT
// lets a loaded machine wait longer).
office::LibreOfficeOptions OfficeOptions()
{
    office::LibreOfficeOptions options;
    options.startTimeoutSeconds = office::OfficeTimeoutSeconds(90);
    return options;
}

std::string ReadFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& file, const std::string& bytes)
{
    std::ofstream(file, std::ios::binary) << bytes;
}

// A chapter page as Folivo keeps them: UTF-16LE HTML with a byte-order mark.
void WritePage(const fs::path& file, const std::wstring& html)
{
    WriteFile(file, "\xFF\xFE" + plat::WideToUtf16Bytes(html));
}

std::string Base64(const std::string& bytes)
{
    std::string text(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                      bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    text.resize(text.size() - 1);
    return text;
}

// A PNG picture of 2 by 2 pixels.
std::string TinyPng()
{
    return std::string("\x89\x50\x4E\x47\x0D\x0A\x1A\x0A\x00\x00\x00\x0D\x49\x48\x44\x52"
                       "\x00\x00\x00\x02\x00\x00\x00\x02\x08\x02\x00\x00\x00\xFD\xD4"
                       "\x9A\x73\x00\x00\x00\x12\x49\x44\x41\x54\x78\x9C\x63\xF8\xCF"
                       "\xC0\xC0\x00\xC2\x0C\xFF\x81\x00\x00\x1F\xEE\x05\xFB\x0B\xD9"
                       "\x68\x8B\x00\x00\x00\x00\x49\x45\x4E\x44\xAE\x42\x60\x82",
                       75);
}

// A PNG picture of `width` by 2 pixels of one grey: pictures of their own
// bytes, which a book cannot take for one another.
std::string GreyPng(unsigned width, unsigned char grey)
{
    auto be32 = [](uLong v)
    {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    auto chunk = [&](const std::string& type, const std::string& data)
    {
        const std::string body = type + data;
        return be32(data.size()) + body +
               be32(crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size()));
    };
    std::string rows;
    for (int row = 0; row < 2; ++row)
        rows += '\0' + std::string(width, char(grey));
    std::string packed(compressBound(rows.size()), '\0');
    uLongf size = packed.size();
    compress(reinterpret_cast<Bytef*>(packed.data()), &size,
             reinterpret_cast<const Bytef*>(rows.data()), rows.size());
    packed.resize(size);
    return std::string("\x89PNG\r\n\x1A\n", 8) +
           chunk("IHDR", be32(width) + be32(2) + std::string("\x08\x00\x00\x00\x00", 5)) +
           chunk("IDAT", packed) + chunk("IEND", "");
}

// Processes whose command line mentions `needle`.
// The hanging office's command line as /proc shows it (arguments end in NULs).
const std::string kHangingOffice("sleep\0" "86399.25", 14);

int ProcessesMentioning(const std::string& needle);

// True once no process mentions the needle; a killed process may take a
// moment on a loaded machine to leave /proc, one left running never does.
bool NoneLeft(const std::string& needle)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (ProcessesMentioning(needle) > 0)
    {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

int ProcessesMentioning(const std::string& needle)
{
    int count = 0;
    for (const auto& entry : fs::directory_iterator("/proc"))
    {
        std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // A process that ends while it is read has no command line left.
        std::string cmdline;
        try
        {
            cmdline = ReadFile(entry.path() / "cmdline");
        }
        catch (const std::exception&)
        {
            continue;
        }
        if (cmdline.find(needle) != std::string::npos)
            ++count;
    }
    return count;
}

// The PDF's text without blanks and line ends (pdftotext spaces CJK and
// narrow runs as it likes).
std::string PdfText(const fs::path& pdf)
{
    plat::ProcessSpec spec;
    spec.program = "pdftotext";
    spec.args = {pdf.string(), "-"};
    spec.errorOutput = plat::ErrorOutput::Discard;
    std::string text = plat::RunAndCollect(spec).Text();
    std::erase_if(text, [](char c) { return c == ' ' || c == '\n' || c == '\r'; });
    return text;
}

// The Word documents the tests read: a long one with headings to import and
// a short one to print, each by its file name.
std::vector<std::pair<std::string, std::string>> TestDocuments()
{
    // 1100 paragraphs of 100 characters: over 100,000, so two pieces.
    std::string longText;
    for (int i = 0; i < 1100; ++i)
    {
        longText += "<p>";
        for (int j = 0; j < 100; ++j)
            longText += "长";
        longText += "</p>";
    }
    return {{"import test.doc", "<html><head><meta charset=\"utf-8\"></head><body>"
                                "<p>这是前言。</p><h1>第一章 春</h1><p>春天的正文。</p>"
                                "<h2>第一节 夏</h2>" + longText +
                                "<h1>第二章 秋</h1><p>秋天的正文。</p></body></html>"},
            {"print me.doc", "<html><body><h1>Print</h1><p>打印的正文</p></body></html>"}};
}

class OfficeTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        PrepareHome();
        MakeDocs();
    }
    static void PrepareHome()
    {
        s_home = fs::path(std::getenv("FOLIVO_HOME"));
        fs::remove_all(s_home);
        fs::create_directories(s_home);
    }

    void TearDown() override
    {
        EXPECT_EQ(ProcessesMentioning(s_home.string() + "/office_"), 0) << "an office was left running";
        for (const auto& entry : fs::directory_iterator(s_home))
            EXPECT_EQ(entry.path().filename().string().rfind("office_run_", 0), std::string::npos)
                << "a profile folder was left: " << entry.path();
    }

    struct Result
    {
        int code = -1;
        std::string out;
    };

    Result RunDocpilot(std::vector<std::string> args, std::vector<std::pair<std::string, std::string>> env = {})
    {
        for (auto& [name, value] : env)
            ::setenv(name.c_str(), value.c_str(), 1);
        plat::ProcessSpec spec;
        spec.program = DOCPILOT_EXE;
        spec.args = std::move(args);
        spec.workDir = s_home;
        spec.errorOutput = plat::ErrorOutput::Separate;
        Result result;
        plat::ConsoleHandlers handlers;
        handlers.onChunk = [&](plat::OutputStream stream, std::string_view bytes) {
            if (stream == plat::OutputStream::Out)
                result.out += bytes;
            else
                m_err += bytes;
        };
        plat::ConsoleRunner runner;
        plat::ExitStatus status = runner.Run(spec, handlers);
        for (auto& [name, value] : env)
            ::unsetenv(name.c_str());
        result.code = status.kind == plat::ExitStatus::Exited ? status.code : -1;
        return result;
    }

    // The test documents as Word 97 documents, made by one LibreOffice from
    // their HTML pages.
    static void MakeDocs()
    {
        office::LibreOfficeSuite suite(OfficeOptions());
        for (const auto& [name, html] : TestDocuments())
        {
            fs::path source = s_home / (name + ".html");
            WriteFile(source, html);
            auto document = suite.Open(source);
            document->SaveAs(s_home / name, office::SaveFormat::Word97);
            document->Close();
        }
    }
    static fs::path Doc(const std::string& name)
    {
        EXPECT_TRUE(fs::is_regular_file(s_home / name)) << "LibreOffice made no " << name;
        return s_home / name;
    }

    static fs::path s_home;
    std::string m_err;
};

fs::path OfficeTest::s_home;

TEST_F(OfficeTest, AWordDocumentImportsAsChapterFilesAndLines)
{
    fs::path doc = Doc("import test.doc");
    WriteFile(s_home / "fromword.txt",
              Base64(plat::WideToMultiByte(L"1 3\n书名\n" + doc.wstring(), 936)));
    Result r = RunDocpilot({"fromword"});
    ASSERT_EQ(r.code, 0) << m_err;
    std::wstring out = plat::MultiByteToWide(r.out, 936);
    std::wstring dir = (s_home / "word_temp").wstring();
    EXPECT_EQ(out, L"3-|1-|第一章 春-|" + dir + L"/3.htm\r\n" +
                   L"4-|2-|第一节 夏 1-|" + dir + L"/4.htm\r\n" +
                   L"5-|2-|第一节 夏 2-|" + dir + L"/5.htm\r\n" +
                   L"6-|1-|第二章 秋-|" + dir + L"/6.htm\r\n\r\n");
    std::wstring first = plat::MultiByteToWide(ReadFile(s_home / "word_temp/3.htm"), 936);
    EXPECT_NE(first.find(L"这是前言。"), std::wstring::npos);
    EXPECT_NE(first.find(L"春天的正文。"), std::wstring::npos);
    EXPECT_NE(first.find(L"charset=gbk"), std::wstring::npos);
    EXPECT_NE(plat::MultiByteToWide(ReadFile(s_home / "word_temp/6.htm"), 936).find(L"秋天的正文。"),
              std::wstring::npos);
    EXPECT_GT(ReadFile(s_home / "word_temp/4.htm").size(), 200000u);
}

// A flat ODF document holding `body`, with no stored statistics.
std::string FlatDocument(const std::string& body)
{
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:chart="urn:oasis:names:tc:opendocument:xmlns:chart:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
<office:body><office:text><text:p>alpha beta gamma delta</text:p>)" +
           body + "</office:text></office:body></office:document>\n";
}

// What a page draws as a picture comes in as a picture file beside the
// chapter, and a field that counts the document's words shows the office's
// own count (the five words and the field's own number), whatever way the
// import finds fastest for each document.
TEST_F(OfficeTest, PicturesDrawingsChartsAndCountsComeThroughAnImport)
{
    const std::string png = Base64(TinyPng());
    const std::string chart =
        R"(<chart:chart svg:width="8cm" svg:height="5cm" chart:class="chart:bar">)"
        R"(<chart:plot-area table:cell-range-address="local-table.$A$1:.$B$2">)"
        R"(<chart:series chart:values-cell-range-address="local-table.$B$2:.$B$2"/></chart:plot-area>)"
        R"(<table:table table:name="local-table"><table:table-header-rows><table:table-row>)"
        R"(<table:table-cell/><table:table-cell office:value-type="string"><text:p>v</text:p>)"
        R"(</table:table-cell></table:table-row></table:table-header-rows><table:table-rows>)"
        R"(<table:table-row><table:table-cell office:value-type="string"><text:p>a</text:p>)"
        R"(</table:table-cell><table:table-cell office:value-type="float" office:value="3">)"
        R"(<text:p>3</text:p></table:table-cell></table:table-row></table:table-rows>)"
        R"(</table:table></chart:chart>)";
    struct Case
    {
        const char* name;
        std::string body;
        const char* shown; // in the page, or nullptr for a picture file
    };
    const Case cases[] = {
        {"picture",
         R"(<text:p><draw:frame draw:name="p1" text:anchor-type="as-char" svg:width="1cm" )"
         R"(svg:height="1cm"><draw:image><office:binary-data>)" +
             png + "</office:binary-data></draw:image></draw:frame></text:p>",
         nullptr},
        {"drawing",
         R"(<text:p><draw:rect text:anchor-type="paragraph" svg:x="1cm" svg:y="0cm" )"
         R"(svg:width="3cm" svg:height="2cm"><text:p>box</text:p></draw:rect>text</text:p>)",
         nullptr},
        {"chart",
         R"(<text:p><draw:frame draw:name="c1" text:anchor-type="as-char" svg:width="8cm" )"
         R"(svg:height="5cm"><draw:object><office:document office:version="1.2" )"
         R"(office:mimetype="application/vnd.oasis.opendocument.chart"><office:body><office:chart>)" +
             chart + "</office:chart></office:body></office:document></draw:object></draw:frame></text:p>",
         nullptr},
        {"word count", "<text:p>words <text:word-count>0</text:word-count></text:p>", "words 6"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const fs::path doc = s_home / (std::string(c.name) + ".fodt");
        WriteFile(doc, FlatDocument(c.body));
        fs::remove_all(s_home / "word_temp");
        WriteFile(s_home / "fromword.txt", Base64(plat::WideToMultiByte(L"1 1\nBook\n" + doc.wstring(), 936)));
        Result r = RunDocpilot({"fromword"});
        EXPECT_EQ(r.code, 0) << m_err;
        std::string page = ReadFile(s_home / "word_temp" / "1.htm");
        // Tags and line breaks out: the page breaks its lines where it likes.
        std::string text = std::regex_replace(page, std::regex("<[^>]*>|\r?\n"), "");
        EXPECT_NE(text.find("alpha beta gamma delta"), std::string::npos) << page;
        if (c.shown)
        {
            EXPECT_NE(text.find(c.shown), std::string::npos) << page;
            continue;
        }
        std::smatch picture;
        if (std::regex_search(page, picture, std::regex("<img src=\"([^\"]+)\"")))
            EXPECT_TRUE(fs::is_regular_file(s_home / "word_temp" / picture[1].str())) << picture[1];
        else
            ADD_FAILURE() << "no picture in " << page;
    }
}

class BookTest : public OfficeTest
{
protected:
    static void SetUpTestSuite() { PrepareHome(); }
    // Chapter i's page holds `paragraphs[i]` paragraphs "正文内容<i+1>号。".
    void WriteBook(int kind, bool missingChapter = false, std::array<int, 3> paragraphs = {1, 1, 1})
    {
        std::wstring lines = L"0 " + std::to_wstring(kind) + L"\n我的书";
        const wchar_t* titles[] = {L"第一章", L"第二章", L"第三章"};
        const wchar_t* labels[] = {L"1.", L"2.", L"2.1"};
        for (int i = 0; i < 3; ++i)
        {
            fs::path page = s_home / ("page" + std::to_string(i) + ".htm");
            if (missingChapter && i == 1)
                fs::remove(page);
            else
            {
                std::wstring body;
                for (int n = 0; n < paragraphs[i]; ++n)
                    body += L"<p>正文内容" + std::to_wstring(i + 1) + L"号。</p>";
                WritePage(page, L"<html><body>" + body + L"</body></html>");
            }
            lines += L"\n" + std::wstring(titles[i]) + L"|" + page.wstring() + L"|" + labels[i];
        }
        WriteFile(s_home / "wordic.txt", Base64(plat::WideToMultiByte(lines, 936)));
    }
};

TEST_F(BookTest, AThreeEntryBookBecomesAWordDocument)
{
    fs::remove(s_home / "temp.doc");
    WriteBook(2);
    Result r = RunDocpilot({});
    ASSERT_EQ(r.code, 0) << m_err;
    EXPECT_EQ(r.out, "\r\n");
    ASSERT_TRUE(fs::exists(s_home / "temp.doc"));
    EXPECT_FALSE(fs::exists(s_home / "wordic.txt"));

    office::LibreOfficeSuite suite(OfficeOptions());
    auto book = suite.Open(s_home / "temp.doc");
    std::vector<office::Heading> headings = book->Headings();
    ASSERT_EQ(headings.size(), 3u);
    EXPECT_EQ(headings[0].text, L"第一章");
    EXPECT_EQ(headings[2].level, 2);
    book->SaveAs(s_home / "book.txt", office::SaveFormat::Text);
    book->ExportPdf(s_home / "book.pdf");
    book->Close();
    std::wstring text = plat::MultiByteToWide(ReadFile(s_home / "book.txt"), 936);
    size_t title = text.find(L"我的书");
    EXPECT_EQ(title, text.find_first_not_of(L"\r\n \xFEFF"));
    // The contents list each entry once before the chapters; the chapters follow.
    for (const wchar_t* entry : {L"第一章", L"第二章", L"第三章"})
    {
        size_t inContents = text.find(entry);
        ASSERT_NE(inContents, std::wstring::npos) << plat::WideToUtf8(entry);
        EXPECT_NE(text.find(entry, inContents + 1), std::wstring::npos) << "heading after the contents";
    }
    for (const wchar_t* body : {L"正文内容1号。", L"正文内容2号。", L"正文内容3号。"})
        EXPECT_NE(text.find(body), std::wstring::npos) << plat::WideToUtf8(body);
    EXPECT_LT(text.find(L"第三章"), text.find(L"正文内容1号。")) << "contents before the text";
    EXPECT_NE(PdfText(s_home / "book.pdf").find("-1-"), std::string::npos);
}

// A chapter's picture, which the page links by its file, goes into the Word
// book itself: the book shows it without the picture file beside it.
TEST_F(BookTest, AWordBookCarriesItsPictures)
{
    fs::remove(s_home / "temp.doc");
    const fs::path picture = s_home / "images" / "pic.png";
    fs::create_directories(picture.parent_path());
    WriteFile(picture, TinyPng());
    const fs::path page = s_home / "picpage.htm";
    WritePage(page, L"<html><body><p>有图</p><img src=\"" + picture.wstring() +
                        L"\" width=40 height=40></body></html>");
    WriteFile(s_home / "wordic.txt",
              Base64(plat::WideToMultiByte(L"0 2\n我的书\n第一章|" + page.wstring() + L"|1.", 936)));
    Result r = RunDocpilot({});
    ASSERT_EQ(r.code, 0) << m_err;
    const std::string doc = ReadFile(s_home / "temp.doc");
    EXPECT_NE(doc.find("IHDR"), std::string::npos) << "the picture's own data is in the book";
    EXPECT_EQ(doc.find("pic.png"), std::string::npos) << "no link to the picture file";
}

// Every chapter's picture, linked by the pages as Folivo keeps web chapters
// (by its path in the picture folder, with the name or id the site gave it,
// the same on every page of the site), goes into the Word book itself: the
// book shows them all with the picture folder gone.
TEST_F(BookTest, AWordBookOfFiveChaptersHoldsEveryPicture)
{
    fs::remove(s_home / "temp.doc");
    const fs::path data = s_home / "current_data";
    fs::create_directories(data / "images");
    std::wstring lines = L"0 2\n五章";
    for (int chapter = 1; chapter <= 5; ++chapter)
    {
        const std::string name = std::to_string(1797587800 + chapter) + ".png";
        WriteFile(data / "images" / name, GreyPng(20 + chapter, static_cast<unsigned char>(40 * chapter)));
        const fs::path page = data / (std::to_string(chapter) + ".htm");
        WritePage(page, L"<html><head><meta charset=\"utf-16\"></head><body><img name=\"pic\" id=\"pic\" src=\"" +
                            (data / "images" / name).wstring() + L"\"><p>第" +
                            std::to_wstring(chapter) + L"章的图。</p></body></html>");
        lines += L"\n第" + std::to_wstring(chapter) + L"章|" + page.wstring() + L"|1.";
    }
    WriteFile(s_home / "wordic.txt", Base64(plat::WideToMultiByte(lines, 936)));
    Result r = RunDocpilot({});
    ASSERT_EQ(r.code, 0) << m_err;
    const std::string doc = ReadFile(s_home / "temp.doc");
    EXPECT_EQ(doc.find("INCLUDEPICTURE"), std::string::npos) << "a picture is linked";
    EXPECT_EQ(doc.find("images/"), std::string::npos) << "a picture is linked";

    // Opened with the pictures gone, as .docx: every picture embedded.
    fs::rename(data / "images", s_home / "images_moved");
    {
        office::LibreOfficeSuite suite(OfficeOptions());
        auto book = suite.Open(s_home / "temp.doc");
        book->SaveAs(s_home / "book.html", office::SaveFormat::Html);
        book->Close();
    }
    fs::rename(s_home / "images_moved", data / "images");
    const std::string html = ReadFile(s_home / "book.html");
    size_t pictures = 0;
    const std::regex picture("<img [^>]*src=\"([^\"]+)\"");
    for (std::sregex_iterator it(html.begin(), html.end(), picture), end; it != end; ++it)
    {
        ++pictures;
        EXPECT_EQ((*it)[1].str().find("current_data"), std::string::npos) << (*it)[1];
    }
    EXPECT_EQ(pictures, 5u);
}

// A combining mark prints with the font of the character before it: after
// a hanzi, whose fonts lack the combining low line, the PDF leaves it out
// (as Folivo tells before the make), while the acute accent, which they
// have, prints; after a Latin letter the low line prints.
TEST_F(BookTest, ACombiningMarkPrintsOnlyWithAFontThatHasItsCharacter)
{
    const fs::path page = s_home / "marks.htm";
    WritePage(page, L"<html><body><p>H[字\u0332与汉\u0332]</p><p>A[字\u0301]</p>"
                    L"<p>L[a\u0332b\u0332]</p></body></html>");
    WriteFile(s_home / "wordic.txt",
              Base64(plat::WideToMultiByte(L"0 1\n书\n第一章|" + page.wstring() + L"|1.", 936)));
    Result r = RunDocpilot({});
    ASSERT_EQ(r.code, 0) << m_err;
    const std::wstring text = plat::Utf8ToWide(PdfText(s_home / "print_temp/ps.ps"));
    EXPECT_NE(text.find(L"H[字与汉]"), std::wstring::npos) << plat::WideToUtf8(text);
    EXPECT_NE(text.find(L"A[字\u0301]"), std::wstring::npos) << plat::WideToUtf8(text);
    EXPECT_NE(text.find(L"L[a\u0332b\u0332]"), std::wstring::npos) << plat::WideToUtf8(text);
}

TEST_F(BookTest, APdfBookLeavesAPrintFileWithAnOutline)
{
    WriteBook(1);
    Result r = RunDocpilot({});
    ASSERT_EQ(r.code, 0) << m_err;
    fs::path print = s_home / "print_temp/ps.ps";
    ASSERT_TRUE(fs::exists(print));
    std::string pdf = ReadFile(print);
    EXPECT_EQ(pdf.rfind("%PDF", 0), 0u);
    EXPECT_NE(pdf.find("/Outlines"), std::string::npos);
    std::string text = PdfText(print);
    EXPECT_NE(text.find("我的书"), std::string::npos);
    EXPECT_NE(text.find("正文内容3号。"), std::string::npos);
    EXPECT_NE(text.find("-2-"), std::string::npos);
}

// Each entry of the contents gives the page its chapter's heading is on.
TEST_F(BookTest, TheContentsGiveThePagesTheChaptersStartOn)
{
    WriteBook(1, false, {120, 10, 60});
    Result r = RunDocpilot({});
    ASSERT_EQ(r.code, 0) << m_err;
    std::vector<std::string> pages;
    std::istringstream text(PdfText(s_home / "print_temp/ps.ps"));
    for (std::string page; std::getline(text, page, '\f');)
        pages.push_back(page);
    ASSERT_GT(pages.size(), 4u);
    for (const char* title : {"第一章", "第二章", "第三章"})
    {
        SCOPED_TRACE(title);
        std::smatch entry;
        ASSERT_TRUE(std::regex_search(pages[0], entry, std::regex(std::string(title) + "\\.+([0-9]+)")))
            << pages[0];
        const size_t shown = std::stoul(entry[1].str());
        ASSERT_TRUE(shown >= 2 && shown <= pages.size());
        for (size_t page = 2; page <= shown; ++page)
            EXPECT_EQ(pages[page - 1].find(title) != std::string::npos, page == shown) << "page " << page;
    }
}

// The characters the office's HTML import drops (the first 32 code points of
// every plane above the first), as characters and as references, reach the
// Word book's text; in the PDF book those of the plane this system has a font
// for are read back.
TEST_F(BookTest, EveryPlanesFirstCharactersReachTheWordAndPdfBooks)
{
    std::wstring characters, references;
    for (wchar_t plane = 1; plane <= 16; ++plane)
        for (wchar_t low = 0; low < 32; ++low)
        {
            const wchar_t c = (plane << 16) + low;
            characters += c;
            char hex[16];
            std::snprintf(hex, sizeof hex, "&#x%X;", unsigned(c));
            references += plat::Utf8ToWide(hex);
        }
    // Also in the address of a link and of a picture.
    const fs::path picture = s_home / "images" / plat::WideToUtf8(L"p\U00020000.png");
    fs::create_directories(picture.parent_path());
    WriteFile(picture, TinyPng());
    const fs::path page = s_home / "planes.htm";
    WritePage(page, L"<html><body><p>C[" + characters + L"]</p><p>R[" + references +
                        L"]</p><p><a href=\"http://e.com/\U00020000\">L</a><img src=\"images/p\U00020000.png\" "
                        L"width=40 height=40></p></body></html>");
    // A page in GB18030, as a user's own page may be, holds them as its bytes.
    const fs::path gbPage = s_home / "planes-gb.htm";
    WriteFile(gbPage, plat::WideToMultiByte(L"<html><head><meta charset=\"gb18030\"></head><body><p>G[" +
                                                characters + L"]</p></body></html>",
                                            plat::kCodePageGb18030));
    for (int kind : {2, 1})
    {
        SCOPED_TRACE(kind);
        WriteFile(s_home / "wordic.txt",
                  Base64(plat::WideToMultiByte(L"0 " + std::to_wstring(kind) + L"\n书\n第一章|" +
                                                   page.wstring() + L"|1.\n第二章|" + gbPage.wstring() +
                                                   L"|2.",
                                               plat::kCodePageGb18030)));
        Result r = RunDocpilot({});
        ASSERT_EQ(r.code, 0) << m_err;
        std::wstring text;
        if (kind == 2)
        {
            office::LibreOfficeSuite suite(OfficeOptions());
            auto book = suite.Open(s_home / "temp.doc");
            book->ExportHtml(s_home / "planes-book.html");
            book->Close();
            EXPECT_NE(ReadFile(s_home / "temp.doc").find("IHDR"), std::string::npos) << "the picture";
            EXPECT_NE(ReadFile(s_home / "planes-book.html").find("href=\"http://e.com/%F0%A0%80%80\""),
                      std::string::npos);
            // The page writes a character as itself or as a reference, and
            // puts runs of other fonts and languages in tags of their own.
            std::string html =
                std::regex_replace(ReadFile(s_home / "planes-book.html"), std::regex("<[^>]*>"), "");
            std::smatch ref;
            while (std::regex_search(html, ref, std::regex("&#(x?)([0-9A-Fa-f]+);")))
                html = ref.prefix().str() +
                       plat::WideToUtf8(std::wstring(
                           1, wchar_t(std::stoul(ref[2].str(), nullptr, ref[1].length() ? 16 : 10)))) +
                       ref.suffix().str();
            text = plat::Utf8ToWide(html);
            // The page breaks long lines where it likes.
            std::erase_if(text, [](wchar_t c) { return c == L'\r' || c == L'\n'; });
            for (const std::wstring& want :
                 {L"C[" + characters + L"]", L"R[" + characters + L"]", L"G[" + characters + L"]"})
                EXPECT_NE(text.find(want), std::wstring::npos) << plat::WideToUtf8(want.substr(0, 1));
        }
        else
        {
            text = plat::Utf8ToWide(PdfText(s_home / "print_temp/ps.ps"));
            EXPECT_NE(text.find(L"C[" + characters.substr(0, 32)), std::wstring::npos);
            EXPECT_NE(text.find(L"R[" + characters.substr(0, 32)), std::wstring::npos);
            EXPECT_NE(text.find(L"G[" + characters.substr(0, 32)), std::wstring::npos);
        }
    }
}

// The glyph codes a PDF shows its text with, run by run, for runs of
// `glyphs` one-byte codes.
std::vector<std::string> ShownRuns(const std::string& pdf, size_t glyphs)
{
    std::vector<std::string> runs;
    for (size_t at = pdf.find("stream"); at != std::string::npos; at = pdf.find("stream", at + 1))
    {
        const size_t start = pdf.find('\n', at) + 1;
        const size_t end = pdf.find("endstream", start);
        if (end == std::string::npos || pdf.compare(at - 3, 3, "end") == 0)
            continue;
        std::string inflated(64 * (end - start) + 1024, '\0');
        uLongf size = inflated.size();
        if (uncompress(reinterpret_cast<Bytef*>(inflated.data()), &size,
                       reinterpret_cast<const Bytef*>(pdf.data() + start), end - start) != Z_OK)
            continue;
        inflated.resize(size);
        const std::regex shown("<([0-9A-Fa-f]+)>\\s*Tj");
        for (std::sregex_iterator it(inflated.begin(), inflated.end(), shown), last; it != last; ++it)
            if ((*it)[1].length() == static_cast<long>(2 * glyphs))
                runs.push_back((*it)[1].str());
    }
    return runs;
}

// Whatever language a page gives its text, the book prints it in the
// Chinese forms of the font, as a page marked Chinese shows them: the same
// glyphs for every paragraph.
TEST_F(BookTest, ABooksTextTakesTheChineseFormsOfTheFont)
{
    const fs::path page = s_home / "languages.htm";
    WritePage(page, L"<html lang=\"ja\"><body><p>骨直角令</p><p lang=\"ja-JP\">骨直角令</p>"
                    L"<p lang=\"zh-TW\">骨直角令</p><p lang=\"zh-CN\">骨直角令</p></body></html>");
    WriteFile(s_home / "wordic.txt",
              Base64(plat::WideToMultiByte(L"0 1\n书\n第一章|" + page.wstring() + L"|1.", 936)));
    Result r = RunDocpilot({});
    ASSERT_EQ(r.code, 0) << m_err;
    const std::vector<std::string> runs = ShownRuns(ReadFile(s_home / "print_temp/ps.ps"), 4);
    ASSERT_EQ(runs.size(), 4u);
    for (const std::string& run : runs)
        EXPECT_EQ(run, runs.back());
}

TEST_F(BookTest, AMissingChapterFileFailsTheBook)
{
    fs::remove(s_home / "temp.doc");
    WriteBook(2, true);
    Result r = RunDocpilot({});
    EXPECT_EQ(r.code, 1);
    EXPECT_FALSE(fs::exists(s_home / "temp.doc"));
    EXPECT_NE(m_err.find("page1.htm"), std::string::npos) << m_err;
}

TEST_F(OfficeTest, PrintingADocumentGivesAPdfPrintFile)
{
    fs::path doc = Doc("print me.doc");
    Result r = RunDocpilot({"printdoc=" + doc.string()});
    EXPECT_EQ(r.out, "ok\r\n");
    EXPECT_EQ(r.code, 0) << m_err;
    EXPECT_NE(PdfText(s_home / "print_temp/ps.ps").find("打印的正文"), std::string::npos);
}

TEST_F(OfficeTest, BadDocumentsAndOfficesFailClearly)
{
    fs::path hang = s_home / "hanging-office";
    WriteFile(hang, "#!/bin/sh\nexec sleep 86399.25\n");
    fs::permissions(hang, fs::perms::owner_all);
    WriteFile(s_home / "corrupt.docx", "PK\x03\x04 this is not really a zip archive");
    {
        // Saved with a password through the office's own Save As command.
        office::LibreOfficeSuite suite(OfficeOptions());
        auto doc = suite.NewDocument();
        doc->AppendHeading(1, L"secret");
        doc->Dispatch(".uno:SaveAs?URL:string=file://" + (s_home / "locked.odt").string() +
                      "&FilterName:string=writer8&Password:string=folivo");
        doc->Close();
        ASSERT_TRUE(fs::exists(s_home / "locked.odt"));
    }
    struct Case
    {
        const char* name;
        std::string document;
        std::vector<std::pair<std::string, std::string>> env;
        const char* message;
    } cases[] = {
        {"missing", (s_home / "no such.doc").string(), {}, "no such.doc"},
        {"corrupt", (s_home / "corrupt.docx").string(), {}, "corrupt.docx"},
        {"password-protected", (s_home / "locked.odt").string(), {}, "locked.odt"},
        {"office missing", (s_home / "corrupt.docx").string(), {{"FOLIVO_SOFFICE", "/nonexistent/soffice.bin"}},
         "/nonexistent/soffice.bin"},
        {"office hanging", (s_home / "corrupt.docx").string(),
         {{"FOLIVO_SOFFICE", hang.string()}, {"FOLIVO_OFFICE_TIMEOUT", "3"}}, "3"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_err.clear();
        auto start = std::chrono::steady_clock::now();
        Result r = RunDocpilot({"printdoc=" + c.document}, c.env);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.out, "error\r\n");
        EXPECT_NE(m_err.find(c.message), std::string::npos) << m_err;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(300)) << "bounded, not hanging";
        EXPECT_TRUE(NoneLeft(kHangingOffice)) << "the hanging office was left running";
        // The Word import opens its document the lighter way: the same answers.
        m_err.clear();
        WriteFile(s_home / "fromword.txt",
                  Base64(plat::WideToMultiByte(L"1 1\n书名\n" + plat::Utf8ToWide(c.document), 936)));
        start = std::chrono::steady_clock::now();
        r = RunDocpilot({"fromword"}, c.env);
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(m_err.find(c.message), std::string::npos) << m_err;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(300)) << "bounded, not hanging";
        EXPECT_TRUE(NoneLeft(kHangingOffice)) << "the hanging office was left running";
    }
}

// A document whose Basic macro is bound to its load, the making of a view,
// the end of its layout and its export: it writes `marker` and ends the
// office.
std::string MacroDocument(const fs::path& marker)
{
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:script="urn:oasis:names:tc:opendocument:xmlns:script:1.0"
 xmlns:xlink="http://www.w3.org/1999/xlink" xmlns:ooo="http://openoffice.org/2004/office"
 xmlns:dom="http://www.w3.org/2001/xml-events" office:version="1.3"
 office:mimetype="application/vnd.oasis.opendocument.text">
 <office:scripts>
  <office:script script:language="ooo:Basic">
   <ooo:libraries>
    <ooo:library-embedded ooo:name="Standard">
     <ooo:module ooo:name="Module1">
      <ooo:source-code>Sub Main
 Dim n As Integer
 n = FreeFile()
 Open ")" + marker.string() + R"(" For Output As #n
 Print #n, "ran"
 Close #n
 StarDesktop.terminate()
End Sub
</ooo:source-code>
     </ooo:module>
    </ooo:library-embedded>
   </ooo:libraries>
  </office:script>
  <office:event-listeners>
   <script:event-listener script:language="ooo:script" script:event-name="dom:load"
    xlink:href="vnd.sun.star.script:Standard.Module1.Main?language=Basic&amp;location=document"
    xlink:type="simple"/>
   <script:event-listener script:language="ooo:script" script:event-name="office:view-created"
    xlink:href="vnd.sun.star.script:Standard.Module1.Main?language=Basic&amp;location=document"
    xlink:type="simple"/>
   <script:event-listener script:language="ooo:script" script:event-name="office:layout-finished"
    xlink:href="vnd.sun.star.script:Standard.Module1.Main?language=Basic&amp;location=document"
    xlink:type="simple"/>
   <script:event-listener script:language="ooo:script" script:event-name="office:save-to"
    xlink:href="vnd.sun.star.script:Standard.Module1.Main?language=Basic&amp;location=document"
    xlink:type="simple"/>
  </office:event-listeners>
 </office:scripts>
 <office:body><office:text><text:p>宏文档的正文</text:p></office:text></office:body>
</office:document>
)";
}

TEST_F(OfficeTest, ADocumentsMacroNeverRuns)
{
    const fs::path marker = s_home / "macro-ran";
    const fs::path doc = s_home / "with macro.fodt";
    WriteFile(doc, MacroDocument(marker));

    // The macro is live: an office whose user allows macros runs it on load.
    const fs::path profile = s_home / "macro_control_profile";
    fs::create_directories(profile / "user");
    WriteFile(profile / "user" / "registrymodifications.xcu",
              R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="MacroSecurityLevel" oor:op="fuse"><value>0</value></prop></item>
</oor:items>
)");
    // A fresh profile's first start may end early to restart itself.
    for (int attempt = 0; attempt < 3 && !fs::exists(marker); ++attempt)
    {
        plat::ProcessSpec control;
        control.program = "timeout";
        control.args = {"600", "soffice", "-env:UserInstallation=file://" + profile.string(),
                        "--headless", "--norestore", doc.string()};
        control.workDir = s_home;
        control.errorOutput = plat::ErrorOutput::Discard;
        plat::RunAndCollect(control);
    }
    ASSERT_TRUE(fs::exists(marker)) << "the test document's macro does not run even where allowed";
    fs::remove(marker);
    fs::remove_all(profile);

    // Docpilot opens and prints the same document; its macro stays still.
    Result r = RunDocpilot({"printdoc=" + doc.string()});
    EXPECT_EQ(r.out, "ok\r\n") << m_err;
    EXPECT_FALSE(fs::exists(marker)) << "the document's macro ran";
    EXPECT_NE(PdfText(s_home / "print_temp/ps.ps").find("宏文档的正文"), std::string::npos);
}

} // namespace

// The office is started with a UTF-8 locale whatever the caller's, and its
// profile is named by an address in which a "%" of the folder stays a "%".
// A stand-in records what it was given.
TEST(SofficeStart, ProfileAddressAndLocaleDoNotDependOnTheCaller)
{
    const fs::path dir = testfolder::FreshTestDir();
    fs::create_directories(dir / "run");
    const fs::path program = dir / "soffice.bin";
    WriteFile(program, "#!/bin/sh\nprintf '%s\\n' \"$@\" \"LC_ALL=$LC_ALL\" > ../seen.txt\n");
    fs::permissions(program, fs::perms::owner_all);
    ::setenv("LC_ALL", "C", 1);
    {
        office::SofficeProcess office(program, dir / "run", dir / "run" / "p%41 文件");
        office.Start();
        ASSERT_TRUE(office.WaitForEnd(120));
    }
    ::unsetenv("LC_ALL");
    const std::string seen = ReadFile(dir / "seen.txt");
    EXPECT_NE(seen.find("-env:UserInstallation=file://" + (dir / "run").string() +
                        "/p%2541%20文件\n"),
              std::string::npos)
        << seen;
    EXPECT_NE(seen.find("LC_ALL=C.UTF-8\n"), std::string::npos) << seen;
    fs::remove_all(dir);
}
