/*
 * Cuts text in one pass with two flags, as a template so that both overloads follow the same
 * rules.
 */
#include "platform/process/CommandLine.h"

namespace plat
{
namespace
{

template <class Char> std::vector<std::basic_string<Char>> Split(std::basic_string_view<Char> text)
{
    std::vector<std::basic_string<Char>> args;
    std::basic_string<Char> current;
    bool inArg = false; // something (perhaps only a pair of quotes) was seen
    bool quoted = false;
    for (Char c : text)
    {
        if (c == Char('"'))
        {
            // Only the flag flips, so a"b c"d stays one argument, ab cd.
            quoted = !quoted;
            inArg = true;
        }
        else if (!quoted && (c == Char(' ') || c == Char('\t')))
        {
            if (inArg)
                args.push_back(std::move(current));
            // A moved-from string holds an unspecified value, so it is emptied before reuse.
            current.clear();
            inArg = false;
        }
        else
        {
            current.push_back(c);
            inArg = true;
        }
    }
    // The last argument may have no blank after it to push it.
    if (inArg)
        args.push_back(std::move(current));
    return args;
}

} // namespace

std::vector<std::wstring> SplitCommandLine(std::wstring_view commandLine)
{
    return Split(commandLine);
}

std::vector<std::string> SplitCommandLine(std::string_view commandLine)
{
    return Split(commandLine);
}

} // namespace plat
