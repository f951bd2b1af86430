/*
 * Turns the one-minute load average into a thread count, falling back to 1 when either figure is
 * unknown.
 */
#include "platform/thread/IdleProcessors.h"

#include <cstdlib>
#include <thread>

namespace plat
{

std::size_t IdleProcessors()
{
    const unsigned processors = std::thread::hardware_concurrency();
    double load = 0;
    if (processors == 0 || getloadavg(&load, 1) != 1)
        return 1;
    // With 8 processors, a load of 2.5 gives 5 and a load of 7 gives 1.
    return load + 1 >= processors ? 1 : static_cast<std::size_t>(processors - load);
}

} // namespace plat
