/*
 * Exercises the memory buffer, the buffered input and output streams with their memory, file,
 * descriptor and stdout ends, and the printf built on them. Much of it aims at the edges of the
 * stream buffer, where a line, a string or a number may be split between two fills or flushes.
 * Output waits in the buffer until it is full, flushed or closed, so the tests close a stream
 * before they compare what arrived. A small recording layer stands in for the real end where the
 * number and size of the writes matter or a write has to fail.
 */
#include "appUtil/sioFileio.h"
#include "sioTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstring>
#include <fcntl.h>
#include <vector>

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

TEST(MemoryBuffer, SetEmptyAllocatesTerminator)
{
    MemoryBuffer mb;
    memoryBufferInit(&mb);
    // Setting no bytes still allocates room for the terminator, so mbBytes is a C string even when
    // mbSize is 0. The size does not count the terminator.
    ASSERT_EQ(0, memoryBufferSet(&mb, nullptr, 0));
    EXPECT_EQ(0, mb.mbSize);
    ASSERT_NE(nullptr, mb.mbBytes);
    EXPECT_STREQ("", reinterpret_cast<char*>(mb.mbBytes));
    memoryBufferAppend(&mb, reinterpret_cast<const unsigned char*>("ab"), 2);
    memoryBufferAppend(&mb, reinterpret_cast<const unsigned char*>("c"), 1);
    EXPECT_STREQ("abc", reinterpret_cast<char*>(mb.mbBytes));
    // Emptying leaves a usable empty string behind, while cleaning below releases the bytes and
    // sets the pointer to null.
    memoryBufferEmpty(&mb);
    EXPECT_EQ(0, mb.mbSize);
    EXPECT_STREQ("", reinterpret_cast<char*>(mb.mbBytes));
    memoryBufferClean(&mb);
    EXPECT_EQ(nullptr, mb.mbBytes);
}

TEST(SioInput, EmptyBufferEndsAtOnce)
{
    StringSource src("");
    EXPECT_EQ(-1, sioInputGetCharacter(src.sis));
    char line[10];
    EXPECT_EQ(nullptr, sioInputReadLine(line, sizeof line, src.sis));
    // Reaching the end is not an error: the reads report it by -1 and null, and the flag stays 0.
    EXPECT_EQ(0, src.sis->sisError);
}

TEST(SioInput, ReadLinePiecesAndLastLine)
{
    StringSource src("abcdefg\nxy");
    // Five bytes hold four characters and the terminator, so the first line arrives in two pieces.
    // Only the piece with the newline ends a line, and the last line comes without one.
    char line[5];
    std::vector<std::string> got;
    while (sioInputReadLine(line, sizeof line, src.sis))
        got.push_back(line);
    EXPECT_EQ((std::vector<std::string>{"abcd", "efg\n", "xy"}), got);
}

TEST(SioInput, ReadLineAcrossBufferRefills)
{
    // Lines of every length up to a few buffers, some longer than the line
    // buffer, so that lines and pieces end on both sides of each refill.
    std::string text;
    // The lengths run through n % 211, so n = 222 gives 11 letters, and the letter changes with n
    // so that misplaced bytes show.
    for (int n = 0; n < 3 * SIOsizBUF; n += 37)
        text += std::string(n % 211, static_cast<char>('a' + n % 26)) + "\n";
    text += "last";
    for (int size : {2, 64, 100, 4 * SIOsizBUF})
    {
        SCOPED_TRACE(size);
        std::vector<std::string> want;
        for (size_t from = 0; from < text.size();)
        {
            size_t newline = text.find('\n', from);
            size_t lineEnd = newline == std::string::npos ? text.size() : newline + 1;
            // A piece ends after the newline or after size - 1 characters, whichever comes first.
            // With size 64 a line of 111 letters and its newline gives pieces of 63 and 49.
            size_t end = std::min(lineEnd, from + size - 1);
            want.push_back(text.substr(from, end - from));
            from = end;
        }
        StringSource src(text);
        std::vector<char> line(size);
        std::vector<std::string> got;
        while (sioInputReadLine(line.data(), size, src.sis))
            got.push_back(line.data());
        EXPECT_EQ(want, got);
    }
}

TEST(SioInput, UngetAndReadBytes)
{
    std::string text(3000, 'x');
    text[2999] = 'z';
    StringSource src(text);
    EXPECT_EQ('x', sioInputGetCharacter(src.sis));
    // The character put back is read again, which is why the next read still finds all 3000 bytes.
    EXPECT_EQ(0, sioInputUnget(src.sis));
    std::vector<unsigned char> buf(4000);
    EXPECT_EQ(3000, sioInputReadBytes(src.sis, buf.data(), 4000));
    EXPECT_EQ('z', buf[2999]);
    // A block read at the end gives 0, where the single character read gives -1.
    EXPECT_EQ(0, sioInputReadBytes(src.sis, buf.data(), 4000));
}

namespace
{
// A layer that records its writes and can be told to fail.
struct RecordingLayer
{
    std::vector<int> writes;
    bool fail = false;
    // Plays the layer's side of the contract: the number of bytes taken, or -1 for a failure. It
    // is static and gets the object as a void pointer, as the stream calls it through a plain
    // function pointer.
    static int write(void* p, const unsigned char*, int count)
    {
        RecordingLayer* self = static_cast<RecordingLayer*>(p);
        if (self->fail)
            return -1;
        self->writes.push_back(count);
        return count;
    }
    static int close(void*) { return 0; }
};
} // namespace

TEST(SioOutput, WriteBytesBuffersAndBypasses)
{
    RecordingLayer layer;
    SioOutputStream* sos = sioOutputCreate(&layer, RecordingLayer::write, nullptr, RecordingLayer::close);
    std::vector<unsigned char> bytes(2500, 'a');
    EXPECT_EQ(1024, sioOutputWriteBytes(sos, bytes.data(), 1024));
    // A buffer that is exactly full is not written yet; that waits for the next byte or a flush.
    EXPECT_TRUE(layer.writes.empty());
    ASSERT_EQ(0, sioOutputFlush(sos));
    layer.writes.clear();
    sioOutputWriteBytes(sos, bytes.data(), 10);
    EXPECT_EQ(2500, sioOutputWriteBytes(sos, bytes.data(), 2500));
    // Ten bytes were waiting, so 1014 of the 2500 fill the buffer for the first write. The other
    // 1486 are more than a buffer and go to the layer directly.
    EXPECT_EQ((std::vector<int>{1024, 1486}), layer.writes);
    EXPECT_EQ(0, sos->sosN);
    // Into an empty buffer, a block larger than it is one write; what is
    // left of a shorter one waits in the buffer.
    layer.writes.clear();
    EXPECT_EQ(2500, sioOutputWriteBytes(sos, bytes.data(), 2500));
    EXPECT_EQ(1000, sioOutputWriteBytes(sos, bytes.data(), 1000));
    EXPECT_EQ(100, sioOutputWriteBytes(sos, bytes.data(), 100));
    // The 2500 bytes pass the empty buffer by. Then 1000 wait, 24 of the next 100 complete a write
    // of 1024, and 76 remain.
    EXPECT_EQ((std::vector<int>{2500, 1024}), layer.writes);
    EXPECT_EQ(76, sos->sosN);
    EXPECT_EQ(0, sioOutputClose(sos));
}

TEST(SioOutput, FailedFlushIsStickyAndCloseFails)
{
    RecordingLayer layer;
    layer.fail = true;
    SioOutputStream* sos = sioOutputCreate(&layer, RecordingLayer::write, nullptr, RecordingLayer::close);
    CaptureStderr();
    // The first 1024 characters fill the buffer and the last one forces a flush, which fails. That
    // character is lost, while the 1024 stay in the buffer.
    for (int i = 0; i < 1025; i++)
        sioOutputPutCharacter('a', sos);
    EXPECT_EQ(1, sos->sosError);
    EXPECT_EQ(1024, sos->sosN);
    // After a failure later writes are refused, so a caller may check once at the end instead of
    // after each call.
    EXPECT_EQ(-1, sioOutputPrintf(sos, "x"));
    layer.fail = false; // the waiting bytes reach the layer, but one was lost
    EXPECT_EQ(-1, sioOutputClose(sos));
    EXPECT_NE("", GetCapturedStderr());
}

TEST(SioMemory, WriteSeekOverwrite)
{
    StringSink sink;
    sioOutputPutString("abc", sink.sos);
    EXPECT_EQ(0, sioOutputSeek(sink.sos, 1));
    sioOutputPutCharacter('Z', sink.sos);
    // Writing after a seek replaces bytes and does not cut off what follows, so the c and the size
    // of 3 remain.
    EXPECT_EQ("aZc", sink.close());
    EXPECT_EQ(3, sink.mb.mbSize);
    EXPECT_STREQ("aZc", reinterpret_cast<char*>(sink.mb.mbBytes));
}

TEST(SioStdout, SeekFailsAndLogs)
{
    SioOutputStream* sos = sioStdoutCreate();
    CaptureStderr();
    EXPECT_EQ(-1, sioOutputSeek(sos, 5));
    std::string log = GetCapturedStderr();
    EXPECT_NE(std::string::npos, log.find("pos=5"));
    EXPECT_EQ(0, sioOutputClose(sos));
}

TEST(SioFile, WriteThenRead)
{
    std::string name = testing::TempDir() + "/sio_file_test.bin";
    SioOutputStream* sos = sioFileOutputCreate(name.c_str());
    ASSERT_NE(nullptr, sos);
    // The number needs more than 32 bits, so it would come out wrong if the l were ignored.
    sioOutputPrintf(sos, "%s-%ld", "line", 123456789012L);
    EXPECT_EQ(0, sioOutputClose(sos));
    SioInputStream* sis = sioFileInputCreate(name.c_str());
    ASSERT_NE(nullptr, sis);
    EXPECT_EQ("line-123456789012", readAll(sis));
    EXPECT_EQ(0, sioInputClose(sis));
    // A file that cannot be opened gives a null stream, so callers have to test for it before
    // reading.
    EXPECT_EQ(nullptr, sioFileInputCreate("/nonexistent/dir/file"));
}

TEST(SioFile, DescriptorStreamWritesOnFromWhereTheFileStands)
{
    std::string name = testing::TempDir() + "/sio_fd_test.bin";
    SioOutputStream* first = sioFileOutputCreate(name.c_str());
    ASSERT_NE(nullptr, first);
    sioOutputPutString("kept-", first);
    ASSERT_EQ(0, sioOutputClose(first));
    // Opened without O_TRUNC, so the earlier text stays, and with O_APPEND, so that writes go to
    // its end.
    int fd = open(name.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    SioOutputStream* sos = sioFdOutputCreate(fd);
    ASSERT_NE(nullptr, sos);
    sioOutputPrintf(sos, "%s", "added");
    EXPECT_EQ(0, sioOutputClose(sos));
    // The stream closed the descriptor.
    EXPECT_EQ(-1, fcntl(fd, F_GETFD));
    SioInputStream* sis = sioFileInputCreate(name.c_str());
    ASSERT_NE(nullptr, sis);
    EXPECT_EQ("kept-added", readAll(sis));
    EXPECT_EQ(0, sioInputClose(sis));
}

namespace
{
// Returns the text that reached the sink and puts the return value of the print call in result, so
// that tests can check both.
std::string format(int* result, const char* fmt, ...)
{
    StringSink sink;
    va_list ap;
    va_start(ap, fmt);
    *result = sioOutputVPrintf(sink.sos, fmt, ap);
    va_end(ap);
    return sink.close();
}
} // namespace

TEST(SioPrintf, Conversions)
{
    struct Case
    {
        std::string got, want;
    };
    int r = 0;
    // Each call overwrites r, so the table compares the text alone. Some rows fix less common
    // results: a zero with precision 0 prints nothing, # adds no prefix to a zero in hex, + also
    // signs an unsigned number, P writes 0x by itself, and a lone % at the end is copied.
    std::vector<Case> cases = {
        {format(&r, "%5d", 42), "   42"},
        {format(&r, "%d %d %d|%d", 0, -7, INT_MIN, INT_MAX), "0 -7 -2147483648|2147483647"},
        {format(&r, "%-5d|", 42), "42   |"},
        {format(&r, "%05d", -42), "-0042"},
        {format(&r, "%#o", 8), "010"},
        {format(&r, "%#x", 0), "0"},
        {format(&r, "%#X", 255), "0XFF"},
        {format(&r, "%P", reinterpret_cast<void*>(255)), "0xff"},
        {format(&r, "[%.0d]", 0), "[]"},
        {format(&r, "%+u", 7u), "+7"},
        {format(&r, "% d % u", 5, 5u), " 5 5"},
        {format(&r, "%ld", -9000000000L), "-9000000000"},
        {format(&r, "%lx", 0xfffffffffUL), "fffffffff"},
        {format(&r, "%*d|%-*s|", 4, 7, 3, "a"), "   7|a  |"},
        {format(&r, "%.2s%c", "abc", 'z'), "abz"},
        {format(&r, "%.2f %g", 3.14159, 0.5), "3.14 0.5"},
        {format(&r, "%.3d", 7), "007"},
        {format(&r, "100%%"), "100%"},
        {format(&r, "end%"), "end%"},
    };
    for (size_t i = 0; i < cases.size(); i++)
    {
        SCOPED_TRACE(cases[i].want);
        EXPECT_EQ(cases[i].want, cases[i].got);
    }
    EXPECT_EQ("   42", format(&r, "%5d", 42));
    // The count includes the padding: two digits in a field of five count as 5.
    EXPECT_EQ(5, r);
    EXPECT_EQ(") -120 7 mvs\n", format(&r, ") %d %d mvs\n", -120, 7));
    EXPECT_EQ(13, r);
}

// Text and strings go to the buffer in whole pieces: pieces that start
// part-way into the buffer and are longer than it arrive whole and in order.
TEST(SioPrintf, PiecesLongerThanTheBuffer)
{
    StringSink sink;
    std::string head(600, 'h'), body(3000, 'b'), literal(1500, 'l');
    // Puts 600 characters in the buffer first, so that the literal text after them starts part-way
    // in and runs over its end.
    sioOutputPutString(head.c_str(), sink.sos);
    std::string format = literal + "<%s>%d%5s|";
    int r = sioOutputPrintf(sink.sos, format.c_str(), body.c_str(), 42, "ab");
    sioOutputPutString(body.c_str(), sink.sos);
    // The 10 are the characters besides the two long strings: the angle brackets, 42, the field of
    // five and the bar.
    EXPECT_EQ(static_cast<int>(literal.size() + body.size()) + 10, r);
    EXPECT_EQ(head + literal + "<" + body + ">42   ab|" + body, sink.close());
}

// Short strings and numbers go straight into the buffer while it has room:
// at every distance from its end they arrive whole and in order.
TEST(SioOutput, ShortPiecesAtTheBuffersEnd)
{
    const std::string pieces[] = {"", ")", " mvs\n", "0123456789abcde", "0123456789abcdef",
                                  "0123456789abcdefg", std::string(40, 'x')};
    // The smallest int is written as a subtraction because 2147483648 does not fit an int literal.
    const int numbers[] = {0, 7, -120, 2147483647, -2147483647 - 1};
    for (int gap = 0; gap <= 20; gap++)
    {
        SCOPED_TRACE(gap);
        StringSink sink;
        // Leaves exactly gap bytes free, from a full buffer at 0 to 20, which is more than the
        // longest number here needs.
        std::string want(SIOsizBUF - gap, '.');
        sioOutputPutString(want.c_str(), sink.sos);
        for (const std::string& piece : pieces)
        {
            sioOutputPutString(piece.c_str(), sink.sos);
            want += piece;
        }
        for (int n : numbers)
        {
            // The return value is the number of characters written, sign included, so -120 gives
            // 4.
            EXPECT_EQ(sioOutputPutInteger(n, sink.sos), static_cast<int>(std::to_string(n).size()));
            want += std::to_string(n);
        }
        EXPECT_EQ(want, sink.close());
    }
}

TEST(SioPrintf, UnknownConversionCopiedAndLogged)
{
    int r = 0;
    CaptureStderr();
    // An unknown conversion is copied as it stands and counted, giving 4 characters, and is not
    // treated as a failure. The log names it by code and letter.
    EXPECT_EQ("a%qb", format(&r, "a%qb"));
    std::string log = GetCapturedStderr();
    EXPECT_EQ(4, r);
    EXPECT_NE(std::string::npos, log.find("conversion=0x71=q"));
    int written = 0;
    // Here n prints nothing and stores the number of characters written so far.
    EXPECT_EQ("abc", format(&r, "abc%n", &written));
    EXPECT_EQ(3, written);
}

TEST(SioPrintf, OverlongRealConversionFails)
{
    int r = 0;
    CaptureStderr();
    format(&r, "%600f", 1.0);
    GetCapturedStderr();
    // A field of 600 is too wide for a real number, and the call reports -1 instead of a count.
    // The text is not checked.
    EXPECT_EQ(-1, r);
}
