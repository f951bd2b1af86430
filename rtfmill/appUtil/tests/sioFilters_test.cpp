/*
 * Checks the stream filters by stacking each one on an in-memory sink or source and comparing the
 * bytes that come out. Encoders are held to exact output for short inputs and then to a round trip
 * through the matching decoder, with random data from fixed seeds so that a failure repeats.
 * Damaged or cut input must set the stream's error, and most such tests capture stderr to keep or
 * check the message. An output filter has to be closed before its sink is read, because closing
 * writes out what it still holds. The last test covers the integer readers and writers, which work
 * directly on a stream.
 */
#include "appUtil/sioEndian.h"
#include "appUtil/sioFilters.h"
#include "sioTestUtil.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace
{
// Writes the bytes through a filter made over a memory sink; what reached the sink.
std::string encode(const std::function<SioOutputStream*(SioOutputStream*)>& make,
                   const std::string& bytes, int* closeResult = nullptr)
{
    StringSink sink;
    SioOutputStream* filter = make(sink.sos);
    sioOutputWriteBytes(filter, reinterpret_cast<const unsigned char*>(bytes.data()),
                        static_cast<int>(bytes.size()));
    // Closing the filter writes its tail, such as the padding of Base64 or the end code of LZW.
    // The sink is a stream of its own and is closed after it.
    int r = sioOutputClose(filter);
    if (closeResult)
        *closeResult = r;
    return sink.close();
}

std::string decode(const std::function<SioInputStream*(SioInputStream*)>& make,
                   const std::string& bytes, int* error = nullptr)
{
    StringSource src(bytes);
    SioInputStream* filter = make(src.sis);
    std::string out = readAll(filter);
    // The error flag belongs to the filter, so it is fetched before the filter is closed.
    if (error)
        *error = filter->sisError;
    sioInputClose(filter);
    return out;
}

// Gives n bytes with values from 0 to alphabet - 1. The standard fixes the output of mt19937, so a
// seed gives the same bytes everywhere. A small alphabet repeats itself and lets the compressors
// find strings.
std::string randomBytes(size_t n, unsigned seed, int alphabet)
{
    std::mt19937 gen(seed);
    std::string s(n, 0);
    for (auto& c : s)
        c = static_cast<char>(gen() % alphabet);
    return s;
}
} // namespace

TEST(Base64, Output)
{
    EXPECT_EQ("YWJj\r\n", encode(sioBase64OutputCreate, "abc"));
    EXPECT_EQ("YQ==\r\n", encode(sioBase64OutputCreate, "a"));
    EXPECT_EQ("\r\n", encode(sioBase64OutputCreate, ""));
    // 54 bytes make 72 characters, one full line, and with its line end 74; no empty line follows.
    // The 55th byte starts a second line, which at offset 72 shows as the first line's end and
    // then eA==.
    std::string line = encode(sioBase64OutputCreate, std::string(54, 'x'));
    EXPECT_EQ(74u, line.size());
    std::string twoLines = encode(sioBase64OutputCreate, std::string(55, 'x'));
    EXPECT_EQ("\r\neA==\r\n", twoLines.substr(72));
}

TEST(Base64, Input)
{
    EXPECT_EQ("abc", decode(sioBase64InputCreate, "YWJj"));
    EXPECT_EQ("a", decode(sioBase64InputCreate, "YQ=="));
    CaptureStderr();
    // One character carries six bits, too few for a byte, so nothing comes out but a message.
    EXPECT_EQ("", decode(sioBase64InputCreate, "Y"));
    EXPECT_NE("", GetCapturedStderr());
    int error = 0;
    CaptureStderr();
    decode(sioBase64InputCreate, "YW*j", &error);
    GetCapturedStderr();
    EXPECT_EQ(1, error);
    // 1000 bytes fill several lines and leave one byte over, so the decoder has to pass line ends
    // and handle padding.
    std::string data = randomBytes(1000, 1, 256);
    EXPECT_EQ(data, decode(sioBase64InputCreate, encode(sioBase64OutputCreate, data)));
}

TEST(Base85, Output)
{
    // Four zero bytes shorten to z, but a lone zero byte does not: a tail of n bytes is written as
    // n + 1 digits, here two.
    EXPECT_EQ("z~>\n", encode(sioBase85OutputCreate, std::string(4, '\0')));
    EXPECT_EQ("!!~>\n", encode(sioBase85OutputCreate, std::string(1, '\0')));
    EXPECT_EQ("87cURD]i,\"Ebo80~>\n", encode(sioBase85OutputCreate, "Hello World!"));
}

TEST(Hex, InputStopsAtForeignByte)
{
    StringSource src("4a 4B}");
    SioInputStream* hex = sioHexInputCreate(src.sis);
    EXPECT_EQ(0x4a, sioInputGetCharacter(hex));
    EXPECT_EQ(0x4b, sioInputGetCharacter(hex));
    EXPECT_EQ(-1, sioInputGetCharacter(hex));
    sioInputClose(hex);
    // The byte that ended the digits is left in the source, so whoever reads on after the hex data
    // still finds it.
    EXPECT_EQ('}', sioInputGetCharacter(src.sis));

    int error = 0;
    CaptureStderr();
    decode(sioHexInputCreate, "4", &error);
    EXPECT_NE("", GetCapturedStderr());
    EXPECT_EQ(1, error);
}

TEST(Hex, OutputLines)
{
    std::string out = encode([](SioOutputStream* s) { return sioHexOutputCreate(s, 72, 1); },
                             std::string(37, '\x0f'));
    // 37 bytes are 74 digits: a line of 72 and its newline, then two digits and a newline, 76
    // characters in all.
    EXPECT_EQ(72u + 1 + 2 + 1, out.size());
    EXPECT_EQ('\n', out[72]);
    EXPECT_EQ("0f\n", out.substr(73));
    EXPECT_EQ("00ff", encode(sioHexOutputCreatePlain, std::string("\0\xff", 2)));
    std::string data = randomBytes(500, 2, 256);
    EXPECT_EQ(data, decode(sioHexInputCreate,
                           encode([](SioOutputStream* s) { return sioHexOutputCreate(s, 72, 1); },
                                  data)));
    // Far more than one buffer of digits in one write: every line as wide.
    data = randomBytes(5000, 4, 256);
    out = encode([](SioOutputStream* s) { return sioHexOutputCreate(s, 72, 1); }, data);
    EXPECT_EQ(data, decode(sioHexInputCreate, out));
    // 10000 digits make 138 full lines and one of 64, so there are 139 newlines. Full lines end at
    // 72 and then every 73 characters.
    ASSERT_EQ(10000u + 139, out.size());
    for (size_t at = 72; at < out.size(); at += 73)
        EXPECT_EQ('\n', out[at]) << at;
}

TEST(Blocked, OutputBlocksAndRoundTrip)
{
    std::string data = randomBytes(300, 3, 256);
    std::string out = encode(sioBlockedOutputCreate, data);
    // Each block is a count byte and up to 255 data bytes, and a zero count ends the chain. 300
    // bytes split into 255 and 45, so the counts stand at 0, 256 and 302.
    ASSERT_EQ(303u, out.size());
    EXPECT_EQ(255, static_cast<unsigned char>(out[0]));
    EXPECT_EQ(45, static_cast<unsigned char>(out[256]));
    EXPECT_EQ(0, out[302]);
    EXPECT_EQ(data, decode(sioBlockedInputCreate, out));

    // A chain cut short is a failure, not a clean end.
    int error = 0;
    CaptureStderr();
    decode(sioBlockedInputCreate, out.substr(0, 200), &error);
    GetCapturedStderr();
    EXPECT_EQ(1, error);
}

TEST(Lzw, RoundTripsForEveryCodeSize)
{
    for (int codeSize = 2; codeSize <= 8; codeSize++)
    {
        for (size_t n : {size_t(0), size_t(1), size_t(5000), size_t(100000)})
        {
            SCOPED_TRACE(testing::Message() << "code size " << codeSize << " n " << n);
            // A code size of n takes bytes below 1 << n, so size 2 gets the values 0 to 3. Size 8
            // would allow all 256 but uses 7, so that strings repeat.
            std::string data = randomBytes(n, codeSize, codeSize == 8 ? 7 : 1 << codeSize);
            std::string packed =
                encode([codeSize](SioOutputStream* s) { return sioLzwOutputCreate(s, codeSize); },
                       data);
            EXPECT_EQ(data, decode([codeSize](SioInputStream* s)
                                   { return sioLzwInputCreate(s, codeSize); },
                                   packed));
        }
    }
    // Long runs of one byte make the longest strings.
    std::string run(200000, 'a');
    std::string packed = encode([](SioOutputStream* s) { return sioLzwOutputCreate(s, 8); }, run);
    // In a run of one byte the encoder uses a string's code right after defining it, before the
    // decoder has the entry. The decoder must build that string from the previous one.
    EXPECT_EQ(run, decode([](SioInputStream* s) { return sioLzwInputCreate(s, 8); }, packed));
}

TEST(Lzw, FirstCodesAndEnd)
{
    // Clear (256) and end (257) as two 9-bit codes for empty input.
    std::string packed = encode([](SioOutputStream* s) { return sioLzwOutputCreate(s, 8); }, "");
    ASSERT_EQ(3u, packed.size());
    // The codes are packed from the low bit up: 256 | 257 << 9 is 0x20300, stored as the bytes 00,
    // 03, 02.
    unsigned bits = static_cast<unsigned char>(packed[0]) |
                    (static_cast<unsigned char>(packed[1]) << 8) |
                    (static_cast<unsigned char>(packed[2]) << 16);
    EXPECT_EQ(256u, bits & 0x1ff);
    EXPECT_EQ(257u, (bits >> 9) & 0x1ff);

    StringSource src(packed);
    SioInputStream* lzw = sioLzwInputCreate(src.sis, 8);
    EXPECT_EQ(-1, sioInputGetCharacter(lzw));
    CaptureStderr();
    // Reading on after the end code still gives -1 but now writes a message.
    EXPECT_EQ(-1, sioInputGetCharacter(lzw));
    EXPECT_NE("", GetCapturedStderr());
    sioInputClose(lzw);
}

TEST(Lzw, GarbageFailsCleanly)
{
    // Random codes soon name a string not yet in the table: the stream stops
    // with its error set and says why, instead of making up bytes. Now and
    // then the garbage holds the end code first (seed 28): that is a clean,
    // empty stream, and nothing is said.
    int failed = 0;
    for (unsigned seed = 0; seed < 50; seed++)
    {
        SCOPED_TRACE(seed);
        int error = 0;
        CaptureStderr();
        const std::string out = decode([](SioInputStream* s) { return sioLzwInputCreate(s, 8); },
                                       randomBytes(200, seed, 256), &error);
        const std::string said = GetCapturedStderr();
        if (error != 0)
        {
            ++failed;
            EXPECT_NE("", said);
        }
        else
        {
            EXPECT_EQ("", said);
            EXPECT_EQ("", out);
        }
    }
    // Leaves room for a few seeds that meet the end code early, but not for a decoder that lets
    // garbage pass.
    EXPECT_GE(failed, 45);
}

TEST(Flate, RoundTripsAndDamage)
{
    for (size_t n : {size_t(0), size_t(1), size_t(5000), size_t(300000)})
    {
        SCOPED_TRACE(n);
        std::string data = randomBytes(n, 11, n > 1000 ? 4 : 256);
        std::string packed = encode(sioFlateOutputCreate, data);
        EXPECT_EQ(0x78, static_cast<unsigned char>(packed[0])); // the zlib header
        EXPECT_EQ(data, decode(sioFlateInputCreate, packed));
    }
    std::string packed = encode(sioFlateOutputCreate, std::string(10000, 'q'));
    int error = 0;
    CaptureStderr();
    EXPECT_EQ("", decode(sioFlateInputCreate, "not deflate at all", &error));
    EXPECT_EQ(1, error);
    // Half a stream has a valid header but no end, which must count as an error even if some bytes
    // were decoded.
    decode(sioFlateInputCreate, packed.substr(0, packed.size() / 2), &error);
    GetCapturedStderr();
    EXPECT_EQ(1, error);
}

TEST(Pfb, TextAndBinarySegments)
{
    std::string pfb;
    // Appends a segment: the marker 0x80, the type (1 text, 2 binary), the length as four bytes
    // with the lowest first, and the data.
    auto segment = [&pfb](int type, const std::string& data)
    {
        pfb += '\x80';
        pfb += static_cast<char>(type);
        uint32_t n = static_cast<uint32_t>(data.size());
        for (int i = 0; i < 4; i++)
            pfb += static_cast<char>((n >> (8 * i)) & 0xff);
        pfb += data;
    };
    segment(1, "%!PS\rabc");
    segment(2, std::string(40, '\xab'));
    segment(1, "end");
    // Type 3 ends the file and has no length or data.
    pfb += "\x80\x03";
    std::string hexLine(64, ' ');
    for (int i = 0; i < 64; i += 2)
        hexLine.replace(i, 2, "AB");
    // The carriage return in the text becomes a newline, and the 40 binary bytes become 80 hex
    // digits, 64 on one line and 16 on the next. The second group starts at 8 + 65: the text
    // before it, then a full line with its newline.
    std::string want = "%!PS\nabc" + hexLine + "\n" + std::string(16, ' ') + "\nend";
    for (int i = 0; i < 16; i += 2)
        want.replace(8 + 65 + i, 2, "AB");
    EXPECT_EQ(want, decode(sioPfbInputCreate, pfb));
}

TEST(Endian, IntegersBothOrdersAndEndOfInput)
{
    StringSink sink;
    sioPutInt16LE(-2, sink.sos);
    sioPutInt16BE(0x1234, sink.sos);
    sioPutInt32LE(-5, sink.sos);
    sioPutInt32BE(0x01020304, sink.sos);
    sioPutUint32LE(0xfffffffeUL, sink.sos);
    std::string bytes = sink.close();
    EXPECT_EQ(16u, bytes.size());
    StringSource src(bytes);
    EXPECT_EQ(-2, sioGetInt16LE(src.sis));
    EXPECT_EQ(0x1234u, sioGetUint16BE(src.sis));
    EXPECT_EQ(-5, sioGetInt32LE(src.sis));
    EXPECT_EQ(0x01020304, sioGetInt32BE(src.sis));
    EXPECT_EQ(0xfffffffeUL, sioGetUint32LE(src.sis));
    // Missing bytes read as 0xFF.
    EXPECT_EQ(0xffffu, sioGetUint16LE(src.sis));
    // At the end of input the four missing bytes make 0xffffffff, so the value alone cannot be
    // told from a stored -1.
    EXPECT_EQ(-1, sioGetInt32BE(src.sis));
    const unsigned char mem[] = {0xff, 0xfe};
    EXPECT_EQ(-2, utilMemGetInt16BE(mem));
    EXPECT_EQ(0xfffeu, utilMemGetUint16BE(mem));
}
