// The reply XML of a site request: <folivo_root> holding <folivo_result>
// elements, each with text elements that land in the record or in the site
// session. See the .cpp for the table of elements.
//
// Threads: any thread, on a record that belongs to it; the session is written
// under `lock`, one store at a time.
#pragma once

#include "folivo/site/SiteSession.h"
#include "folivo/engine/TransferRecord.h"

#include <functional>
#include <mutex>
#include <string>

// Longest reply read; a longer one is cut there (and then normally fails).
constexpr size_t kMaxReplyBytes = 49999;

// Parses `record.reply_body` into the record and the session. A record
// already parsed is left alone (true): a sender that received a new reply
// clears `parsed` first. false when the reply is not XML (the record stays
// unparsed) or when the last result that holds a `success` says other than
// "1"; true otherwise, also for well-formed XML without results. A refused
// reply still writes its texts (the site's reason lands in record.message),
// but no upload target (ftpstr, online_ftpstr, blog_ftpstr) and no address
// for later requests (upload_url, selfriends_url, download_url, cover_url);
// neither does a result that itself says it failed. The addresses are kept
// only when `onSite` accepts them; others leave the session's value as it was.
bool ParseReplyXml(CTransferRecord& record, folivo::SiteSession& session, std::mutex& lock,
                   const std::function<bool(const std::wstring&)>& onSite);
