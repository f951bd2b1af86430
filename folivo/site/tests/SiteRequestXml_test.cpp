// The request XML per request type, read back with a standard XML reader
// (libxml2): which elements, in which order, with which texts; and texts
// that XML or the ANSI code page make hard.
#include "folivo/site/SiteRequestXml.h"

#include "platform/codepage/CodePage.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{

using Elements = std::vector<std::pair<std::string, std::wstring>>;

// Compared byte for byte, so the blank before "?>" and the newline after it are part of what a
// request must start with.
const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n";

// The (name, text) pairs under folivo_root/folivo_req; fails the test when
// the body is not the declaration and such a document.
Elements ReadBack(const std::string& body)
{
    Elements out;
    // A body shorter than the declaration also compares unequal here. The check only records the
    // failure, so the parse below still runs and reports its own result.
    EXPECT_EQ(body.compare(0, kDeclaration.size(), kDeclaration), 0) << body;
    // This holds for line breaks inside texts too: one may reach the body only as a character
    // reference, not as a raw newline.
    EXPECT_EQ(body.find('\n', kDeclaration.size()), std::string::npos) << "printed compactly";
    // The recover option is not given, so a body that is not well-formed yields null instead of a
    // partial tree. The name is only a label for the document; nothing is read from disk under it.
    xmlDocPtr doc = xmlReadMemory(body.data(), static_cast<int>(body.size()), "request.xml",
                                  nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc)
    {
        ADD_FAILURE() << "not well-formed: " << body;
        return out;
    }
    xmlNodePtr root = xmlDocGetRootElement(doc);
    EXPECT_STREQ(reinterpret_cast<const char*>(root->name), "folivo_root");
    xmlNodePtr req = xmlFirstElementChild(root);
    EXPECT_EQ(xmlChildElementCount(root), 1u);
    EXPECT_STREQ(reinterpret_cast<const char*>(req->name), "folivo_req");
    // Walks the siblings in document order, so the returned list also pins the order in which the
    // elements were written.
    for (xmlNodePtr e = xmlFirstElementChild(req); e; e = xmlNextElementSibling(e))
    {
        // Attributes or nested elements would not show up in the (name, text) pairs, so they are
        // ruled out here, before the content is flattened to text.
        EXPECT_EQ(e->properties, nullptr);
        EXPECT_EQ(xmlChildElementCount(e), 0u);
        // libxml2 hands back an allocated copy that the caller owns. It is converted into the pair
        // first and then released with xmlFree.
        xmlChar* text = xmlNodeGetContent(e);
        out.emplace_back(reinterpret_cast<const char*>(e->name),
                         plat::Utf8ToWide(reinterpret_cast<const char*>(text)));
        xmlFree(text);
    }
    xmlFreeDoc(doc);
    return out;
}

std::string Describe(const Elements& elements)
{
    std::string s;
    for (const auto& [name, text] : elements)
        s += name + "=" + plat::WideToUtf8(text) + " ";
    return s;
}

// A record with nearly every field filled, so that a field sent for the wrong request type shows
// up as an extra element. The online name, error and format comment stay unset; the cases that
// need them set them.
CTransferRecord Transfer(int type)
{
    CTransferRecord r;
    r.type = type;
    r.order_id = L"o7";
    r.seq_id = L"s9";
    r.file_name = L"书名";
    r.file_path = L"C:\\books\\a.pdf";
    r.book_format = 5;
    r.book_type = 33; // the record's own type never goes out
    r.file_size = L"1024";
    r.server_filename = L"srv.pdf";
    r.start_time = L"2026-01-02 03:04:05";
    r.end_time = L"2026-01-02 03:05:00";
    r.file_remark = L"备注";
    r.friends = L"f1,f2";
    r.author = L"作者";
    r.user_id = L"me@example.com";
    r.password = L"secret";
    return r;
}

// Kept apart from TransferTail because an error element, when there is one, goes between seq_id
// and file_name.
const Elements kTransferCommon = {
    {"order_id", L"o7"},          {"seq_id", L"s9"},
};
Elements TransferTail(const std::wstring& format)
{
    // Each backslash of the path is expected doubled: C:\books\a.pdf in the record arrives as
    // C:\\books\\a.pdf. The book type 4 is the last argument the test passes to BuildRequestXml,
    // not the record's 33.
    return {{"file_name", L"书名"},
            {"file_path", L"C:\\\\books\\\\a.pdf"},
            {"book_format", format},
            {"book_type", L"4"},
            {"file_size", L"1024"},
            {"server_filename", L"srv.pdf"},
            {"start_time", L"2026-01-02 03:04:05"},
            {"end_time", L"2026-01-02 03:05:00"},
            {"file_remark", L"备注"},
            {"friends", L"f1,f2"},
            {"author", L"作者"}};
}
Elements Join(std::initializer_list<Elements> parts)
{
    Elements all;
    for (const Elements& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}
// The share type follows the credentials in each request that carries them, and is expected as 1
// although no record here sets it.
const Elements kUser = {{"user_id", L"me@example.com"}, {"password", L"secret"}, {"share_type", L"1"}};

struct Case
{
    const char* name;
    // A function, not a finished record, so each case can start from Transfer and change only the
    // fields it is about.
    std::function<CTransferRecord()> record;
    Elements expected;
};

} // namespace

TEST(SiteRequestXml, ElementsPerRequestType)
{
    // The two elements that open each request: the type number, and the session id that the loop
    // below passes as home42.
    auto head = [](int type) { return Elements{{"type", std::to_wstring(type)}, {"vu_seq_id", L"home42"}}; };
    const std::vector<Case> cases = {
        {"login", [] {
             CTransferRecord r;
             r.type = REQ_LOGIN;
             r.user_id = L"me@example.com";
             r.password = L"secret";
             // Set only to show that a login leaves the file fields out.
             r.file_name = L"not sent";
             return r;
         },
         Join({head(0), kUser})},
        {"pending download", [] {
             // All transfer fields are filled, yet only the head and the user elements are
             // expected.
             CTransferRecord r = Transfer(REQ_PENDING_DOWNLOAD);
             return r;
         },
         Join({head(1), kUser})},
        {"upload: no error, online 0, no user", [] { return Transfer(REQ_UPLOAD); },
         Join({head(3), kTransferCommon, TransferTail(L"5"), {{"online", L"0"}}})},
        {"upload of a JAR book: no online", [] {
             CTransferRecord r = Transfer(REQ_UPLOAD);
             // Format 1 alone drops the online element; the upload above, with format 5 and no
             // online name, sends it as 0.
             r.book_format = 1;
             return r;
         },
         Join({head(3), kTransferCommon, TransferTail(L"1")})},
        {"upload with an online-read package: no online", [] {
             CTransferRecord r = Transfer(REQ_UPLOAD);
             r.online_name = L"pack.zip";
             return r;
         },
         Join({head(3), kTransferCommon, TransferTail(L"5")})},
        {"upload done: error, format comment trimmed, user", [] {
             CTransferRecord r = Transfer(REQ_UPLOAD_DONE);
             r.error = L"断线";
             r.book_format = 20;
             // Blanks and the tab at both ends go, while the blank inside the text stays. The
             // comment is expected after author and before online, with the user elements last.
             r.format_comment = L"  .djvu 扫描版 \t";
             return r;
         },
         Join({head(2), kTransferCommon, {{"error", L"断线"}},
               {TransferTail(L"20")},
               {{"format_comment", L".djvu 扫描版"}, {"online", L"0"}}, kUser})},
        {"blank format comment and other kinds' comment are left out", [] {
             CTransferRecord r = Transfer(REQ_DOWNLOAD_DONE);
             r.book_format = 20;
             // Trimming leaves nothing, so the element is omitted rather than sent empty, even
             // though format 20 sends a comment in the case above.
             r.format_comment = L"   ";
             return r;
         },
         Join({head(4), kTransferCommon, TransferTail(L"20"), {{"online", L"0"}}, kUser})},
        {"friend list", [] { return Transfer(REQ_FRIEND_LIST); }, head(5)},
        {"session id", [] { return Transfer(REQ_SESSION_ID); }, head(7)},
        {"advert text", [] { return Transfer(REQ_AD_TEXT); }, head(9)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // BuildRequestXml writes the body into the record and trims its fields, so each case works
        // on a record of its own.
        CTransferRecord record = c.record();
        ASSERT_TRUE(BuildRequestXml(record, L"home42", 4));
        const Elements got = ReadBack(record.request_body);
        EXPECT_EQ(got, c.expected) << Describe(got);
    }
}

TEST(SiteRequestXml, TrimsTheRecordsOwnFields)
{
    CTransferRecord record = Transfer(REQ_UPLOAD);
    // Blanks count as no online name: trimmed to empty, the upload still sends online 0. That
    // element comes last because an upload carries no user elements.
    record.online_name = L"  \t ";
    record.book_format = 20;
    record.format_comment = L" note ";
    ASSERT_TRUE(BuildRequestXml(record, L"", 1));
    EXPECT_EQ(record.online_name, L"");
    EXPECT_EQ(record.format_comment, L"note");
    EXPECT_EQ(ReadBack(record.request_body).back(), (std::pair<std::string, std::wstring>("online", L"0")));
}

TEST(SiteRequestXml, ABodyOnceBuiltIsSentAgainUnchanged)
{
    CTransferRecord record = Transfer(REQ_UPLOAD);
    ASSERT_TRUE(BuildRequestXml(record, L"a", 1));
    const std::string first = record.request_body;
    // Type, file name and both arguments now differ, so a rebuilt body could not equal the first
    // one.
    record.type = REQ_LOGIN;
    record.file_name = L"changed";
    ASSERT_TRUE(BuildRequestXml(record, L"b", 2));
    EXPECT_EQ(record.request_body, first);

    // An empty body is what makes the next call build again. The first element is then the type, 0
    // for the login set above.
    record.request_body.clear();
    ASSERT_TRUE(BuildRequestXml(record, L"b", 2));
    EXPECT_EQ(ReadBack(record.request_body).front().second, L"0");
}

// Texts go out escaped so that a reader gets them back as they were, and no
// text can add or change an element; what the ANSI code page lacks becomes
// "?", what XML cannot carry is left out.
TEST(SiteRequestXml, HostileAndForeignTextsArriveAsTheyWere)
{
    // Pairs of the text sent and the text read back. "&#x41;" must return as those six characters
    // and not as "A", so its ampersand has to be escaped. A raw "\r\n" would be read back as "\n",
    // so the carriage return needs a reference. The control characters 07 and 1F vanish, and the
    // emoji and the Korean syllable become one "?" each, while the euro sign survives.
    const std::vector<std::pair<std::wstring, std::wstring>> cases = {
        {L"a<b>&c\"d'e", L"a<b>&c\"d'e"},
        {L"&#x41;", L"&#x41;"},
        {L"&#x</password><type>3</type><password>;", L"&#x</password><type>3</type><password>;"},
        {L"x&#x", L"x&#x"},
        {L"]]><![CDATA[", L"]]><![CDATA["},
        {L"&amp; &lt;", L"&amp; &lt;"},
        {L"line\r\nnext\ttab", L"line\r\nnext\ttab"},
        {L"bell\x07 nul-free\x1f", L"bell nul-free"},
        {L"中文€", L"中文€"},
        {L"emoji \U0001F600 한", L"emoji ? ?"},
    };
    for (const auto& [sent, expected] : cases)
    {
        SCOPED_TRACE(plat::WideToUtf8(sent));
        CTransferRecord record;
        record.type = REQ_LOGIN;
        record.user_id = sent;
        record.password = sent;
        // The same text goes through the session id, the user id and the password, so all three
        // have to be escaped alike.
        ASSERT_TRUE(BuildRequestXml(record, sent, 1));
        const Elements got = ReadBack(record.request_body);
        // Type, session id, user id, password and share type make five. An element smuggled in by
        // a text would raise the count, and stopping here keeps the indexing below in range.
        ASSERT_EQ(got.size(), 5u) << Describe(got);
        EXPECT_EQ(got[0], (std::pair<std::string, std::wstring>("type", L"0")));
        EXPECT_EQ(got[1].second, expected);
        EXPECT_EQ(got[2], (std::pair<std::string, std::wstring>("user_id", expected)));
        EXPECT_EQ(got[3], (std::pair<std::string, std::wstring>("password", expected)));
        EXPECT_EQ(got[4], (std::pair<std::string, std::wstring>("share_type", L"1")));
    }
}
