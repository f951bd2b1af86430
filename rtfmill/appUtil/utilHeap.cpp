#include "appUtil/utilHeap.h"

#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

namespace
{
constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
// Blocks below this size may be taken from the heap: the most malloc allows.
constexpr std::size_t kHeapBlocksBelow = std::size_t{32} << 20;
// The reservation in blocks of that size: at most 240 MB.
constexpr int kMostBlocks = 8;

// The bytes below the heap's first huge page: held and never touched, so
// that the blocks asked for come from huge pages.
void* volatile heapHead = nullptr;
} // namespace

void utilHeapReserve(std::size_t bytes)
{
    // Large blocks come from the heap too, the heap keeps what is freed, and
    // threads share it rather than each mapping a heap of its own.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kHeapBlocksBelow));
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
    mallopt(M_ARENA_MAX, 1);
    // The heap grows by blocks of the largest size malloc takes from it, one
    // after the other, all freed again at once.
    // (Kept in an array: a block of the heap between them would keep them
    // from joining again when freed.)
    const std::size_t step = kHeapBlocksBelow - kHugePage;
    void* blocks[kMostBlocks];
    int count = 0;
    std::uintptr_t start = 0, end = 0;
    for (std::size_t taken = 0; taken < bytes && count < kMostBlocks; taken += step)
    {
        const std::size_t size = std::min(step, bytes - taken);
        void* block = malloc(size);
        const auto at = reinterpret_cast<std::uintptr_t>(block);
        // A block that does not follow the one before ends the reservation.
        if (!block || (end && at != end + 2 * sizeof(std::size_t)))
        {
            free(block);
            break;
        }
        blocks[count++] = block;
        start = start ? start : at;
        end = at + size;
    }
    const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = end & ~(kHugePage - 1);
    if (count > 0 && last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    while (count > 0)
        free(blocks[--count]);
    // The freed blocks went back to the top of the heap, where the next block
    // begins: the one below the first huge page ends on its boundary.
    if (last > first && first > start)
        heapHead = malloc(first - start);
}
