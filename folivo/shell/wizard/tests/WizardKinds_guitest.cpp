// A new book of each kind that is made without Word, driven through the real
// wizard with X input: the type page, the details with a Chinese name and
// author, content from a folder of TXT and HTML files (imported by the command
// thread as in the program), then the make page; the made file is checked by
// its first bytes and, for archives, by what it holds; a picture pasted into a
// page before the make is in the books. Slow: the help book runs the real
// compiler and every kind runs the whole import.
#include "folivo/shell/wizard/tests/WizardGuiFixture.h"
#include "folivo/editor/HtmlEditorView.h"
#include "folivo/editor/tests/views/EditorPageInput.h"
#include "folivo/shell/tests/MainWindowClicks.h"
#include "folivo/shell/LoginDialog.h"
#include "folivo/site/SiteClient.h"
#include "testsupport/LoopbackServer.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

using namespace wizardtest;

namespace
{

struct KindCase
{
    const char* name;
    int radioId;  // on the type page
    int kind;
    const char* file;   // the made book in the save folder
    std::string magic;  // its first bytes
    const char* inside; // a file the archive holds, or null
};

class WizardKinds : public WizardGui, public testing::WithParamInterface<KindCase>
{
};

const KindCase kKinds[] = {
    {"Blog", 10181, BOOK_BLOG, "qianziwen_blog.zip", "PK", nullptr},
    {"Jar", 10180, BOOK_JAR, "qianziwen.jar", "PK", "META-INF/MANIFEST.MF"},
    {"Umd", 1019, BOOK_UMD, "qianziwen.umd", std::string("\x89\x9b\x9a\xde", 4), nullptr},
    {"Chm", 1021, BOOK_CHM, "qianziwen.chm", "ITSF", nullptr},
    {"Html", 1022, BOOK_HTML, "qianziwen.zip", "PK", "index.htm"},
};

} // namespace

TEST_P(WizardKinds, NewBookFromAFolderIsMade)
{
    const KindCase& c = GetParam();
    const std::string shot = std::string("kind_") + c.name;
    std::vector<Step> steps = NewBookFromFolder(c.radioId, shot);
    steps.insert(steps.begin(), [shot] { Shot(Wizard(), shot + "_type"); });
    RunWithScript(ID_WIZARD, steps);
    EXPECT_EQ(app.m_book.m_strBookName, L"千字文");
    EXPECT_EQ(app.m_book.m_strAuthor, L"周兴嗣");
    ASSERT_EQ(app.m_book.m_nBookKind, c.kind);
    RunImportBatch();
    ASSERT_EQ(Engine().GetEntryCount(), 3);
    // Every entry has its page: the text files from the importer, the HTML
    // file from Duvrant.
    EXPECT_NE(ReadPage(dir / "current_data" / "1.htm").find(L"天地玄黄"), std::wstring::npos);
    EXPECT_NE(ReadPage(dir / "current_data" / "2.htm").find(L"网页内容"), std::wstring::npos);

    RunWithScript(ID_MAKE, {
        [shot] { Shot(Wizard(), shot + "_make"); },
        [] { TypeInto(ActivePage<CMakePage>()->m_fileName, L"qianziwen"); },
        [] { Click(Wizard()->FinishButton()); },
    });
    const fs::path book = dir / "made" / c.file;
    ASSERT_TRUE(fs::exists(book)) << [&] {
        std::string all;
        for (const std::wstring& p : prompts)
            all += plat::WideToUtf8(p) + "\n";
        return all;
    }();
    const std::string bytes = ReadBytes(book);
    EXPECT_EQ(bytes.substr(0, c.magic.size()), c.magic);
    EXPECT_GT(bytes.size(), 100u);
    if (c.inside)
    {
        const fs::path list = dir / "listing.txt";
        const std::string cmd = "7z l '" + book.string() + "' > '" + list.string() + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        EXPECT_NE(ReadBytes(list).find(c.inside), std::string::npos) << ReadBytes(list);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, WizardKinds, testing::ValuesIn(kKinds),
                         [](const testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

// The HTML book and the blog package both make a ".zip": their default names
// differ, and a make never replaces a book without asking (declined here, the
// book stays and the make page with it).
TEST_F(WizardGui, AMakeAsksBeforeReplacingABook)
{
    RunWithScript(ID_WIZARD, NewBookFromFolder(1022, "replace"));
    ASSERT_EQ(app.m_book.m_nBookKind, BOOK_HTML);
    RunImportBatch();
    ASSERT_EQ(Engine().GetEntryCount(), 3);
    // Each step waits for what it acts on (a step that answers true or false
    // is a wait): the make page on the screen, the name typed in, and (below)
    // the question asked.
    auto make = [&](const std::vector<Step>& more)
    {
        std::vector<Step> steps = {
            [] { return ActivePage<CMakePage>() && Wizard()->FinishButton()->IsShownOnScreen(); },
            [] { TypeInto(ActivePage<CMakePage>()->m_fileName, L"qianziwen"); },
            [] { return ActivePage<CMakePage>()->m_fileName->GetValue() == "qianziwen"; },
            [] { Click(Wizard()->FinishButton()); },
        };
        steps.insert(steps.end(), more.begin(), more.end());
        RunWithScript(ID_MAKE, steps);
    };
    make({});
    const fs::path html = dir / "made" / "qianziwen.zip";
    ASSERT_TRUE(fs::exists(html));
    const std::string made = ReadBytes(html);

    // The same name again: the question is declined, nothing is made.
    prompts.clear();
    make({
        Until([&] { return !prompts.empty(); }),
        [&] {
            EXPECT_NE(prompts.back().find(L"已经存在"), std::wstring::npos);
            EXPECT_NE(prompts.back().find(plat::FromFsPath(html)), std::wstring::npos);
            ASSERT_NE(ActivePage<CMakePage>(), nullptr) << "the make page stays";
            Click(Wizard()->CancelButton());
        },
    });
    EXPECT_EQ(ReadBytes(html), made);

    // The blog package from the same name goes beside the HTML book.
    app.m_book.m_nBookKind = BOOK_BLOG;
    prompts.clear();
    make({});
    EXPECT_TRUE(fs::exists(dir / "made" / "qianziwen_blog.zip"));
    EXPECT_EQ(ReadBytes(html), made);
    for (const std::wstring& p : prompts)
        EXPECT_EQ(p.find(L"已经存在"), std::wstring::npos) << plat::WideToUtf8(p);
}

// A cover Kiln refuses (over its 80,000 bytes) ends the UMD make with Kiln's
// own message, shown by the program, and no book.
TEST_F(WizardGui, AUmdCoverKilnRefusesIsToldToTheUser)
{
    const fs::path cover = dir / "big_cover.jpg";
    // A JPEG by its first bytes (the wizard checks them), over Kiln's size.
    std::ofstream(cover, std::ios::binary) << "\xFF\xD8\xFF" + std::string(90000, 'x');
    RunWithScript(ID_WIZARD, NewBookFromFolder(1019, "umd_cover"));
    RunImportBatch();
    ASSERT_EQ(Engine().GetEntryCount(), 3);
    prompts.clear();
    const std::wstring coverPath = plat::FromFsPath(cover);
    RunWithScript(ID_MAKE, {
        [] { TypeInto(ActivePage<CMakePage>()->m_fileName, L"qianziwen"); },
        [coverPath] { TypeInto(ActivePage<CMakePage>()->m_cover->Edit(), coverPath); },
        [] { Click(Wizard()->FinishButton()); },
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    auto told = [&]
    {
        for (const std::wstring& p : prompts)
            if (p.find(L"封面图片超过80000字节") != std::wstring::npos)
                return true;
        return false;
    };
    while (!told() && std::chrono::steady_clock::now() < deadline)
        wxtest::Pump();
    EXPECT_TRUE(told()) << [&] {
        std::string all;
        for (const std::wstring& p : prompts)
            all += plat::WideToUtf8(p) + "\n";
        return all;
    }();
    EXPECT_FALSE(fs::exists(dir / "made" / "qianziwen.umd"));
}

// A UMD book in two volumes needs a logged-in user: a logged-out Finish says
// so, runs the login dialog (typed into here, answered by a loopback site),
// shows the user as logged in and goes on to make the book.
TEST_F(WizardGui, VolumesWhileLoggedOutAskForALoginAndThenMakeTheBook)
{
    loopback::CLoopbackServer site;
    site.Script(loopback::Reply(
        "200 OK",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><folivo_root><folivo_result>"
        "<success>1</success></folivo_result></folivo_root>",
        "Set-Cookie: JSESSIONID=vol42; Path=/ebook\r\n"));
    CSiteClient::CloseSession();
    // The program's site is the loopback one (a setting, read at start).
    app.m_passwordKeyFile = dir / "password.key";
    app.SetInfoIniValue(SettingKeys::site_address,
                        plat::Utf8ToWide("http://127.0.0.1:" + std::to_string(site.Port())));
    app.LoadSettings(app.m_strAppDir);
    RunWithScript(ID_WIZARD, NewBookFromFolder(1019, "volumes_login"));
    RunImportBatch();
    ASSERT_EQ(Engine().GetEntryCount(), 3);
    prompts.clear();
    auto login = [] { return TopWindow<CLoginDlg>(); };
    RunWithScript(ID_MAKE, {
        [] { TypeInto(ActivePage<CMakePage>()->m_fileName, L"qianziwen"); },
        // Two volumes, chosen from the list as a user does.
        [] { Click(ActivePage<CMakePage>()->m_volumes); },
        [] { Xdo("key Down Return"); },
        Until([] { return ActivePage<CMakePage>()->m_volumes->GetSelection() == 1; }),
        [] { Click(Wizard()->FinishButton()); },
        Until([login] { return login() && login()->IsShownOnScreen(); }),
        [this, login] {
            ASSERT_FALSE(prompts.empty());
            EXPECT_EQ(prompts.back(), L"分册制作需先登录");
            Shot(login(), "volumes_login");
            TypeInto(login()->EmailEdit(), L"me@example.com");
        },
        [login] { TypeInto(login()->PasswordEdit(), L"pw"); },
        [login] { Click(login()->FindWindow(wxID_OK)); },
    });
    // Volumes of a UMD book go into one archive.
    const fs::path made = dir / "made" / "qianziwen_umd.zip";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!fs::exists(made) && std::chrono::steady_clock::now() < deadline)
        wxtest::Pump();
    EXPECT_TRUE(fs::exists(made)) << "the make did not go on after the login";
    ASSERT_EQ(site.Requests().size(), 1u);
    EXPECT_NE(site.Requests()[0].body.find("<user_id>me@example.com</user_id>"), std::string::npos);
    EXPECT_TRUE(app.m_bLoggedInButton) << "the login button does not show the user logged in";
    EXPECT_EQ(app.Session().session_id, L"vol42");
    CSiteClient::CloseSession();
    app.SetInfoIniValue(SettingKeys::site_address, L"");
    app.LoadSettings(app.m_strAppDir);
}

// A picture pasted into a page with Ctrl+V in the main window's editor goes
// into every book made afterwards through the make page: the book holds the
// picture's file.
TEST_F(WizardGui, APastedPictureIsInTheBooksMadeAfterwards)
{
    RunWithScript(ID_WIZARD, NewBookFromFolder(1022, "paste"));
    RunImportBatch();
    ASSERT_EQ(Engine().GetEntryCount(), 3);
    ASSERT_TRUE(mainclick::ShowView(*frame, ID_VIEW_EDITOR));
    Engine().Catalogue().SelectEntryItem(1);
    Engine().SwitchToSelectedEntry(0);
    auto* editor = frame->FindViewOf<CHtmlEditor>();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(xinput::WaitUntil(
        [&] { return editor->IsShownOnScreen() && editor->Settled() && editor->GetBodyText().find(L"天地玄黄") != std::wstring::npos; }));

    wxImage image(9, 6);
    image.SetRGB(wxRect(0, 0, 9, 6), 30, 160, 60);
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTheClipboard->Clear();
    wxTheClipboard->SetData(new wxBitmapDataObject(wxBitmap(image)));
    wxTheClipboard->Close();
    const wxPoint at = editor->WebView()->GetScreenPosition();
    ASSERT_EQ(editortest::ClickReadyForKeys(*editor, wxPoint(at.x + 200, at.y + 12), "'1'"), "");
    ASSERT_TRUE(xinput::Key("ctrl+v"));
    const fs::path images = dir / "current_data" / "images";
    fs::path pasted;
    ASSERT_TRUE(xinput::WaitUntil(
        [&]
        {
            if (editor->GetPageHtml().find(L"<img") == std::wstring::npos || !fs::is_directory(images))
                return false;
            for (const fs::directory_entry& e : fs::directory_iterator(images))
                pasted = e.path();
            return !pasted.empty();
        }))
        << plat::WideToUtf8(editor->GetPageHtml());
    const std::string picture = ReadBytes(pasted);

    // The books may name the picture their own way: it is found by its bytes.
    const struct
    {
        int kind;
        const char* file;
    } books[] = {{BOOK_HTML, "qianziwen.zip"}, {BOOK_BLOG, "qianziwen_blog.zip"}, {BOOK_CHM, "qianziwen.chm"}};
    for (const auto& b : books)
    {
        SCOPED_TRACE(b.file);
        app.m_book.m_nBookKind = b.kind;
        RunWithScript(ID_MAKE, {
            [] { TypeInto(ActivePage<CMakePage>()->m_fileName, L"qianziwen"); },
            [] { Click(Wizard()->FinishButton()); },
        });
        // A script that met a failure leaves the wizard at once: no book comes.
        ASSERT_FALSE(HasFailure());
        const fs::path book = dir / "made" / b.file;
        ASSERT_TRUE(xinput::WaitUntil([&] { return fs::exists(book); }));
        const fs::path unpacked = dir / (std::string(b.file) + "-unpacked");
        const std::string cmd = "7z x -y -o'" + unpacked.string() + "' '" + book.string() + "' > /dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        bool holds = false;
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(unpacked))
            holds = holds || (e.is_regular_file() && ReadBytes(e.path()) == picture);
        EXPECT_TRUE(holds) << "the book holds the pasted picture " << pasted.filename();
    }
}
