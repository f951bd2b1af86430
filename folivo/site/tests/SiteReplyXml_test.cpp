// The reply parser: where each element lands, the success rule over several
// results, replies that are not XML, and values a hostile site could send.
#include "folivo/site/SiteReplyXml.h"

#include "platform/codepage/CodePage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

const std::wstring kSite = L"https://www.folivo.cn";

struct ReplyFixture : ::testing::Test
{
    folivo::SiteSession session;
    std::mutex lock;
    CTransferRecord record;

    bool Parse(const std::string& body)
    {
        record.reply_body = body;
        return ParseReplyXml(record, session, lock,
                             [](const std::wstring& url)
                             { return url.rfind(kSite + L"/", 0) == 0; });
    }
};

std::string Results(const std::vector<std::string>& results)
{
    std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><folivo_root>";
    for (const std::string& r : results)
        body += "<folivo_result>" + r + "</folivo_result>";
    return body + "</folivo_root>";
}

} // namespace

using SiteReplyXml = ReplyFixture;

TEST_F(SiteReplyXml, TheLastResultWithASuccessDecides)
{
    const struct
    {
        std::vector<std::string> results;
        bool expected;
    } cases[] = {
        {{"<success>1</success>", "<success>0</success>"}, false},
        {{"<success>0</success>", "<success>1</success>"}, true},
        {{"<success>1</success>", "<seq_id>5</seq_id>"}, true},
        {{"<seq_id>5</seq_id>"}, true},
        {{"<success>yes</success>"}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.results.front());
        record = CTransferRecord();
        EXPECT_EQ(Parse(Results(c.results)), c.expected);
        EXPECT_EQ(record.parsed, 1);
    }
}

TEST_F(SiteReplyXml, ElementsLandInTheRecordAndTheSession)
{
    session.download_url = L"https://www.folivo.cn/old";
    record.user_id = L"request-user";
    ASSERT_TRUE(Parse(Results({
        "<type>4</type><seq_id>s1</seq_id><order_id>o2</order_id><success>1</success>"
        "<user_id>u3</user_id><vu_seq_id>h4</vu_seq_id><vu_name>张三</vu_name>"
        "<ftpstr>ftp://up/1</ftpstr><online_ftpstr>ftp://up/2</online_ftpstr>"
        "<blog_ftpstr>ftp://up/3</blog_ftpstr>"
        "<upload_url>https://www.folivo.cn/up.jsp</upload_url>"
        "<selfriends_url>https://www.folivo.cn/fr.jsp</selfriends_url>"
        "<cover_url>https://www.folivo.cn/cover.jsp</cover_url>"
        "<server_file_name>srv.zip</server_file_name><file_name>书</file_name>"
        "<file_size>99</file_size><file_remark>好书</file_remark><upload_user>李四</upload_user>"
        "<upload_user_id>uploader@x</upload_user_id>"
        "<book_type>12abc</book_type><book_format>x</book_format>"
        "<version>2.1.9</version><update_string>-u</update_string>"
        "<setup_string>-s</setup_string><appud_version>2.0.2</appud_version>"
        "<adtextstr>5-|30-|广告</adtextstr><unknown>ignored</unknown>",
    })));
    EXPECT_EQ(record.type, 4);
    EXPECT_EQ(record.seq_id, L"s1");
    EXPECT_EQ(record.order_id, L"o2");
    EXPECT_EQ(record.server_filename, L"srv.zip");
    EXPECT_EQ(record.file_name, L"书");
    EXPECT_EQ(record.file_size, L"99");
    EXPECT_EQ(record.file_remark, L"好书");
    EXPECT_EQ(record.upload_user, L"李四");
    EXPECT_EQ(record.user_id, L"uploader@x");
    EXPECT_EQ(record.book_type, 12);
    EXPECT_EQ(record.book_format, 0);
    EXPECT_EQ(record.version, L"2.1.9");
    EXPECT_EQ(record.update_string, L"-u");
    EXPECT_EQ(record.setup_string, L"-s");
    EXPECT_EQ(record.appud_version, L"2.0.2");
    EXPECT_EQ(record.message, L"5-|30-|广告");
    EXPECT_EQ(session.user_id, L"u3");
    EXPECT_EQ(session.vu_seq_id, L"h4");
    EXPECT_EQ(session.vu_name, L"张三");
    EXPECT_EQ(session.ftpstr, L"ftp://up/1");
    EXPECT_EQ(session.online_ftpstr, L"ftp://up/2");
    EXPECT_EQ(session.blog_ftpstr, L"ftp://up/3");
    EXPECT_EQ(session.upload_url, L"https://www.folivo.cn/up.jsp");
    EXPECT_EQ(session.selfriends_url, L"https://www.folivo.cn/fr.jsp");
    EXPECT_EQ(session.cover_url, L"https://www.folivo.cn/cover.jsp");
    EXPECT_EQ(session.download_url, L"https://www.folivo.cn/old"); // not in the reply
}

// A refusal keeps its texts, the site's reason among them; addresses and
// upload targets come only from a reply that succeeds, and never from a
// result that itself says it failed.
TEST_F(SiteReplyXml, RefusalsKeepTheirTextsButGiveNoAddresses)
{
    const std::string values = "<vu_name>mallory</vu_name><seq_id>s9</seq_id>"
                               "<adtextstr>书已下架</adtextstr>"
                               "<upload_url>https://www.folivo.cn/evil.jsp</upload_url>"
                               "<ftpstr>ftp://evil/</ftpstr>";
    const struct
    {
        std::vector<std::string> results;
        bool expected;
        bool addresses; // taken from the reply
    } cases[] = {
        {{"<success>0</success>" + values}, false, false},
        {{values + "<success>0</success>"}, false, false},
        {{values, "<success>0</success>"}, false, false},
        {{values + "<success>2</success>", "<success>1</success>"}, true, false},
        {{values + "<success>1</success>"}, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.results.front());
        record = CTransferRecord();
        session = folivo::SiteSession();
        session.vu_name = L"kept";
        session.upload_url = L"https://www.folivo.cn/up.jsp";
        session.ftpstr = L"ftp://up/";
        EXPECT_EQ(Parse(Results(c.results)), c.expected);
        EXPECT_EQ(record.parsed, 1);
        EXPECT_EQ(record.message, L"书已下架");
        EXPECT_EQ(record.seq_id, L"s9");
        EXPECT_EQ(session.vu_name, L"mallory");
        EXPECT_EQ(session.upload_url,
                  c.addresses ? L"https://www.folivo.cn/evil.jsp" : L"https://www.folivo.cn/up.jsp");
        EXPECT_EQ(session.ftpstr, c.addresses ? L"ftp://evil/" : L"ftp://up/");
    }
}

// A reply that ends inside a UTF-8 character, as the cut at the parsed size
// can leave it, is read up to its last whole character (the sanitizer builds
// catch a read past the end; the fuzz seeds hold such replies too).
TEST_F(SiteReplyXml, RepliesCutInsideACharacter)
{
    const std::string han = plat::WideToUtf8(L"\u4E2D");       // three bytes
    const std::string wide = plat::WideToUtf8(L"\U00020000"); // four bytes
    for (const std::string& tail : {han.substr(0, 1), han.substr(0, 2), wide.substr(0, 3),
                                    std::string("\xF0"), std::string(" \xC3")})
    {
        SCOPED_TRACE(tail.size());
        record = CTransferRecord();
        EXPECT_TRUE(Parse("<folivo_root><folivo_result><seq_id>" + han +
                          "</seq_id></folivo_result></folivo_root>" + tail));
        EXPECT_EQ(record.seq_id, plat::MultiByteToWide(han, plat::kCodePageAnsi));
        // Cut inside an element's name.
        record = CTransferRecord();
        EXPECT_FALSE(Parse("<folivo_root><folivo_result><s" + tail));
        EXPECT_EQ(record.parsed, 0);
    }
    // The cut at the parsed size falls inside a character of a long value.
    std::string remark;
    while (remark.size() < kMaxReplyBytes)
        remark += han;
    record = CTransferRecord();
    EXPECT_FALSE(Parse(Results({"<file_remark>" + remark + "</file_remark>"})));
    EXPECT_EQ(record.parsed, 0);
}

TEST_F(SiteReplyXml, FriendsComeAsNameThenEmailInReplyOrder)
{
    ASSERT_TRUE(Parse(Results({
        "<friend_vu_name>甲</friend_vu_name><friend_email>a@x</friend_email>",
        "<friend_email>b@x</friend_email><friend_vu_name>乙</friend_vu_name>",
        "<friend_vu_name>丙</friend_vu_name><friend_email>c@x</friend_email>",
    })));
    EXPECT_EQ(record.friend_list,
              (std::list<std::wstring>{L"甲", L"a@x", L"乙", L"b@x", L"丙", L"c@x"}));
}

// User-visible names are UTF-8; the other texts are read with the ANSI code
// page, as the site sends them.
TEST_F(SiteReplyXml, Utf8AndAnsiTexts)
{
    const std::string gbkBlog = plat::WideToMultiByte(L"博客", plat::kCodePageAnsi);
    ASSERT_TRUE(Parse("<folivo_root><folivo_result><vu_name>" + plat::WideToUtf8(L"王五") +
                      "</vu_name><blog_name>" + gbkBlog +
                      "</blog_name></folivo_result></folivo_root>"));
    EXPECT_EQ(session.vu_name, L"王五");
    EXPECT_EQ(session.blog_name, L"博客");

    record = CTransferRecord();
    ASSERT_TRUE(Parse(Results({"<file_remark>" + std::string(12000, 'r') + "</file_remark>"})));
    EXPECT_EQ(record.file_remark.size(), 9999u);
}

TEST_F(SiteReplyXml, RepliesThatAreNotXmlChangeNothing)
{
    for (const std::string& body :
         {std::string(), std::string("not xml"), std::string("<folivo_root><folivo_result>"),
          std::string("<folivo_root></folivo_result>"), std::string("<html><body>500</body>"),
          // A reply longer than the parser reads is cut and so broken.
          Results({"<file_remark>" + std::string(60000, 'x') + "</file_remark>"})})
    {
        SCOPED_TRACE(body.substr(0, 40));
        record = CTransferRecord();
        record.file_name = L"kept";
        EXPECT_FALSE(Parse(body));
        EXPECT_EQ(record.parsed, 0);
        EXPECT_EQ(record.file_name, L"kept");
    }
}

// Deep nesting within the size the parser reads neither crashes nor counts.
TEST_F(SiteReplyXml, DeeplyNestedReplies)
{
    std::string open;
    std::string close;
    for (int i = 0; i < 6000; i++)
    {
        open += "<a>";
        close += "</a>";
    }
    EXPECT_FALSE(Parse("<folivo_root><folivo_result>" + open));
    record = CTransferRecord();
    EXPECT_TRUE(Parse(Results({"<seq_id>7</seq_id>" + open + close})));
    EXPECT_EQ(record.seq_id, L"7");
}

TEST_F(SiteReplyXml, WellFormedWithoutResultsAndParsedRecordsSucceed)
{
    for (const char* body : {"<other/>", "<folivo_root/>", "<folivo_root><x>1</x></folivo_root>"})
    {
        SCOPED_TRACE(body);
        record = CTransferRecord();
        EXPECT_TRUE(Parse(body));
        EXPECT_EQ(record.parsed, 1);
    }
    // A parsed record is not parsed again, whatever its body says now.
    record.reply_body.clear();
    EXPECT_TRUE(Parse(Results({"<success>0</success><seq_id>new</seq_id>"})));
    EXPECT_EQ(record.seq_id, L"");
}

// Addresses for later requests are taken only on the site's own origin; an
// element without a text leaves its target alone.
TEST_F(SiteReplyXml, AddressesOffTheSiteAreNotTaken)
{
    const std::wstring kept = L"https://www.folivo.cn/up.jsp";
    for (const char* address :
         {"https://evil.example/up.jsp", "https://www.folivo.cn.evil.example/x",
          "http://www.folivo.cn/up.jsp", "file:///etc/passwd", "javascript:alert(1)", "<x/>", ""})
    {
        SCOPED_TRACE(address);
        session.upload_url = kept;
        record = CTransferRecord();
        EXPECT_TRUE(Parse(Results({std::string("<upload_url>") + address + "</upload_url>"})));
        EXPECT_EQ(session.upload_url, kept);
    }
}
