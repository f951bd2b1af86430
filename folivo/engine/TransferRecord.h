// CTransferRecord: the one value record of the site client. Every request to
// the site, every upload and every download is one record; the queues of the
// application object hold records by value.
//
// Thread rules: a record belongs to one thread at a time. Records cross
// threads only by copy into or out of a queue under the application object's
// lock, or by address in a sent (never posted) window message.
//
// The record carries the login password and the request body that embeds it:
// never write a record to a log.
#pragma once

#include "folivo/engine/BookKind.h"
#include "folivo/engine/ShareMode.h"

#include <list>
#include <string>

// The kinds of request; the value goes out as element `type`.
enum TransferRequestType
{
    REQ_LOGIN = 0,
    REQ_PENDING_DOWNLOAD = 1,
    REQ_UPLOAD_DONE = 2,
    REQ_UPLOAD = 3,
    REQ_DOWNLOAD_DONE = 4,
    REQ_FRIEND_LIST = 5,
    REQ_SESSION_ID = 7,
    REQ_AD_TEXT = 9,
};

class CTransferRecord
{
public:
    CTransferRecord() = default;
    CTransferRecord(const CTransferRecord&) = default;
    CTransferRecord& operator=(const CTransferRecord&) = default;
    virtual ~CTransferRecord() = default;

    int type = REQ_PENDING_DOWNLOAD;
    std::wstring message;     // status text; the pop-up title; reply element adtextstr
    std::string request_body; // request XML (UTF-8) as sent; reused while not empty
    std::string reply_body;   // raw body of the last reply
    std::wstring order_id;
    std::wstring file_name;
    std::wstring file_path;
    std::wstring file_size; // bytes as decimal text, or "Blog"
    std::wstring file_remark;
    std::wstring url;
    std::wstring user_id;
    std::wstring password;
    std::wstring upload_user;
    std::wstring local_file; // staged copy sent by the upload tool; the pop-up link text
    int parsed = 0;
    std::list<std::wstring> friend_list; // name, e-mail, name, e-mail, ...
    std::wstring seq_id;
    std::wstring start_time;
    std::wstring end_time;
    std::wstring error;
    std::wstring list_row_id;
    int popup_command = 0;
    int percent = 0;
    int retries = 0;
    int last_code = 0;
    std::wstring server_filename;
    std::wstring session_cookie;
    int shared = 0;
    std::wstring kind_name;
    std::wstring friends;
    std::wstring online_name;
    std::wstring book_name;
    std::wstring remark;
    std::wstring author;
    int book_format = 0;
    int book_type = 20;
    std::wstring version;
    std::wstring appud_version;
    std::wstring update_string;
    std::wstring setup_string;
    int char_count = 0;
    int volume_count = 0;
    int share_type = SHARE_PUBLIC; // ShareMode
    int in_list = 0;
    std::wstring format_comment;
    int upload_type = 0;
    int online_stage = 0;
    std::wstring position; // in a JAR chapter record: the entry's position label
};
