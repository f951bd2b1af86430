// Page blocks and the arena built on them.
#include "platform/memory/PageBlock.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace
{

std::uintptr_t Address(const void* at)
{
    return reinterpret_cast<std::uintptr_t>(at);
}

} // namespace

// The cases sit on both sides of each limit: one byte under 1 MB rounds up to 1 MB of small pages,
// while 1 MB itself becomes a whole 2 MB huge page.
TEST(PageBlock, SizesAreWholePagesAndLargeBlocksLieOnHugePages)
{
    struct Case
    {
        std::size_t asked;
        std::size_t size;
        std::size_t boundary;
    };
    const Case cases[] = {
        {1, 4096, 4096},
        {4096, 4096, 4096},
        {4097, 8192, 4096},
        {plat::kHugeBlockFrom - 1, plat::kHugeBlockFrom, 4096},
        {plat::kHugeBlockFrom, plat::kHugePageBytes, plat::kHugePageBytes},
        {plat::kHugePageBytes + 1, 2 * plat::kHugePageBytes, plat::kHugePageBytes},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.asked);
        plat::CPageBlock block(c.asked);
        ASSERT_FALSE(block.Empty());
        EXPECT_EQ(block.Size(), c.size);
        EXPECT_EQ(Address(block.Data()) % c.boundary, 0u);
        // Fresh pages are zero, and the whole block can be written.
        EXPECT_EQ(block.Data()[0], 0);
        EXPECT_EQ(block.Data()[block.Size() - 1], 0);
        std::memset(block.Data(), 0x5A, block.Size());
    }
    EXPECT_TRUE(plat::CPageBlock(0).Empty());
}

TEST(PageBlock, MovedBlocksKeepTheirMemory)
{
    plat::CPageBlock a(100);
    char* data = a.Data();
    data[0] = 'x';
    plat::CPageBlock b(std::move(a));
    EXPECT_TRUE(a.Empty());
    EXPECT_EQ(b.Data(), data);
    // This block owns a page of its own, so the assignment has memory to release before it takes
    // over the other's.
    plat::CPageBlock c(50);
    c = std::move(b);
    EXPECT_EQ(c.Data(), data);
    EXPECT_EQ(c.Data()[0], 'x');
}

TEST(PageBlock, APopulatedBlockIsResidentAndZero)
{
    // 80 KB stays below kHugeBlockFrom: with a huge page, one touch could make many of the counted
    // pages resident at once.
    plat::CPageBlock block(std::size_t{20} * 4096);
    const std::size_t pages = block.Size() / 4096;
    std::vector<unsigned char> resident(pages);
    // mincore fills one byte for each page; its lowest bit says whether the page is resident.
    ASSERT_EQ(::mincore(block.Data(), block.Size(), resident.data()), 0);
    EXPECT_EQ(resident[pages / 2] & 1, 0) << "a fresh block takes its pages as they are touched";
    // The expectations below need MADV_POPULATE_WRITE in both headers and kernel, as Populate has
    // no other means.
    block.Populate();
    ASSERT_EQ(::mincore(block.Data(), block.Size(), resident.data()), 0);
    for (std::size_t p = 0; p < pages; ++p)
        EXPECT_EQ(resident[p] & 1, 1) << p;
    for (std::size_t i = 0; i < block.Size(); i += 512)
        ASSERT_EQ(block.Data()[i], 0) << i;
    plat::CPageBlock().Populate(); // an empty block has nothing to populate
}

TEST(PageArena, PiecesAreAlignedApartAndKeptUntilCleared)
{
    plat::CPageArena arena;
    std::vector<std::pair<char*, std::size_t>> pieces;
    // Sizes and alignments mixed, far more than one block, and one piece
    // larger than any block so far.
    for (std::size_t i = 0; i < 20000; ++i)
    {
        const std::size_t align = std::size_t{1} << (i % 7);
        // Sizes run from 1 to 300 bytes. The 3 MB piece exceeds the step that doubling has
        // reached, so its block is sized by the piece.
        const std::size_t size = i == 5000 ? (std::size_t{3} << 20) : 1 + (i * 37) % 300;
        auto* at = static_cast<char*>(arena.Allocate(size, align));
        ASSERT_EQ(Address(at) % align, 0u) << i;
        // Neighbouring pieces get different bytes, so an overlap shows at a first or last byte
        // when all are read back after the final allocation.
        std::memset(at, static_cast<int>(i & 0xFF), size);
        pieces.emplace_back(at, size);
    }
    for (std::size_t i = 0; i < pieces.size(); ++i)
    {
        const auto [at, size] = pieces[i];
        ASSERT_EQ(static_cast<unsigned char>(at[0]), i & 0xFF) << i;
        ASSERT_EQ(static_cast<unsigned char>(at[size - 1]), i & 0xFF) << i;
    }
    EXPECT_GE(arena.Used(), std::size_t{3} << 20);
    arena.Clear();
    EXPECT_EQ(arena.Used(), 0u);
    // Clear leaves the arena as new, and the next piece begins again with a 64 KB block.
    EXPECT_NE(arena.Allocate(8, 8), nullptr);
}

TEST(PageArena, ReservedAndAdoptedRoomIsUsedBeforeANewBlock)
{
    // What the current block has left, an adopted block (its bytes as they
    // were), then one block for the rest: at most three blocks for all of it.
    plat::CPageArena arena;
    // Opens the first 64 KB block and leaves 65526 bytes of it as the current block's room.
    arena.Allocate(10, 1);
    plat::CPageBlock adopted(std::size_t{3} << 20);
    std::memset(adopted.Data(), 'a', adopted.Size());
    // Noted before the move, which empties the block object.
    const char* adoptedAt = adopted.Data();
    const std::size_t adoptedSize = adopted.Size();
    arena.Adopt(std::move(adopted));
    const std::size_t size = std::size_t{7} << 20;
    // The adopted 3 MB were rounded up to 4 MB, so 7340032 - 65526 - 4194304 = 3080202 bytes are
    // lacking. They get one block, queued at the front of the waiting list; the adopted block at
    // its back is begun first.
    arena.Reserve(size);
    std::vector<std::uintptr_t> starts;
    std::uintptr_t previous = 0;
    bool usedAdopted = false;
    // Stops 64 KB short of the reserve, because a piece never spans two blocks and the tail of
    // each may go unused.
    for (std::size_t used = 0; used + 4096 <= size - 64 * 1024; used += 4096)
    {
        auto* at = static_cast<char*>(arena.Allocate(4096, 64));
        // A piece that does not follow the one before it starts a new run. Blocks that happen to
        // lie side by side count as one run, hence "at most three" below.
        if (Address(at) != previous + 4096)
            starts.push_back(Address(at));
        previous = Address(at);
        if (Address(at) >= Address(adoptedAt) && Address(at) < Address(adoptedAt) + adoptedSize)
        {
            ASSERT_TRUE(usedAdopted || at == adoptedAt) << "taken from its start";
            usedAdopted = true;
            // Adopted memory is handed out uncleared, so the old bytes still show.
            EXPECT_EQ(at[0], 'a');
        }
    }
    EXPECT_TRUE(usedAdopted);
    EXPECT_LE(starts.size(), 3u);
    EXPECT_EQ(starts.back() % plat::kHugePageBytes, 0u) << "a large block lies on huge pages";
}

TEST(PageArena, SwappedAndMovedArenasKeepTheirPieces)
{
    plat::CPageArena a;
    auto* piece = static_cast<char*>(a.Allocate(16, 8));
    std::memcpy(piece, "kept", 5);
    plat::CPageArena b(std::move(a));
    EXPECT_EQ(a.Used(), 0u);
    EXPECT_STREQ(piece, "kept");
    plat::CPageArena c;
    // Gives the target a block and a count of its own; the move must replace both, so Used ends at
    // 16, not 17.
    c.Allocate(1, 1);
    c = std::move(b);
    EXPECT_STREQ(piece, "kept");
    EXPECT_EQ(c.Used(), 16u);
}
