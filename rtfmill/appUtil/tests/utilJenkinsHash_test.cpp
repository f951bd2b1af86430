/*
 * Tests the hash functions and the perfect hash built on them. The hashes are checked for reacting
 * to each input byte, the perfect hash for giving each key its own position in the input, both
 * through a table in memory and as generated C source. Generated words supply key sets of many
 * sizes, and stderr is captured around the calls that build a table.
 */
#include "appUtil/utilJenkinsHash.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace
{
// The words are all different, as building a perfect hash fails on duplicates: the stems hold no
// digits, so stem and number can be told apart. Word 0 is par0x, word 1 is pard0 and word 20 is
// par1.
std::vector<std::string> syntheticWords(int n)
{
    // Words shaped like RTF control words: short lowercase stems with digits.
    std::vector<std::string> words;
    static const char* stems[] = {"par", "pard", "plain", "b", "i", "ul", "f", "fs", "cf", "cb",
                                  "tx", "li", "ri", "fi", "sb", "sa", "sl", "trow", "cell", "clbrdr"};
    for (int i = 0; static_cast<int>(words.size()) < n; i++)
        words.push_back(std::string(stems[i % 20]) + std::to_string(i / 20) +
                        (i % 3 ? "" : "x"));
    return words;
}

// The pointers borrow the strings' storage, so the words must outlive them and stay unchanged.
std::vector<const char*> pointers(const std::vector<std::string>& words)
{
    std::vector<const char*> p;
    for (const auto& w : words)
        p.push_back(w.c_str());
    return p;
}
} // namespace

TEST(JenkinsHash, EveryByteAndTheLengthCount)
{
    // Each byte of a 30-byte key (two full rounds and a tail of 6), the initial
    // value and the length all change the hash.
    std::string text = "Four score and seven years ago";
    const unsigned char* k = reinterpret_cast<const unsigned char*>(text.data());
    UtilUint32 base = utilJenkinsHash(k, 30, 0);
    EXPECT_EQ(base, utilJenkinsHash(k, 30, 0));
    EXPECT_NE(base, utilJenkinsHash(k, 30, 1));
    EXPECT_NE(base, utilJenkinsHash(k, 29, 0));
    std::set<UtilUint32> seen = {base};
    for (size_t i = 0; i < text.size(); i++)
    {
        std::string changed = text;
        // Flipping one bit in each of the 30 positions gives 30 more hashes; with the base that
        // makes 31, and any collision would leave the set smaller.
        changed[i] ^= 1;
        seen.insert(utilJenkinsHash(reinterpret_cast<const unsigned char*>(changed.data()), 30, 0));
    }
    EXPECT_EQ(text.size() + 1, seen.size());
    // The same for the 256-bit checksum, over a key with a 31-byte tail.
    std::string longText(63, 'x');
    std::set<std::vector<UtilUint32>> states;
    // The last round, i = 63, changes nothing and adds the state of the original text, hence 64
    // states.
    for (size_t i = 0; i <= longText.size(); i++)
    {
        std::string changed = longText;
        if (i < longText.size())
            changed[i] = 'y';
        // The call updates the eight words in place, so each round starts again from the same
        // values.
        std::vector<UtilUint32> state(8, 7);
        utilJenkinsHash2(reinterpret_cast<const unsigned char*>(changed.data()), 63, state.data());
        states.insert(state);
    }
    EXPECT_EQ(longText.size() + 1, states.size());
}

TEST(PerfectHash, EveryKeyGetsItsOwnRow)
{
    for (int n : {2, 3, 17, 300, 468, 844, 2000})
    {
        SCOPED_TRACE(n);
        std::vector<std::string> words = syntheticWords(n);
        std::vector<const char*> keys = pointers(words);
        UtilPerfectHash ph;
        CaptureStderr();
        ASSERT_EQ(0, utilPerfectHashMake(&ph, keys.data(), n));
        GetCapturedStderr();
        if (n == 844)
        {
            EXPECT_EQ(1024, ph.phSmax);
            EXPECT_EQ(256, ph.phAlen);
        }
        // Stronger than being distinct: each key must return its own place in the input, so the
        // index can be used directly on a table in key order.
        for (int i = 0; i < n; i++)
            ASSERT_EQ(i, utilPerfectHashIndex(&ph, reinterpret_cast<const unsigned char*>(keys[i]),
                                              static_cast<int>(strlen(keys[i]))));
        utilPerfectHashClean(&ph);
    }
}

TEST(PerfectHash, DuplicatesFailWithTheKey)
{
    const char* keys[] = {"alpha", "beta", "alpha"};
    UtilPerfectHash ph;
    CaptureStderr();
    EXPECT_EQ(-1, utilPerfectHashMake(&ph, keys, 3));
    std::string log = GetCapturedStderr();
    EXPECT_NE(std::string::npos, log.find("Duplicates keys!  alpha"));
}

TEST(PerfectHash, WritesSourceForOneKey)
{
    const char* keys[] = {"only"};
    std::string file = testing::TempDir() + "/oneKeyHash.c";
    CaptureStderr();
    // The header name carries its own quotes because it goes into the include line as it is.
    ASSERT_EQ(0, utilPerfectHashGenerate(keys, 1, file.c_str(), "\"oneKeyHash.h\"", "oneHash",
                                         "oneIndex"));
    GetCapturedStderr();
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    std::string src = text.str();
    // A single key needs no table to spread keys, so none is written, and its hash is listed as 0.
    EXPECT_NE(std::string::npos, src.find("/* smax= 1, blen= 0 */"));
    EXPECT_EQ(std::string::npos, src.find("tab[]"));
    EXPECT_NE(std::string::npos, src.find("#   include \"oneKeyHash.h\""));
    EXPECT_NE(std::string::npos, src.find("       0L,\t/*     0: \"only\" */"));
}

TEST(PerfectHash, UnwritableOutputFails)
{
    const char* keys[] = {"a", "b"};
    CaptureStderr();
    // The directory does not exist, so the file cannot be opened and the failure must reach the
    // caller as -1.
    EXPECT_EQ(-1, utilPerfectHashGenerate(keys, 2, "/nonexistent/dir/x.c", nullptr, "h", nullptr));
    GetCapturedStderr();
}
