// Elements of <folivo_req>, in this order, each when its condition holds:
//
//   type, vu_seq_id                                      always
//   order_id, seq_id                                     types 2, 3, 4
//   error                                                types 2, 3, 4, error not empty
//   file_name, file_path (backslashes doubled),
//   book_format, book_type (the open book's), file_size,
//   server_filename, start_time, end_time, file_remark,
//   friends, author                                      types 2, 3, 4
//   format_comment                                       types 2, 3, 4, book_format 20,
//                                                        comment not blank
//   online "0"                                           types 2, 3, 4, book_format not 1,
//                                                        no online-read package
//   user_id, password, share_type                        types 0, 1, 2, 4
//
// An element whose text is empty is still written.
#include "folivo/site/SiteRequestXml.h"

#include "platform/codepage/CodePage.h"
#include "platform/text/TextParts.h"

#include <tinyxml.h>

#include <string>

namespace
{


// A text as the ANSI bytes that TinyXML escapes on printing. TinyXML writes
// control characters as references that XML 1.0 does not allow; those that
// XML cannot carry at all are left out (tab, line feed and carriage return
// stay).
std::string XmlSafeAnsi(const std::wstring& text)
{
    std::string ansi = plat::WideToMultiByte(text, plat::kCodePageAnsi);
    std::erase_if(ansi,
                  [](char c)
                  {
                      const unsigned char u = static_cast<unsigned char>(c);
                      return u < 0x20 && u != '\t' && u != '\n' && u != '\r';
                  });
    return ansi;
}

void AddText(TiXmlElement& parent, const char* name, const std::wstring& text)
{
    auto* element = new TiXmlElement(name);
    element->LinkEndChild(new TiXmlText(XmlSafeAnsi(text)));
    parent.LinkEndChild(element);
}

void AddNumber(TiXmlElement& parent, const char* name, int value)
{
    AddText(parent, name, std::to_wstring(value));
}

std::wstring DoubleBackslashes(const std::wstring& path)
{
    std::wstring out;
    out.reserve(path.size());
    for (wchar_t c : path)
    {
        out += c;
        if (c == L'\\')
            out += L'\\';
    }
    return out;
}

} // namespace

bool BuildRequestXml(CTransferRecord& record, const std::wstring& vuSeqId, int bookType)
{
    if (!record.request_body.empty())
        return true;

    TiXmlDocument doc;
    auto* root = new TiXmlElement("folivo_root");
    doc.LinkEndChild(root);
    auto* req = new TiXmlElement("folivo_req");
    root->LinkEndChild(req);

    const int type = record.type;
    const bool transfer = type == REQ_UPLOAD_DONE || type == REQ_UPLOAD || type == REQ_DOWNLOAD_DONE;
    const bool user = type == REQ_LOGIN || type == REQ_PENDING_DOWNLOAD ||
                      type == REQ_UPLOAD_DONE || type == REQ_DOWNLOAD_DONE;

    AddNumber(*req, "type", type);
    AddText(*req, "vu_seq_id", vuSeqId);
    if (transfer)
    {
        AddText(*req, "order_id", record.order_id);
        AddText(*req, "seq_id", record.seq_id);
        if (!record.error.empty())
            AddText(*req, "error", record.error);
        AddText(*req, "file_name", record.file_name);
        AddText(*req, "file_path", DoubleBackslashes(record.file_path));
        AddNumber(*req, "book_format", record.book_format);
        AddNumber(*req, "book_type", bookType);
        AddText(*req, "file_size", record.file_size);
        AddText(*req, "server_filename", record.server_filename);
        AddText(*req, "start_time", record.start_time);
        AddText(*req, "end_time", record.end_time);
        AddText(*req, "file_remark", record.file_remark);
        AddText(*req, "friends", record.friends);
        AddText(*req, "author", record.author);
        record.format_comment = plat::Trim(record.format_comment);
        if (record.book_format == BOOK_OTHER_UPLOAD && !record.format_comment.empty())
            AddText(*req, "format_comment", record.format_comment);
        record.online_name = plat::Trim(record.online_name);
        if (record.book_format != BOOK_BLOG && record.online_name.empty())
            AddText(*req, "online", L"0");
    }
    if (user)
    {
        AddText(*req, "user_id", record.user_id);
        AddText(*req, "password", record.password);
        AddNumber(*req, "share_type", record.share_type);
    }

    TiXmlPrinter printer;
    printer.SetStreamPrinting();
    doc.Accept(&printer);
    const std::string ansi =
        std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n") + printer.CStr();
    record.request_body += plat::WideToUtf8(plat::MultiByteToWide(ansi, plat::kCodePageAnsi));
    return !record.request_body.empty();
}
