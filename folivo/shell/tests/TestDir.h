// Folders and files for the shell tests.
#pragma once

#include "platform/codepage/CodePage.h"
#include "testsupport/TempFolder.h"

#include <filesystem>
#include <string>
#include <string_view>

using testfolder::FreshTestDir;
using testfolder::ReadBytes;
using testfolder::WriteFile;

// A page file as text: the program writes pages in UTF-16LE with its mark;
// anything else reads as "".
inline std::wstring ReadPage(const std::filesystem::path& file)
{
    const std::string bytes = ReadBytes(file);
    if (bytes.rfind("\xFF\xFE", 0) != 0)
        return L"";
    return plat::Utf16BytesToWide(std::string_view(bytes).substr(2), false);
}
