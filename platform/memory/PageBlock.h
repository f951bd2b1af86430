// Memory taken from the kernel as whole pages, for the large blocks that a
// big catalogue or file fills in one go.
//
// On this kind of machine the first touch of every 4 KB page costs far more
// than filling it, so a block of kHugeBlockFrom bytes or more is laid on 2 MB
// boundaries and asks for transparent huge pages (the system's setting
// "madvise" gives them only to memory that asks). Only the huge pages that are
// touched become resident: a block may be sized generously. Where the kernel
// has no huge page at hand, the block works on small pages just the same.
//
// Thread rules: a block or an arena is used by one thread at a time.
#pragma once

#include <cstddef>
#include <vector>

namespace plat
{

constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;
// Blocks from this size on take huge pages: rounding up to 2 MB then costs
// at most as much again as the block, and saves hundreds of page faults.
constexpr std::size_t kHugeBlockFrom = std::size_t{1} << 20;

// A zero-filled block of at least the size asked for, released with the object.
class CPageBlock
{
public:
    CPageBlock() = default;
    // Throws std::bad_alloc when the kernel gives no memory.
    explicit CPageBlock(std::size_t size);
    ~CPageBlock();
    CPageBlock(CPageBlock&& other) noexcept;
    CPageBlock& operator=(CPageBlock&& other) noexcept;
    CPageBlock(const CPageBlock&) = delete;
    CPageBlock& operator=(const CPageBlock&) = delete;

    // Makes every page of the block resident and writable now, in one call:
    // a block that is filled whole, or read where it is not written yet,
    // then takes no fault for each page. Without the kernel's support the
    // pages come as they are touched, as before.
    void Populate();

    char* Data() const { return m_data; }
    // The usable size: the size asked for, rounded up to whole pages.
    std::size_t Size() const { return m_size; }
    bool Empty() const { return m_data == nullptr; }

private:
    char* m_data = nullptr;
    std::size_t m_size = 0;
};

// Memory handed out piece by piece from page blocks, all of it released at
// once. Blocks grow as the arena fills (from 64 KB, doubling), so a small
// arena stays small and a large one soon takes huge pages; Reserve lets a
// caller that knows its size take one block for all of it, and Adopt lets it
// use memory that is touched already (a file read and done with).
class CPageArena
{
public:
    CPageArena() = default;
    CPageArena(CPageArena&& other) noexcept { Swap(other); }
    CPageArena& operator=(CPageArena&& other) noexcept;
    CPageArena(const CPageArena&) = delete;
    CPageArena& operator=(const CPageArena&) = delete;
    void Swap(CPageArena& other) noexcept;

    // `size` bytes aligned to `align` (a power of two, at most 4096), valid
    // until Clear or the arena's end; zero in a fresh block, not cleared in an
    // adopted one. Throws std::bad_alloc.
    void* Allocate(std::size_t size, std::size_t align);
    // Makes room for `size` more bytes: what the current and adopted blocks
    // have left, then one block for the rest.
    void Reserve(std::size_t size);
    // Takes `block` over; its memory is handed out before a new block's.
    void Adopt(CPageBlock&& block);
    // Releases every block.
    void Clear();
    // The bytes handed out (with their alignment) since the last Clear.
    std::size_t Used() const { return m_used; }

private:
    void NewBlock(std::size_t size);
    void Begin(CPageBlock&& block);

    std::vector<CPageBlock> m_blocks;
    std::vector<CPageBlock> m_waiting; // blocks to begin before a new one, last first
    char* m_at = nullptr;
    char* m_end = nullptr;
    std::size_t m_nextSize = 0;
    std::size_t m_used = 0;
};

} // namespace plat
