// The request XML of a site request: a small document built from a transfer
// record and posted as the body of the request.
//
//   <?xml version="1.0" encoding="UTF-8" ?>\n
//   <folivo_root><folivo_req><type>0</type>...</folivo_req></folivo_root>
//
// Which elements a request carries depends on its type (see the .cpp). The
// texts go through the ANSI code page first (the site reads nothing else), so
// a character that code page lacks arrives as "?". The document is built with
// TinyXML, which escapes the markup characters; the body never holds text
// pasted in unescaped.
//
// The body embeds the login password: never write it to a log.
//
// Threads: any thread, on a record that belongs to it.
#pragma once

#include "folivo/engine/TransferRecord.h"

#include <string>

// Fills `record.request_body` unless it already holds a body (a record sent
// before goes out again with the same body, whatever its fields say now).
// `vuSeqId` is the site session's home id and `bookType` the open book's type,
// which requests send in place of the record's own. Trims the record's
// format_comment and online_name. true when the body is not empty afterwards.
bool BuildRequestXml(CTransferRecord& record, const std::wstring& vuSeqId, int bookType);
