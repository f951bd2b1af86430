// A narrow text's pages made on helper threads: the parts decode to the whole
// text, and the pages are the ones the calling thread alone would write.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "folivo/engine/importers/AnsiPageThreads.h"
#include "folivo/engine/tests/EngineTestUtil.h"
#include "platform/codepage/CodePage.h"
#include "testsupport/TempFolder.h"

using importers::AnsiPageThreads;

namespace
{

constexpr size_t kPart = AnsiPageThreads::kPartBytes;

// Lines of `line` (bytes) up to about `bytes`, each ending in "\n".
std::string Lines(const std::string& line, size_t bytes)
{
    std::string text;
    while (text.size() < bytes)
        text += line + "\n";
    return text;
}

} // namespace

// Bytes that do not decode sit where parts end: a lead byte or a cut
// four-byte sequence before the line feed a part ends on, a line longer than
// a part, a text ending in a lead byte. The parts put together are the whole
// text's decoding, with as many substitutions, whoever decodes them.
TEST(AnsiPageThreads, PartsDecodeToTheWholeText)
{
    const std::string gb = plat::WideToMultiByte(L"一行中文，\U0001F600ab", plat::kCodePageGb18030);
    const std::string big5 = plat::WideToMultiByte(L"繁體中文，一行", plat::kCodePageBig5);
    const std::string utf8 = plat::WideToUtf8(L"一行中文，\U0001F600ab");
    struct Case
    {
        const char* name;
        unsigned codePage;
        std::string bytes;
    } cases[] = {
        {"GB18030", plat::kCodePageGb18030,
         Lines(gb, kPart - 40) + gb + "\x81\n" + Lines(gb, kPart) + "\x81\x30\n" +
             Lines(gb + "\x81\x30\x81\n", 3 * kPart) + std::string(2 * kPart, 'x') + "\n" +
             Lines(gb, 8 * kPart) + gb + "\xFE"},
        {"Big5", plat::kCodePageBig5,
         Lines(big5 + "\xA4\n\xFF", 3 * kPart) + Lines(big5, 9 * kPart) + "\xA4"},
        {"UTF-8", plat::kCodePageUtf8,
         Lines(utf8 + "\xE4\xB8\n\xBF", 3 * kPart) + Lines(utf8, 9 * kPart) + "\xF0\x9F"},
    };
    for (const Case& c : cases)
    {
        size_t wantLost = 0;
        const std::wstring want = plat::MultiByteToWide(c.bytes, c.codePage, &wantLost);
        ASSERT_GT(wantLost, 2u) << c.name;
        for (unsigned helpers : {0u, 3u})
        {
            SCOPED_TRACE(testing::Message() << c.name << ", " << helpers << " helpers");
            AnsiPageThreads work(c.bytes, c.codePage, helpers);
            std::wstring got;
            size_t parts = 0;
            for (std::wstring_view part; work.Next(part); ++parts)
                got += part;
            EXPECT_GE(parts, 12u); // room for three helpers
            EXPECT_TRUE(got == want);
            EXPECT_EQ(work.Undecodable(), wantLost);
        }
    }
}

// Pages cut on the calling thread and written by helpers are the pages of
// the whole text: cuts inside lines and at line ends, lone
// carriage returns, and a page of hardly anything but line feeds that spans
// many parts (converted as it is cut).
TEST(AnsiPageThreads, HelpersWriteThePagesOfTheWholeText)
{
    std::wstring text;
    uint32_t state = 11;
    auto next = [&state] { return (state = state * 1664525u + 1013904223u) >> 8; };
    for (int line = 0; text.size() < 1600000; ++line)
    {
        const uint32_t r = next();
        if (line == 300)
            text += std::wstring(700000, L'\n');
        const size_t length = r % 7 == 0 ? 0 : r % 29 == 0 ? 30000 : r % 150;
        for (size_t i = 0; i < length; ++i)
            text += i % 41 == 3 ? L"<&>\" "[i % 5] : static_cast<wchar_t>(L'一' + (i + line) % 800);
        text += line % 5 == 0 ? L"\r" : line % 2 ? L"\r\n" : L"\n";
    }
    std::vector<std::string> want;
    importers::PageEncoder encoder;
    importers::AnsiPager whole(encoder,
                               [&]
                               {
                                   importers::PageBytes page;
                                   encoder.Take(page);
                                   want.emplace_back(page.View());
                               });
    whole.Add(text);
    whole.Finish();
    ASSERT_GT(want.size(), 8u);
    const std::string bytes = plat::WideToMultiByte(text, plat::kCodePageGb18030);
    for (unsigned helpers : {0u, 1u, 3u})
    {
        SCOPED_TRACE(testing::Message() << helpers << " helpers");
        testfolder::TempFolder dir;
        int count = 0;
        {
            AnsiPageThreads work(bytes, plat::kCodePageGb18030, helpers);
            importers::AnsiPager pager(
                work, [&] { work.Close(dir.Path() / (std::to_string(++count) + ".htm")); });
            for (std::wstring_view part; work.Next(part);)
                pager.Add(part);
            pager.Finish();
            EXPECT_TRUE(work.Finish());
        }
        ASSERT_EQ(count, static_cast<int>(want.size()));
        for (int p = 1; p <= count; ++p)
            EXPECT_TRUE(enginetest::ReadBytes(dir.Path() / (std::to_string(p) + ".htm")) ==
                        want[p - 1])
                << "page " << p;
    }
}

// A page whose file cannot be written is told by Finish, whichever thread
// wrote it; the others are written all the same.
TEST(AnsiPageThreads, APageNotWrittenIsTold)
{
    const std::string bytes = Lines(std::string(100, 'x'), 20 * kPart);
    for (unsigned helpers : {0u, 1u, 3u})
    {
        SCOPED_TRACE(testing::Message() << helpers << " helpers");
        testfolder::TempFolder dir;
        AnsiPageThreads work(bytes, plat::kCodePageGb18030, helpers);
        int count = 0;
        importers::AnsiPager pager(work,
                                   [&]
                                   {
                                       ++count;
                                       work.Close(count == 2 ? dir.Path() / "none" / "2.htm"
                                                             : dir.Path() / "page.htm");
                                   });
        for (std::wstring_view part; work.Next(part);)
            pager.Add(part);
        pager.Finish();
        ASSERT_GT(count, 2);
        EXPECT_FALSE(work.Finish());
        EXPECT_TRUE(std::filesystem::exists(dir.Path() / "page.htm"));
    }
}
