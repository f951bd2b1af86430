// The main frame's private messages whose payloads are the shell's own types
// (the others: folivo/engine/MainMessages.h).
#pragma once

#include "folivo/shell/ChapterFont.h"
#include "folivo/shell/Resource.h"

#include <string>

// The hand-over of a second instance: its code and text; the send returns 1.
struct CopyDataMsg
{
    static constexpr unsigned kId = WM_COPYDATA;
    unsigned code = HANDOVER_RAISE;
    std::wstring text;
};

// The chapter-wide font for every page; `clear` takes it off.
struct ApplyFontMsg
{
    static constexpr unsigned kId = WM_APPLY_FONT;
    folivo::ChapterFontChoice choice;
    bool clear = false;
};
