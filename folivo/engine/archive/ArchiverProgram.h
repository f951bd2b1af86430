// The program file that runs 7za.
//
// Debian's 7za is a shell script that only starts the real program:
//     #! /bin/sh
//     exec /usr/lib/p7zip/7za "$@"
// Starting a shell first costs a few milliseconds on every run of 7za, so
// when the 7za found for the name is such a script (a "#!" line, then one
// line "exec <absolute path> "$@"", nothing else) the program it names is
// started straight away. Any other 7za (the real program, or a script that
// does more) is started as it is.
//
// Thread rules: any thread may call it.
#pragma once

#include <string>

namespace engine::archive
{

// The program to start for 7za: the file a plain wrapper script would start,
// or "7za" to be looked up as usual.
std::string ArchiverProgram();

} // namespace engine::archive
