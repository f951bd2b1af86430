// Writing every byte to an open file, whatever the system takes at a time.
//
// Thread rules: any thread.
#pragma once

#include <string_view>

namespace plat
{

// Writes all of `bytes` to `fd`, going on after an interrupted or partial
// write; false when a write failed or wrote nothing.
bool WriteAll(int fd, std::string_view bytes);

} // namespace plat
