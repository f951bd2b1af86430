// The one service nearly every part of the book work needs: telling the user
// something. Makers and importers take this instead of the whole shell.
//
// Thread rules: any thread (the shell carries the message to the UI thread).
#pragma once

#include <string>

class IUserMessages
{
public:
    virtual ~IUserMessages() = default;
    // A modal message box with `text` over the main window.
    virtual void ShowMessage(const std::wstring& text) = 0;
};
