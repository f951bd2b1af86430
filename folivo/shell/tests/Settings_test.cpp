/*
 * Checks how the application state reads its settings from an ini file and writes them back,
 * including the sealed password and the site address. A test puts raw text in the file and looks
 * at what the state makes of it, or calls a setter or save method and reads the file directly, so
 * an error in the state's own reading can't hide one in its writing. Numbers, paths and session
 * values arrive through LoadSettings, while switches follow the file without another load. The
 * site address outlives a single state object, so the test that changes it loads the default again
 * at its end.
 */
#include "folivo/shell/FolivoAppState.h"
#include "folivo/shell/SiteAddressWarning.h"
#include "folivo/shell/PasswordVault.h"
#include "platform/fs/Ini.h"
#include "TestDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using folivo::CFolivoAppState;

namespace
{
// gtest builds a new fixture for each test, so changes to members of `app` don't carry over to the
// next one.
struct SettingsFixture : ::testing::Test
{
    std::filesystem::path dir = FreshTestDir("settings");
    CFolivoAppState app;
    SettingsFixture()
    {
        // Both paths must be set before the first load or password call. The key file has its own
        // subfolder, which the password tests expect to hold it after WritePassword.
        app.m_infoIni = dir / "information.ini";
        app.m_passwordKeyFile = dir / "config" / "password.key";
    }
    void Write(const std::string& text) { WriteFile(app.m_infoIni, text); }
    std::wstring Read(const wchar_t* key) const
    {
        return plat::GetProfileString(L"setting", key, L"<none>", 4096, app.m_infoIni);
    }
};
} // namespace

TEST_F(SettingsFixture, DefaultsWhenTheFileIsMissing)
{
    app.LoadSettings(L"/prog");
    EXPECT_EQ(app.m_book.m_strSavePath, L"/prog");
    EXPECT_EQ(app.m_nWordImportMode, 0);
    EXPECT_EQ(app.m_nTipMask, 0);
    EXPECT_TRUE(app.Session().vu_seq_id.empty());
    EXPECT_TRUE(app.Session().blog_name.empty());
    // rfind with position 0 matches only at the start, so this is a prefix test.
    EXPECT_EQ(app.Session().request_url.rfind(L"https://", 0), 0u);
    EXPECT_NE(app.Session().request_url.find(L"/ebook/common_down.jsp"), std::wstring::npos);
}

TEST_F(SettingsFixture, ValuesAreReadIntoTheirMembers)
{
    Write("[setting]\nsavepath=/books\nmyhome_id=77\nmyblog_name=b\nhow_word=2\nremember_me=3\n");
    app.LoadSettings(L"/prog");
    EXPECT_EQ(app.m_book.m_strSavePath, L"/books");
    EXPECT_EQ(app.Session().vu_seq_id, L"77");
    EXPECT_EQ(app.Session().blog_name, L"b");
    EXPECT_EQ(app.m_nWordImportMode, 2);
    // The value is a bit mask with one bit per tip: 3 is binary 11, so tips 0 and 1 are off and
    // tip 2 still shows.
    EXPECT_EQ(app.m_nTipMask, 3);
    EXPECT_TRUE(app.IsTipOff(0));
    EXPECT_TRUE(app.IsTipOff(1));
    EXPECT_FALSE(app.IsTipOff(2));
}

TEST_F(SettingsFixture, NumbersThatAreBlankOrNotNumbers)
{
    // Blank text leaves the member as it was, hence the 7. Text without a leading number gives 0,
    // and "12abc" stops at the first letter and gives 12.
    struct Case
    {
        const char* value;
        int expected;
    } cases[] = {{"", 7},   {"   ", 7}, {"abc", 0}, {"12abc", 12},
                 {" 5", 5}, {"-1", -1},
                 // Beyond int's range the number is held at its end, as _wtoi does.
                 {"99999999999", 2147483647}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        Write(std::string("[setting]\nhow_word=") + c.value + "\nremember_me=" + c.value + "\n");
        // Set again for each case because `app` is shared by the loop; otherwise a kept value
        // could not be told from a parsed one or from the previous case's result.
        app.m_nWordImportMode = 7;
        app.m_nTipMask = 7;
        app.LoadSettings(L"/prog");
        EXPECT_EQ(app.m_nWordImportMode, c.expected);
        EXPECT_EQ(app.m_nTipMask, c.expected);
    }
}

TEST_F(SettingsFixture, SwitchesAreOnOnlyForOne)
{
    struct Case
    {
        const char* value;
        bool on;
    } cases[] = {{nullptr, false}, {"", false},   {"0", false},  {"1", true},
                 {" 1", true},     {"11", false}, {"yes", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value ? c.value : "(missing)");
        // A null value leaves all three keys out, so a missing key is tried apart from an empty
        // one.
        Write(c.value ? std::string("[setting]\nauto_login=") + c.value +
                            "\nrem_passwd=" + c.value + "\nrm_ad=" + c.value + "\n"
                      : std::string("[setting]\n"));
        EXPECT_EQ(app.AutoLogin(), c.on);
        EXPECT_EQ(app.RememberPassword(), c.on);
        EXPECT_EQ(app.HideAdverts(), c.on);
    }
    // The last case left rm_ad at "yes", which counts as off, so the true below can only come from
    // this call.
    app.SetSwitch(folivo::SettingKeys::rm_ad, true);
    app.SetLoginEmail(L"u@x.cn");
    EXPECT_TRUE(app.HideAdverts());
    EXPECT_EQ(app.LoginEmail(), L"u@x.cn");
}

TEST_F(SettingsFixture, ExitWritesSavePathLanguageAndTips)
{
    app.LoadSettings(L"/prog");
    app.SetTipOff(4);
    app.SetTipOff(9);
    app.KeepTipAnswer(9, false);
    app.SaveExitSettings(L"cn-gb");
    EXPECT_EQ(Read(L"savepath"), L"/prog");
    EXPECT_EQ(Read(L"Lang"), L"cn-gb");
    // Tips 4 and 9 are off: 16 + 512 = 528. Only tip 9 was answered No, so remember_no holds just
    // its bit, 512.
    EXPECT_EQ(Read(L"remember_me"), L"528");
    // The answer a switched-off tip stands for comes back at the next start.
    EXPECT_EQ(Read(L"remember_no"), L"512");
    // A second state on the same ini file stands for the next start; tip 4, with no bit in
    // remember_no, answers Yes.
    CFolivoAppState next;
    next.m_infoIni = app.m_infoIni;
    next.LoadSettings(L"/prog");
    EXPECT_TRUE(next.OffTipAnswer(4));
    EXPECT_FALSE(next.OffTipAnswer(9));
}

TEST_F(SettingsFixture, AnOpenedProjectsBookSettingsStayWithTheProject)
{
    Write("[setting]\nsavepath=/books\n");
    app.LoadSettings(L"/prog");
    // What an opened project's catalogue brings.
    app.m_book.m_strSavePath = L"/someone/else";
    app.m_book.m_strUploadLocalPath = L"/someone/else/book.pdf";
    // The exit must write the path that came from the settings, not the one now in m_book, or
    // opening someone's project would change the user's own folder.
    app.SaveExitSettings(L"cn-gb");
    EXPECT_EQ(Read(L"savepath"), L"/books");
    EXPECT_EQ(Read(L"upload_localpath"), L"<none>");
}

TEST_F(SettingsFixture, CloseWritesWordModeAndOnlyNonEmptySessionValues)
{
    Write("[setting]\nmyhome_id=old\nmyblog_name=oldblog\n");
    app.LoadSettings(L"/prog");
    app.m_nWordImportMode = 1;
    app.WithShared(
        [](CFolivoAppState::Shared& s)
        {
            // An empty session value is skipped at the close rather than written as blank, so
            // "old" has to survive in the file.
            s.m_session.vu_seq_id.clear();
            s.m_session.blog_name = L"新博客";
        });
    app.SaveCloseSettings();
    EXPECT_EQ(Read(L"how_word"), L"1");
    EXPECT_EQ(Read(L"myhome_id"), L"old");
    EXPECT_EQ(Read(L"myblog_name"), L"新博客");
}

TEST_F(SettingsFixture, PasswordRoundTripNeverStoresTheClearText)
{
    app.WritePassword(L"s3cret密码");
    const std::wstring stored = Read(L"password");
    EXPECT_EQ(stored.find(L"s3cret"), std::wstring::npos);
    EXPECT_FALSE(stored.empty());
    EXPECT_EQ(app.ReadPassword(), L"s3cret密码");

    struct stat st;
    // An assertion that stops the test, since `st` holds nothing usable when stat fails.
    ASSERT_EQ(stat(app.m_passwordKeyFile.c_str(), &st), 0);
    // The mask drops the file type bits; 0600 leaves reading and writing to the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Sealed twice, the same password gives two different texts (fresh nonces).
    app.WritePassword(L"s3cret密码");
    EXPECT_NE(Read(L"password"), stored);
}

TEST_F(SettingsFixture, ValuesThatDoNotOpenReadAsEmpty)
{
    app.WritePassword(L"hunter2");
    std::wstring sealed = Read(L"password");
    // Flip one character in the middle of the sealed bytes.
    std::wstring tampered = sealed;
    // Choosing between A and B guarantees a real change whatever character stood there, and both
    // are base64 letters.
    tampered[sealed.size() / 2] = tampered[sealed.size() / 2] == L'A' ? L'B' : L'A';
    const std::wstring cases[] = {L"hunter2", tampered, L"!!!not base64!!!", L"QUJD",
                                  sealed.substr(0, 10)};
    for (const std::wstring& value : cases)
    {
        SCOPED_TRACE(std::string(value.begin(), value.end()));
        plat::WriteProfileString(L"setting", L"password", value, app.m_infoIni);
        EXPECT_EQ(app.ReadPassword(), L"");
    }
    // Under another key (a new user's key file) the old value does not open.
    plat::WriteProfileString(L"setting", L"password", sealed, app.m_infoIni);
    // Without its key file the sealed text must read as empty, not as an error.
    std::filesystem::remove(app.m_passwordKeyFile);
    EXPECT_EQ(app.ReadPassword(), L"");
}

TEST_F(SettingsFixture, AKeyFileOthersCanReadIsNotUsed)
{
    app.WritePassword(L"pw");
    // The key itself is still the right one; the read permission for group and others is enough to
    // have it refused.
    chmod(app.m_passwordKeyFile.c_str(), 0644);
    EXPECT_EQ(app.ReadPassword(), L"");
    // The next password is sealed under a new private key.
    app.WritePassword(L"pw2");
    EXPECT_EQ(app.ReadPassword(), L"pw2");
}

TEST_F(SettingsFixture, EmptyPasswordStoresNothing)
{
    app.WritePassword(L"");
    // The key is present but blank, not left out.
    EXPECT_EQ(Read(L"password"), L"");
    EXPECT_EQ(app.ReadPassword(), L"");
}

// The site address is a setting; only a plain http or https address of a
// host is taken, anything else keeps the https default.
TEST_F(SettingsFixture, SiteAddressComesFromTheSettingWhenItIsAPlainAddress)
{
    // An address with a path, query or user name is refused whole, not trimmed to its host. A lone
    // trailing slash is dropped, so adding "/ebook/common_down.jsp" doesn't double it.
    struct Case
    {
        const char* value;
        const wchar_t* expected;
    } cases[] = {
        {nullptr, folivo::kDefaultSiteAddress},
        {"", folivo::kDefaultSiteAddress},
        {"https://books.example.org", L"https://books.example.org"},
        {"http://127.0.0.1:8080/", L"http://127.0.0.1:8080"},
        {"ftp://books.example.org", folivo::kDefaultSiteAddress},
        {"javascript:alert(1)", folivo::kDefaultSiteAddress},
        {"https://", folivo::kDefaultSiteAddress},
        {"https://a.example/path?x=1", folivo::kDefaultSiteAddress},
        {"https://user@a.example", folivo::kDefaultSiteAddress},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value ? c.value : "(none)");
        Write(c.value ? std::string("[setting]\nsite_address=") + c.value + "\n" : std::string("[setting]\n"));
        app.LoadSettings(L"/prog");
        EXPECT_EQ(folivo::SiteAddress(), c.expected);
        EXPECT_EQ(app.Session().request_url, std::wstring(c.expected) + L"/ebook/common_down.jsp");
    }
    // Puts the default address back for later tests in the same process, whatever case comes last
    // in the table.
    Write("[setting]\n");
    app.LoadSettings(L"/prog");
}

// An http:// site address is kept (a site may only speak http), and the
// options then say that the password travels unprotected; https is the
// default and says nothing.
TEST(SiteAddressSetting, PlainHttpIsKeptAndWarnedAbout)
{
    EXPECT_EQ(folivo::SiteAddressFromSetting(L""), folivo::kDefaultSiteAddress);
    EXPECT_EQ(std::wstring(folivo::kDefaultSiteAddress).rfind(L"https://", 0), 0u);
    EXPECT_EQ(folivo::SiteAddressWarning(folivo::kDefaultSiteAddress), L"");
    EXPECT_EQ(folivo::SiteAddressFromSetting(L"http://books.example:8080/"), L"http://books.example:8080");
    const std::wstring warning = folivo::SiteAddressWarning(L"http://books.example:8080");
    // Only the word for clear text and the address itself are required, so the rest of the message
    // can be reworded freely.
    EXPECT_NE(warning.find(L"明文"), std::wstring::npos);
    EXPECT_NE(warning.find(L"http://books.example:8080"), std::wstring::npos);
    EXPECT_EQ(folivo::SiteAddressWarning(L"https://books.example"), L"");
}
