// A Word document in the import queue of the running main frame: the
// program's command thread asks whether the word processor is closed, has
// Docpilot (through the real LibreOffice) cut the document into chapters and
// the frame turns its catalogue lines into entries with their levels and
// pages. The test only queues the document and waits. A document Docpilot
// cannot read is reported with its reason.
#include "docpilot/office/LibreOffice.h"
#include "docpilot/office/SofficeProcess.h"
#include "folivo/engine/BookEngine.h"
#include "folivo/shell/AppServicesLive.h"
#include "folivo/shell/DlgInfo.h"
#include "folivo/shell/EngineHost.h"
#include "folivo/shell/FolivoAppState.h"
#include "folivo/shell/LangTexts.h"
#include "folivo/shell/MainFrm.h"
#include "testsupport/LoopbackServer.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"
#include "platform/process/ConsoleRunner.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/UiThread.h"
#include "TestDir.h"
#include "testsupport/WxTestApp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <vector>

using namespace folivo;
namespace fs = std::filesystem;

namespace
{

// Waits until the command thread has taken the queued import and finished it.
void WaitForImport(CFolivoAppState& app, int seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;)
    {
        wxtest::Pump();
        if (!app.Imports().Pending() || std::chrono::steady_clock::now() > deadline)
            break;
        wxMilliSleep(50);
    }
    wxtest::Pump();
}

// The UI dispatcher for one test, ended after everything declared after it.
struct UiDispatcher
{
    UiDispatcher() { plat::ui::InstallUiDispatcher(); }
    ~UiDispatcher() { plat::ui::ShutdownUiDispatcher(); }
};

// The main frame over the program folder `dir` with the program's command
// thread running; tips and messages are answered and kept.
struct ImportWindow
{
    CFolivoAppState app;
    std::vector<std::wstring> tips;
    std::vector<std::wstring> messages;
    CMainFrame* frame = nullptr;
    std::unique_ptr<CLiveAppServices> services;

    explicit ImportWindow(const fs::path& dir)
    {
        app.m_infoIni = dir / "information.ini";
        app.m_strAppDir = plat::FromFsPath(dir);
        fs::create_directories(dir / "current_data");
        LoadLanguage(L"-", dir);
        SetTipPrompter(
            [this](wxWindow*, const std::wstring& text, int, int& noRemind)
            {
                tips.push_back(text);
                noRemind = 0;
                return static_cast<int>(plat::ui::IDOK);
            });
        plat::ui::SetPromptAnswerer(
            [this](const plat::ui::PromptRecord& r)
            {
                messages.push_back(r.text);
                return plat::ui::IDOK;
            });
        frame = new CMainFrame(app);
        frame->Show();
        wxtest::Pump();
        services = std::make_unique<CLiveAppServices>(
            app, [this] { return frame; }, [this]() -> CEngineHost& { return frame->EngineHost(); });
        services->StartCommandThread();
    }
    ~ImportWindow()
    {
        frame->Close(true);
        wxtest::Pump();
        frame = nullptr;
        SetTipPrompter(nullptr);
        plat::ui::SetPromptAnswerer(nullptr);
    }
    CCatalogue& Catalogue() { return frame->EngineHost().Engine().Catalogue(); }
    // Queues `file` for import and waits until the command thread is done with it.
    void Import(const std::wstring& file, int seconds)
    {
        app.Imports().Add({file});
        WaitForImport(app, seconds);
    }
};

// The document parts in `parts` packed as Word packs them, into `doc`.
bool PackDocx(const fs::path& parts, const fs::path& doc)
{
    plat::ProcessSpec zip;
    zip.program = "7za";
    zip.args = {"a", "-tzip", doc.string(), "[Content_Types].xml", "_rels", "word"};
    zip.workDir = parts;
    return plat::RunAndCollect(zip).status.Succeeded();
}

} // namespace

TEST(WordImportGui, AWordDocumentBecomesEntriesWithLevelsAndPages)
{
    ASSERT_DISPLAY();
    UiDispatcher dispatcher;
    const fs::path dir = FreshTestDir("wordimport");
    // Docpilot works in the program folder, as the engine does.
    setenv("FOLIVO_HOME", dir.c_str(), 1);
    const fs::path page = dir / "source.html";
    WriteFile(page, "<html><head><meta charset=\"utf-8\"></head><body><p>这是前言。</p>"
                    "<h1>第一章 春</h1><p>春天的正文。</p><h2>第一节 夏</h2><p>夏天的正文。</p>"
                    "<h1>第二章 秋</h1><p>秋天的正文。</p></body></html>");
    const fs::path doc = dir / "四季 文集.doc";
    // The offices here (the test's own and the one Docpilot starts) are given
    // ten minutes to answer: a bound against hanging, since a loaded machine
    // can take longer than the usual 90 s to start one.
    setenv("FOLIVO_OFFICE_TIMEOUT", "600", 1);
    {
        office::LibreOfficeOptions options;
        options.startTimeoutSeconds = office::OfficeTimeoutSeconds(600);
        office::LibreOfficeSuite suite(options);
        auto document = suite.Open(page);
        document->SaveAs(doc, office::SaveFormat::Word97);
        document->Close();
    }

    ImportWindow w(dir);

    w.Import(plat::FromFsPath(doc), 240);

    ASSERT_EQ(w.tips.size(), 1u);
    EXPECT_NE(w.tips[0].find(L"LibreOffice"), std::wstring::npos) << "the tip says what runs here";
    CCatalogue& cat = w.Catalogue();
    ASSERT_EQ(cat.Count(), 3);
    struct Want
    {
        const wchar_t* title;
        int parent;
        const wchar_t* text;
    };
    const Want wants[] = {
        {L"第一章 春", kCatalogueRoot, L"春天的正文。"},
        {L"第一节 夏", 1, L"夏天的正文。"},
        {L"第二章 秋", kCatalogueRoot, L"秋天的正文。"},
    };
    for (int id = 1; id <= 3; ++id)
    {
        SCOPED_TRACE(id);
        const Want& want = wants[id - 1];
        ASSERT_NE(cat.GetEntry(id), nullptr);
        EXPECT_EQ(cat.GetEntry(id)->title, want.title);
        EXPECT_EQ(cat.ParentOf(id), want.parent);
        EXPECT_NE(ReadPage(dir / "current_data" / (std::to_string(id) + ".htm")).find(want.text),
                  std::wstring::npos);
    }
    // The preface goes with the first chapter.
    EXPECT_NE(ReadPage(dir / "current_data" / "1.htm").find(L"这是前言。"), std::wstring::npos);
    EXPECT_EQ(w.Catalogue().Count(), 3);
}

TEST(WordImportGui, ADocumentThatCannotBeReadIsReportedWithDocpilotsReason)
{
    ASSERT_DISPLAY();
    UiDispatcher dispatcher;
    const fs::path dir = FreshTestDir("wordimport-missing");
    setenv("FOLIVO_HOME", dir.c_str(), 1);
    ImportWindow w(dir);

    const std::wstring missing = plat::FromFsPath(dir / "没有 这个.doc");
    w.Import(missing, 120);
    EXPECT_EQ(w.Catalogue().Count(), 0);
    ASSERT_EQ(w.messages.size(), 1u);
    EXPECT_NE(w.messages[0].find(L"Word文档没有导入：" + missing), std::wstring::npos);
    EXPECT_NE(w.messages[0].find(L"找不到文档"), std::wstring::npos) << plat::WideToUtf8(w.messages[0]);
}

// A .docx whose picture is linked to a site (the loopback one) and which holds
// a javascript: link: nothing is fetched while it is imported, by the office
// or by us, and the chapter page holds neither; the user is told that the
// linked picture was left out.
TEST(WordImportGui, LinkedPicturesAreNotFetchedAndScriptLinksGo)
{
    ASSERT_DISPLAY();
    UiDispatcher dispatcher;
    const fs::path dir = FreshTestDir("wordimport-linked");
    setenv("FOLIVO_HOME", dir.c_str(), 1);
    loopback::CLoopbackServer server;
    server.SetDefault(loopback::Reply("200 OK", "\x89PNG\r\n\x1A\n"));

    // The document's parts with the server's port, packed as Word packs them.
    const char* data = std::getenv("FOLIVO_TESTDATA");
    ASSERT_NE(data, nullptr);
    const fs::path parts = dir / "parts";
    fs::copy(fs::path(data) / "linked_docx", parts, fs::copy_options::recursive);
    const fs::path rels = parts / "word/_rels/document.xml.rels";
    std::string text = ReadBytes(rels);
    const size_t port = text.find("PORT");
    ASSERT_NE(port, std::string::npos);
    WriteFile(rels, text.replace(port, 4, std::to_string(server.Port())));
    const fs::path doc = dir / "链接图片.docx";
    ASSERT_TRUE(PackDocx(parts, doc));

    ImportWindow w(dir);
    w.Import(plat::FromFsPath(doc), 240);

    CCatalogue& cat = w.Catalogue();
    ASSERT_EQ(cat.Count(), 1);
    const std::wstring page = ReadPage(dir / "current_data" / "1.htm");
    SCOPED_TRACE(plat::WideToUtf8(page));
    EXPECT_NE(page.find(L"图前的正文。"), std::wstring::npos);
    EXPECT_NE(page.find(L"脚本链接"), std::wstring::npos);
    EXPECT_NE(page.find(L"https://example.com/ok"), std::wstring::npos);
    EXPECT_EQ(page.find(L"127.0.0.1"), std::wstring::npos);
    EXPECT_EQ(page.find(L"javascript"), std::wstring::npos);
    EXPECT_TRUE(server.Requests().empty())
        << server.Requests().size() << " requests, the first: " << server.Requests()[0].requestLine;
    ASSERT_EQ(w.messages.size(), 1u);
    EXPECT_NE(w.messages[0].find(L"1张图片链接到网上"), std::wstring::npos)
        << plat::WideToUtf8(w.messages[0]);
}

// A .docx of one chapter of 6,000 paragraphs (about 650 KB of page): every
// paragraph arrives in the project, in order, however the chapter is cut
// into pages.
TEST(WordImportGui, AChapterOf6000ParagraphsArrivesWhole)
{
    ASSERT_DISPLAY();
    UiDispatcher dispatcher;
    const fs::path dir = FreshTestDir("wordimport-long");
    setenv("FOLIVO_HOME", dir.c_str(), 1);
    setenv("FOLIVO_OFFICE_TIMEOUT", "600", 1);
    const char* data = std::getenv("FOLIVO_TESTDATA");
    ASSERT_NE(data, nullptr);
    const fs::path parts = dir / "parts";
    fs::create_directories(parts / "word");
    fs::copy(fs::path(data) / "linked_docx" / "[Content_Types].xml", parts);
    fs::copy(fs::path(data) / "linked_docx" / "_rels", parts / "_rels");
    constexpr int kParagraphs = 6000;
    std::wstring body = L"<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/><w:outlineLvl w:val=\"0\"/>"
                        L"</w:pPr><w:r><w:t>第一章 长章</w:t></w:r></w:p>";
    auto paragraph = [](int n) { return L"第" + std::to_wstring(n) + L"段："; };
    for (int n = 1; n <= kParagraphs; ++n)
        body += L"<w:p><w:r><w:t>" + paragraph(n) + L"这是长章节里的一段正文，用来凑够篇幅。</w:t></w:r></w:p>";
    WriteFile(parts / "word" / "document.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:document "
              "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
                  plat::WideToUtf8(body) + "</w:body></w:document>");
    const fs::path doc = dir / "长章.docx";
    ASSERT_TRUE(PackDocx(parts, doc));

    ImportWindow w(dir);
    w.Import(plat::FromFsPath(doc), 600);

    CCatalogue& cat = w.Catalogue();
    ASSERT_GE(cat.Count(), 1);
    // The pages' text without their markup (the office puts the digits of
    // "第1段" in runs of their own).
    std::wstring text;
    for (int id = 1; id <= cat.Count(); ++id)
    {
        bool inTag = false;
        for (wchar_t c : ReadPage(dir / "current_data" / (std::to_string(id) + ".htm")))
        {
            if (c == L'<' || c == L'>')
                inTag = c == L'<';
            else if (!inTag)
                text += c;
        }
    }
    EXPECT_GT(text.size(), 150000u);
    size_t at = 0;
    for (int n = 1; n <= kParagraphs; ++n)
    {
        at = text.find(paragraph(n), at);
        ASSERT_NE(at, std::wstring::npos) << "paragraph " << n << " of " << kParagraphs;
    }
    for (const std::wstring& message : w.messages)
        EXPECT_EQ(message.find(L"截断本章"), std::wstring::npos) << plat::WideToUtf8(message);
}
