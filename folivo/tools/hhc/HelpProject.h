// The help project as the help compiler sees it: the project file's options,
// the pages its contents file names, and the check of a compiled file.
//
// Thread rules: any thread; plain values.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace hhc
{

struct HelpProject
{
    std::filesystem::path folder; // the project file's folder
    std::string text;             // the project file as read (ANSI bytes)
    std::string compiledFile;     // option "Compiled file"
    std::string contentsFile;     // option "Contents file"
    bool hasLanguage = false;     // the project names a language
    bool hasFiles = false;        // the project has a [FILES] section
};

// Reads the project file; false when it cannot be read.
bool ReadProject(const std::filesystem::path& file, HelpProject* project);

// The project text to compile: a language (0x804, Chinese) when it names
// none, and a [FILES] section listing `files` when it has none, so that the
// pictures and style sheets of the pages go into the compiled file too.
std::string CompletedProject(const HelpProject& project, const std::vector<std::string>& files);

// The "Local" values of a contents file, in order, without a "#" part and a
// leading "/", character references &amp; &lt; &gt; &quot; decoded.
std::vector<std::string> ContentsPages(const std::string& contents);

// Every file below `folder` (relative, "/" separators), except the project's
// own files and compiled files.
std::vector<std::string> ProjectFiles(const std::filesystem::path& folder);

// The pages of `pages` that the compiled file lacks; every page when the file
// cannot be opened.
std::vector<std::string> MissingFromChm(const std::filesystem::path& chm,
                                        const std::vector<std::string>& pages);

} // namespace hhc
