// Elements of a <folivo_result> and where they land, in the order they are
// looked up. "ANSI" texts are decoded with the ANSI code page, "UTF-8" texts
// as UTF-8 (at most 9,999 characters), numbers like C's atoi.
//
//   type              number  record.type
//   seq_id            ANSI    record.seq_id
//   order_id          ANSI    record.order_id
//   success           text    the result: true exactly for "1"; a result
//                             that fails, and every result of a failed
//                             reply, stores no upload target and no address
//   user_id           ANSI    session.user_id
//   vu_seq_id         ANSI    session.vu_seq_id
//   vu_name           UTF-8   session.vu_name
//   ftpstr, online_ftpstr, blog_ftpstr
//                     ANSI    the session's upload targets
//   upload_url, selfriends_url, download_url, cover_url
//                     ANSI    the session's addresses (only on the site's origin)
//   server_file_name  ANSI    record.server_filename
//   file_name         UTF-8   record.file_name
//   file_size         ANSI    record.file_size
//   file_remark       UTF-8   record.file_remark
//   upload_user       UTF-8   record.upload_user
//   upload_user_id    ANSI    record.user_id
//   friend_vu_name    UTF-8   appended to record.friend_list
//   friend_email      UTF-8   appended to record.friend_list
//   book_type         number  record.book_type
//   book_format       number  record.book_format
//   version, update_string, setup_string, appud_version
//                     UTF-8   the record's fields of the same names
//   adtextstr         UTF-8   record.message
//   blog_name         ANSI    session.blog_name
//
// A missing element, or one whose first child is not a text, changes nothing.
#include "folivo/site/SiteReplyXml.h"

#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"

#include <tinyxml.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace
{

constexpr size_t kMaxUtf8Chars = 9999;

// What a session value is: a text, an upload target (checked where a
// transfer is started), or an address of later requests (on the site only).
enum class Value
{
    Text,
    Target,
    Address,
};

enum class Decode
{
    Ansi,
    Utf8,
    Number,
};

int AtoiLike(const std::string& text)
{
    errno = 0;
    long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

// The length of `text` without a UTF-8 sequence that its end cuts short.
size_t WholeCharacters(const std::string& text)
{
    size_t size = text.size();
    for (size_t back = 1; back <= 4 && back <= size; back++)
    {
        const unsigned char byte = static_cast<unsigned char>(text[size - back]);
        if ((byte & 0xC0) == 0x80)
            continue; // a continuation byte: look further back for its lead
        const size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? size - back : size;
    }
    return size;
}

class CResultReader
{
public:
    CResultReader(const TiXmlElement& result) : m_result(result) {}

    // The element's text bytes; false when it has none.
    bool Raw(const char* name, std::string& bytes) const
    {
        const TiXmlElement* element = m_result.FirstChildElement(name);
        if (!element || !element->FirstChild() || !element->FirstChild()->ToText())
            return false;
        bytes = element->FirstChild()->ValueStr();
        return true;
    }
    bool Text(const char* name, Decode decode, std::wstring& out) const
    {
        std::string bytes;
        if (!Raw(name, bytes))
            return false;
        if (decode == Decode::Utf8)
        {
            out = plat::Utf8ToWide(bytes);
            if (out.size() > kMaxUtf8Chars)
                out.resize(kMaxUtf8Chars);
        }
        else
            out = plat::MultiByteToWide(bytes, plat::kCodePageAnsi);
        return true;
    }
    bool Number(const char* name, int& out) const
    {
        std::string bytes;
        if (!Raw(name, bytes))
            return false;
        out = AtoiLike(bytes);
        return true;
    }

private:
    const TiXmlElement& m_result;
};

} // namespace

bool ParseReplyXml(CTransferRecord& record, folivo::SiteSession& session, std::mutex& lock,
                   const std::function<bool(const std::wstring&)>& onSite)
{
    if (record.parsed == 1)
        return true;

    std::string text = record.reply_body.substr(0, kMaxReplyBytes);
    // The reply is read as a terminated text: it ends at a zero byte.
    text.resize(std::char_traits<char>::length(text.c_str()));
    // The XML library trusts the lengths that UTF-8 lead bytes announce and
    // reads past the end of a text cut inside a character (the cut above can
    // split one too): the text ends at a whole character, and a text that is
    // not UTF-8 at all (ANSI values) is read byte by byte.
    text.resize(WholeCharacters(text));
    const TiXmlEncoding encoding =
        plat::IsValidUtf8(text) ? TIXML_DEFAULT_ENCODING : TIXML_ENCODING_LEGACY;

    TiXmlDocument doc;
    doc.Parse(text.c_str(), nullptr, encoding);
    if (doc.Error())
        return false;

    // The last result that says `success` decides. A refusal still brings
    // its texts (the site's reason among them, in `adtextstr`); only the
    // addresses and upload targets of later requests are taken from replies
    // that succeed, and from no result that itself says it failed.
    bool result = true;
    const TiXmlElement* root = doc.FirstChildElement("folivo_root");
    auto results = [root] { return root ? root->FirstChildElement("folivo_result") : nullptr; };
    for (const TiXmlElement* each = results(); each; each = each->NextSiblingElement("folivo_result"))
    {
        std::string success;
        if (CResultReader(*each).Raw("success", success))
            result = success == "1";
    }
    for (const TiXmlElement* each = results(); each; each = each->NextSiblingElement("folivo_result"))
    {
        CResultReader reply(*each);
        std::string success;
        const bool refused = !result || (reply.Raw("success", success) && success != "1");
        std::wstring value;
        auto toSession = [&](const char* name, Decode decode, std::wstring folivo::SiteSession::*member,
                             Value kind)
        {
            if (kind != Value::Text && refused)
                return;
            if (!reply.Text(name, decode, value))
                return;
            if (kind == Value::Address && !onSite(value))
                return;
            std::lock_guard guard(lock);
            session.*member = value;
        };

        reply.Number("type", record.type);
        reply.Text("seq_id", Decode::Ansi, record.seq_id);
        reply.Text("order_id", Decode::Ansi, record.order_id);
        toSession("user_id", Decode::Ansi, &folivo::SiteSession::user_id, Value::Text);
        toSession("vu_seq_id", Decode::Ansi, &folivo::SiteSession::vu_seq_id, Value::Text);
        toSession("vu_name", Decode::Utf8, &folivo::SiteSession::vu_name, Value::Text);
        toSession("ftpstr", Decode::Ansi, &folivo::SiteSession::ftpstr, Value::Target);
        toSession("online_ftpstr", Decode::Ansi, &folivo::SiteSession::online_ftpstr, Value::Target);
        toSession("blog_ftpstr", Decode::Ansi, &folivo::SiteSession::blog_ftpstr, Value::Target);
        toSession("upload_url", Decode::Ansi, &folivo::SiteSession::upload_url, Value::Address);
        toSession("selfriends_url", Decode::Ansi, &folivo::SiteSession::selfriends_url, Value::Address);
        toSession("download_url", Decode::Ansi, &folivo::SiteSession::download_url, Value::Address);
        toSession("cover_url", Decode::Ansi, &folivo::SiteSession::cover_url, Value::Address);
        reply.Text("server_file_name", Decode::Ansi, record.server_filename);
        reply.Text("file_name", Decode::Utf8, record.file_name);
        reply.Text("file_size", Decode::Ansi, record.file_size);
        reply.Text("file_remark", Decode::Utf8, record.file_remark);
        reply.Text("upload_user", Decode::Utf8, record.upload_user);
        reply.Text("upload_user_id", Decode::Ansi, record.user_id);
        if (reply.Text("friend_vu_name", Decode::Utf8, value))
            record.friend_list.push_back(value);
        if (reply.Text("friend_email", Decode::Utf8, value))
            record.friend_list.push_back(value);
        reply.Number("book_type", record.book_type);
        reply.Number("book_format", record.book_format);
        reply.Text("version", Decode::Utf8, record.version);
        reply.Text("update_string", Decode::Utf8, record.update_string);
        reply.Text("setup_string", Decode::Utf8, record.setup_string);
        reply.Text("appud_version", Decode::Utf8, record.appud_version);
        reply.Text("adtextstr", Decode::Utf8, record.message);
        toSession("blog_name", Decode::Ansi, &folivo::SiteSession::blog_name, Value::Text);
    }
    record.parsed = 1;
    return result;
}
