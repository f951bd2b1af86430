/*
 * Tests passing a short record from one program instance to another: its byte format, the lock
 * that tells whether an instance already runs, and the socket that carries the record. The socket
 * tests send from a second thread, or through a raw socket for broken input, while the test thread
 * runs wx's pending events until the server's callback has filled `got`. Lock and socket are found
 * through XDG_RUNTIME_DIR, so a test must set that variable before it makes a lock or a server.
 */
#include "platform/ui/HandOver.h"
#include "platform/fs/AppDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/init.h>

using plat::ui::HandOver;

namespace
{
// Builds the 12 bytes before a record's text: the magic, then the code and the text length in
// bytes, each with its lowest byte first. Header(1, 5) ends in 01 00 00 00 05 00 00 00. The length
// is not checked against any text, so that tests can make it lie.
std::string Header(uint32_t code, uint32_t len)
{
    std::string s = "FLV1";
    for (uint32_t v : {code, len})
        for (int i = 0; i < 4; ++i)
            s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return s;
}

// A private runtime folder for each test, so that no real Folivo is reached.
struct RuntimeDir : ::testing::Test
{
    std::filesystem::path dir;
    RuntimeDir()
    {
        const char* home = std::getenv("FOLIVO_HOME");
        dir = std::filesystem::path(home ? home : "/tmp") / "runtime";
        // Whatever an earlier test left, such as a socket file, must not be taken for a running
        // instance.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    }
};
} // namespace

TEST(HandOverRecord, RoundTripAndMalformedRecords)
{
    HandOver in{1, L"/home/u/书/a.fvb"};
    HandOver out;
    ASSERT_TRUE(plat::ui::DecodeHandOver(plat::ui::EncodeHandOver(in), out));
    EXPECT_EQ(out.code, 1u);
    EXPECT_EQ(out.text, in.text);
    // Code 0 with no text is a valid record, so an empty text alone is no reason to refuse one.
    ASSERT_TRUE(plat::ui::DecodeHandOver(Header(0, 0), out));
    EXPECT_EQ(out.text, L"");

    const std::string good = plat::ui::EncodeHandOver(in);
    // The encoding cases state their true length, so only the bytes themselves can be the reason
    // for refusal: C3 lacks its second byte, C0 AF is a two-byte form of a slash, and ED A0 80
    // encodes U+D800. The zero byte case passes its length explicitly, because a plain literal
    // would end at the zero.
    struct Case
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"short header", "FLV1\1\0"},
        {"wrong magic", "XLV1" + good.substr(4)},
        {"unknown code", Header(4, 1) + "a"},
        {"text shorter than said", Header(1, 5) + "abc"},
        {"text longer than said", Header(1, 2) + "abc"},
        {"oversized", Header(1, plat::ui::kMaxHandOverBytes + 1) +
                          std::string(plat::ui::kMaxHandOverBytes + 1, 'a')},
        {"bad UTF-8", Header(1, 2) + "\xC3\x28"},
        {"overlong UTF-8", Header(1, 2) + "\xC0\xAF"},
        {"surrogate", Header(1, 3) + "\xED\xA0\x80"},
        {"zero byte", Header(1, 3) + std::string("a\0b", 3)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Code 9 is a marker: a failed decode must leave the caller's record code as it was.
        HandOver r{9, L"unchanged"};
        EXPECT_FALSE(plat::ui::DecodeHandOver(c.bytes, r));
        EXPECT_EQ(r.code, 9u);
    }
}

TEST_F(RuntimeDir, OnlyOneInstanceHoldsTheLock)
{
    plat::ui::CInstanceLock first;
    EXPECT_FALSE(first.AnotherInstanceRuns());
    EXPECT_TRUE(first.Held());
    // flock locks belong to the open file, so a second lock in this process
    // sees the first as another instance.
    plat::ui::CInstanceLock second;
    EXPECT_TRUE(second.AnotherInstanceRuns());
    EXPECT_FALSE(second.Held());
    // Compared for equality under the full mask, so a permission bit for the group or others fails
    // the test too.
    EXPECT_EQ(std::filesystem::status(plat::ui::InstanceRuntimeDir()).permissions() &
                  std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
}

// Without a runtime folder, the lock and the socket live in a private folder
// of the user's program folder, never under a name in the shared /tmp that
// another user could make first.
TEST(HandOverFolder, WithoutARuntimeFolderThePrivateFolderIsInTheProgramFolder)
{
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    // Copied before unsetenv, which may invalidate the pointer that getenv returned.
    const std::string keep = saved ? saved : "";
    unsetenv("XDG_RUNTIME_DIR");
    const std::filesystem::path dir = plat::ui::InstanceRuntimeDir();
    EXPECT_EQ(dir, plat::ProgramDir() / "instance");
    // With position 0, rfind can match only at the start, so a result other than 0 means the path
    // does not begin with that prefix.
    EXPECT_NE(dir.string().rfind(std::filesystem::temp_directory_path().string() + "/folivo-", 0),
              0u);
    EXPECT_EQ(std::filesystem::status(dir).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    {
        // The inner scope ends the lock before the variable is put back.
        plat::ui::CInstanceLock lock;
        EXPECT_FALSE(lock.AnotherInstanceRuns());
        EXPECT_TRUE(lock.Held());
    }
    if (saved)
        setenv("XDG_RUNTIME_DIR", keep.c_str(), 1);
}

// A runtime folder too deep for a socket path (107 bytes) still hands over.
TEST_F(RuntimeDir, ADeepFolderStillHandsOver)
{
    wxInitializer init;
    ASSERT_TRUE(init.IsOk());
    const std::filesystem::path deep = dir / std::string(120, 'd');
    std::filesystem::create_directories(deep);
    std::filesystem::permissions(deep, std::filesystem::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", deep.c_str(), 1);
    // Confirms that the ordinary socket path really is over the limit; otherwise the test would
    // pass without trying the long case.
    ASSERT_GT((plat::ui::InstanceRuntimeDir() / "instance.sock").string().size(), 107u);

    std::vector<HandOver> got;
    plat::ui::CHandOverServer server;
    ASSERT_TRUE(server.Listen([&](const HandOver& r) { got.push_back(r); }));
    bool ok = false;
    std::thread client([&] { ok = plat::ui::SendHandOver(HandOver{2, L"/tmp/deep.fvb"}); });
    // Joined before this thread handles any pending event, so the sender must get its answer
    // without waiting for the callback to run here.
    client.join();
    EXPECT_TRUE(ok);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (got.empty() && std::chrono::steady_clock::now() < end)
    {
        wxAppConsole::GetInstance()->ProcessPendingEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The server is stopped before `got` is read, and the exact count then also catches a record
    // delivered twice.
    server.Stop();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].text, L"/tmp/deep.fvb");
    // Another folder is another instance: it reaches nobody.
    setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    EXPECT_FALSE(plat::ui::SendHandOver(HandOver{2, L"x"}, 500));
}

TEST_F(RuntimeDir, ServerDeliversWellFormedRecordsAndDropsTheRest)
{
    wxInitializer init;
    ASSERT_TRUE(init.IsOk());
    EXPECT_FALSE(plat::ui::SendHandOver(HandOver{1, L"x"}, 500)) << "nobody listens yet";

    std::vector<HandOver> got;
    plat::ui::CHandOverServer server;
    ASSERT_TRUE(server.Listen([&](const HandOver& r) { got.push_back(r); }));

    bool ok = false;
    std::thread client([&] { ok = plat::ui::SendHandOver(HandOver{2, L"folivo://1234/"}); });
    client.join();
    EXPECT_TRUE(ok);

    // A malformed record is refused and delivers nothing.
    const auto sock = plat::ui::InstanceRuntimeDir() / "instance.sock";
    // A raw socket is used because SendHandOver takes a record to encode, not arbitrary bytes.
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // `addr` starts zeroed and one byte is held back, so the path stays terminated.
    std::strncpy(addr.sun_path, sock.c_str(), sizeof addr.sun_path - 1);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    const std::string bad = Header(7, 1) + "x";
    ASSERT_EQ(write(fd, bad.data(), bad.size()), static_cast<ssize_t>(bad.size()));
    // Preset to a value other than the expected 0, so that a read which stores nothing cannot look
    // like a refusal.
    char ack = 5;
    EXPECT_EQ(read(fd, &ack, 1), 1);
    EXPECT_EQ(ack, 0);
    close(fd);

    // A client that sends half a record and stalls does not block the next one.
    fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // Three of the header's 12 bytes, with the connection left open until the next client has
    // finished; closing it earlier would end the stall being tested.
    ASSERT_EQ(write(fd, "FLV", 3), 3);
    std::thread late([&] { ok = plat::ui::SendHandOver(HandOver{3, L"/tmp/a.pdf"}, 8000); });
    late.join();
    close(fd);
    EXPECT_TRUE(ok);

    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Two records are expected, from the first and the last sender. The limit keeps a lost record
    // from hanging the test, which then fails on the count below.
    while (got.size() < 2 && std::chrono::steady_clock::now() < end)
    {
        wxAppConsole::GetInstance()->ProcessPendingEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    server.Stop();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].code, 2u);
    EXPECT_EQ(got[0].text, L"folivo://1234/");
    EXPECT_EQ(got[1].code, 3u);
    EXPECT_FALSE(std::filesystem::exists(sock)) << "the socket goes with the server";
}
