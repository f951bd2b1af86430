// Feeding the upload queue: an upload is registered (a REQ_UPLOAD record made
// from the file and the book, given its row in the upload list, queued, and
// the transfer thread woken), and a file is first packed with a readme into a
// zip archive in upload_temp by 7za when the book is published that way.
//
// What the upload list and the login belong to comes in through the hooks:
// the precondition (a logged-in user, and a blog for a blog book), the row of
// the upload list, the wake-up of the transfer thread and the upload
// address and user name of the site session.
//
// Thread rules: the UI thread (the share pages, the upload list, the make
// step); the queue is used under the given lock for one push.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <string>

#include "folivo/engine/TransferRecord.h"

class CBookEngine;

// The largest file that is packed for upload.
constexpr long long kMaxUploadBytes = 20000000;

struct UploadHooks
{
    std::function<bool()> openAuthorBlog;                          // the precondition
    std::function<void(CTransferRecord*, const std::wstring&)> addUploadRow; // row, shown file
    std::function<void()> wakeTransferThread;                      // posts TM_UPLOAD_NEXT
    std::function<std::wstring()> uploadUrl;                       // the session's upload_url
    std::function<std::wstring()> userName;                        // the session's vu_name
};

class CUploadRegistrar
{
public:
    CUploadRegistrar(CBookEngine& engine, std::mutex& lock, std::deque<CTransferRecord>& uploads,
                     UploadHooks hooks);

    // Queues the upload of `source`'s file (or, without a path, of the open
    // book or of the upload-list row in the current record) and wakes the
    // transfer thread; false when the precondition failed (nothing queued).
    bool RegisterUpload(const CTransferRecord& source, const std::wstring& shownPath);

    // Packs the record's file with a readme into upload_temp and registers
    // the package. False, with nothing queued, for a file over
    // kMaxUploadBytes (with a message), a failed precondition, an empty or
    // missing file, or an archiver that failed.
    bool PackageForUpload(CTransferRecord& record);

    // The kind of book a file's extension says (and the format note of other
    // kinds), as the site lists it; nothing changes without an extension.
    static void SetKindFromPath(CTransferRecord& record, const std::wstring& path);

private:
    CBookEngine& m_engine;
    std::mutex& m_lock;
    std::deque<CTransferRecord>& m_uploads;
    UploadHooks m_hooks;
};
