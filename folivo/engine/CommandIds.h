// The main window's command ids: the one table. The menus, toolbars and
// language files of the shell use them, and the engine, its makers and the
// site client send some of them to the main window, so they live below all
// three. The numbers are the program's own: language files refer to them.
#pragma once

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
constexpr int ID_PROJECT_SAVE = 32865;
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
constexpr int ID_VIEW_EDITOR = 59122;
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

// The editor frame's commands (format bar, table menu, address bar).
constexpr int ID_FONT_NAME = 32822;
constexpr int ID_FONT_SIZE = 32801;
constexpr int ID_BOLD = 32845;
constexpr int ID_ITALIC = 32846;
constexpr int ID_UNDERLINE = 32847;
constexpr int ID_TEXT_COLOUR = 32945;
constexpr int ID_BACK_COLOUR = 42864;
constexpr int ID_BLOCK_FORMAT = 32946;
constexpr int ID_ORDERED_LIST = 660;
constexpr int ID_UNORDERED_LIST = 32831;
constexpr int ID_OUTDENT = 32832;
constexpr int ID_ALIGN_LEFT = 32848;
constexpr int ID_ALIGN_CENTRE = 32849;
constexpr int ID_ALIGN_RIGHT = 32850;
constexpr int ID_INSERT_PICTURE = 3379;
constexpr int ID_HYPERLINK = 32858;
constexpr int ID_INSERT_RULE = 42866;
constexpr int ID_COPY_PAGE_TO_BOOK = 32824;
constexpr int ID_ADDRESS_COMBO = 59412;
// The table menu, in menu order.
constexpr int ID_TABLE_INSERT = 32952;
constexpr int ID_TABLE_MERGE = 32953;
constexpr int ID_TABLE_COLUMN_LEFT = 32954;
constexpr int ID_TABLE_COLUMN_RIGHT = 32955;
constexpr int ID_TABLE_ROW_ABOVE = 32956;
constexpr int ID_TABLE_ROW_BELOW = 32957;
constexpr int ID_TABLE_DELETE_COLUMN = 32958;
constexpr int ID_TABLE_DELETE_ROW = 32959;
constexpr int ID_TABLE_SPLIT = 32960;
constexpr int ID_TABLE_CELL_PROPERTIES = 32961;
constexpr int ID_TABLE_PROPERTIES = 32962;
constexpr int kTableCommandFirst = ID_TABLE_INSERT;
constexpr int kTableCommandLast = ID_TABLE_PROPERTIES;
