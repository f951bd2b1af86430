// Command ids, private message numbers, control ids and view ids of the shell.
// The numbers are the program's own: language files, hand-over records and
// the layout of the windows refer to them.
#pragma once

// The commands that the engine sends itself (ID_PROJECT_SAVE, ID_VIEW_EDITOR).
#include "folivo/engine/CommandIds.h"
#include "folivo/engine/MainMessages.h"

// Framework commands.
constexpr int ID_FILE_NEW = 57600;
constexpr int ID_FILE_OPEN = 57601;
constexpr int ID_FILE_PRINT = 57607;
constexpr int ID_FILE_PRINT_DIRECT = 57608;
constexpr int ID_FILE_PRINT_PREVIEW = 57609;
constexpr int ID_FILE_SAVE = 57603;
constexpr int ID_APP_ABOUT = 57664;
constexpr int ID_APP_EXIT = 57665;
constexpr int ID_HELP = 57670;
constexpr int ID_EDIT_SELECT_ALL = 57642;
constexpr int ID_EDIT_COPY = 57634;
constexpr int ID_EDIT_CUT = 57635;
constexpr int ID_EDIT_PASTE = 57637;
constexpr int ID_EDIT_UNDO = 57643;
// The five recently used project files of the project menu.
constexpr int ID_FILE_MRU_FIRST = 57616;
constexpr int ID_FILE_MRU_COUNT = 5;
constexpr int ID_VIEW_TOOLBAR = 59392;
constexpr int ID_NEXT_PANE = 57680;
constexpr int ID_PREV_PANE = 57681;

// Project and edit commands.
constexpr int ID_PROJECT_OPEN = 32864;
constexpr int ID_PROJECT_SAVE_AS = 32866;
constexpr int ID_PAGE_UNDO = 32882;
constexpr int ID_PAGE_REDO = 32883;
constexpr int ID_PAGE_CUT = 32881;
constexpr int ID_PAGE_COPY = 32880;
constexpr int ID_PAGE_PASTE = 32879;
constexpr int ID_FIND_REPLACE = 32806;

// Make commands.
constexpr int ID_WIZARD = 32800;
constexpr int ID_MAKE_CHM = 32803;
constexpr int ID_MAKE_JAR = 32947;
constexpr int ID_MAKE_PDF = 32948;
constexpr int ID_MAKE_HTML = 32838;
constexpr int ID_MAKE_UMD = 32837;
constexpr int ID_MAKE_WORD = 33906;
constexpr int ID_MAKE_TXT = 33907;
constexpr int ID_MAKE_BLOG = 32907;
constexpr int ID_DIRECT_UPLOAD = 32909;
constexpr int ID_MAKE = 32807;

// Catalogue and content commands.
constexpr int ID_GET_WEB_BOOK = 32804;
constexpr int ID_GET_LOCAL_CONTENT = 32874;
constexpr int ID_ADD_ENTRIES = 12811;
constexpr int ID_RENAME_ENTRIES = 32805;
constexpr int ID_BOOK_SETTINGS = 32870;
constexpr int ID_EXPAND_CATALOGUE = 32902;
constexpr int ID_DELETE_ENTRY = 32901;
constexpr int ID_DELETE_LAST_ENTRY = 600;
constexpr int ID_DELETE_ALL_ENTRIES = 32906;
constexpr int ID_DELETE_BUTTON = 12809;

// View commands.
constexpr int ID_VIEW_UPLOADS = 59119;
constexpr int ID_VIEW_DOWNLOADS = 59120;
constexpr int ID_VIEW_WEB = 59121;
constexpr int ID_VIEW_EDITOR2 = 59123;
constexpr int ID_GOTO_UPLOADS = 32875;
constexpr int ID_GOTO_DOWNLOADS = 32876;
constexpr int ID_LATEST_RECOMMENDED = 32869;

// Site, pop-up, login and program commands.
constexpr int ID_SHOW_POPUP = 12815;
constexpr int ID_POPUP_LINK = 12816;
constexpr int ID_LOGIN_LOGOUT = 12813;
constexpr int ID_SITE_HOME = 32839;
constexpr int ID_GOTO_SITE = 12812;
constexpr int ID_SITE_FORUM = 32840;
constexpr int ID_FEEDBACK = 32905;
constexpr int ID_MY_HOMEPAGE = 32841;
constexpr int ID_MY_BLOG = 42841;
constexpr int ID_HELP_TOPICS = 32867;
constexpr int ID_OPTIONS = 32773;
constexpr int ID_CHECK_VERSION = 32776;
constexpr int ID_RESTORE_DEFAULTS = 32868;

// Buttons of the two list toolbars.
constexpr int ID_UPLOAD_SHARE = 32833;
constexpr int ID_UPLOAD_WATCH = 32834;
constexpr int ID_UPLOAD_OPEN_LOCAL = 32835;
constexpr int ID_UPLOAD_BOOK_HOME = 32873;
constexpr int ID_DOWNLOAD_OPEN = 32842;
constexpr int ID_DOWNLOAD_BOOK_HOME = 32843;
constexpr int ID_DOWNLOAD_SENDER_HOME = 32884;
constexpr int ID_DOWNLOAD_ADD = 32886;

// Private window messages of the main frame and the small windows (their
// numbers: folivo/engine/MainMessages.h).
constexpr unsigned WM_JOB_PROGRESS = mainmsg::kJobProgress;
constexpr unsigned WM_JOB_STATE = mainmsg::kJobState;
constexpr unsigned WM_RUN_SEARCH = mainmsg::kRunSearch;
constexpr unsigned WM_BROWSEDONE = mainmsg::kBrowseDone;
constexpr unsigned WM_STOP_ANIMATION = mainmsg::kStopAnimation;
constexpr unsigned WM_FRIEND_SHARE = mainmsg::kFriendShare;
constexpr unsigned WM_UPLOAD_PROGRESS = mainmsg::kUploadProgress;
constexpr unsigned WM_ASK_CLOSE_WORD = mainmsg::kAskCloseWord;
constexpr unsigned WM_UPLOAD_ROW_DONE = mainmsg::kUploadRowDone;
constexpr unsigned WM_DOWNLOAD_DONE = mainmsg::kDownloadDone;
constexpr unsigned WM_SHOW_TRANSFER_LIST = mainmsg::kShowTransferList;
constexpr unsigned WM_INSERT_TEXT = mainmsg::kInsertText;
constexpr unsigned WM_AFTER_LOAD = mainmsg::kAfterLoad;
constexpr unsigned WM_SHOW_STATUS_POPUP = mainmsg::kStatusPopup;
// wParam: a const std::wstring* with "name-|source", valid while handled.
constexpr unsigned WM_ADD_ENTRY = mainmsg::kAddEntry;
constexpr unsigned WM_WEBVIEW_NAVIGATE = mainmsg::kWebViewNavigate;
constexpr unsigned WM_REFRESH_AD = mainmsg::kRefreshAd;
constexpr unsigned WM_IMPORT_CHM_SITEMAP = mainmsg::kImportChmSitemap;
constexpr unsigned WM_APPLY_FONT = mainmsg::kApplyFont;
constexpr unsigned WM_ADD_WORD_ENTRIES = mainmsg::kAddWordEntries;
// wParam: an int* that receives the catalogue's next entry number.
constexpr unsigned WM_GET_NEXT_ENTRY_ID = mainmsg::kGetNextEntryId;
// wParam: a const std::vector<int>* with the entries a cancelled import takes out.
constexpr unsigned WM_REMOVE_ENTRIES = mainmsg::kRemoveEntries;
constexpr unsigned WM_EDITOR_NOTIFY = mainmsg::kEditorNotify;
// The hand-over of a second instance (the record's code in wParam, a pointer
// to the text in lParam; sent on the UI thread).
constexpr unsigned WM_COPYDATA = 0x004A;

// Hand-over codes.
constexpr unsigned HANDOVER_RAISE = 0; // only bring the window up
constexpr unsigned HANDOVER_OPEN_PROJECT = 1;
constexpr unsigned HANDOVER_LINKED_BOOK = 2;
constexpr unsigned HANDOVER_UPLOAD_PDF = 3;

// Dialogs and their controls.
constexpr int IDD_INFO = 112;
constexpr int IDC_INFO_NO_REMIND = 1137;
constexpr int IDD_SPLASH = 107;
constexpr int IDC_SPLASH_ANIM = 1017;
constexpr int IDD_ABOUTBOX = 40000;
constexpr int IDC_ABOUT_VERSION = 131;
constexpr int IDC_ABOUT_LINE2 = 13210;
constexpr int IDC_ABOUT_LINK = 1009;

// Windows of the main frame.
constexpr int IDR_MAINFRAME = 12810;
constexpr int ID_OUTLOOK_BAR = 690;
constexpr int ID_EDITOR_FRAME = 59750;
constexpr int ID_LIST_FRAME = 59857;
constexpr int ID_JAR_CONTENT_VIEW = 59798;
constexpr int ID_PANE_FIRST = 59648;
constexpr int ID_DOWNLOAD_LIST_VIEW = 59649;
