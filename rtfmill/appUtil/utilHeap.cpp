#include "appUtil/utilHeap.h"

#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace
{
constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
// Blocks below this size may be taken from the heap: the most malloc allows.
constexpr std::size_t kHeapBlocksBelow = std::size_t{32} << 20;

// The bytes below the heap's first huge page: held and never touched, so
// that the blocks asked for come from huge pages.
void* volatile heapHead = nullptr;
} // namespace

void utilHeapReserve(std::size_t bytes)
{
    bytes = std::min(bytes, kHeapBlocksBelow - kHugePage);
    // Large blocks come from the heap too, the heap keeps what is freed, and
    // threads share it rather than each mapping a heap of its own.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kHeapBlocksBelow));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * kHeapBlocksBelow));
    mallopt(M_ARENA_MAX, 1);
    void* block = malloc(bytes);
    if (!block)
        return;
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = (start + bytes) & ~(kHugePage - 1);
    if (end > first)
        madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
    free(block);
    // The freed block went back to the top of the heap, where the next block
    // begins: the one below the first huge page ends on its boundary.
    if (end > first && first > start)
        heapHead = malloc(first - start);
}
