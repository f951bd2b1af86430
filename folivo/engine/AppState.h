// The members of the application object that the book engine reads and writes.
// The shell's application object (CFolivoApp) owns one CAppState and hands it to
// the engine; the engine never sees the rest of the application object.
//
// Thread rule: the UI thread, except where a member says otherwise. Members that
// the worker threads share (pending files, import queue) are guarded by the
// application's lock, which the shell takes around each use.
#pragma once

#include <atomic>
#include <list>
#include <string>

// The book settings of the open book, saved in the catalogue XML.
struct CBookSettings
{
    int m_nBookKind = 21; // BookKind; 21: no kind chosen yet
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

// The book details of the current transfer record that ResetBookInfo takes over
// (the shell copies them from CFolivoApp::m_currentRecord).
struct CCurrentBookDetails
{
    std::wstring m_strBookName;
    std::wstring m_strRemark;
    std::wstring m_strAuthor;
    int m_nBookKind = 21;
};

struct CAppState
{
    CBookSettings m_book;
    CCurrentBookDetails m_currentRecord;

    // The program folder as GetAppDir gives it: no trailing separator.
    std::wstring m_strAppDir;

    int m_nActiveFrame = 0; // 0 main frame, 1 editor frame, 2 list frame
    int m_nEditorMode = 0;  // 0 WYSIWYG editor, 1 HTML source view, 2 web view
    int m_nEntryCount = 0;  // the entry count the shell keeps

    // Files waiting to become catalogue entries (under the application's lock).
    std::list<std::wstring> m_pendingFiles;

    int m_bSaveCommandUsed = 0;
    // Switched-off tips: bit n set, tip n is not shown again ("remember_me").
    unsigned m_tipMask = 0;

    // Choices of the make page.
    int m_nVolumeCount = 1;
    int m_nCharCount = 0;
    int m_nJadChoice = 0;
    int m_nTxtEncoding = -1;
    int m_nTxtTitleChoice = 0;

    // Share wizard and upload registration.
    int m_nShareMode = 0;
    int m_nUploadSource = 0;
    std::wstring m_strOnlineReadName;

    // The download progress word that the site client's download parser and its
    // timer read and write; any thread.
    std::atomic<int> m_downloadProgress{0};
};
