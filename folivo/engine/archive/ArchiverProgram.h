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
// 7za lists and unpacks with glibc's malloc asking for transparent huge pages
// (where the system gives them on request): its dictionary and buffers are
// tens of megabytes, and where a page fault is dear (a virtual machine)
// faulting them in 4 KB at a time took a third of an unpack of 1,000 pages.
// It packs without them: packing starts a thread a core, and with huge pages
// every thread's heap is held whole, so a zip of 1,000 pages took 530 MB
// instead of 40 MB and, where the system first had to gather free huge
// pages, up to three times as long.
//
// Thread rules: any thread may call it.
#pragma once

#include <string>
#include <vector>

namespace engine::archive
{

// The program to start for 7za: the file a plain wrapper script would start,
// or "7za" to be looked up as usual.
std::string ArchiverProgram();

// The environment entries (ProcessSpec::env) 7za lists and unpacks with: the
// caller's GLIBC_TUNABLES with huge pages for malloc added, unless it sets
// them itself. Packing runs with the caller's environment as it is.
std::vector<std::string> ArchiverEnvironment();

} // namespace engine::archive
