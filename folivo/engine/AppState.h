// The members of the application object that the book engine reads and writes.
// The shell's application state (CFolivoAppState, the base of CFolivoApp) is a
// CAppState: the shell reads and writes these members in place and hands the
// same object to the engine, so there is one copy of each and nothing to carry
// across. The engine never sees the rest of the application object.
//
// Thread rule: the UI thread, except where a member says otherwise. What the
// worker threads share lives in the shell's part of the object, behind the
// application's lock.
#pragma once

#include "folivo/engine/BookKind.h"
#include "folivo/engine/ShareMode.h"
#include "folivo/engine/TransferRecord.h"

#include <atomic>
#include <string>
#include <vector>

// The book settings of the open book, saved in the catalogue XML.
struct CBookSettings
{
    int m_nBookKind = BOOK_NONE; // a BookKind
    std::wstring m_strBookName;
    std::wstring m_strFileName; // with its extension
    std::wstring m_strSavePath;
    std::wstring m_strAuthor;
    std::wstring m_strRemark;
    std::wstring m_strCover; // the cover picture's path; may be empty
    int m_nBookType = 0;
    int m_nUploadType = 0;
    std::wstring m_strUploadLocalPath;
    std::wstring m_strUploadFormatComment;
};

struct CAppState
{
    // The open project starts with book type 1; a CBookSettings of its own
    // (a catalogue being read) starts with 0.
    CAppState() { m_book.m_nBookType = 1; }

    CBookSettings m_book;
    // The user's own save folder from the settings. m_book.m_strSavePath starts
    // as it, but an opened project brings its own, which stays with the
    // project: only this one goes back into the settings.
    std::wstring m_strUserSavePath;
    // The record of the book being made, shared or uploaded; ResetBookInfo
    // takes its book name, remark, author and kind (book_format).
    CTransferRecord m_currentRecord;

    // The program folder as GetAppDir gives it: no trailing separator.
    std::wstring m_strAppDir;

    int m_nActiveFrame = 0; // 0 main frame, 1 editor frame, 2 list frame
    int m_nEditorMode = 0;  // 0 WYSIWYG editor, 1 HTML source view, 2 web view

    // When set, the save command first asks tip 11; the save question clears
    // it and every save sets it again.
    bool m_bConfirmSave = true;
    // Switched-off tips: bit n set, tip n is not shown again. The settings
    // keep it as "remember_me" in decimal.
    int m_nTipMask = 0;
    // The answers switched-off tips stand for: bit n set, tip n was switched
    // off with No (or Cancel), and No it stays; otherwise it stands for Yes.
    // The settings keep it as "remember_no" in decimal.
    int m_nTipNoMask = 0;
    // The answer switched-off tip `tip` stands for.
    bool OffTipAnswer(int tip) const
    {
        return tip < 0 || tip >= 31 || ((m_nTipNoMask >> tip) & 1) == 0;
    }
    // Keeps the answer given when tip `tip` was switched off.
    void KeepTipAnswer(int tip, bool yes)
    {
        if (tip < 0 || tip >= 31)
            return;
        if (yes)
            m_nTipNoMask &= ~(1 << tip);
        else
            m_nTipNoMask |= 1 << tip;
    }

    // Choices of the make page.
    int m_nVolumeCount = 1;
    int m_nCharCount = 0;
    int m_nJarOption = 0;    // JAD for a JAR book: 0 none, 1 make one
    int m_nTxtEncoding = 0;  // 0 ANSI, 1 UTF-8, 2 Unicode, -1 nothing chosen
    int m_nTxtTitleMode = 0; // 0 entry names go into a TXT book, 1 they do not

    // Share wizard and upload registration.
    int m_nShareMode = SHARE_WITH_FRIENDS; // ShareMode
    // True while the share pages work on the upload-list row held in
    // m_currentRecord, false while they work on the open project's book settings.
    bool m_bShareUploadRow = false;
    // The online-read package of the current book in online_temp, or empty.
    std::wstring m_strOnlineName;

    // The download progress word that the site client's download parser and its
    // timer read and write; any thread.
    std::atomic<int> m_downloadProgress{0};
};
