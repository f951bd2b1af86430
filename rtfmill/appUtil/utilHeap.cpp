#include "appUtil/utilHeap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

namespace
{
constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
// Blocks below this size may be taken from the heap: the most malloc allows.
constexpr std::size_t kHeapBlocksBelow = std::size_t{32} << 20;
// The most that is reserved.
constexpr std::size_t kMostBytes = std::size_t{240} << 20;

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
    // The heap grows by the whole reservation the next time it grows, and
    // a block larger than all it has free makes it grow now: one system
    // call, and no page touched but the two at the block's ends.
    mallopt(M_TOP_PAD, static_cast<int>(std::min(bytes, kMostBytes)));
    const std::size_t probe = mallinfo2().fordblks + kHugePage;
    if (probe >= kHeapBlocksBelow)
        return;
    void* block = malloc(probe);
    if (!block)
        return;
    const auto at = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t start = at - 2 * sizeof(std::size_t);
    const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(sbrk(0));
    free(block);
    // Huge pages begin past the page that the heap's bookkeeping touched at
    // the block's end: a 2 MB range that has a small page already gets no
    // huge one.
    const std::uintptr_t touched = at + probe + 4 * sizeof(std::size_t);
    const std::uintptr_t first = (touched + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = end & ~(kHugePage - 1);
    if (last <= first)
        return;
    madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    // The block went back to the top of the heap, where the next block
    // begins: the one held below the first huge page ends on its boundary.
    if (first > start)
        heapHead = malloc(first - start);
}
