// The recent project files (order, limit, removal, kept in the config), the
// extension a typed project name gets, and the work folder's digest that tells
// whether anything changed since the save.
#include "folivo/shell/ProjectFiles.h"
#include "platform/codepage/CodePage.h"
#include "TestDir.h"

#include <gtest/gtest.h>

#include <wx/fileconf.h>
#include <wx/init.h>

using namespace folivo;

namespace
{
struct RecentFiles : ::testing::Test
{
    wxInitializer init;
};
} // namespace

TEST(ProjectFiles, ATypedNameWithoutExtensionGetsFvb)
{
    const struct
    {
        const wchar_t* typed;
        const wchar_t* saved;
    } cases[] = {
        {L"/home/u/我的 书", L"/home/u/我的 书.fvb"}, {L"/home/u/book.fvb", L"/home/u/book.fvb"},
        {L"/home/u/book.v2", L"/home/u/book.v2"},   // the user's own extension stays
        {L"/home/u.d/book", L"/home/u.d/book.fvb"}, // a dot in a folder counts for nothing
        {L"/home/u/.fvb", L"/home/u/.fvb.fvb"},     // a leading dot is no extension
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(wxString(c.typed).utf8_str()));
        EXPECT_EQ(WithProjectExtension(c.typed), c.saved);
    }
}

TEST_F(RecentFiles, AreNewestFirstAtMostFiveAndOnceEach)
{
    CRecentFiles recent;
    for (int i = 1; i <= 7; ++i)
        recent.Add(L"/p/书 " + std::to_wstring(i) + L".fvb");
    EXPECT_EQ(recent.Files(),
              (std::vector<std::wstring>{L"/p/书 7.fvb", L"/p/书 6.fvb", L"/p/书 5.fvb",
                                         L"/p/书 4.fvb", L"/p/书 3.fvb"}));
    recent.Add(L"/p/书 4.fvb");
    EXPECT_EQ(recent.Files(),
              (std::vector<std::wstring>{L"/p/书 4.fvb", L"/p/书 7.fvb", L"/p/书 6.fvb",
                                         L"/p/书 5.fvb", L"/p/书 3.fvb"}));
    recent.Remove(L"/p/书 6.fvb");
    recent.Remove(L"/p/not there.fvb");
    EXPECT_EQ(recent.Files().size(), 4u);

    // Kept in the config and read back in the same order.
    wxFileConfig config(wxEmptyString, wxEmptyString, wxEmptyString, wxEmptyString, 0);
    recent.Save(config);
    EXPECT_EQ(config.Read(L"/Recent File List/file1", L""), L"/p/书 4.fvb");
    CRecentFiles again;
    again.Load(config);
    EXPECT_EQ(again.Files(), recent.Files());
    // A shorter list leaves no old names behind.
    CRecentFiles one;
    one.Add(L"/p/x.fvb");
    one.Save(config);
    CRecentFiles reread;
    reread.Load(config);
    EXPECT_EQ(reread.Files(), std::vector<std::wstring>{L"/p/x.fvb"});
}

TEST(ProjectFiles, MenuLabelNumbersTheFileAndKeepsItsAmpersands)
{
    EXPECT_EQ(CRecentFiles::MenuLabel(0, L"/p/a.fvb"), L"&1 /p/a.fvb");
    EXPECT_EQ(CRecentFiles::MenuLabel(4, L"/p/R&D 书.fvb"), L"&5 /p/R&&D 书.fvb");
}

// A page with nothing in it (as the editor leaves a new entry's page) is no
// change, whatever the case of its tags; text or a picture is one.
TEST(ProjectFiles, DigestLeavesOutBlankPagesOnly)
{
    const std::filesystem::path dir = FreshTestDir("digest");
    auto page = [](const std::wstring& html)
    { return std::string("\xFF\xFE", 2) + plat::WideToUtf16Bytes(html, false); };
    WriteFile(dir / "1.htm", page(L"<html><body><p>第一页</p></body></html>"));
    const std::string before = WorkFolderDigest(dir.wstring());
    ASSERT_FALSE(before.empty());
    for (const wchar_t* blank : {L"<HTML><HEAD></HEAD>\r\n<BODY>\r\n<DIV></DIV></BODY></HTML>",
                                 L"<html><head></head><body><div>\u00A0</div> </body></html>"})
    {
        WriteFile(dir / "2.htm", page(blank));
        EXPECT_EQ(WorkFolderDigest(dir.wstring()), before);
    }
    for (const wchar_t* content : {L"<HTML><BODY><DIV>字</DIV></BODY></HTML>",
                                   L"<HTML><BODY><IMG src=\"images/1.png\"></BODY></HTML>"})
    {
        WriteFile(dir / "2.htm", page(content));
        EXPECT_NE(WorkFolderDigest(dir.wstring()), before);
    }
}
