/*
 * Checks the Base64 encoder and its two decoders on known pairs, on line breaking and on irregular
 * input. The helpers hand each function an output that already holds something, so a result that
 * was appended instead of replaced fails the comparison.
 */
#include "kiln/Base64Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

std::string Encode(const std::string& bytes)
{
    std::string text = "stale";
    Base64EncodeText(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), text);
    return text;
}

std::string DecodeBytes(const std::string& text)
{
    std::vector<unsigned char> bytes = {'x'};
    Base64DecodeToBytes(text, bytes);
    return std::string(bytes.begin(), bytes.end());
}

std::string DecodeText(const std::string& text)
{
    std::string out = "stale";
    Base64DecodeToText(text, out);
    return out;
}

TEST(Base64Text, Groups)
{
    const struct
    {
        // The lengths cover both paddings and none. The last case needs its explicit length 3
        // because it starts with a zero byte; its bits split into digits 0, 15, 63 and 62.
        std::string bytes;
        std::string text;
    } cases[] = {
        {"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
        {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {std::string("\0\xFF\xFE", 3), "AP/+"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Encode(c.bytes), c.text);
        EXPECT_EQ(DecodeBytes(c.text), c.bytes);
    }
    EXPECT_EQ(Base64Digit(0), 'A');
    EXPECT_EQ(Base64Digit(62), '+');
    EXPECT_EQ(Base64Digit(63), '/');
}

TEST(Base64Text, LinesOf80Then76)
{
    std::string bytes;
    // The values run from 1 to 255, since DecodeText cuts a group at a zero byte and could not
    // return the input whole.
    for (int i = 0; i < 300; i++)
        bytes += static_cast<char>(i * 7 % 255 + 1); // no zero byte
    std::string text = Encode(bytes);
    std::vector<size_t> lengths;
    size_t begin = 0;
    for (size_t end; (end = text.find("\r\n", begin)) != std::string::npos; begin = end + 2)
        lengths.push_back(end - begin);
    // The last line has no line end after it, so the loop does not count it.
    lengths.push_back(text.size() - begin);
    // 100 groups: 20 on the first line, 19 on each later one, 4 left over.
    EXPECT_EQ(lengths, (std::vector<size_t>{80, 76, 76, 76, 76, 16}));
    EXPECT_EQ(DecodeBytes(text), bytes);
    EXPECT_EQ(DecodeText(text), bytes);
}

TEST(Base64Text, DecodingStopsAtAForeignCharacter)
{
    EXPECT_EQ(DecodeBytes("Zm9v*Zm9v"), "foo");
    EXPECT_EQ(DecodeBytes("Zm9v\r\nYmFy"), "foobar");
    EXPECT_EQ(DecodeBytes("Zm9v\nYmFy"), "foobar");
    EXPECT_EQ(DecodeText("Zm9v\r\nYmFy"), "foobar");
    EXPECT_EQ(DecodeText("Zm9v\nYmFy"), "foo"); // a lone LF is no line end here
    // Padding closes its group but not the text: "Zg==" gives "f" and decoding goes on with "fo".
    EXPECT_EQ(DecodeBytes("Zg==Zm8="), "ffo");
    EXPECT_EQ(DecodeText("AGFi"), ""); // the group's bytes end at its zero byte
    // The group holds 'a', a zero byte and 'b'; only what precedes the zero is kept.
    EXPECT_EQ(DecodeText("YQBi"), "a");
}

} // namespace
