// Command ids, private message numbers, control ids and view ids of the shell.
// The numbers are the program's own: language files, hand-over records and
// the layout of the windows refer to them.
#pragma once

// The command ids and the private message numbers live below the engine,
// which sends some of them itself.
#include "folivo/engine/CommandIds.h"
#include "folivo/engine/MainMessages.h"

// Private window messages of the main frame and the small windows (their
// numbers: folivo/engine/MainMessages.h).
// The hand-over of a second instance (CopyDataMsg in ShellMessages.h; sent on
// the UI thread).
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
