// The make wizard and the options dialog driven as a user drives them, with
// real X input (xdotool) on the test display: a new TXT book with a Chinese
// name and author takes its content from a folder, is made from the make page,
// and its file is checked; the tidy-up page renames two entries; the options
// dialog brings every tip back. Screenshots of each page are kept.
#include "folivo/shell/wizard/tests/WizardGuiFixture.h"

using namespace wizardtest;

TEST_F(WizardGui, NewTxtBookFromAFolderIsMadeAndTidied)
{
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
        [] {
            EXPECT_EQ(ActivePage<CLocalSourcePage>()->Rows().size(), 3u);
            Click(Wizard()->FinishButton());
        },
    });
    EXPECT_EQ(app.m_book.m_strBookName, L"千字文");
    EXPECT_EQ(app.m_book.m_strAuthor, L"周兴嗣");
    EXPECT_EQ(app.m_book.m_nBookKind, BOOK_TXT);
    EXPECT_EQ(app.m_book.m_strSavePath, made);
    {
        std::lock_guard<std::mutex> lock(app.m_lock);
        ASSERT_EQ(app.ImportQueue.size(), 3u);
        EXPECT_EQ(app.ImportQueue.front(), L"第1章-|" + folder + L"/01.txt");
        EXPECT_TRUE(app.m_bImportPending);
    }
    RunImportBatch();
    CBookEngine& engine = frame->EngineHost().Engine();
    ASSERT_EQ(engine.GetEntryCount(), 3);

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
