/*
 * Checks that LineSplitter cuts text at the right places and loses no bytes, however the text is
 * divided into chunks. SplitChunks feeds the chunks to a new splitter and finishes it, so no state
 * passes between cases. One table of cases serves both the uncut test and the test that tries the
 * cuts.
 */
#include "platform/process/LineSplitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using plat::LineSplitter;

namespace
{

std::vector<std::string> SplitChunks(const std::vector<std::string>& chunks)
{
    std::vector<std::string> lines;
    auto emit = [&](std::string&& line) { lines.push_back(std::move(line)); };
    LineSplitter splitter;
    for (const std::string& chunk : chunks)
        splitter.Feed(chunk, emit);
    splitter.Finish(emit);
    return lines;
}

struct SplitCase
{
    const char* name;
    std::string text;
    std::vector<std::string> lines;
};

// In "a\r\r\n" the first CR has no LF after it, so "a" ends there and that CR opens a new line.
// The second CR does meet an LF, which completes the line as "\r\r\n".
const SplitCase kCases[] = {
    {"empty output", "", {}},
    {"LF lines keep their ends", "a\nb\n", {"a\n", "b\n"}},
    {"no final line end", "a\nb", {"a\n", "b"}},
    {"CR LF is one line end", "a\r\nb\r\n", {"a\r\n", "b\r\n"}},
    {"lone CR starts the next line", "get\r 45 x\r 46 y\n", {"get", "\r 45 x", "\r 46 y\n"}},
    {"output starting with CR", "\r100 z\n", {"\r100 z\n"}},
    {"CR at the very end", "a\r", {"a", "\r"}},
    {"two CRs then LF", "a\r\r\n", {"a", "\r\r\n"}},
    {"empty lines", "\n\n", {"\n", "\n"}},
    {"bytes of UTF-8 pass through", "\xE4\xB8\xAD\n", {"\xE4\xB8\xAD\n"}},
};

} // namespace

TEST(LineSplitter, CutsLinesAtCrAndLf)
{
    for (const SplitCase& c : kCases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SplitChunks({c.text}), c.lines);
    }
}

// Pipe reads cut the output anywhere, a CR LF pair included: every cut into
// two or three chunks must give the lines of the uncut text.
TEST(LineSplitter, ChunkBoundariesDoNotMatter)
{
    for (const SplitCase& c : kCases)
    {
        SCOPED_TRACE(c.name);
        const std::string& t = c.text;
        for (size_t i = 0; i <= t.size(); ++i)
        {
            // Starting j at i includes empty chunks. A cut between CR and LF makes the splitter
            // carry its pending CR over into the next Feed.
            for (size_t j = i; j <= t.size(); ++j)
            {
                SCOPED_TRACE("cuts at " + std::to_string(i) + " and " + std::to_string(j));
                EXPECT_EQ(SplitChunks({t.substr(0, i), t.substr(i, j - i), t.substr(j)}), c.lines);
            }
        }
    }
}

TEST(LineSplitter, JoinedLinesGiveBackTheOutput)
{
    // The text mixes LF, CR LF, lone and doubled CRs and an unfinished last line.
    const std::string text = "x\r\ny\rz\n\r\r 1 a\r\n\nlast";
    std::string joined;
    for (const std::string& line : SplitChunks({text}))
        joined += line;
    EXPECT_EQ(joined, text);
}
