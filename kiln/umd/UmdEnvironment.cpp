/*
 * Keeps process-wide replaceable sources of time, random numbers, reference numbers and a folder
 * behind static calls. One mutex guards the clock, generator, seed state and folder, while the
 * counter is a separate atomic. Readers copy an installed function under the lock and call it
 * after release, so it may itself call back into this class.
 */
#include "kiln/umd/UmdEnvironment.h"

#include "platform/fs/AppDir.h"

#include <atomic>
#include <mutex>

namespace
{
std::mutex g_lock;
CUmdEnvironment::Clock g_clock;
CUmdEnvironment::Random g_random;
uint32_t g_randomState = 1;
std::atomic<uint32_t> g_referenceCounter{0};
std::filesystem::path g_widthFolder;
} // namespace

std::time_t CUmdEnvironment::Now()
{
    Clock clock;
    {
        std::lock_guard lock(g_lock);
        clock = g_clock;
    }
    return clock ? clock() : std::time(nullptr);
}

std::tm CUmdEnvironment::LocalDate()
{
    const std::time_t now = Now();
    std::tm date{};
    localtime_r(&now, &date);
    return date;
}

void CUmdEnvironment::SeedRandom(unsigned seed)
{
    std::lock_guard lock(g_lock);
    // Has no effect on the numbers while an installed generator is in use; the state waits until
    // that is removed.
    g_randomState = seed;
}

int CUmdEnvironment::NextRandom()
{
    Random random;
    {
        std::lock_guard lock(g_lock);
        if (!g_random)
        {
            // Unsigned arithmetic wraps modulo 2^32. From state 1 the next state is 2745024, whose
            // upper bits give 41.
            g_randomState = g_randomState * 214013u + 2531011u;
            return static_cast<int>((g_randomState >> 16) & 0x7FFF);
        }
        random = g_random;
    }
    // The mask keeps even a negative result within 0..32767.
    return random() & 0x7FFF;
}

uint32_t CUmdEnvironment::TakeReference()
{
    return g_referenceCounter.fetch_add(1);
}

std::filesystem::path CUmdEnvironment::WidthDataFolder()
{
    {
        std::lock_guard lock(g_lock);
        if (!g_widthFolder.empty())
            return g_widthFolder;
    }
    return plat::InProgramDir(L"FontWidthData");
}

CUmdEnvironment::Clock CUmdEnvironment::SetClock(Clock clock)
{
    std::lock_guard lock(g_lock);
    // After the swap the parameter holds the previous clock, ready to return.
    std::swap(g_clock, clock);
    return clock;
}

CUmdEnvironment::Random CUmdEnvironment::SetRandom(Random random)
{
    std::lock_guard lock(g_lock);
    std::swap(g_random, random);
    return random;
}

uint32_t CUmdEnvironment::SetReferenceCounter(uint32_t value)
{
    return g_referenceCounter.exchange(value);
}

uint32_t CUmdEnvironment::ReferenceCounter()
{
    return g_referenceCounter.load();
}

std::filesystem::path CUmdEnvironment::SetWidthDataFolder(std::filesystem::path folder)
{
    std::lock_guard lock(g_lock);
    std::swap(g_widthFolder, folder);
    return folder;
}
