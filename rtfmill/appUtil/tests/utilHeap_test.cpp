#include "appUtil/utilHeap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// The name and flags of the mapping that holds `at`, as the kernel lists them.
struct Mapping
{
    std::string name;
    std::string flags;
};

Mapping mappingOf(const void* at)
{
    const auto address = reinterpret_cast<std::uintptr_t>(at);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    Mapping found;
    while (std::getline(smaps, line))
    {
        unsigned long from, to;
        char dash;
        std::istringstream fields(line);
        if (fields >> std::hex >> from >> dash >> to && dash == '-')
        {
            inside = from <= address && address < to;
            if (inside)
            {
                std::string perms, offset, device, inode;
                fields >> perms >> offset >> device >> inode;
                std::getline(fields >> std::ws, found.name);
            }
        }
        else if (inside && line.rfind("VmFlags:", 0) == 0)
            return {found.name, line.substr(8) + " "};
    }
    return {};
}
} // namespace

// A sanitizer's allocator keeps blocks where it likes; the placement is
// glibc's heap's.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
TEST(UtilHeap, BlocksAskedForAfterTheReservationLieOnHugePages)
{
    utilHeapReserve(size_t{80} << 20);
    // The first one from the top of the heap, then blocks that malloc would
    // otherwise have mapped one by one, together more than one block of the
    // reservation.
    std::vector<char*> blocks;
    for (size_t size : {size_t{300} << 10, size_t{3} << 20, size_t{9} << 20, size_t{25} << 20,
                        size_t{25} << 20})
    {
        auto* block = static_cast<char*>(malloc(size));
        ASSERT_NE(nullptr, block);
        for (const char* at : {block, block + size - 1})
        {
            const Mapping mapping = mappingOf(at);
            EXPECT_EQ("[heap]", mapping.name) << size;
            EXPECT_NE(std::string::npos, mapping.flags.find(" hg ")) << size << mapping.flags;
        }
        memset(block, 1, size);
        blocks.push_back(block);
    }
    for (char* block : blocks)
        free(block);
}
#endif
