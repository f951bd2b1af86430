/*
 * Runs CShellCtrl against real commands and against chunks fed in by hand, through a subclass that
 * records what reaches OnText and OnDestroy. Output is dropped until a chunk with a progress mark
 * arrives. A started command brings two end codes, 7 from the reader and then the child's own, so
 * tests wait for a number of codes before they compare. Callbacks can come from other threads than
 * the test's, hence the lock around both records.
 */
#include "kiln/ShellCtrl.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace
{

class RecordingShell : public CShellCtrl
{
public:
    explicit RecordingShell(const wchar_t* command = L"") { setCmd(CStringBase<wchar_t>(command)); }
    ~RecordingShell() override
    {
        // Stopping comes first because closeWaitThr waits for the child, and a sleep 30 would hold
        // it up. Both have to happen in this destructor: once it ends, the mutex and the vectors
        // the callbacks write to are gone.
        OnDestroy(-1);
        closeWaitThr();
    }

    void OnText(wchar_t* text, int length) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        EXPECT_EQ(text[length], L'\0') << "the block is zero-terminated";
        m_texts.emplace_back(text, static_cast<size_t>(length));
    }
    void OnDestroy(int code) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Recorded before the base call, which is what ends a running child; so the owner's
            // code stands ahead of those the ending brings, as in {0, 7, 137}.
            m_codes.push_back(code);
        }
        m_changed.notify_all();
        CShellCtrl::OnDestroy(code);
    }

    void Feed(std::string_view chunk) { ReadPipeThreadProc(this, chunk); }

    // Waits until OnDestroy has run `count` times; returns the codes.
    std::vector<int> WaitForCodes(size_t count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The predicate is tested before any wait, so codes that came earlier count. After 20
        // seconds the codes so far are returned, and the caller's comparison fails instead of
        // hanging.
        m_changed.wait_for(lock, 20s, [&] { return m_codes.size() >= count; });
        return m_codes;
    }
    std::vector<std::wstring> Texts()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_texts;
    }
    std::wstring JoinedText()
    {
        std::wstring all;
        for (const std::wstring& t : Texts())
            all += t;
        return all;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::wstring> m_texts;
    std::vector<int> m_codes;
};

} // namespace

TEST(ShellCtrl, StartFilterOpensOnProgressOutput)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> chunks;
        std::vector<std::wstring> delivered;
    };
    // The chunk that holds the mark is delivered whole, and later ones need no mark. In the cut
    // character case the bytes E4 B8 are held back until AD completes 中, so the first text is only
    // "Total ".
    const Case cases[] = {
        {"chunks before the mark are dropped", {"abc", "100%", "x"}, {L"100%", L"x"}},
        {"Total opens it", {"Total"}, {L"Total"}},
        {"total in lower case does not", {"total", "x"}, {}},
        {"connect opens it", {"* connect to h", "y"}, {L"* connect to h", L"y"}},
        {"Left  Speed needs two blanks", {"Left Speed", "Left  Speed"}, {L"Left  Speed"}},
        {"a character cut between chunks", {"Total \xE4\xB8", "\xAD!"}, {L"Total ", L"中!"}},
        {"chunks are not split into lines", {"1%\r 2%\n3"}, {L"1%\r 2%\n3"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RecordingShell shell;
        for (const std::string& chunk : c.chunks)
            shell.Feed(chunk);
        EXPECT_EQ(shell.Texts(), c.delivered);
    }

    RecordingShell shell;
    shell.Feed("50%");
    shell.OnDestroy(0);
    shell.Feed("60%");
    EXPECT_EQ(shell.Texts(), std::vector<std::wstring>{L"50%"}) << "no OnText after OnDestroy";
}

TEST(ShellCtrl, CommandsThatCannotStart)
{
    const std::wstring tooLong = L"true " + std::wstring(255, L'x'); // 260 units
    struct Case
    {
        const char* name;
        std::wstring command;
    };
    // In the last case 5 + 127 characters take 132 units and the 64 outside the BMP two each, 128
    // more: 260 in all, one over the limit although there are only 196 characters.
    const Case cases[] = {
        {"empty command", L""},
        {"only blanks", L"   "},
        {"unknown program", L"folivo-no-such-tool x"},
        {"longer than 259 UTF-16 units", tooLong},
        {"a character outside the BMP counts twice",
         L"true " + std::wstring(127, L'x') + std::wstring(64, L'\U0001F600')},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RecordingShell shell(c.command.c_str());
        EXPECT_EQ(shell.CreateShellRedirect(), 0);
        EXPECT_TRUE(shell.Texts().empty());
    }
    RecordingShell longest((L"true " + std::wstring(254, L'x')).c_str());
    EXPECT_EQ(longest.CreateShellRedirect(), 1) << "259 units still fit";
}

TEST(ShellCtrl, RunsToItsExit)
{
    struct Case
    {
        const char* name;
        const wchar_t* command;
        std::wstring text;
        int exitCode;
    };
    // The pauses in the last command keep its three outputs in separate reads; run together,
    // "abc100%" would be one chunk and abc would get through.
    const Case cases[] = {
        {"silent command: no OnText", L"true", L"", 0},
        {"exit code reaches OnDestroy", L"sh -c \"exit 3\"", L"", 3},
        {"arguments with blanks stay whole", L"printf \"%s|\" \"a b\" \"Total\"", L"a b|Total|", 0},
        {"output before the mark is dropped",
         L"sh -c \"printf abc; sleep 0.3; printf 100%%; sleep 0.3; printf tail\"", L"100%tail", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RecordingShell shell(c.command);
        ASSERT_EQ(shell.CreateShellRedirect(), 1);
        // First the reader's end of output (7), then the child's end with its code.
        EXPECT_EQ(shell.WaitForCodes(2), (std::vector<int>{7, c.exitCode}));
        EXPECT_EQ(shell.closeWaitThr(), 1);
        EXPECT_EQ(shell.JoinedText(), c.text);
    }
}

TEST(ShellCtrl, WriteToPipeSendsUtf16LittleEndian)
{
    // head copies the six bytes back; "%" opens the filter.
    RecordingShell shell(L"head -c 6");
    ASSERT_EQ(shell.CreateShellRedirect(), 1);
    // Three characters make the six bytes 25 00 61 00 62 00, so head ends by itself. The zero
    // bytes come back as characters of their own.
    shell.WriteToPipe(L"%ab");
    EXPECT_EQ(shell.WaitForCodes(2), (std::vector<int>{7, 0}));
    shell.closeWaitThr();
    EXPECT_EQ(shell.JoinedText(), std::wstring(L"%\0a\0b\0", 6));
}

TEST(ShellCtrl, OwnerStopsARunningCommand)
{
    RecordingShell shell(L"sleep 30");
    ASSERT_EQ(shell.CreateShellRedirect(), 1);
    auto start = std::chrono::steady_clock::now();
    shell.OnDestroy(0);
    EXPECT_EQ(shell.closeWaitThr(), 1);
    // The limit lies well below the 30 seconds of the sleep, so waiting for its natural end would
    // fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    EXPECT_EQ(shell.WaitForCodes(3), (std::vector<int>{0, 7, 128 + 9}));
    // Once the child has been reaped, OnDestroy has nothing left to signal.
    shell.OnDestroy(0);
}

TEST(ShellCtrl, CopiesTakeTheTextsOnly)
{
    RecordingShell shell(L"sleep 30");
    shell.setStyle(CStringBase<wchar_t>(L"red"));
    ASSERT_EQ(shell.CreateShellRedirect(), 1);
    CShellCtrl copy(shell);
    EXPECT_EQ(copy.getStyle().Std(), L"red");
    EXPECT_EQ(copy.closeWaitThr(), 1) << "the copy has no child to wait for";
    shell.OnDestroy(0);
    shell.closeWaitThr();
}
