#include "platform/codepage/TextGuess.h"

#include <gtest/gtest.h>

#include "platform/codepage/CodePage.h"
#include "platform/codepage/tests/HeldOutCorpus.h"

namespace
{

std::wstring Repeat(const std::wstring& text, int times)
{
    std::wstring out;
    while (times-- > 0)
        out += text;
    return out;
}

TEST(TextGuess, EachEncodingIsReadAsWhatItIs)
{
    const std::wstring simplified = Repeat(corpus::AllLines(), 4);
    const std::wstring latinHead = L"Copyright (c) 2024 Café Noël. All rights reserved.\n";
    struct Case
    {
        const char* name;
        std::wstring text;
        unsigned codePage;
    } cases[] = {
        {"GB18030 corpus", simplified, plat::kCodePageGb18030},
        {"GBK text", Repeat(corpus::Samples()[0].text + corpus::Samples()[1].text, 4),
         plat::kCodePageGb18030},
        {"Big5", Repeat(corpus::Traditional(), 3), plat::kCodePageBig5},
        {"UTF-8 after an ASCII and Latin-1 head", latinHead + simplified, plat::kCodePageUtf8},
        // Books far longer than what the detector is shown of them.
        {"a Big5 book", Repeat(corpus::Traditional(), 200), plat::kCodePageBig5},
        {"a GBK book of short lines that read as Big5 too",
         Repeat(L"嗯。\r\n啊！\r\n……\r\n“好。”\r\n哈哈哈\r\n是吗？\r\n他笑了。\r\n", 12000),
         plat::kCodePageGb18030},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string bytes = plat::WideToMultiByte(c.text, c.codePage);
        const plat::NarrowText got = plat::DecodeNarrowText(bytes);
        EXPECT_EQ(got.codePage, c.codePage);
        EXPECT_EQ(got.undecodable, 0u);
        EXPECT_EQ(corpus::FirstDifference(c.text, got.text), std::wstring::npos);
    }
}

TEST(TextGuess, TextThatNoEncodingReadsCleanlySaysHowMuchIsLost)
{
    std::string bytes = plat::WideToMultiByte(Repeat(corpus::AllLines(), 2), plat::kCodePageGb18030);
    bytes.insert(bytes.find('\n', bytes.size() / 2) + 1, "\xFF\xFF\xFF");
    const plat::NarrowText got = plat::DecodeNarrowText(bytes);
    EXPECT_EQ(got.codePage, plat::kCodePageGb18030);
    EXPECT_EQ(got.undecodable, 3u);
    EXPECT_EQ(plat::CodePageName(got.codePage), L"GB18030");
    // Plain ASCII is UTF-8 and loses nothing.
    EXPECT_EQ(plat::DecodeNarrowText("abc\r\n").codePage, plat::kCodePageUtf8);
}

} // namespace

namespace
{

// The guess without the text chooses what the decoding chooses, and counts
// what it loses.
TEST(TextGuess, GuessChoosesWhatTheDecodingChooses)
{
    const std::string gb =
        plat::WideToMultiByte(Repeat(corpus::AllLines(), 2), plat::kCodePageGb18030);
    const std::string utf8 = plat::WideToUtf8(Repeat(corpus::AllLines(), 2));
    const std::string big5 =
        plat::WideToMultiByte(Repeat(corpus::Traditional(), 3), plat::kCodePageBig5);
    std::string gbBroken = gb;
    gbBroken.insert(gbBroken.size() / 2, "\xFF\xFF");
    std::string utf8Cut = utf8;
    utf8Cut.insert(utf8Cut.find('\n', utf8Cut.size() / 2) + 1, "\xE4\xB8");
    std::string garbage = "Header line\r\n";
    for (int i = 0; i < 2000; ++i)
        garbage += static_cast<char>(0x80 + (i * 37) % 0x7F) + std::string("\xFF");
    struct Case
    {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"ASCII", "abc\r\n"},
        {"UTF-8", utf8},
        {"UTF-8 with a cut character", utf8Cut},
        {"GB18030", gb},
        {"GB18030 with bad bytes", gbBroken},
        {"Big5", big5},
        {"mostly undecodable", garbage},
        // Short lines whose GBK bytes read as Big5 as well: the detector decides.
        {"GBK that reads as Big5 too",
         plat::WideToMultiByte(
             Repeat(L"嗯。\r\n啊！\r\n……\r\n“好。”\r\n哈哈哈\r\n是吗？\r\n他笑了。\r\n", 300),
             plat::kCodePageGbk)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const plat::NarrowText decoded = plat::DecodeNarrowText(c.bytes);
        const plat::NarrowGuess guess = plat::GuessNarrowText(c.bytes);
        EXPECT_EQ(guess.codePage, decoded.codePage);
        EXPECT_EQ(guess.undecodable, decoded.undecodable);
    }
}

// UTF-8 that loses a hundredth of its high bytes is still UTF-8, one byte
// more is not: the bytes lost (stray bytes and cut sequences) sit at the
// ends of lines, where the count's slices end, all through a text many
// slices long.
TEST(TextGuess, Utf8LosingAHundredthOfItsHighBytesIsUtf8ToTheLastByte)
{
    constexpr size_t kLines = 10000, kCut = 50;
    const std::string line = plat::WideToUtf8(std::wstring(20, L'中'));
    const size_t clean = kLines * line.size();
    // k stray bytes and kCut cut sequences (two high bytes, one loss each):
    // k + kCut <= (clean + k + 2 * kCut) / 100 up to k = most.
    const size_t most = (clean - 98 * kCut) / 99;
    for (const size_t strays : {most, most + 1})
    {
        SCOPED_TRACE(strays);
        std::string bytes;
        for (size_t i = 0, stray = 0; i < kLines; ++i)
        {
            bytes += line;
            if (stray < strays && stray * kLines / strays <= i)
            {
                bytes += '\xFF';
                ++stray;
            }
            if (i % (kLines / kCut) == 1)
                bytes += "\xE4\xB8";
            bytes += '\n';
        }
        const std::optional<plat::NarrowGuess> guess = plat::GuessUtf8Text(bytes);
        const plat::NarrowText decoded = plat::DecodeNarrowText(bytes);
        if (strays == most)
        {
            ASSERT_TRUE(guess.has_value());
            EXPECT_EQ(guess->undecodable, most + kCut);
            EXPECT_EQ(decoded.codePage, plat::kCodePageUtf8);
            EXPECT_EQ(decoded.undecodable, most + kCut);
        }
        else
        {
            EXPECT_FALSE(guess.has_value());
            EXPECT_NE(decoded.codePage, plat::kCodePageUtf8);
        }
    }
}

} // namespace

// A short text that GB18030 and Big5 both read cleanly is taken for GB18030,
// and the guess says it is one; a text long enough to tell, or one only one of
// them reads, is no such guess.
TEST(TextGuess, AShortTextBothCodePagesReadIsAWeakGuess)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        unsigned codePage;
        bool weak;
    } cases[] = {
        {"short Big5", plat::WideToMultiByte(L"繁體中文測試", plat::kCodePageBig5),
         plat::kCodePageGb18030, true},
        {"long Big5", plat::WideToMultiByte(Repeat(corpus::Traditional(), 3), plat::kCodePageBig5),
         plat::kCodePageBig5, false},
        {"short GBK that Big5 cannot read", plat::WideToMultiByte(L"丂丄", plat::kCodePageGbk),
         plat::kCodePageGb18030, false},
        {"long GB18030", plat::WideToMultiByte(corpus::AllLines(), plat::kCodePageGb18030),
         plat::kCodePageGb18030, false},
        {"ASCII", "plain text\r\n", plat::kCodePageUtf8, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const plat::NarrowGuess guess = plat::GuessNarrowText(c.bytes);
        EXPECT_EQ(guess.codePage, c.codePage);
        EXPECT_EQ(guess.weak, c.weak);
    }
}

// Big5 that holds a character of the Hong Kong supplement (嘅, 9D EF) is
// read as Big5-HKSCS, whole: GB18030 reads any such bytes too, but its text
// is kana, symbols and rare characters. Big5 with a pair that no traditional
// reading holds is still read as Big5, and the loss counted; simplified text
// stays GB18030 however it is dressed.
TEST(TextGuess, TheMostPlausibleReadingIsTaken)
{
    const std::wstring cantonese = L"佢話：「呢度嘅嘢好好食。」\n";
    const std::wstring hkscs = Repeat(corpus::Traditional(), 2) + cantonese + corpus::Traditional();
    std::string big5WithAStrayPair =
        plat::WideToMultiByte(Repeat(corpus::Traditional(), 3), plat::kCodePageBig5);
    big5WithAStrayPair.insert(big5WithAStrayPair.find('\n'), "\xA3\xF0");
    const std::wstring simplified = Repeat(corpus::Samples()[0].text + L"\n", 6);
    struct Case
    {
        const char* name;
        std::string bytes;
        unsigned codePage;
        size_t undecodable;
        std::wstring text; // what the reading gives, or "" for no check
    } cases[] = {
        {"Big5 with one HKSCS character", plat::WideToMultiByte(hkscs, plat::kCodePageBig5Hkscs),
         plat::kCodePageBig5Hkscs, 0, hkscs},
        {"Big5 with a pair no traditional reading holds", big5WithAStrayPair, plat::kCodePageBig5,
         2, L""},
        {"plain Big5", plat::WideToMultiByte(Repeat(corpus::Traditional(), 2), plat::kCodePageBig5),
         plat::kCodePageBig5, 0, Repeat(corpus::Traditional(), 2)},
        {"GBK", plat::WideToMultiByte(simplified, plat::kCodePageGbk), plat::kCodePageGb18030, 0,
         simplified},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(plat::GuessUtf8Text(c.bytes), std::nullopt);
        const plat::NarrowGuess guess = plat::GuessNarrowText(c.bytes);
        EXPECT_EQ(guess.codePage, c.codePage);
        EXPECT_EQ(guess.undecodable, c.undecodable);
        EXPECT_FALSE(guess.weak);
        // The half a caller asks while it decodes as GB18030 agrees.
        if (plat::UndecodableBytes(c.bytes, plat::kCodePageGb18030) == 0)
        {
            EXPECT_EQ(plat::GuessCleanGb18030Text(c.bytes).codePage, c.codePage);
        }
        const plat::NarrowText decoded = plat::DecodeNarrowText(c.bytes);
        EXPECT_EQ(decoded.codePage, c.codePage);
        if (!c.text.empty())
        {
            EXPECT_EQ(corpus::FirstDifference(c.text, decoded.text), std::wstring::npos);
        }
    }
    EXPECT_EQ(plat::CodePageName(plat::kCodePageBig5Hkscs), L"Big5-HKSCS");
}

#include "platform/codepage/tests/TextKinds.h"

// Each kind of text (hanzi of either form, and kana, Cyrillic, Greek, pinyin
// and accented Latin beside hanzi) in each narrow code page that holds it
// reads back whole, as a clear guess: GBK's letters are no Big5 hanzi, and
// Big5's hanzi no GBK letters.
TEST(TextGuess, EachKindOfTextReadsBackFromEachCodePage)
{
    size_t cells = 0;
    for (const corpus::TextKind& kind : corpus::TextKinds())
        for (const corpus::NarrowCodePage& page : corpus::NarrowCodePages())
        {
            SCOPED_TRACE(testing::Message() << kind.name << " in " << page.name);
            bool lost = false;
            const std::string bytes = plat::WideToMultiByte(kind.text, page.codePage, &lost);
            if (lost)
                continue; // a code page that cannot hold the kind
            ++cells;
            const plat::NarrowText got = plat::DecodeNarrowText(bytes);
            const size_t at = corpus::FirstDifference(kind.text, got.text);
            EXPECT_EQ(at, std::wstring::npos)
                << "read as " << plat::WideToUtf8(plat::CodePageName(got.codePage)) << ": "
                << plat::WideToUtf8(got.text.substr(0, 30));
            EXPECT_EQ(got.undecodable, 0u);
            const plat::NarrowGuess guess = plat::GuessNarrowText(bytes);
            EXPECT_FALSE(guess.weak);
            EXPECT_EQ(guess.closeRival, 0u);
        }
    // GBK and UTF-8 hold every kind; Big5 traditional hanzi and Greek;
    // Big5-HKSCS all but simplified hanzi.
    EXPECT_EQ(cells, 7u + 7u + 2u + 5u);
}
