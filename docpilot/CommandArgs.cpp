#include "docpilot/CommandArgs.h"

#include <algorithm>
#include <cctype>

namespace docpilot
{

namespace
{

size_t FindNoCase(const std::string& text, const std::string& word)
{
    auto it = std::search(text.begin(), text.end(), word.begin(), word.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
    return it == text.end() ? std::string::npos : static_cast<size_t>(it - text.begin());
}

} // namespace

Command ParseCommandArgs(const std::vector<std::string>& args)
{
    std::string line;
    for (size_t i = 0; i < args.size(); ++i)
    {
        if (i)
            line += ' ';
        line += args[i];
    }
    Command command;
    if (size_t at = FindNoCase(line, "printdoc"); at != std::string::npos)
    {
        command.kind = JobKind::Print;
        size_t start = at + 9; // the word and the "=" after it
        command.document = start < line.size() ? line.substr(start) : std::string();
    }
    else if (FindNoCase(line, "fromword") != std::string::npos)
        command.kind = JobKind::Import;
    return command;
}

} // namespace docpilot
