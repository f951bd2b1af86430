// The main frame's private messages: the one table of their numbers and of
// what each carries. The shell handles them, the engine and its importers
// send them through IShellServices::SendMainMessage, and the site client's
// transfers send theirs the same way; each of those layers includes this
// header, so that no two can disagree about a number or a payload.
//
// Each message is a struct that names its number (platform/thread/Message.h).
// A sent message is the sender's own while the frame handles it, so fields
// marked "answer" are written by the handler and read by the sender after the
// send; a posted one is moved into the queue, which frees it.
#pragma once

#include "folivo/engine/TransferRecord.h"

#include <optional>
#include <string>
#include <vector>

constexpr unsigned WM_JOB_PROGRESS = 1006;
constexpr unsigned WM_JOB_STATE = 1008;
constexpr unsigned WM_RUN_SEARCH = 1010;
constexpr unsigned WM_BROWSEDONE = 1012;
constexpr unsigned WM_STOP_ANIMATION = 1016;
constexpr unsigned WM_FRIEND_SHARE = 1017;
constexpr unsigned WM_UPLOAD_PROGRESS = 1023;
constexpr unsigned WM_ASK_CLOSE_WORD = 1024;
constexpr unsigned WM_UPLOAD_ROW_DONE = 1025;
constexpr unsigned WM_DOWNLOAD_DONE = 1026;
constexpr unsigned WM_SHOW_TRANSFER_LIST = 1027;
constexpr unsigned WM_INSERT_TEXT = 1028;
constexpr unsigned WM_AFTER_LOAD = 1029;
constexpr unsigned WM_SHOW_STATUS_POPUP = 1030;
constexpr unsigned WM_ADD_ENTRY = 1031;
constexpr unsigned WM_WEBVIEW_NAVIGATE = 1032;
constexpr unsigned WM_REFRESH_AD = 1033;
constexpr unsigned WM_IMPORT_CHM_SITEMAP = 1034;
constexpr unsigned WM_APPLY_FONT = 1035;
constexpr unsigned WM_ADD_WORD_ENTRIES = 1036;
constexpr unsigned WM_GET_NEXT_ENTRY_ID = 1037;
constexpr unsigned WM_REMOVE_ENTRIES = 1038;
constexpr unsigned WM_GET_ENTRY_COUNT = 1039;
constexpr unsigned WM_EDITOR_NOTIFY = 1040;

// `done` steps of the running job are done.
struct JobProgressMsg
{
    static constexpr unsigned kId = WM_JOB_PROGRESS;
    int done = 0;
};

// A job begins (`value`: the number of steps it will take) or ends (`value`:
// the entry to show, or 0).
struct JobStateMsg
{
    static constexpr unsigned kId = WM_JOB_STATE;
    bool ends = false;
    int value = 0;
};

// Runs the stored search request (posted by the search page).
struct RunSearchMsg
{
    static constexpr unsigned kId = WM_RUN_SEARCH;
};

// Stops the wait window's animation.
struct StopAnimationMsg
{
    static constexpr unsigned kId = WM_STOP_ANIMATION;
};

// The transfer thread's reports of one record. The row key that a new list
// row gets is written into `record` (an answer).
template <unsigned Id> struct TransferRecordMsg
{
    static constexpr unsigned kId = Id;
    CTransferRecord record;
};
using FriendShareMsg = TransferRecordMsg<WM_FRIEND_SHARE>;
using UploadRowDoneMsg = TransferRecordMsg<WM_UPLOAD_ROW_DONE>;
using DownloadDoneMsg = TransferRecordMsg<WM_DOWNLOAD_DONE>;
// Shows the record's `message` in the status pop-up.
using StatusPopupMsg = TransferRecordMsg<WM_SHOW_STATUS_POPUP>;

// The running upload's percent (0: none); `finished`, a record whose row is
// finished.
struct UploadProgressMsg
{
    static constexpr unsigned kId = WM_UPLOAD_PROGRESS;
    int percent = 0;
    std::optional<CTransferRecord> finished;
};

// Asks whether a Word import goes on (tip 13); `go` is the answer.
struct AskCloseWordMsg
{
    static constexpr unsigned kId = WM_ASK_CLOSE_WORD;
    bool go = false;
};

// To the list frame: shows the toolbar of list `which` (1 upload, 2 download).
struct ShowTransferListMsg
{
    static constexpr unsigned kId = WM_SHOW_TRANSFER_LIST;
    int which = 0;
};

// Inserts the plain text of the page at `address` into the editor.
struct InsertTextMsg
{
    static constexpr unsigned kId = WM_INSERT_TEXT;
    std::wstring address;
};

// A load has ended: the editor's (`fromStartup` false) or the start-up task's.
struct AfterLoadMsg
{
    static constexpr unsigned kId = WM_AFTER_LOAD;
    bool fromStartup = false;
};

// A new top-level entry from `text`, "name-|source"; the send returns the new
// entry's number (0 when none was made).
struct AddEntryMsg
{
    static constexpr unsigned kId = WM_ADD_ENTRY;
    std::wstring text;
};

// The main frame's web view goes to `address`.
struct WebViewNavigateMsg
{
    static constexpr unsigned kId = WM_WEBVIEW_NAVIGATE;
    std::wstring address;
};

// Shows or hides the adverts.
struct RefreshAdMsg
{
    static constexpr unsigned kId = WM_REFRESH_AD;
    bool show = false;
};

// The entries of a help book: `path` is the repaired contents file (or the
// unpacked folder); `next` the next entry number, and the answer.
struct ImportChmSitemapMsg
{
    static constexpr unsigned kId = WM_IMPORT_CHM_SITEMAP;
    std::wstring path;
    int next = 0;
};

// The Word import's catalogue lines; `next` the next entry number, and the
// answer.
struct AddWordEntriesMsg
{
    static constexpr unsigned kId = WM_ADD_WORD_ENTRIES;
    std::vector<std::wstring> lines;
    int next = 0;
};

// `next` (the answer): the next entry number.
struct GetNextEntryIdMsg
{
    static constexpr unsigned kId = WM_GET_NEXT_ENTRY_ID;
    int next = 0;
};

// Takes out the entries (with their pages) that a cancelled import batch
// made; the send returns 1 when they are gone.
struct RemoveEntriesMsg
{
    static constexpr unsigned kId = WM_REMOVE_ENTRIES;
    std::vector<int> ids;
};

// The send returns the number of entries in the catalogue.
struct GetEntryCountMsg
{
    static constexpr unsigned kId = WM_GET_ENTRY_COUNT;
};

// An editor notification (EditorServices.h) about the page of load `load`;
// the send returns the handler's answer.
struct EditorNotifyMsg
{
    static constexpr unsigned kId = WM_EDITOR_NOTIFY;
    int code = 0;
    long load = 0;
};
