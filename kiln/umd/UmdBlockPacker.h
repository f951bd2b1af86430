// Packs the book text of a UMD file into its content blocks: each block of
// 32768 bytes of UTF-16LE text is a zlib stream (level 9) of its own, so the
// blocks are packed on a few threads at once (as many as the machine has idle
// processors, at most four) while the calling thread reads the text block by
// block, packs when it would wait, and writes the packed blocks out in order.
// Only a few blocks are held at any time, and the same output comes out
// whatever the number of threads.
//
// Thread rules: Pack runs its callbacks on the calling thread only, in block
// order; the packing threads see nothing but the units of the blocks.
#pragma once

#include <cstddef>
#include <functional>

class CUmdBlockPacker
{
public:
    // Code units per block.
    static constexpr size_t kUnitsPerBlock = 16384;

    // Gives the next block's units (kUnitsPerBlock, fewer only for the last
    // block) and returns their count.
    using Fill = std::function<size_t(char16_t* units)>;
    // Sees a block's units once it is handed to the packers.
    using Seen = std::function<void(const char16_t* units, size_t count)>;
    // Takes block `index`, packed; false stops the packing.
    using Write = std::function<bool(size_t index, const unsigned char* packed, size_t size)>;

    // How many threads pack `blockCount` blocks: one for a small book or a
    // busy machine, else as many as there are idle processors, at most four.
    static size_t Threads(size_t blockCount);
    // Z_OK when all `blockCount` blocks were packed on `threads` threads (the
    // calling thread one of them) and written; the zlib error of a block that
    // could not be packed, or Z_ERRNO when a write failed (no further block is
    // written then).
    static int Pack(size_t blockCount, size_t threads, const Fill& fill, const Seen& seen,
                    const Write& write);
};
