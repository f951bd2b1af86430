// How many processors a job may take threads for.
#pragma once

#include <cstddef>

namespace plat
{

// Processors that no other work is waiting for (the load average of the last
// minute taken from all), at least 1: on a busy machine more threads only
// cost time in handing work over, so the calling thread then works alone.
std::size_t IdleProcessors();

} // namespace plat
