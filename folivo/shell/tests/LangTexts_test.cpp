/*
 * Checks how a UI id becomes displayed text. The id is looked up in a fixed table that gives a
 * language id, that id selects a text from the loaded language file, and a built-in text steps in
 * when the file has none. The loaded texts are state shared by the whole process, so a test loads
 * the language it needs before asking for texts, and the fixture unloads it afterwards. Other
 * cases cover finding and listing language files, dialog and wizard texts, and menu labels.
 */
#include "folivo/shell/LangTexts.h"
#include "folivo/shell/Localize.h"
#include "TestDir.h"

#include <gtest/gtest.h>

#include <set>

using namespace folivo;

namespace
{
// Written at the head of each language file made here. Its newline is part of it, so the first
// id=text pair starts on a line of its own.
const char* kSignature = ";!@Lang@!UTF-8!\n";

// Gives the folder above "Lang", because LoadLanguage adds "Lang/cn-gb.txt" itself.
std::filesystem::path ShippedLangFolder()
{
    return std::filesystem::path(FOLIVO_SOURCE_DIR) / "data" / "ship";
}

struct LangFixture : ::testing::Test
{
    std::filesystem::path dir = FreshTestDir("lang");
    // Loading "-" drops the test's texts, so they do not leak into the next test through the
    // shared table.
    ~LangFixture() override { LoadLanguage(L"-", dir); }
};
} // namespace

TEST(LangIdTable, FollowsTheScheme)
{
    // A set keeps one copy of equal ids, so its size matches the table's only if no UI id occurs
    // twice.
    std::set<uint32_t> uiIds;
    for (const LangIdPair& p : LangIdTable)
        uiIds.insert(p.uiId);
    EXPECT_EQ(uiIds.size(), static_cast<size_t>(kLangIdTableSize)) << "a UI id twice";

    struct Row
    {
        uint32_t ui, lang;
    } rows[] = {{1, 1},
                {2, 2},
                {0x01000000, 0x01000000},
                {32864, 0x01000001},
                {57665, 0x01000004},
                {40000, 0x06100000},
                {40131, 0x06100001},
                {0x0800E100, 0x08000000},
                {0x08008060, 0x08000001},
                {0x09000000, 0x09000000},
                {149, 0x0C000040},
                {0x0C000041, 0x0C000041},
                {0x0C000056, 0x0C000056},
                {0x0C0000E0, 0x0C0000E0}};
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.ui);
        const int i = FindLangIndex(r.ui);
        // Stops here on -1, which would otherwise index the table out of bounds below.
        ASSERT_GE(i, 0);
        EXPECT_EQ(LangIdTable[i].langId, r.lang);
    }
    EXPECT_EQ(FindLangIndex(0x7FFFFFFF), -1);

    // Group sizes: 46 prompts, 23 of group 0x0A, 21 of 0x0B, 131 of 0x0C.
    std::map<uint32_t, int> groups;
    // The top byte of a language id is its group: 0x0C000040 >> 24 is 0x0C.
    for (const LangIdPair& p : LangIdTable)
        ++groups[p.langId >> 24];
    EXPECT_EQ(groups[0x08], 46);
    EXPECT_EQ(groups[0x09], 3);
    EXPECT_EQ(groups[0x0A], 23);
    EXPECT_EQ(groups[0x0B], 21);
    EXPECT_EQ(groups[0x0C], 131);
    // The first pair of each menu group is its top item.
    for (uint32_t n = 1; n <= 6; ++n)
    {
        // The index must be at least 1 because the pair before it is read next.
        const int i = FindLangIndex(n * 0x01000000);
        ASSERT_GE(i, 1);
        EXPECT_NE(LangIdTable[i - 1].langId >> 24, n);
    }
}

TEST_F(LangFixture, ResolvingTheLanguageSetting)
{
    // An empty setting falls back to cn-gb, "-" loads nothing, and ".txt" is added only to a name
    // without an extension. The name keeps the setting's spelling even where the path has its
    // backslashes turned into slashes.
    struct Case
    {
        const wchar_t* setting;
        bool load;
        const char* path; // relative to the program folder, or absolute
        const wchar_t* name;
    } cases[] = {
        {L"", true, "Lang/cn-gb.txt", L"cn-gb"},
        {L"-", false, "", L"-"},
        {L"en", true, "Lang/en.txt", L"en"},
        {L"en.lng", true, "Lang/en.lng", L"en.lng"},
        {L"/opt/x/en.txt", true, "/opt/x/en.txt", L"/opt/x/en.txt"},
        {L"D:\\x\\en.txt", true, "D:/x/en.txt", L"D:\\x\\en.txt"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        std::filesystem::path path;
        std::wstring name;
        EXPECT_EQ(ResolveLanguagePath(c.setting, "/prog", path, name), c.load);
        EXPECT_EQ(name, c.name);
        if (c.load)
        {
            // Appending an absolute path replaces "/prog", so "/opt/x/en.txt" stands alone.
            // "D:/x/en.txt" is relative on POSIX, so "/prog/D:/x/en.txt" is expected.
            EXPECT_EQ(path, std::filesystem::path("/prog") / c.path);
        }
    }
}

TEST_F(LangFixture, FileTextsWinAndMissingOrEmptyOnesKeepTheBuiltInText)
{
    // Keys are language ids in hex without the leading zero: 1000001 is 0x01000001, the text of UI
    // id 32864. The backslash and n stay two characters in the file and become a line break on
    // loading.
    WriteFile(dir / "Lang" / "en.txt",
              std::string(kSignature) +
                  "1000000=\"Project(&F)\"\n1000001=\"\"\n8000000=\"New doc\\nNew\"\n");
    LoadLanguage(L"en", dir);
    EXPECT_EQ(LoadedLanguageName(), L"en");
    EXPECT_EQ(UiText(0x01000000), L"Project(&F)");
    EXPECT_EQ(UiText(32864), L"打开...\tCtrl+O(&O)"); // empty in the file
    EXPECT_EQ(UiText(32865), L"保存\tCtrl+S(&S)");    // missing from the file
    EXPECT_EQ(UiText(0x0800E100), L"New doc\nNew");
    EXPECT_EQ(UiText(40131), VersionLine());
    // GetLangText takes a language id and reports the file's own text without the built-in
    // fallback that UiText applies.
    EXPECT_EQ(GetLangText(0x01000001), L"");
    EXPECT_EQ(UiText(0x12345678), L"");

    LoadLanguage(L"-", dir);
    EXPECT_EQ(LoadedLanguageName(), L"-");
    EXPECT_EQ(UiText(0x01000000), L"工程(&F)");
    // A missing file loads nothing: every text stays built in.
    LoadLanguage(L"xx", dir);
    EXPECT_EQ(TheLang().m_pairs.Size(), 0);
    EXPECT_EQ(UiText(0x01000000), L"工程(&F)");
}

TEST_F(LangFixture, TheShippedChineseFileHoldsEveryBuiltInText)
{
    LoadLanguage(L"cn-gb", ShippedLangFolder());
    // Without this stop, a file that fails to load would show up as one failure per id.
    ASSERT_GT(TheLang().m_pairs.Size(), 0) << "cn-gb.txt does not load";
    for (uint32_t id : BuiltinTextIds())
    {
        SCOPED_TRACE(id);
        // The match is exact, so changing a built-in text means changing the shipped file too.
        EXPECT_EQ(GetLangText(id), BuiltinText(id));
    }
    EXPECT_EQ(GetLangText(kVersionLineId), L"") << "the version line is never in a file";
}

TEST_F(LangFixture, LocalizeTextsUsesTheDialogOffset)
{
    WriteFile(dir / "Lang" / "t.txt",
              std::string(kSignature) +
                  "C000000=\"Tip\"\nC000001=\"Don't remind me\"\nC000002=\"\"\n6100001=\"v9\"\n");
    LoadLanguage(L"t", dir);
    // Dialog 112: caption, the box 1137 under 1249, OK (1) under 113 with an
    // empty text, a static text with no id.
    LocalizedTexts t = LocalizeTexts(112, {1137, 1, -1});
    EXPECT_EQ(t.caption, L"Tip");
    // Texts come back in the order of the controls, with an empty string for one that has none, so
    // positions still match.
    ASSERT_EQ(t.children.size(), 3u);
    EXPECT_EQ(t.children[0], L"Don't remind me");
    EXPECT_EQ(t.children[1], L"");
    EXPECT_EQ(t.children[2], L"");
    // The about box's version control shows the version line whatever the file says.
    t = LocalizeTexts(40000, {131, 9999});
    // 40000 + 131 = 40131, the version line's id, so the file's "v9" under 6100001 is ignored.
    EXPECT_EQ(t.children[0], L"Folivo v2.1.7 Build 090620");
    EXPECT_EQ(t.children[1], L"");
    // An id below 10 counts ten times: offset 3 looks up control 1001 under 1031.
    const int before = FindLangIndex(1031);
    // 3 * 10 + 1001 = 1031. The table has no such id, so the control's text below must be empty.
    EXPECT_EQ(before, -1);
    t = LocalizeTexts(3, {1001});
    EXPECT_EQ(t.caption, L"");
    EXPECT_EQ(t.children[0], L"");
}

TEST_F(LangFixture, WizardPageTitleFromTheFileElseBuiltIn)
{
    WriteFile(dir / "Lang" / "w.txt", std::string(kSignature) + "C000040=\"Details\"\n");
    LoadLanguage(L"w", dir);
    // The table maps UI id 149 to 0x0C000040, the key written above.
    EXPECT_EQ(WizardPageTitle(149, L"书籍信息"), L"Details");
    EXPECT_EQ(WizardPageTitle(148, L"书籍类型"), L"书籍类型") << "no such id in the table";
    WriteFile(dir / "Lang" / "w.txt", std::string(kSignature) + "C000040=\"\"\n");
    LoadLanguage(L"w", dir);
    EXPECT_EQ(WizardPageTitle(149, L"书籍信息"), L"书籍信息") << "an empty text";
    LoadLanguage(L"-", dir);
    EXPECT_EQ(WizardPageTitle(149, L"书籍信息"), L"书籍信息") << "no file";
}

TEST_F(LangFixture, ListingSkipsFoldersOtherCasesAndBrokenFiles)
{
    WriteFile(dir / "Lang" / "en.txt", std::string(kSignature) + "1=\"OK\"\n");
    WriteFile(dir / "Lang" / "fr.txt", std::string(kSignature) + "1=\"D'accord\"\n");
    // The extension is matched by case, so ".TXT" is left out despite a valid signature.
    WriteFile(dir / "Lang" / "readme.TXT", std::string(kSignature) + "1=\"x\"\n");
    // Has the right extension but no signature.
    WriteFile(dir / "Lang" / "broken.txt", "not a language file\n");
    std::filesystem::create_directories(dir / "Lang" / "dir.txt");
    std::vector<CLangEntry> list = ListLanguageFiles(dir);
    // Comparing as a set leaves the order of the listing open.
    std::set<std::wstring> names;
    for (const CLangEntry& e : list)
        names.insert(e.name);
    EXPECT_EQ(names, (std::set<std::wstring>{L"en", L"fr"}));
}

TEST(LangTexts, WizardPromptAndMenuLabels)
{
    // No fixture is used here, so the test selects the built-in texts itself; "-" reads no file,
    // and the folder need not exist.
    LoadLanguage(L"-", "/nonexistent");
    EXPECT_EQ(WizardTypePromptText(2), L"您选择制作JAR书籍，请设置书名和书籍简介");
    EXPECT_EQ(WizardTypePromptText(9), L"您选择制作直接上传书籍，请设置书名和书籍简介");
    EXPECT_EQ(WizardTypePromptText(21), L"您选择制作OTHER书籍，请设置书名和书籍简介");

    // wxWidgets reads what follows the tab as the accelerator, so "(&O)" has to move in front of
    // it. The next two labels stay as they are: one has no tab, the other no mnemonic.
    EXPECT_EQ(MenuLabelForWx(L"打开...\tCtrl+O(&O)"), L"打开...(&O)\tCtrl+O");
    EXPECT_EQ(MenuLabelForWx(L"另存为(&A)..."), L"另存为(&A)...");
    EXPECT_EQ(MenuLabelForWx(L"x\tF6"), L"x\tF6");
}
