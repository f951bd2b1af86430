// What the JAR make needs of the shell and the site client once the book is
// made: the online-read package, the share wizard and share dialog, the
// friends-list request and the upload list. The shell implements it; the
// tests use a fake that records the calls.
//
// Thread rule: the UI thread (the make runs there).
#pragma once

#include <string>

class CTransferRecord;

class IJarPublishServices
{
public:
    virtual ~IJarPublishServices() = default;
    // Makes the online-read package of the open book; its file name, or the
    // empty text when it was not made.
    virtual std::wstring MakeOnlineReadPackage() = 0;
    // The make wizard in its share mode, modal; the button it ended with
    // (2: Cancel).
    virtual int RunShareWizard() = 0;
    // Asks the site for the user's friends into `record`; false when the
    // request failed.
    virtual bool RequestFriendList(CTransferRecord& record) = 0;
    // The share dialog, modal, with `text` and no parent; the button it ended with.
    virtual int RunShareDialog(const std::wstring& text) = 0;
    // Adds `record` to the upload list (mode 0: a new row, listed, not yet sent).
    virtual void UpdateUploadRow(CTransferRecord& record, int mode) = 0;
    // Shows the upload list (the main window's command ID_VIEW_UPLOADS).
    virtual void ShowUploadList() = 0;
    // The site session's user name; empty when nobody is logged in.
    virtual std::wstring UserName() = 0;
};
