// What a UMD file takes from outside the book: the clock (the date sections and
// the seeds), a pseudo-random generator (where the licence and content-id
// sections go, part of the page-table reference numbers), the process-wide
// reference counter that numbers content blocks and page tables, and the folder
// of the character-width files. Tests set these to make a file byte for byte
// reproducible.
//
// The generator is Kiln's own (the C library's rand() is left alone), with the
// classic linear congruence: values 0..32767.
//
// Thread rules: UMD files are made on the UI thread only; the setters are for
// tests and start-up and must not race a make. The counter is atomic all the
// same, since reading a book (another thread) may share the process.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>

class CUmdEnvironment
{
public:
    using Clock = std::function<std::time_t()>;
    using Random = std::function<int()>;

    // Seconds since the epoch, from the installed clock or the system's.
    static std::time_t Now();
    // The local date of Now().
    static std::tm LocalDate();
    static void SeedRandom(unsigned seed);
    // 0..32767.
    static int NextRandom();
    // The counter's value; the counter then grows by 1.
    static uint32_t TakeReference();

    // A folder holding the width files, or empty for the program folder's
    // "FontWidthData".
    static std::filesystem::path WidthDataFolder();

    // Seams. Each setter returns what was set before; an empty function puts
    // the system's clock or Kiln's generator back.
    static Clock SetClock(Clock clock);
    static Random SetRandom(Random random);
    static uint32_t SetReferenceCounter(uint32_t value);
    static uint32_t ReferenceCounter();
    static std::filesystem::path SetWidthDataFolder(std::filesystem::path folder);
};
