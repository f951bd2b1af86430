// Kiln shows no window. Where it has something to tell the user (a UMD file
// that cannot be written, say), it calls the notification hook that the program
// installs; without a hook the message is dropped. Tests install their own.
// The hook may be called from any thread that calls into Kiln; it must be set
// before such threads start.
#pragma once

#include <functional>
#include <string>

namespace kiln
{

enum NotifyKind
{
    kNotifyInfo = 0,
    kNotifyWarning = 1,
    kNotifyError = 2,
};

using NotifyHook = std::function<void(NotifyKind kind, const std::wstring& text,
                                      const std::wstring& caption)>;

// Installs `hook` and returns the previous one.
NotifyHook SetNotifyHook(NotifyHook hook);
void Notify(NotifyKind kind, const std::wstring& text, const std::wstring& caption = L"");

} // namespace kiln
