// The heap of a job that builds a large document: reserved at once and laid
// on huge pages.
//
// On this kind of machine the first touch of every 4 KB page costs far more
// than filling it, and a document of fifty pages touches a thousand of them.
// Reserving the heap up front, and asking for transparent huge pages for it
// (the system's setting "madvise" gives them only to memory that asks),
// turns those faults into one per 2 MB. Only the pages that are touched
// become resident, so the reservation may be generous; where the kernel has
// no huge page at hand, the heap works on small pages just the same.
#pragma once

#include <cstddef>

// Grows the heap by `bytes` (up to 240 MB) and lays what follows on huge
// pages: the blocks the program asks for from now on, from any thread and of
// any size below 32 MB, come from it.
void utilHeapReserve(std::size_t bytes);
