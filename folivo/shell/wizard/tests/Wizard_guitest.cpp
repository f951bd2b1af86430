// The make wizard and the options dialog driven as a user drives them, with
// real X input (xdotool) on the test display: a new TXT book with a Chinese
// name and author takes its content from a folder, is made from the make page,
// and its file is checked; the tidy-up page renames two entries; the options
// dialog brings every tip back. Screenshots of each page are kept.
#include "folivo/shell/wizard/tests/WizardGuiFixture.h"
#include "folivo/shell/tests/MainWindowClicks.h"
#include "folivo/shell/ShellMessages.h"
#include "folivo/shell/wizard/SearchPage.h"
#include <wx/hyperlink.h>

#include <gtk/gtk.h>
#include "folivo/editor/HtmlEditorView.h"
#include "folivo/editor/ResultsBar.h"
#include "folivo/editor/TabbedPageView.h"
#include "folivo/editor/frame/SplitFrame.h"

using namespace wizardtest;

namespace
{
// The screen's pixels in `r`, as a PNG file's bytes.
std::string Grab(const wxRect& r)
{
    const char* home = std::getenv("FOLIVO_HOME");
    const fs::path png = fs::path(home ? home : "/tmp") / "grab.png";
    const std::string cmd = "import -window root -crop " + std::to_string(r.width) + "x" +
                            std::to_string(r.height) + "+" + std::to_string(r.x) + "+" +
                            std::to_string(r.y) + " '" + png.string() + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return ReadBytes(png);
}

// The file type chosen in the file chooser on the screen ("" while none shows).
std::string ChooserFilterName()
{
    std::string name;
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next)
        if (GTK_IS_FILE_CHOOSER(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data)))
            if (GtkFileFilter* filter = gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(w->data)))
                name = gtk_file_filter_get_name(filter);
    g_list_free(windows);
    return name;
}

// A desktop without a browser while it lives: the opener fails as xdg-open
// does there, and the program then tells the address it could not open.
struct NoBrowserOnPath
{
    std::string path = std::getenv("PATH");
    explicit NoBrowserOnPath(const fs::path& dir)
    {
        const fs::path bin = dir / "nobrowser";
        fs::create_directories(bin);
        std::ofstream(bin / "xdg-open")
            << "#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n";
        fs::permissions(bin / "xdg-open", fs::perms::owner_all);
        setenv("PATH", (bin.string() + ":" + path).c_str(), 1);
    }
    ~NoBrowserOnPath() { setenv("PATH", path.c_str(), 1); }
};
} // namespace

TEST_F(WizardGui, NewTxtBookFromAFolderIsMadeAndTidied)
{
    std::string before;
    const std::wstring made = plat::FromFsPath(dir / "made");
    const std::wstring folder = plat::FromFsPath(dir / "book");
    RunWithScript(ID_WIZARD, {
        [] { Shot(Wizard(), "1_type"); },
        [] { Click(ActivePage<CTypePage>()->FindWindow(1024)); }, // "制作TXT电子书"
        [] { Click(Wizard()->NextButton()); },
        [&] {
            auto* page = ActivePage<CDetailsPage>();
            ASSERT_NE(page, nullptr);
            TypeInto(page->m_name, L"   "); // only blanks: refused, the page stays
        },
        [] { Click(Wizard()->NextButton()); },
        [&] {
            EXPECT_EQ(prompts.back(), L"请设置书名");
            EXPECT_NE(ActivePage<CDetailsPage>(), nullptr);
            TypeInto(ActivePage<CDetailsPage>()->m_name, L"千字文");
        },
        [] { TypeInto(ActivePage<CDetailsPage>()->m_author, L"周兴嗣"); },
        [&] { TypeInto(ActivePage<CDetailsPage>()->m_savePath->Edit(), made); },
        [] { Shot(Wizard(), "2_details"); },
        [] { Click(Wizard()->NextButton()); },
        [&] {
            auto* page = ActivePage<CAddEntryPage>();
            ASSERT_NE(page, nullptr) << (prompts.empty() ? "" : plat::WideToUtf8(prompts.back()));
            Click(page->m_sources[1]); // local files
        },
        [] { Shot(Wizard(), "3_add_entry"); },
        [] { Click(Wizard()->NextButton()); },
        [&] {
            auto* page = ActivePage<CLocalSourcePage>();
            ASSERT_NE(page, nullptr);
            TypeInto(page->m_folder->Edit(), folder);
            Xdo("key Return");
        },
        [] { Shot(Wizard(), "4_local_source"); },
        // The second row's name is edited in place: a click on the cell, then "编辑书目".
        [] { ClickCell(ActivePage<CLocalSourcePage>()->m_list, 1, 1); },
        [] { Click(ActivePage<CLocalSourcePage>()->m_editButton); },
        Until([] { return ActivePage<CLocalSourcePage>()->m_cellEdit != nullptr; }),
        // The edit lies over the row, and what is typed shows there.
        [&] {
            auto* page = ActivePage<CLocalSourcePage>();
            wxRect cell;
            ASSERT_TRUE(page->m_list->GetSubItemRect(1, 1, cell));
            const wxPoint at = page->m_list->ClientToScreen(cell.GetPosition());
            EXPECT_NEAR(page->m_cellEdit->GetScreenPosition().y, at.y, 4);
            EXPECT_NEAR(page->m_cellEdit->GetScreenPosition().x, at.x, 4);
            before = Grab(page->m_cellEdit->GetScreenRect());
        },
        [] { Xdo("type --delay 15 'Di Er Zhang'"); },
        [&] { EXPECT_NE(Grab(ActivePage<CLocalSourcePage>()->m_cellEdit->GetScreenRect()), before); },
        [] { Shot(Wizard(), "4_local_source_edit"); },
        [] { Xdo("key Return"); },
        Until([] { return ActivePage<CLocalSourcePage>()->m_cellEdit == nullptr; }),
        // The number column is never edited.
        [] { ClickCell(ActivePage<CLocalSourcePage>()->m_list, 2, 0); },
        [] { Click(ActivePage<CLocalSourcePage>()->m_editButton); },
        [] {
            auto* page = ActivePage<CLocalSourcePage>();
            EXPECT_EQ(page->m_cellEdit, nullptr);
            ASSERT_EQ(page->Rows().size(), 3u);
            EXPECT_EQ(page->Rows()[1].name, L"Di Er Zhang");
            EXPECT_EQ(page->m_list->GetItemText(1, 1), "Di Er Zhang");
            Click(Wizard()->FinishButton());
        },
    });
    EXPECT_EQ(app.m_book.m_strBookName, L"千字文");
    EXPECT_EQ(app.m_book.m_strAuthor, L"周兴嗣");
    EXPECT_EQ(app.m_book.m_nBookKind, BOOK_TXT);
    EXPECT_EQ(app.m_book.m_strSavePath, made);
    RunImportBatch();
    CBookEngine& engine = frame->EngineHost().Engine();
    ASSERT_EQ(engine.GetEntryCount(), 3);
    // Each row became an entry, with the name it was given.
    EXPECT_EQ(engine.Catalogue().GetEntry(1)->title, L"第1章");
    EXPECT_EQ(engine.Catalogue().GetEntry(1)->source, folder + L"/01.txt");
    EXPECT_EQ(engine.Catalogue().GetEntry(2)->title, L"Di Er Zhang");
    EXPECT_EQ(engine.Catalogue().GetEntry(2)->source, folder + L"/02.htm");

    // The make page: a file name with a folder in it is refused, then the book is made.
    RunWithScript(ID_MAKE, {
        [] { Shot(Wizard(), "5_make"); },
        [] { TypeInto(ActivePage<CMakePage>()->m_fileName, L"../escape"); },
        [] { Click(Wizard()->FinishButton()); },
        [&] {
            EXPECT_EQ(prompts.back(), L"文件名不能包含路径(/、\\ 或 ..)");
            TypeInto(ActivePage<CMakePage>()->m_fileName, L"qianziwen");
        },
        [] { Click(Wizard()->FinishButton()); },
    });
    const fs::path book = dir / "made" / "qianziwen.txt";
    ASSERT_TRUE(fs::exists(book));
    std::ifstream in(book, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_GT(bytes.size(), 20u);
    EXPECT_FALSE(fs::exists(dir / "escape.txt"));

    // Tidy-up: two entries get new names.
    RunWithScript(ID_RENAME_ENTRIES, {
        [] { Shot(Wizard(), "6_tidy"); },
        [] { TypeInto(ActivePage<CTidyPage>()->m_names, L"Tian Di"); },
        [] { Xdo("key Return"); Xdo("type --delay 15 'Ri Yue'"); Xdo("key Return"); },
        [] { Click(Wizard()->FinishButton()); },
    });
    EXPECT_EQ(engine.Catalogue().GetEntry(1)->title, L"Tian Di");
    EXPECT_EQ(engine.Catalogue().GetEntry(2)->title, L"Ri Yue");
}

TEST_F(WizardGui, OptionsBringEveryTipBack)
{
    app.m_nTipMask = 1 << 2;
    RunWithScript(ID_OPTIONS, {
        [] { Shot(TopWindow<COptionsDialog>(), "7_options"); },
        [] { Click(TopWindow<COptionsDialog>()->m_showAllTips); },
        [] { Click(TopWindow<COptionsDialog>()->FindWindow(wxID_OK)); },
    });
    EXPECT_EQ(app.m_nTipMask, 0);
}

// The options' save folder is the default of new books: the open book keeps
// its own, and the next new book starts in the folder typed.
TEST_F(WizardGui, TheOptionsSaveFolderIsForNewBooksOnly)
{
    const std::wstring bookFolder = plat::FromFsPath(dir / "这本书");
    app.m_book.m_strSavePath = bookFolder;
    auto options = [] { return TopWindow<COptionsDialog>(); };
    const std::wstring saveFolder = plat::FromFsPath(dir / "新书目录");
    RunWithScript(ID_OPTIONS, {
        [&] { TypeInto(options()->m_savePath, saveFolder); },
        [&] { Click(options()->FindWindow(wxID_OK)); },
    });
    EXPECT_EQ(app.m_strUserSavePath, saveFolder);
    EXPECT_EQ(app.m_book.m_strSavePath, bookFolder);
    RunWithScript(ID_WIZARD, {
        [] { Click(ActivePage<CTypePage>()->FindWindow(1024)); }, // "制作TXT电子书"
        [] { Click(Wizard()->NextButton()); },
        [&] {
            auto* page = ActivePage<CDetailsPage>();
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(page->m_savePath->Value(), saveFolder);
            Click(Wizard()->CancelButton());
        },
    });
    EXPECT_EQ(app.m_book.m_strSavePath, bookFolder);
}

// A new book after another starts empty: the details page offers nothing of
// the last book's name, author or introduction, and the make page does not
// offer its file name.
TEST_F(WizardGui, ANewBookAfterAnotherStartsEmpty)
{
    app.m_book.m_strBookName = L"旧书";
    app.m_book.m_strAuthor = L"旧作者";
    app.m_book.m_strRemark = L"旧简介";
    app.m_book.m_strFileName = L"jiushu.txt";
    std::vector<Step> steps = NewBookFromFolder(1024, "new_after_old"); // "制作TXT电子书"
    steps.insert(steps.begin() + 2, [] {
        auto* page = ActivePage<CDetailsPage>();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->m_name->GetValue(), "");
        EXPECT_EQ(page->m_author->GetValue(), "");
        EXPECT_EQ(page->m_remark->GetValue(), "");
    });
    RunWithScript(ID_WIZARD, steps);
    RunImportBatch();
    EXPECT_EQ(app.m_book.m_strFileName, L"");
    RunWithScript(ID_MAKE, {
        [] {
            auto* page = ActivePage<CMakePage>();
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(page->m_fileName->GetValue().Find("jiushu"), wxNOT_FOUND) << page->m_fileName->GetValue();
            Click(Wizard()->CancelButton());
        },
    });
}

// The make page: the upload help link shows only for a direct upload, in
// Chinese, and on a desktop without a browser its click says where the help
// page is; a single click on 完成 makes the book.
TEST_F(WizardGui, MakePageHelpLinkOnlyForUploadAndOneClickOnFinish)
{
    const fs::path made = dir / "made";
    app.m_book.m_strBookName = L"千字文";
    app.m_book.m_nBookKind = BOOK_TXT;
    app.m_book.m_strSavePath = plat::FromFsPath(made);
    app.m_book.m_strFileName = L"qianziwen.txt";
    for (const wchar_t* title : {L"第一章-|", L"第二章-|"})
    {
        const std::wstring text = title;
        frame->Messages().Dispatch(AddEntryMsg{.text = text});
    }
    for (int i = 1; i <= 2; ++i)
        std::ofstream(dir / "current_data" / (std::to_string(i) + ".htm"), std::ios::binary)
            << "\xFF\xFE" << plat::WideToUtf16Bytes(L"<html><body><p>天地玄黄 " + std::to_wstring(i) +
                                                    L"</p></body></html>");
    wxtest::Pump();
    auto link = [] { return ActivePage<CMakePage>()->FindWindow(10000); };
    RunWithScript(ID_MAKE, {
        Until([] { return ActivePage<CMakePage>() && Wizard()->FinishButton()->IsShownOnScreen(); }),
        [&] {
            ASSERT_NE(link(), nullptr);
            EXPECT_FALSE(link()->IsShown()) << "the upload help shows for a TXT book";
            Shot(Wizard(), "make_txt");
            Click(Wizard()->FinishButton());
        },
    });
    EXPECT_TRUE(fs::exists(made / "qianziwen.txt")) << "the first click on 完成 made nothing";

    // The help is the site's page, under the site address setting.
    app.SetInfoIniValue(SettingKeys::site_address, L"http://127.0.0.1:8123/");
    app.LoadSettings(app.m_strAppDir);
    auto noBrowser = std::make_unique<NoBrowserOnPath>(dir);
    app.m_book.m_nBookKind = BOOK_DIRECT_UPLOAD;
    prompts.clear();
    auto toldWhere = [&] {
        return !prompts.empty() &&
               prompts.back().find(L"\nhttp://127.0.0.1:8123/how_uploadfile.htm") != std::wstring::npos;
    };
    RunWithScript(ID_MAKE, {
        Until([] { return ActivePage<CMakePage>() && Wizard()->FinishButton()->IsShownOnScreen(); }),
        [&] {
            ASSERT_NE(link(), nullptr);
            EXPECT_TRUE(link()->IsShown());
            EXPECT_EQ(dynamic_cast<wxControl*>(link())->GetLabel(), L"帮助");
            Shot(Wizard(), "make_upload");
            Click(link());
        },
        Until(toldWhere),
        [&] { Click(Wizard()->CancelButton()); },
    });
    noBrowser.reset();
    app.SetInfoIniValue(SettingKeys::site_address, L"");
    app.LoadSettings(app.m_strAppDir);
    ASSERT_TRUE(toldWhere()) << (prompts.empty() ? "nothing said" : plat::WideToUtf8(prompts.back()));
}

// The details page's help link (what the two upload choices mean) shows
// only with those choices: for a direct upload, and not in the book settings.
TEST_F(WizardGui, DetailsPageHelpLinkOnlyWithTheUploadChoices)
{
    auto details = [] { return ActivePage<CDetailsPage>() && Wizard()->IsShownOnScreen(); };
    auto link = [] { return ActivePage<CDetailsPage>()->FindWindow(10000); };
    RunWithScript(ID_WIZARD, {
        [] { Click(ActivePage<CTypePage>()->FindWindow(1024)); }, // TXT
        [] { Click(Wizard()->NextButton()); },
        Until(details),
        [&] {
            ASSERT_NE(link(), nullptr);
            EXPECT_FALSE(link()->IsShown()) << "the upload help shows for a TXT book";
            Shot(Wizard(), "details_txt");
            Click(Wizard()->BackButton());
        },
        Until([] { return ActivePage<CTypePage>() != nullptr; }),
        [] { Click(ActivePage<CTypePage>()->FindWindow(1025)); }, // direct upload
        [] { Click(Wizard()->NextButton()); },
        Until(details),
        [&] {
            EXPECT_TRUE(link()->IsShownOnScreen()) << "no upload help for a direct upload";
            EXPECT_EQ(dynamic_cast<wxHyperlinkCtrl*>(link())->GetURL(), SiteAddress() + L"/how_uploadfile.htm");
            Shot(Wizard(), "details_upload");
            Click(Wizard()->CancelButton());
        },
    });
    // The book settings of a direct upload offer no upload choices.
    app.m_book.m_nBookKind = BOOK_DIRECT_UPLOAD;
    RunWithScript(ID_BOOK_SETTINGS, {
        Until(details),
        [&] {
            EXPECT_FALSE(ActivePage<CDetailsPage>()->FindWindow(1134)->IsShown());
            EXPECT_FALSE(link()->IsShown()) << "the upload help shows in the book settings";
            Shot(Wizard(), "details_settings_upload");
            Click(Wizard()->CancelButton());
        },
    });
}

// F1 asks for help as 帮助 does: the site's help page opens (this desktop has
// no browser, so the user is told its address); on the web source page the
// page answers with its own help on addresses instead.
TEST_F(WizardGui, F1AsksForHelp)
{
    NoBrowserOnPath noBrowser(dir);
    auto told = [this](const wchar_t* what)
    {
        return [this, what]
        {
            return std::any_of(prompts.begin(), prompts.end(),
                               [what](const std::wstring& p) { return p.find(what) != std::wstring::npos; });
        };
    };
    RunWithScript(ID_WIZARD, {
        Until([] { return ActivePage<CTypePage>() && Wizard()->IsShownOnScreen(); }),
        [] { Click(ActivePage<CTypePage>()->FindWindow(1024)); },
        [] { Xdo("key F1"); },
        Until(told(L"/help/index.html")),
        [] { Click(Wizard()->CancelButton()); },
    });
    EXPECT_TRUE(told(L"/help/index.html")()) << "F1 on the type page opened no help";

    prompts.clear();
    app.m_book.m_nBookKind = BOOK_TXT;
    RunWithScript(ID_GET_WEB_BOOK, {
        Until([] { return ActivePage<CWebSourcePage>() && Wizard()->IsShownOnScreen(); }),
        [] { Click(ActivePage<CWebSourcePage>()->m_entryUrl); },
        [] { Xdo("key F1"); },
        Until(told(L"url help")),
        [] { Click(Wizard()->CancelButton()); },
    });
    EXPECT_TRUE(told(L"url help")()) << "F1 on the web source page showed no help";
}

// A click on 下一步 that brings up a page with 完成 in its place leaves the
// keys working: F1 asks for help and Escape closes the wizard, with no
// control clicked first.
TEST_F(WizardGui, KeysWorkAfterNextGivesWayToFinish)
{
    auto told = [this] {
        return std::any_of(prompts.begin(), prompts.end(),
                           [](const std::wstring& p) { return p.find(L"url help") != std::wstring::npos; });
    };
    RunWithScript(ID_WIZARD, {
        Until([] { return ActivePage<CTypePage>() && Wizard()->IsShownOnScreen(); }),
        [] { Click(ActivePage<CTypePage>()->FindWindow(1024)); }, // TXT
        [] { Click(Wizard()->NextButton()); },
        Until([] { return ActivePage<CDetailsPage>() != nullptr; }),
        [] { TypeInto(ActivePage<CDetailsPage>()->m_name, L"book"); },
        [] { Click(Wizard()->NextButton()); },
        Until([] { return ActivePage<CAddEntryPage>() != nullptr; }),
        [] { Click(Wizard()->NextButton()); }, // 互联网, as the page starts
        Until([] { return ActivePage<CWebSourcePage>() && Wizard()->FinishButton()->IsShownOnScreen(); }),
        [] {
            EXPECT_FALSE(Wizard()->NextButton()->IsShown());
            Shot(Wizard(), "finish_after_next");
            Xdo("key F1");
        },
        Until(told),
        // The wizard closes on it: a wizard left open fails the script.
        [] { Xdo("key Escape"); },
    });
    EXPECT_TRUE(told()) << "F1 showed no help once 完成 took 下一步's place";
}

// Book settings: a new name reaches the book, and the chosen global font (or
// its removal) goes to the main frame with WM_APPLY_FONT.
TEST_F(WizardGui, BookSettingsChangeTheNameAndSendTheChapterFont)
{
    app.m_book.m_nBookKind = BOOK_TXT;
    app.m_book.m_strBookName = L"旧书名";
    Engine().Catalogue().InsertEntry(L"第一章", kPosTopLast, false, false, L"");
    struct Sent
    {
        ChapterFontChoice font;
        bool cleared;
    };
    std::vector<Sent> sent;
    frame->Messages().On<ApplyFontMsg>([&](const ApplyFontMsg& msg) {
        sent.push_back({msg.choice, msg.clear});
    });
    auto fontDialog = [] { return dynamic_cast<CFontChoiceDialog*>(ModalDialog()); };
    RunWithScript(ID_BOOK_SETTINGS, {
        [] { TypeInto(ActivePage<CDetailsPage>()->m_name, L"新书名"); },
        [] { Click(ActivePage<CDetailsPage>()->m_fontSet); },
        Until([&] { return fontDialog() != nullptr; }),
        [&] { Click(fontDialog()->m_bold); },
        [&] { Click(fontDialog()->m_underline); },
        [&] { Click(fontDialog()->FindWindow(wxID_OK)); },
        Until([] { return ModalDialog() == Wizard(); }),
        [] {
            auto* page = ActivePage<CDetailsPage>();
            EXPECT_EQ(page->m_fontResults[2]->GetLabel(), "16px");
            EXPECT_EQ(page->m_fontResults[3]->GetLabel(), wxString::FromUTF8("粗体"));
            EXPECT_EQ(page->m_fontResults[5]->GetLabel(), wxString::FromUTF8("下划线"));
            Shot(Wizard(), "8_book_settings");
        },
        [] { Click(Wizard()->FinishButton()); },
    });
    EXPECT_EQ(app.m_book.m_strBookName, L"新书名");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].font.size, 16);
    EXPECT_EQ(sent[0].font.effects, unsigned(ChapterFontChoice::Bold | ChapterFontChoice::Underline));
    EXPECT_FALSE(sent[0].cleared);

    // "清除" takes the program's font off again.
    RunWithScript(ID_BOOK_SETTINGS, {
        [] { Click(ActivePage<CDetailsPage>()->m_fontClear); },
        [] { Click(Wizard()->FinishButton()); },
    });
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_TRUE(IsNoFont(sent[1].font));
    EXPECT_TRUE(sent[1].cleared);
    EXPECT_EQ(app.m_book.m_strBookName, L"新书名");
}

// The options: the advert switch reaches the status bar's adverts, and
// another language file is chosen, written and loaded into the window.
TEST_F(WizardGui, OptionsSwitchAdvertsAndTheLanguage)
{
    fs::remove(dir / "Lang");
    fs::create_directories(dir / "Lang");
    fs::copy_file(plat::InstallDir() / "data" / "Lang" / "cn-gb.txt", dir / "Lang" / "cn-gb.txt");
    WriteFile(dir / "Lang" / "en-us.txt",
              ";!@Lang@!UTF-8! English\n0=\"English\"\n1=\"US\"\n1000000=\"Project(&F)\"\n");
    LoadLanguage(L"cn-gb", dir);
    frame->ApplyLanguage();
    app.SetSwitch(SettingKeys::rm_ad, true);
    std::vector<bool> adverts;
    frame->Messages().On<RefreshAdMsg>([&](const RefreshAdMsg& msg) { adverts.push_back(msg.show); });
    auto options = [] { return TopWindow<COptionsDialog>(); };
    const std::wstring saveFolder = plat::FromFsPath(dir / "我的书");
    RunWithScript(ID_OPTIONS, {
        [&] {
            EXPECT_TRUE(options()->m_removeAds->GetValue());
            Click(options()->m_removeAds);
        },
        [&] { TypeInto(options()->m_savePath, saveFolder); },
        // The language page: the choice lists both files, the loaded one on.
        [&] { Xdo("key ctrl+Page_Down"); },
        [&] {
            EXPECT_EQ(options()->m_language->GetStringSelection(), wxString::FromUTF8("cn-gb (确定)"));
            Click(options()->m_language);
        },
        [] { Xdo("key Down Return"); },
        [&] {
            EXPECT_EQ(options()->m_language->GetStringSelection(), "English (US)");
            Shot(options(), "9_language");
            Click(options()->FindWindow(wxID_OK));
        },
    });
    EXPECT_FALSE(app.HideAdverts());
    // The save folder is the user's, kept at once (not only at exit).
    EXPECT_EQ(app.m_strUserSavePath, saveFolder);
    EXPECT_EQ(app.InfoIniValue(SettingKeys::savepath), saveFolder);
    EXPECT_EQ(adverts, std::vector<bool>{true});
    EXPECT_EQ(app.InfoIniValue(SettingKeys::Lang), L"en-us");
    EXPECT_EQ(LoadedLanguageName(), L"en-us");
    EXPECT_EQ(frame->GetMenuBar()->GetMenuLabelText(0), "Project");
    // With the adverts on, their box is not offered; OK keeps them on.
    RunWithScript(ID_OPTIONS, {
        [&] {
            EXPECT_FALSE(options()->m_removeAds->IsEnabled());
            EXPECT_FALSE(options()->m_removeAds->GetValue());
            Click(options()->FindWindow(wxID_OK));
        },
    });
    EXPECT_EQ(adverts, (std::vector<bool>{true, true}));
    LoadLanguage(L"-", dir);
}

// A page's title above it comes from the language file's text of its dialog
// id; without one the page keeps its built-in title.
TEST_F(WizardGui, PageTitlesFromTheLanguageFile)
{
    fs::create_directories(dir / "Lang");
    WriteFile(dir / "Lang" / "titles.txt", ";!@Lang@!UTF-8! T\nC000040=\"Book details\"\n");
    app.m_book.m_nBookKind = BOOK_TXT;
    app.m_book.m_strBookName = L"书";
    for (const bool fromFile : {true, false})
    {
        SCOPED_TRACE(fromFile);
        LoadLanguage(fromFile ? L"titles" : L"-", dir);
        wxString title;
        RunWithScript(ID_BOOK_SETTINGS, {
            [&] { title = Wizard()->PageTitle(); },
            [] { Click(Wizard()->CancelButton()); },
        });
        EXPECT_EQ(title, fromFile ? wxString(L"Book details") : wxString(L"制作书籍向导 - 书籍信息"));
    }
    LoadLanguage(L"-", dir);
}

// The three tidy-up edits scroll together, whichever of them is scrolled.
TEST_F(WizardGui, TidyUpEditsScrollTogether)
{
    for (int i = 1; i <= 80; ++i)
        Engine().Catalogue().InsertEntry(L"第" + std::to_wstring(i) + L"章", kPosTopLast, false, false,
                                         L"http://example.invalid/" + std::to_wstring(i) + L".htm");
    auto page = [] { return ActivePage<CTidyPage>(); };
    double names = 0;
    RunWithScript(ID_RENAME_ENTRIES, {
        [&] {
            // The wheel over the names.
            const wxRect r = page()->m_names->GetScreenRect();
            Xdo(xinput::PointerTo({r.x + r.width / 2, r.y + r.height / 2}) + " click --repeat 6 5");
        },
        // Six wheel steps reach the edit one by one on a busy machine.
        Until([&] { return CSyncScroll::TopLine(page()->m_names) > 5; }),
        [&] {
            names = CSyncScroll::Position(page()->m_names, true);
            const int line = CSyncScroll::TopLine(page()->m_names);
            EXPECT_GT(line, 5);
            EXPECT_EQ(CSyncScroll::TopLine(page()->m_numbers), line);
            EXPECT_EQ(CSyncScroll::TopLine(page()->m_sources), line);
            Shot(Wizard(), "10_tidy_scrolled");
            // Keys in the numbers edit scroll the other two back.
            Click(page()->m_numbers);
            Xdo("key ctrl+Home");
        },
        Until([&] { return CSyncScroll::Position(page()->m_names, true) == 0; }),
        [&] { EXPECT_EQ(CSyncScroll::TopLine(page()->m_sources), 0); },
        [] { Click(Wizard()->CancelButton()); },
    });
    EXPECT_GT(names, 0);
    EXPECT_EQ(Engine().Catalogue().GetEntry(1)->title, L"第1章");
}

// The cover chooser: its page shows a picture, the page's own link hands it
// over, OK makes it the book's cover and the details page shows it.
TEST_F(WizardGui, CoverIsChosenInTheChoosersPage)
{
    app.m_book.m_nBookKind = BOOK_TXT;
    app.m_book.m_strBookName = L"有封面的书";
    const fs::path picture = dir / plat::ToFsPath(L"封面 1.gif");
    fs::copy_file(dir / "html" / "0.gif", picture);
    const std::wstring path = plat::FromFsPath(picture);
    auto chooser = [] { return dynamic_cast<CCoverImageDlg*>(ModalDialog()); };
    RunWithScript(ID_BOOK_SETTINGS, {
        [] { Click(ActivePage<CDetailsPage>()->m_cover->Button()); },
        Until([&] { return chooser() && chooser()->Loaded(); }),
        // What the page does with the file the user picked in its file dialog.
        [&] { EXPECT_TRUE(chooser()->View()->Call("setImg", {plat::PathToFileUrl(path)}, nullptr)); },
        [&] { ClickElement(chooser()->View(), "use"); },
        Until([&] { return chooser()->ImagePath() == path; }),
        [&] { Shot(chooser(), "11_cover_chooser"); },
        [&] { Click(chooser()->FindWindow(wxID_OK)); },
        Until([] { return ModalDialog() == Wizard(); }),
        [&] {
            EXPECT_EQ(ActivePage<CDetailsPage>()->m_cover->Value(), path);
            EXPECT_EQ(app.m_book.m_strCover, path);
        },
        Until([&] {
            return RunScript(ActivePage<CDetailsPage>()->m_coverView->View(),
                             "document.getElementById('cover').src")
                       .find(L"%201.gif") != std::wstring::npos;
        }),
        [] { Shot(Wizard(), "12_cover_shown"); },
        [] { Click(Wizard()->FinishButton()); },
    });
    EXPECT_EQ(app.m_book.m_strCover, path);
}

// A UMD book holds a GIF or JPEG cover: a PNG the user picks is refused
// before it is shown, and OK takes the picture shown without "使用这张图片".
TEST_F(WizardGui, AUmdCoverChooserRefusesPngAndOkTakesThePictureShown)
{
    app.m_book.m_nBookKind = BOOK_UMD;
    app.m_book.m_strBookName = L"有封面的书";
    app.m_book.m_strCover.clear();
    const fs::path gif = dir / plat::ToFsPath(L"封面 2.gif");
    fs::copy_file(dir / "html" / "0.gif", gif);
    const fs::path png = dir / "cover.png";
    WriteFile(png, std::string("\x89PNG\r\n\x1a\n", 8) + "picture");
    auto chooser = [] { return dynamic_cast<CCoverImageDlg*>(ModalDialog()); };
    auto shown = [&] { return RunScript(chooser()->View(), "getImgpath()"); };
    size_t promptsBefore = 0;
    RunWithScript(ID_BOOK_SETTINGS, {
        [] { Click(ActivePage<CDetailsPage>()->m_cover->Button()); },
        Until([&] { return chooser() && chooser()->Loaded(); }),
        [&] {
            promptsBefore = prompts.size();
            EXPECT_FALSE(chooser()->ShowCoverFile(*chooser()->View(), plat::FromFsPath(png)));
            ASSERT_EQ(prompts.size(), promptsBefore + 1);
            EXPECT_NE(prompts.back().find(L"gif或jpg"), std::wstring::npos) << plat::WideToUtf8(prompts.back());
            EXPECT_EQ(shown().find(L"cover.png"), std::wstring::npos);
            EXPECT_TRUE(chooser()->ShowCoverFile(*chooser()->View(), plat::FromFsPath(gif)));
        },
        Until([&] { return shown().find(L"%202.gif") != std::wstring::npos; }),
        [&] {
            // The dialog's own buttons read in Chinese, whatever the desktop's language.
            EXPECT_EQ(chooser()->FindWindow(wxID_OK)->GetLabel(), wxString(L"确定"));
            EXPECT_EQ(chooser()->FindWindow(wxID_CANCEL)->GetLabel(), wxString(L"取消"));
            Click(chooser()->FindWindow(wxID_OK));
        },
        Until([] { return ModalDialog() == Wizard(); }),
        [&] {
            EXPECT_EQ(ActivePage<CDetailsPage>()->m_cover->Value(), plat::FromFsPath(gif));
            EXPECT_EQ(app.m_book.m_strCover, plat::FromFsPath(gif));
        },
        [] { Click(Wizard()->CancelButton()); },
    });
}

TEST_F(WizardGui, SearchPageListsTheHitsAndTheSecondHitIsSelectedInTheEditor)
{
    CBookEngine& engine = frame->EngineHost().Engine();
    const wchar_t* pages[] = {L"<html><body><div>nothing here</div></body></html>",
                              L"<html><body><div>Word one, WORD two,</div><div>and word three.</div></body></html>"};
    for (const wchar_t* html : pages)
    {
        const int id = engine.Catalogue().InsertEntry(L"entry", kPosTopLast, false, false, L"");
        WriteFile(dir / "current_data" / (std::to_string(id) + ".htm"),
                  "\xFF\xFE" + plat::WideToUtf16Bytes(html, false));
    }
    ASSERT_TRUE(mainclick::ShowView(*frame, ID_VIEW_EDITOR));
    RunWithScript(ID_FIND_REPLACE, {
        [] { ASSERT_NE(ActivePage<CSearchPage>(), nullptr); },
        [] { Click(Wizard()->FinishButton()); }, // an empty search text is refused
        [&] {
            ASSERT_FALSE(prompts.empty());
            EXPECT_EQ(prompts.back(), L"被替换/查找的文字不能为空！");
            TypeInto(ActivePage<CSearchPage>()->m_text, L"word");
        },
        [] { Shot(Wizard(), "search_page"); },
        [] { Click(Wizard()->FinishButton()); },
    });
    EXPECT_EQ(app.m_searchRequest.findText, L"word");
    EXPECT_EQ(app.m_searchRequest.option1, kSearchList);
    CSplitFrame* split = nullptr;
    for (wxWindow* child : frame->EditorFrame()->GetChildren())
        if (auto* s = dynamic_cast<CSplitFrame*>(child))
            split = s;
    ASSERT_NE(split, nullptr);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (split->ResultsBar()->Text().find(L"found items count: 3") == std::wstring::npos &&
           std::chrono::steady_clock::now() < until)
        wxtest::Pump();
    const std::wstring text = split->ResultsBar()->Text();
    ASSERT_NE(text.find(L"pos:2,2.htm"), std::wstring::npos) << plat::WideToUtf8(text);
    ASSERT_TRUE(split->GotoHit(L" pos:2,2.htm -- 'word' two,"));
    const auto until2 = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (split->HitPending() && std::chrono::steady_clock::now() < until2)
        wxtest::Pump();
    EXPECT_EQ(engine.m_nCurrentEntryId, 2);
    EXPECT_EQ(split->Tabs()->Editor()->GetSelectedText(), L"WORD");
    Shot(frame, "search_hit");
}

// The search page's common operations are the language file's: with another
// file loaded, the user picks among its words, and the pick is the operation
// at its place.
TEST_F(WizardGui, SearchPageOperationsComeFromTheLanguageFile)
{
    fs::create_directories(dir / "Lang");
    WriteFile(dir / "Lang" / "ops.txt",
              ";!@Lang@!UTF-8! T\nC0000BA=\"Ad before;Ad after;Plain;Indent;No empty lines;\"\n");
    LoadLanguage(L"ops", dir);
    wxArrayString shown;
    RunWithScript(ID_FIND_REPLACE, {
        Until([] { return ActivePage<CSearchPage>() && Wizard()->IsShownOnScreen(); }),
        [] { Click(ActivePage<CSearchPage>()->m_replace); },
        [&] {
            shown = ActivePage<CSearchPage>()->m_common->GetStrings();
            EXPECT_EQ(ActivePage<CSearchPage>()->m_common->GetStringSelection(), "Plain");
            Click(ActivePage<CSearchPage>()->m_common);
        },
        [] { Xdo("key Down Down Return"); },
        [] {
            Shot(Wizard(), "search_page_language");
            EXPECT_EQ(ActivePage<CSearchPage>()->m_common->GetStringSelection(), "No empty lines");
            Click(Wizard()->FinishButton());
        },
    });
    LoadLanguage(L"-", dir);
    EXPECT_EQ(shown, wxArrayString(5, std::array<wxString, 5>{"Ad before", "Ad after", "Plain", "Indent",
                                                              "No empty lines"}.data()));
    EXPECT_EQ(app.m_searchRequest.option1, kSearchReplace);
    EXPECT_EQ(app.m_searchRequest.option2, kRemoveEmptyLines);
}

// The single-entry dialog's file browser offers the kinds of file an entry is
// imported from.
TEST_F(WizardGui, TheSingleEntryFileBrowserOffersTheImportedKinds)
{
    app.m_book.m_nBookKind = BOOK_TXT;
    auto childOf = [](wxWindow* parent, auto match) -> wxWindow* {
        for (wxWindow* child : parent->GetChildren())
            if (match(child))
                return child;
        return nullptr;
    };
    std::string wildcard;
    RunWithScript(ID_GET_WEB_BOOK, {
        Until([] { return ActivePage<CWebSourcePage>() && Wizard()->IsShownOnScreen(); }),
        [&] {
            Click(childOf(ActivePage<CWebSourcePage>(), [](wxWindow* w) {
                return dynamic_cast<wxButton*>(w) && w->GetLabel() == wxString(L"添加单条书目");
            }));
        },
        Until([] { return ModalDialog() && ModalDialog() != Wizard() && ModalDialog()->IsShownOnScreen(); }),
        [&] {
            auto* edit = dynamic_cast<CBrowseEdit*>(
                childOf(ModalDialog(), [](wxWindow* w) { return dynamic_cast<CBrowseEdit*>(w) != nullptr; }));
            ASSERT_NE(edit, nullptr);
            Shot(ModalDialog(), "single_entry");
            Click(edit->Button());
        },
        Until([&] { return !(wildcard = ChooserFilterName()).empty(); }),
        [] { Xdo("key Escape"); },
        Until([&] { return ChooserFilterName().empty(); }),
        [] { Click(ModalDialog()->FindWindow(wxID_CANCEL)); },
        Until([] { return ModalDialog() == Wizard(); }),
        [] { Click(Wizard()->CancelButton()); },
    });
    EXPECT_EQ(wildcard, "all format (html,umd,txt,jar,chm,doc)");
}

// 获取本地内容: a folder of pages saved as .html and Word documents saved as
// .docx lists them all; a folder with nothing to import says so, typed in
// with the keyboard as a user does.
TEST_F(WizardGui, AFolderScanTakesHtmlAndDocxAndSaysWhenItFindsNothing)
{
    fs::create_directories(dir / "empty");
    fs::create_directories(dir / "saved");
    for (const char* name : {"a.html", "b.docx", "c.htm", "notes.pdf"})
        std::ofstream(dir / "saved" / name) << "x";
    const std::wstring empty = plat::FromFsPath(dir / "empty");
    const std::wstring saved = plat::FromFsPath(dir / "saved");
    size_t promptsBefore = 0;
    app.m_book.m_nBookKind = BOOK_HTML; // a book under way: the wizard opens on the folder page
    RunWithScript(ID_GET_LOCAL_CONTENT, {
        [&] {
            auto* page = ActivePage<CLocalSourcePage>();
            ASSERT_NE(page, nullptr);
            promptsBefore = prompts.size();
            TypeInto(page->m_folder->Edit(), empty);
            Xdo("key Return");
        },
        Until([&] { return prompts.size() > promptsBefore; }),
        [&] {
            EXPECT_EQ(prompts.back(), L"文件夹“" + empty +
                                          L"”中没有可以导入的文件（htm、html、txt、umd、jar、doc、docx、chm）。");
            EXPECT_TRUE(ActivePage<CLocalSourcePage>()->Rows().empty());
            TypeInto(ActivePage<CLocalSourcePage>()->m_folder->Edit(), saved);
            Xdo("key Return");
        },
        Until([] { return ActivePage<CLocalSourcePage>()->Rows().size() == 3; }),
        [&] {
            Shot(Wizard(), "local_html_docx");
            const auto& rows = ActivePage<CLocalSourcePage>()->Rows();
            EXPECT_EQ(rows[0].source, saved + L"/a.html");
            EXPECT_EQ(rows[1].source, saved + L"/b.docx");
            EXPECT_EQ(rows[2].source, saved + L"/c.htm");
            Click(Wizard()->CancelButton());
        },
    });
}
