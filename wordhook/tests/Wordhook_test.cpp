// Wordhook's button over a fake word processor.
#include "wordhook/Wordhook.h"

#include <gtest/gtest.h>

#include <fstream>

namespace wordhook
{
namespace
{

namespace fs = std::filesystem;

// Stands in for the word processor: the flags choose how each call ends and the vectors keep what
// was asked, shown, stored and launched, in call order.
struct FakeHost : WordhookHost
{
    bool answer = true;
    bool storeFails = false;
    bool launchFails = false;
    std::vector<std::string> questions, errors;
    std::vector<fs::path> stored;
    std::vector<std::pair<fs::path, std::vector<std::string>>> launched;

    bool Confirm(const std::string& text, const std::string&) override
    {
        questions.push_back(text);
        return answer;
    }
    void ShowError(const std::string& text, const std::string&) override { errors.push_back(text); }
    void StoreCopy(const fs::path& file) override
    {
        // Throws before recording, so a failed store leaves no entry and no file.
        if (storeFails)
            throw std::runtime_error("store failed");
        stored.push_back(file);
        // The count is taken after the push, so the first copy reads "copy 1" and the second "copy
        // 2"; the stream truncates, so the file shows which store came last.
        std::ofstream(file) << "copy " << stored.size();
    }
    bool Launch(const fs::path& program, const std::vector<std::string>& args) override
    {
        // Recorded before the result is given, so a refused launch still shows up in the list.
        launched.emplace_back(program, args);
        return !launchFails;
    }
};

class WordhookTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A folder per test name keeps the tests apart. FOLIVO_HOME must be set, since a path
        // cannot be built from a null pointer.
        m_root = fs::path(std::getenv("FOLIVO_HOME")) /
                 testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(m_root);
        m_config = m_root / "config";
        m_install = m_root / "Install Folder" / "Folivo 2";
        // Not created here, so the folder whose permissions the first test checks is one the click
        // made. The spaces in both paths would expose any splitting.
        m_programDir = m_root / "My Data" / "Folivo";
        fs::create_directories(m_install);
        fs::create_directories(m_config / "Folivo");
    }

    void WriteInstallPath(const std::string& text)
    {
        std::ofstream(m_config / "Folivo" / "install_path") << text;
    }

    ClickResult Click(bool confirmed = false)
    {
        // A new hook for each click: only the files and m_host carry over from one click to the
        // next.
        CWordhook hook(m_host, m_config, m_programDir);
        return hook.OnButtonClick(confirmed);
    }

    fs::path m_root, m_config, m_install, m_programDir;
    FakeHost m_host;
};

TEST_F(WordhookTest, StoresACopyAndStartsFolivoWithOneArgument)
{
    // Ends in a newline, while the other tests write the path without one; both forms must work.
    WriteInstallPath(m_install.string() + "\n");
    EXPECT_EQ(Click(), ClickResult::Started);
    fs::path doc = m_programDir / "user_temp.doc";
    ASSERT_EQ(m_host.questions.size(), 1u);
    EXPECT_NE(m_host.questions[0].find(doc.string()), std::string::npos);
    EXPECT_EQ(m_host.stored, std::vector<fs::path>{doc});
    ASSERT_EQ(m_host.launched.size(), 1u);
    EXPECT_EQ(m_host.launched[0].first, m_install / "Folivo");
    EXPECT_EQ(m_host.launched[0].second, std::vector<std::string>{"office_folivo_new/" + doc.string()});
    EXPECT_EQ(fs::status(m_programDir).permissions() & fs::perms::all, fs::perms::owner_all);

    // A second click overwrites the same copy and starts Folivo again.
    EXPECT_EQ(Click(), ClickResult::Started);
    EXPECT_EQ(m_host.stored.size(), 2u);
    std::ifstream in(doc);
    std::string content;
    std::getline(in, content);
    EXPECT_EQ(content, "copy 2");
    EXPECT_EQ(m_host.launched.size(), 2u);
}

TEST_F(WordhookTest, CancelStoresAndStartsNothing)
{
    WriteInstallPath(m_install.string());
    m_host.answer = false;
    EXPECT_EQ(Click(), ClickResult::Cancelled);
    EXPECT_TRUE(m_host.stored.empty());
    EXPECT_TRUE(m_host.launched.empty());
    EXPECT_TRUE(m_host.errors.empty());
}

TEST_F(WordhookTest, AnUnknownInstallFolderStoresNothingAndSaysSo)
{
    // The cast gives the list its element type, which nullptr beside literals would not allow;
    // null stands for no file at all.
    for (const char* content : {(const char*)nullptr, "", "relative/folder", "/no/such/folder"})
    {
        SCOPED_TRACE(content ? content : "(no file)");
        fs::remove(m_config / "Folivo" / "install_path");
        if (content)
            WriteInstallPath(content);
        // Drops the last round's error, so exactly one is expected each time.
        m_host = FakeHost();
        EXPECT_EQ(Click(), ClickResult::NoInstallFolder);
        EXPECT_EQ(m_host.errors.size(), 1u);
        // The folder is checked before the user is asked.
        EXPECT_TRUE(m_host.questions.empty());
        EXPECT_TRUE(m_host.stored.empty());
        EXPECT_TRUE(m_host.launched.empty());
    }
}

TEST_F(WordhookTest, FailuresAreShownAndStopTheClick)
{
    WriteInstallPath(m_install.string());
    m_host.storeFails = true;
    EXPECT_EQ(Click(), ClickResult::StoreFailed);
    EXPECT_EQ(m_host.errors, std::vector<std::string>{"Printer error,Please retry."});
    EXPECT_TRUE(m_host.launched.empty());

    // Also clears storeFails, so this click gets as far as the launch.
    m_host = FakeHost();
    m_host.launchFails = true;
    EXPECT_EQ(Click(true), ClickResult::LaunchFailed);
    EXPECT_TRUE(m_host.questions.empty()) << "a confirmed click asks nothing";
    EXPECT_EQ(m_host.errors, std::vector<std::string>{"发生一个内部错误，请与Folivo联系"});
}

} // namespace
} // namespace wordhook
