// Helpers of the JAR and UMD maker tests: a catalogue with pages, archives
// listed and unpacked with 7za.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "folivo/engine/makers/tests/MakersFixture.h"
#include "platform/process/ConsoleRunner.h"

namespace makertest
{

using enginetest::EngineFixture;

// Top-level entries with these titles, each with a page whose body is the text.
inline void AddChapters(EngineFixture& e, const std::vector<std::pair<std::wstring, std::wstring>>& chapters)
{
    for (const auto& [title, text] : chapters)
    {
        const int id = e.cat().CreateEntry(title, kCatalogueRoot, kInsertLast, false, false, nullptr);
        e.WritePage(e.Data(std::to_string(id) + ".htm"),
                    L"<html><head></head><body>" + text + L"</body></html>");
    }
}

inline plat::ConsoleResult SevenZip(const std::vector<std::string>& args, const std::filesystem::path& dir)
{
    plat::ProcessSpec spec;
    spec.program = "7za";
    spec.args = args;
    spec.workDir = dir;
    return plat::RunAndCollect(spec);
}

// The entry names of an archive, sorted as 7za lists them.
inline std::vector<std::string> ArchiveNames(const std::filesystem::path& archive)
{
    const plat::ConsoleResult r = SevenZip({"l", "-slt", "--", archive.string()}, archive.parent_path());
    EXPECT_TRUE(r.status.Succeeded()) << r.Text();
    std::vector<std::string> names;
    bool first = true; // the first "Path = " is the archive itself
    for (const std::string& line : r.lines)
    {
        const std::string_view l = plat::StripLineEnd(line);
        if (l.rfind("Path = ", 0) == 0)
        {
            if (!first)
                names.emplace_back(l.substr(7));
            first = false;
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The names of the files in a folder, sorted.
inline std::vector<std::string> FilesInFolder(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(folder))
        names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Unpacks the archive into `folder`.
inline void Unpack(const std::filesystem::path& archive, const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    const plat::ConsoleResult r =
        SevenZip({"x", "-y", "-o" + folder.string(), "--", archive.string()}, folder);
    ASSERT_TRUE(r.status.Succeeded()) << r.Text();
}

} // namespace makertest
