/*
 * Reads a help project's options line by line, completes its text for the compiler, and checks the
 * compiled result against the contents file. ReadProject fills a HelpProject; CompletedProject
 * builds a new text from it and leaves the stored one alone. ContentsPages and ProjectFiles both
 * give names with "/" separators: the first for looking pages up on disk and in the compiled file,
 * the second for a [FILES] section, where CompletedProject turns the separators round.
 * MissingFromChm is meant for the time after compiling, since it opens the finished file.
 */
#include "folivo/tools/hhc/HelpProject.h"
#include "platform/text/TextParts.h"
#include "platform/fs/RegularFile.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>
#include <system_error>

#include <chm_lib.h>

namespace fs = std::filesystem;

namespace hhc
{

namespace
{

void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    // The search goes on behind the inserted text, so a replacement is not scanned again. `from`
    // must not be empty, or it would match at every position without end.
    for (size_t pos = 0; (pos = text.find(from, pos)) != std::string::npos; pos += to.size())
        text.replace(pos, from.size(), to);
}

} // namespace

bool ReadProject(const fs::path& file, HelpProject* project)
{
    if (!plat::ReadRegularFile(file, plat::kNoSizeLimit, project->text))
        return false;
    // A bare file name has an empty parent path; "." keeps later joins and the folder walk usable.
    project->folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    std::string section;
    size_t pos = 0;
    while (pos < project->text.size())
    {
        size_t end = project->text.find('\n', pos);
        if (end == std::string::npos)
            end = project->text.size();
        // The line is cut at LF only, so trimming has to take off the CR of a CR LF ending too, or
        // the test for a closing "]" would fail.
        const std::string line = plat::Trim(project->text.substr(pos, end - pos));
        pos = end + 1;
        // The size test comes first because front() and back() need at least one character.
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']')
        {
            section = plat::LowerAscii(line.substr(1, line.size() - 2));
            if (section == "files")
                project->hasFiles = true;
            continue;
        }
        // The split is at the first "=", so a value may itself contain "=".
        const size_t eq = line.find('=');
        if (section != "options" || eq == std::string::npos)
            continue;
        const std::string key = plat::LowerAscii(plat::Trim(line.substr(0, eq)));
        const std::string value = plat::Trim(line.substr(eq + 1));
        // When an option is repeated, its last value stands. For the language only its presence
        // counts, since CompletedProject merely asks whether to add one.
        if (key == "compiled file")
            project->compiledFile = value;
        else if (key == "contents file")
            project->contentsFile = value;
        else if (key == "language")
            project->hasLanguage = true;
    }
    return true;
}

std::string CompletedProject(const HelpProject& project, const std::vector<std::string>& files)
{
    std::string text = project.text;
    if (!project.hasLanguage)
    {
        const std::string language = "Language=0x804 Chinese (PRC)\r\n";
        // The offset found in the lowered copy is used in `text` itself; this holds because
        // lowering ASCII letters keeps the length.
        const size_t options = plat::LowerAscii(text).find("[options]");
        if (options == std::string::npos)
            text = "[OPTIONS]\r\n" + language + text;
        else
        {
            size_t eol = text.find('\n', options);
            if (eol == std::string::npos)
            {
                // [OPTIONS] is the unfinished last line: it gets a line end, and `eol` then points
                // at the new LF, so the insertion below lands at the end of the text.
                text += "\r\n";
                eol = text.size() - 1;
            }
            text.insert(eol + 1, language);
        }
    }
    if (!project.hasFiles && !files.empty())
    {
        // Without this, [FILES] material would be glued to an unfinished last line such as
        // "language=0x404".
        if (!text.empty() && text.back() != '\n')
            text += "\r\n";
        text += "\r\n[FILES]\r\n";
        for (const std::string& f : files)
        {
            std::string name = f;
            std::replace(name.begin(), name.end(), '/', '\\');
            text += name + "\r\n";
        }
    }
    return text;
}

namespace
{

bool IsBlank(char c)
{
    // A fixed set instead of isspace, which depends on the locale and is undefined for negative
    // char values such as GBK bytes.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Reads `word` at `at`, letter case aside; moves `at` past it.
bool Word(const std::string& text, size_t& at, std::string_view word)
{
    // `at` must not lie beyond the end of the text, or the subtraction wraps round.
    if (text.size() - at < word.size())
        return false;
    // Only the text is lowered, so `word` has to be given in lower case.
    for (size_t k = 0; k < word.size(); ++k)
        if (std::tolower(static_cast<unsigned char>(text[at + k])) != word[k])
            return false;
    at += word.size();
    return true;
}

// Skips blanks; false when there are fewer than `least`.
bool Blanks(const std::string& text, size_t& at, size_t least)
{
    const size_t from = at;
    while (at < text.size() && IsBlank(text[at]))
        ++at;
    return at - from >= least;
}

// The value of `<param name = "Local" value = "...">` at `at` (letter case
// aside, blanks where the tag may have them), with `at` moved past it.
std::optional<std::string> LocalParam(const std::string& text, size_t& at)
{
    // Works on a copy, so a failed match leaves `at` where it was and the caller can step on by
    // one character.
    size_t i = at;
    if (!(Word(text, i, "<param") && Blanks(text, i, 1) && Word(text, i, "name") &&
          Blanks(text, i, 0) && Word(text, i, "=") && Blanks(text, i, 0) &&
          Word(text, i, "\"local\"") && Blanks(text, i, 1) && Word(text, i, "value") &&
          Blanks(text, i, 0) && Word(text, i, "=") && Blanks(text, i, 0) && Word(text, i, "\"")))
        return std::nullopt;
    // The value runs to the next quote, whatever lies between; without a closing quote there is no
    // value.
    const size_t end = text.find('"', i);
    if (end == std::string::npos)
        return std::nullopt;
    at = end + 1;
    return text.substr(i, end - i);
}

} // namespace

std::vector<std::string> ContentsPages(const std::string& contents)
{
    std::vector<std::string> pages;
    for (size_t at = contents.find('<'); at != std::string::npos; at = contents.find('<', at))
    {
        std::optional<std::string> value = LocalParam(contents, at);
        if (!value)
        {
            // One step only, so that in "<<param" the second "<" is still tried.
            ++at;
            continue;
        }
        std::string page = std::move(*value);
        const size_t hash = page.find('#');
        if (hash != std::string::npos)
            page.erase(hash);
        std::replace(page.begin(), page.end(), '\\', '/');
        while (!page.empty() && page.front() == '/')
            page.erase(0, 1);
        ReplaceAll(page, "&lt;", "<");
        ReplaceAll(page, "&gt;", ">");
        ReplaceAll(page, "&quot;", "\"");
        // "&amp;" comes last: "&amp;lt;" must give the text "&lt;", but decoded first it would go
        // on to become "<".
        ReplaceAll(page, "&amp;", "&");
        if (!page.empty())
            pages.push_back(page);
    }
    return pages;
}

std::vector<std::string> ProjectFiles(const fs::path& folder)
{
    std::vector<std::string> files;
    std::error_code ec;
    // An error ends the walk and the files found so far are returned; a folder that cannot be
    // opened gives an empty list.
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    {
        if (!it->is_regular_file(ec))
            continue;
        // The extension test also keeps out the temporary project that hhc writes into this
        // folder, as it ends in ".hhp".
        const std::string ext = plat::LowerAscii(it->path().extension().string());
        if (ext == ".hhp" || ext == ".chm" || ext == ".hhc" || ext == ".hhk")
            continue;
        files.push_back(it->path().lexically_relative(folder).generic_string());
    }
    // The order of a directory walk is unspecified; sorting makes the same files give the same
    // project text.
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::string> MissingFromChm(const fs::path& chm, const std::vector<std::string>& pages)
{
    chmFile* file = chm_open(chm.c_str());
    if (!file)
        return pages;
    std::vector<std::string> missing;
    for (const std::string& page : pages)
    {
        chmUnitInfo info;
        // Object names inside a compiled file start with "/", which the page names lack.
        const std::string object = "/" + page;
        if (chm_resolve_object(file, object.c_str(), &info) != CHM_RESOLVE_SUCCESS)
            missing.push_back(page);
    }
    chm_close(file);
    return missing;
}

} // namespace hhc
