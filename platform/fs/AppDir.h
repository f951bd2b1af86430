// The two folders every part of the system works from.
//
// The install folder holds the executables, the libraries and the shipped data
// (in its `data/` subfolder); it may be read-only. The program folder is the
// per-user writable folder that the rest of the system calls "the program
// folder": every relative path of the system is resolved against it, and child
// processes start in it. Nothing here changes the process's current directory.
//
// Thread rules: all functions may be called from any thread.
#pragma once

#include <filesystem>
#include <string>

namespace plat
{

// The folder that holds libFolivoPlatform.so (and with it every deliverable).
// $FOLIVO_INSTALL_DIR overrides it.
std::filesystem::path InstallDir();

// $FOLIVO_HOME when set, else $XDG_DATA_HOME/Folivo, else ~/.local/share/Folivo.
// Created on first use, with each top-level entry of <install folder>/data
// linked into it when the program folder lacks an entry of that name.
// Throws nothing; on failure to create it the path is still returned.
std::filesystem::path ProgramDir();

// `relative` resolved against the program folder; `\` and `/` both separate.
// An absolute path is returned as it is.
std::filesystem::path InProgramDir(const std::wstring& relative);

// The steps behind InstallDir and ProgramDir, apart so that they can be tried
// with any environment; InstallDir and ProgramDir compute their answer once
// per process.

// The environment values that choose the program folder; empty means unset.
struct ProgramDirEnv
{
    std::string folivoHome;  // $FOLIVO_HOME
    std::string xdgDataHome; // $XDG_DATA_HOME; ignored unless absolute
    std::string home;        // $HOME, or the user's home from the password database
};

// The program folder that `env` chooses, absolute (a relative $FOLIVO_HOME is
// taken against the current directory). Touches no file.
std::filesystem::path ResolveProgramDir(const ProgramDirEnv& env);

// Creates `dir` (and missing parents, mode 0700) and links (symlinks) each
// top-level entry of `shippedData` into it under the same name, unless `dir`
// already has an entry of that name; a link whose target is gone is made again.
// false when `dir` is not a folder afterwards. Throws nothing.
bool PrepareProgramDir(const std::filesystem::path& dir, const std::filesystem::path& shippedData);

} // namespace plat
