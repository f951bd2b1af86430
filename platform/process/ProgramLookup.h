// Finding the program file for a program name that a command line gives.
//
// Command lines throughout the system name their tools bare ("7za", "curl",
// "hhc.exe", "Rtfmill"). A bare name is looked up in the install folder first
// (plat::InstallDir: the programs that ship with the system, and our stand-ins
// for tools that Debian lacks), then in the absolute folders of $PATH. A
// trailing ".exe" (any letter case) is dropped before the look-up, so
// "hhc.exe" means "hhc". The writable program folder is never searched: a file
// dropped there must not be able to stand in for a tool.
//
// A name that holds a folder separator ("/" or "\") is a path: a relative one
// is taken relative to the given working folder, never to the process's
// current directory.
//
// Only a regular file that we may execute counts as found.
//
// Thread rules: any thread may call these functions.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace plat
{

// `name` without a trailing ".exe"; a name that is only ".exe" stays as it is.
std::string ProgramNameWithoutExe(std::string_view name);

// The program file for `name`, or an empty path when there is none.
std::filesystem::path FindProgram(std::string_view name, const std::filesystem::path& workDir = {});

} // namespace plat
