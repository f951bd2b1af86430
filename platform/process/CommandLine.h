// Splitting a command-line text into an argument vector.
//
// Parts of the system build whole command lines as text ("curl -o \"x y.zip\"
// \"https://...\""). They are never handed to a shell; this splitter turns
// them into the argument vector that the console runner starts. The rule:
//
//   - blanks and tabs outside double quotes separate arguments;
//   - a double quote starts or ends a quoted stretch and is itself dropped;
//     inside a quoted stretch blanks and tabs are ordinary characters;
//     `""` standing alone gives an empty argument;
//   - a quoted stretch that is never closed runs to the end of the text;
//   - nothing else is special: backslashes, `$`, `*`, `;`, `|`, `&`, `<`, `>`,
//     `~`, back quotes and single quotes are ordinary characters.
//
// A double quote cannot be put into an argument; the callers refuse such texts
// before they build a command line.
//
// Thread rules: any thread may call these functions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plat
{

std::vector<std::wstring> SplitCommandLine(std::wstring_view commandLine);
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

} // namespace plat
