#include "kiln/umd/UmdBlockPacker.h"

#include "platform/thread/IdleProcessors.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <bit>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace
{

// Threads that pack the blocks of one book at most, the calling thread included.
constexpr unsigned kMaxPackThreads = 4;
constexpr size_t kBlockBytes = 2 * CUmdBlockPacker::kUnitsPerBlock;

// One zlib level-9 stream for a packing thread, reset for each block: every
// block is a stream of its own all the same, and the compressor's memory is
// set up once per thread instead of once per block.
class BlockDeflater
{
public:
    BlockDeflater() { m_ready = deflateInit(&m_zs, 9) == Z_OK; }
    ~BlockDeflater()
    {
        if (m_ready)
            deflateEnd(&m_zs);
    }
    BlockDeflater(const BlockDeflater&) = delete;
    BlockDeflater& operator=(const BlockDeflater&) = delete;

    // `output` holds deflateBound of a whole block.
    int Pack(const unsigned char* input, size_t length, unsigned char* output, size_t capacity,
             size_t& size)
    {
        size = 0;
        if (!m_ready)
            return Z_MEM_ERROR;
        deflateReset(&m_zs);
        m_zs.next_in = const_cast<Bytef*>(input);
        m_zs.avail_in = static_cast<uInt>(length);
        m_zs.next_out = output;
        m_zs.avail_out = static_cast<uInt>(capacity);
        const int rc = deflate(&m_zs, Z_FINISH);
        if (rc != Z_STREAM_END)
            return rc == Z_OK ? Z_BUF_ERROR : rc;
        size = m_zs.total_out;
        return Z_OK;
    }

private:
    z_stream m_zs{};
    bool m_ready = false;
};

// A block on its way: its units, then its packed bytes.
struct Slot
{
    std::unique_ptr<char16_t[]> units;
    size_t count = 0;
    std::unique_ptr<unsigned char[]> packed;
    size_t size = 0;
    int code = Z_OK;
    bool done = false; // guarded by the packer's lock
};

class Packer
{
public:
    Packer(size_t slots, size_t capacity) : m_capacity(capacity), m_slots(slots)
    {
        for (Slot& slot : m_slots)
        {
            // Not zeroed: every byte read is written first.
            slot.units.reset(new char16_t[CUmdBlockPacker::kUnitsPerBlock]);
            slot.packed.reset(new unsigned char[capacity]);
        }
    }

    Slot& SlotOf(size_t block) { return m_slots[block % m_slots.size()]; }

    // The calling thread hands block `block` (filled) to the packers.
    void Publish(size_t block)
    {
        {
            std::lock_guard lock(m_lock);
            SlotOf(block).done = false;
            m_published = block + 1;
        }
        m_work.notify_one();
    }

    // Waits until `block` is packed, packing waiting blocks meanwhile.
    Slot& Wait(size_t block, std::optional<BlockDeflater>& deflater)
    {
        std::unique_lock lock(m_lock);
        while (!SlotOf(block).done)
        {
            if (m_taken < m_published)
            {
                if (!deflater)
                    deflater.emplace();
                PackOne(lock, *deflater);
                continue;
            }
            m_finished.wait(lock);
        }
        return SlotOf(block);
    }

    void Work()
    {
        BlockDeflater deflater;
        std::unique_lock lock(m_lock);
        for (;;)
        {
            m_work.wait(lock, [&] { return m_stop || m_taken < m_published; });
            if (m_stop)
                return;
            PackOne(lock, deflater);
        }
    }

    void Stop()
    {
        {
            std::lock_guard lock(m_lock);
            m_stop = true;
        }
        m_work.notify_all();
    }

private:
    // Takes the next published block and packs it with the lock released.
    void PackOne(std::unique_lock<std::mutex>& lock, BlockDeflater& deflater)
    {
        const size_t block = m_taken++;
        Slot& slot = SlotOf(block);
        lock.unlock();
        const unsigned char* input = reinterpret_cast<const unsigned char*>(slot.units.get());
        std::unique_ptr<unsigned char[]> swapped;
        if constexpr (std::endian::native != std::endian::little)
        {
            swapped.reset(new unsigned char[2 * slot.count]);
            for (size_t i = 0; i < slot.count; i++)
            {
                swapped[2 * i] = static_cast<unsigned char>(slot.units[i] & 0xFF);
                swapped[2 * i + 1] = static_cast<unsigned char>(slot.units[i] >> 8);
            }
            input = swapped.get();
        }
        slot.code = deflater.Pack(input, 2 * slot.count, slot.packed.get(), m_capacity, slot.size);
        lock.lock();
        slot.done = true;
        m_finished.notify_one();
    }

    const size_t m_capacity;
    std::vector<Slot> m_slots;
    std::mutex m_lock;
    std::condition_variable m_work;
    std::condition_variable m_finished;
    size_t m_published = 0;
    size_t m_taken = 0;
    bool m_stop = false;
};

} // namespace

size_t CUmdBlockPacker::Threads(size_t blockCount)
{
    return std::max<size_t>(1,
                            std::min({blockCount / 4, size_t{kMaxPackThreads}, plat::IdleProcessors()}));
}

int CUmdBlockPacker::Pack(size_t blockCount, size_t threads, const Fill& fill, const Seen& seen,
                          const Write& write)
{
    if (blockCount == 0)
        return Z_OK;
    threads = std::max<size_t>(threads, 1);
    // Enough blocks in flight that no packing thread waits for the reader or
    // the writer, and few enough that memory stays small.
    const size_t slots = threads == 1 ? 1 : 2 * threads;
    Packer packer(slots, compressBound(kBlockBytes));

    // Stops and joins the packing threads however Pack is left.
    struct Helpers
    {
        Packer& packer;
        std::vector<std::thread> threads;
        ~Helpers()
        {
            packer.Stop();
            for (std::thread& thread : threads)
                thread.join();
        }
    } helpers{packer, {}};
    for (size_t i = 1; i < threads; i++)
    {
        try
        {
            helpers.threads.emplace_back([&packer] { packer.Work(); });
        }
        catch (const std::system_error&)
        {
            break; // the calling thread packs what the others do not
        }
    }

    std::optional<BlockDeflater> deflater;
    int result = Z_OK;
    // Writes block `block` once it is packed; false after a failure.
    auto drain = [&](size_t block)
    {
        const Slot& slot = packer.Wait(block, deflater);
        if (slot.code != Z_OK)
            result = slot.code;
        else if (!write(block, slot.packed.get(), slot.size))
            result = Z_ERRNO;
        return result == Z_OK;
    };
    size_t written = 0;
    for (size_t block = 0; block < blockCount && result == Z_OK; block++)
    {
        if (block >= slots && !drain(written++))
            break;
        Slot& slot = packer.SlotOf(block);
        slot.count = fill(slot.units.get());
        packer.Publish(block);
        seen(slot.units.get(), slot.count);
    }
    while (result == Z_OK && written < blockCount)
        drain(written++);
    return result;
}
