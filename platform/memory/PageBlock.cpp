#include "platform/memory/PageBlock.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>

namespace plat
{

namespace
{

constexpr std::size_t kSmallPage = 4096;
constexpr std::size_t kFirstArenaBlock = std::size_t{64} << 10;
// Doubling stops here; beyond it a block is only as large as asked for.
constexpr std::size_t kLargestArenaStep = std::size_t{64} << 20;

std::size_t RoundUp(std::size_t size, std::size_t unit)
{
    return (size + unit - 1) / unit * unit;
}

void* Map(std::size_t size)
{
    void* at = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED)
        throw std::bad_alloc();
    return at;
}

// `size` (a multiple of 2 MB) on a 2 MB boundary: mapped with a huge page to
// spare, the spare parts given back, so that the mapping holds nothing but
// whole huge pages.
char* MapHuge(std::size_t size)
{
    auto* at = static_cast<char*>(Map(size + kHugePageBytes));
    const auto address = reinterpret_cast<std::uintptr_t>(at);
    const std::size_t head = RoundUp(address, kHugePageBytes) - address;
    if (head)
        ::munmap(at, head);
    if (kHugePageBytes - head)
        ::munmap(at + head + size, kHugePageBytes - head);
    at += head;
    // Advice only: without it (or without huge pages to give) the block still works.
    ::madvise(at, size, MADV_HUGEPAGE);
    return at;
}

} // namespace

CPageBlock::CPageBlock(std::size_t size)
{
    if (size == 0)
        return;
    if (size >= kHugeBlockFrom)
    {
        m_size = RoundUp(size, kHugePageBytes);
        m_data = MapHuge(m_size);
    }
    else
    {
        m_size = RoundUp(size, kSmallPage);
        m_data = static_cast<char*>(Map(m_size));
    }
}

void CPageBlock::Populate()
{
#ifdef MADV_POPULATE_WRITE
    if (m_data)
        ::madvise(m_data, m_size, MADV_POPULATE_WRITE);
#endif
}

CPageBlock::~CPageBlock()
{
    if (m_data)
        ::munmap(m_data, m_size);
}

CPageBlock::CPageBlock(CPageBlock&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0))
{
}

CPageBlock& CPageBlock::operator=(CPageBlock&& other) noexcept
{
    CPageBlock gone(std::move(*this));
    std::swap(m_data, other.m_data);
    std::swap(m_size, other.m_size);
    return *this;
}

CPageArena& CPageArena::operator=(CPageArena&& other) noexcept
{
    CPageArena gone(std::move(*this));
    Swap(other);
    return *this;
}

void CPageArena::Swap(CPageArena& other) noexcept
{
    m_blocks.swap(other.m_blocks);
    m_waiting.swap(other.m_waiting);
    std::swap(m_at, other.m_at);
    std::swap(m_end, other.m_end);
    std::swap(m_nextSize, other.m_nextSize);
    std::swap(m_used, other.m_used);
}

void CPageArena::Begin(CPageBlock&& block)
{
    m_blocks.reserve(m_blocks.size() + 1); // so that a throw leaves the block unmapped
    m_at = block.Data();
    m_end = block.Data() + block.Size();
    m_blocks.push_back(std::move(block));
}

void CPageArena::NewBlock(std::size_t size)
{
    // A block waiting to be begun comes first when the piece fits it.
    if (!m_waiting.empty() && m_waiting.back().Size() >= size)
    {
        CPageBlock waiting = std::move(m_waiting.back());
        m_waiting.pop_back();
        Begin(std::move(waiting));
        return;
    }
    Begin(CPageBlock(size));
}

void* CPageArena::Allocate(std::size_t size, std::size_t align)
{
    const auto at = reinterpret_cast<std::uintptr_t>(m_at);
    std::uintptr_t aligned = RoundUp(at, align);
    if (!m_at || aligned + size > reinterpret_cast<std::uintptr_t>(m_end))
    {
        // The rest of the current block stays unused; untouched pages cost nothing.
        if (!m_waiting.empty() && m_waiting.back().Size() >= size)
            NewBlock(size);
        else
        {
            m_nextSize =
                m_nextSize ? std::min(m_nextSize * 2, kLargestArenaStep) : kFirstArenaBlock;
            NewBlock(std::max(m_nextSize, size));
        }
        aligned = reinterpret_cast<std::uintptr_t>(m_at); // a block begins on a page
    }
    m_used += aligned - reinterpret_cast<std::uintptr_t>(m_at) + size;
    m_at = reinterpret_cast<char*>(aligned + size);
    return reinterpret_cast<void*>(aligned);
}

void CPageArena::Reserve(std::size_t size)
{
    std::size_t room = m_at ? static_cast<std::size_t>(m_end - m_at) : 0;
    for (const CPageBlock& block : m_waiting)
        room += block.Size();
    if (room >= size)
        return;
    const std::size_t rest = std::max(size - room, kFirstArenaBlock);
    m_waiting.insert(m_waiting.begin(), CPageBlock(rest)); // begun after the others
    m_nextSize = std::max(m_nextSize, std::min(rest, kLargestArenaStep));
}

void CPageArena::Adopt(CPageBlock&& block)
{
    if (!block.Empty())
        m_waiting.push_back(std::move(block));
}

void CPageArena::Clear()
{
    CPageArena emptied;
    Swap(emptied);
}

} // namespace plat
