// The cover picture's form POST against a loopback server: what is sent, when
// nothing is sent, the size limit and the site's answer.
#include "folivo/site/CoverUpload.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "folivo/site/tests/TransferServer.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"
#include "testsupport/TempFolder.h"

namespace fs = std::filesystem;

namespace
{

// Starts from an input that would be sent successfully; the tests then spoil one part of it, so a
// refusal can be laid to that part.
struct CoverFixture : testing::Test
{
    xfertest::TransferServer server;
    fs::path dir = testfolder::FreshTestDir();
    CoverUploadInput input;

    CoverFixture()
    {
        server.Set("/cover", {200, ""});
        input.cover_path = Picture("c.jpg", 1000);
        input.seq_id = L"4711";
        input.session_id = L"ABC123";
        input.site_address = plat::Utf8ToWide(server.Base());
        // The picture's address shares its origin with the site's address, because an address on
        // another host is refused.
        input.cover_url = input.site_address + L"/cover";
    }
    ~CoverFixture() override { fs::remove_all(dir); }

    // Fills the picture with one repeated letter, so the tests can look for an unbroken run of it
    // in the request body. The temporary stream closes the file before the path is returned.
    std::wstring Picture(const std::string& name, size_t size)
    {
        std::ofstream(dir / name, std::ios::binary) << std::string(size, 'p');
        return plat::FromFsPath(dir / name);
    }
};

} // namespace

TEST_F(CoverFixture, SendsTheIdAndThePictureWithTheSessionCookie)
{
    input.cover_path = Picture("封面.jpg", kMaxCoverBytes); // the largest taken
    EXPECT_TRUE(UploadCoverPicture(input));
    const auto posts = server.Requests("POST");
    ASSERT_EQ(posts.size(), 1u);
    // The input holds the bare session id; the cookie's name is put before it on sending.
    EXPECT_EQ(posts[0].Header("Cookie"), "JSESSIONID=ABC123");
    const std::string& body = posts[0].body;
    EXPECT_NE(body.find("name=\"book_id\"\r\n\r\n4711\r\n"), std::string::npos);
    EXPECT_NE(body.find("name=\"picture\"; filename=\"封面.jpg\""), std::string::npos);
    // A run of this full length is found only if no byte of the picture was lost or changed.
    EXPECT_NE(body.find(std::string(kMaxCoverBytes, 'p')), std::string::npos);
}

TEST_F(CoverFixture, NothingToSendIsNoFailure)
{
    // The pointer to member empties one field at a time in a fresh copy, so the other two stay
    // filled. True here means nothing went wrong, not that something was sent.
    for (std::wstring CoverUploadInput::*field :
         {&CoverUploadInput::cover_path, &CoverUploadInput::seq_id, &CoverUploadInput::session_id})
    {
        CoverUploadInput without = input;
        without.*field = L"";
        EXPECT_TRUE(UploadCoverPicture(without));
    }
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(CoverFixture, UnsuitablePicturesAndAddressesSendNothing)
{
    struct Case
    {
        const char* what;
        CoverUploadInput input;
    };
    std::vector<Case> cases;
    cases.push_back({"one byte too many", input});
    // Each case copies the good input first and is then changed through back(), so the change must
    // directly follow its push_back.
    cases.back().input.cover_path = Picture("big.jpg", kMaxCoverBytes + 1);
    cases.push_back({"empty", input});
    cases.back().input.cover_path = Picture("empty.jpg", 0);
    cases.push_back({"missing", input});
    cases.back().input.cover_path = plat::FromFsPath(dir / "gone.jpg");
    cases.push_back({"another host", input});
    cases.back().input.cover_url = L"http://127.0.0.2:1/cover";
    cases.push_back({"not http", input});
    cases.back().input.cover_url = L"ftp://127.0.0.1/cover";
    cases.push_back({"a cookie that would add a header", input});
    // The CR LF would end the Cookie line, and the text after it would go out as a header line of
    // its own.
    cases.back().input.session_id = L"x\r\nX-Evil: 1";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(UploadCoverPicture(c.input));
    }
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(CoverFixture, OnlyStatus200Counts)
{
    for (int status : {302, 500})
    {
        server.Set("/cover", {status, ""});
        EXPECT_FALSE(UploadCoverPicture(input)) << status;
    }
    // Cutting at the last colon swaps the port and keeps the host: http and host with port 8123
    // become the same host with port 1. The first colon belongs to the scheme, hence rfind.
    input.cover_url = input.site_address.substr(0, input.site_address.rfind(L':')) + L":1/cover";
    EXPECT_FALSE(UploadCoverPicture(input)) << "nobody answers";
    // One POST for each status: a failed upload is not repeated, and the try at port 1 does not
    // reach this server.
    EXPECT_EQ(server.Requests("POST").size(), 2u);
}
