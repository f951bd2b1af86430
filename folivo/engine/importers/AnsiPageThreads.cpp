#include "folivo/engine/importers/AnsiPageThreads.h"

#include "platform/codepage/CodePage.h"
#include "platform/fs/WriteAll.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <system_error>

namespace importers
{

namespace
{

// Parts decoded and not yet let go, at most: enough for a page being cut,
// a few being written and a few decoded ahead, a few megabytes of text.
constexpr size_t kMostAlive = 12;
// Characters of a part's own text memory, made when a part needs it: most
// parts fit (a byte gives at most a character), so that it is seldom made
// again.
constexpr size_t kOwnChars = 2 * AnsiPageThreads::kPartBytes;
// The parts' shared text memory: one huge page, in slots that hold a part
// of double-byte text (a part of 64 KB gives 32,000 to 45,000 characters of
// Chinese); a part that gives more goes on in memory of its own. The huge
// page takes no more memory than the small pages of as many parts would.
constexpr size_t kSlotChars = AnsiPageThreads::kPartBytes;
constexpr size_t kSlots = plat::kHugePageBytes / (kSlotChars * sizeof(wchar_t));
static_assert(kSlots > 0 && kSlots <= kMostAlive);
// Parts an open page holds at most: a page that spans more (a text of
// hardly anything but line feeds) is converted as it is cut.
constexpr size_t kMostOpenParts = kMostAlive / 2;

} // namespace

AnsiPageThreads::AnsiPageThreads(std::string_view bytes, unsigned codePage, unsigned helpers)
    : m_codePage(codePage)
{
    while (!bytes.empty())
    {
        size_t cut = bytes.size();
        if (cut > kPartBytes)
        {
            const void* feed = std::memchr(bytes.data() + kPartBytes, '\n', cut - kPartBytes);
            if (feed)
                cut = static_cast<size_t>(static_cast<const char*>(feed) - bytes.data()) + 1;
        }
        m_parts.push_back({bytes.substr(0, cut), {}, 0, 0, false});
        bytes.remove_prefix(cut);
    }
    // A short text is not worth a thread.
    helpers = static_cast<unsigned>(std::min<size_t>(helpers, m_parts.size() / 4));
    m_shared = helpers > 0;
    if (m_shared)
    {
        try
        {
            m_slots = plat::CPageBlock(plat::kHugePageBytes);
            for (size_t slot = 0; slot < kSlots; ++slot)
                m_spareTexts.push_back(
                    {reinterpret_cast<wchar_t*>(m_slots.Data()) + slot * kSlotChars, kSlotChars, 0, {}});
        }
        catch (const std::bad_alloc&)
        {
            // Each part takes memory of its own as it is decoded.
        }
    }
    for (unsigned h = 0; h < helpers; ++h)
    {
        try
        {
            m_helpers.emplace_back([this] { Help(); });
        }
        catch (const std::system_error&)
        {
            break; // fewer helpers: those there are do the work
        }
    }
    if (m_helpers.empty())
        m_shared = false; // none started: the work is all done here
    Open();
}

AnsiPageThreads::~AnsiPageThreads()
{
    Finish();
}

bool AnsiPageThreads::Finish()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_work.notify_all();
    for (std::thread& helper : m_helpers)
        helper.join();
    m_helpers.clear();
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_writeFailed;
}

AnsiPageThreads::Text AnsiPageThreads::Spare()
{
    if (m_spareTexts.empty())
        return {};
    Text text = std::move(m_spareTexts.back());
    m_spareTexts.pop_back();
    return text;
}

void AnsiPageThreads::Decode(Part& part)
{
    plat::PieceDecoder decoder(part.bytes, m_codePage);
    Text& text = part.text;
    // A byte gives at most a character: memory of the part's own is made
    // that large at once, and the loop only guards against a code page that
    // would give more. A part that outgrows a slot goes on in memory of its
    // own, kept while the part's text serves part after part: memory given
    // back to the system costs every thread of the process a pause.
    const size_t need = part.bytes.size() + plat::PieceDecoder::kLeastPieceCapacity;
    auto grow = [&text](size_t capacity)
    {
        std::unique_ptr<wchar_t[]> more(new wchar_t[capacity]);
        std::copy_n(text.chars, text.size, more.get());
        text.own = std::move(more);
        text.chars = text.own.get();
        text.capacity = capacity;
    };
    text.size = 0;
    if (!text.chars || (text.own && text.capacity < need))
        grow(std::max(need, kOwnChars));
    while (const size_t got = decoder.Next(text.chars + text.size, text.capacity - text.size))
    {
        text.size += got;
        if (text.capacity - text.size < plat::PieceDecoder::kLeastPieceCapacity)
            grow(std::max(need, 2 * text.capacity));
    }
    part.undecodable = decoder.Undecodable();
}

void AnsiPageThreads::DecodeNext(std::unique_lock<std::mutex>& lock)
{
    Part& part = m_parts[m_claimed++];
    ++m_alive;
    part.text = Spare();
    lock.unlock();
    Decode(part);
    lock.lock();
    part.done = true;
}

bool AnsiPageThreads::Next(std::wstring_view& text)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_current != static_cast<size_t>(-1))
    {
        Let(m_current);
        m_current = static_cast<size_t>(-1);
    }
    if (m_read == m_parts.size())
        return false;
    const size_t index = m_read++;
    Part& part = m_parts[index];
    while (!part.done)
    {
        // No helper has got to it: it is decoded here, once there is room.
        if (m_claimed == index && (m_alive < kMostAlive || !m_shared))
        {
            DecodeNext(lock);
            break;
        }
        m_changed.wait(lock);
    }
    ++part.holders;
    m_current = index;
    m_undecodable += part.undecodable;
    text = {part.text.chars, part.text.size};
    return true;
}

void AnsiPageThreads::Let(size_t index)
{
    Part& part = m_parts[index];
    if (--part.holders > 0)
        return;
    m_spareTexts.push_back(std::move(part.text));
    --m_alive;
    if (m_shared)
    {
        m_work.notify_one();
        m_changed.notify_one();
    }
}

void AnsiPageThreads::Add(std::wstring_view text)
{
    if (text.empty())
        return;
    if (!m_shared)
    {
        m_open.encoder->Add(text);
        return;
    }
    if (m_current != static_cast<size_t>(-1) &&
        (m_open.parts.empty() || m_open.parts.back() != m_current))
    {
        if (m_open.parts.size() == kMostOpenParts)
            Convert();
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_parts[m_current].holders;
        m_open.parts.push_back(m_current);
    }
    m_open.pieces.push_back(text);
}

bool AnsiPageThreads::Empty() const
{
    return m_open.pieces.empty() && m_open.encoder->Empty();
}

void AnsiPageThreads::Convert()
{
    for (std::wstring_view piece : m_open.pieces)
        m_open.encoder->Add(piece);
    m_open.pieces.clear();
    std::lock_guard<std::mutex> lock(m_mutex);
    for (size_t part : m_open.parts)
        Let(part);
    m_open.parts.clear();
}

void AnsiPageThreads::Close(std::filesystem::path file)
{
    m_open.file = std::move(file);
    if (!m_shared)
    {
        Write(m_open, m_bytes);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pages.push_back(std::move(m_open));
    }
    m_work.notify_one();
    Open();
}

void AnsiPageThreads::Open()
{
    m_open.pieces.clear();
    m_open.parts.clear();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_spareEncoders.empty())
        {
            m_open.encoder = std::move(m_spareEncoders.back());
            m_spareEncoders.pop_back();
            return;
        }
    }
    m_open.encoder = std::make_unique<PageEncoder>();
}

void AnsiPageThreads::Write(Page& page, PageBytes& bytes)
{
    // A page still in pieces is made in the writer's memory, which the pages
    // before have grown: the encoders waiting keep none of their own.
    if (page.encoder->Empty())
        page.encoder->Borrow(bytes);
    for (std::wstring_view piece : page.pieces)
        page.encoder->Add(piece);
    page.encoder->Take(bytes);
    if (!plat::WriteFileBytes(page.file, bytes.View()))
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_writeFailed = true;
    }
}

void AnsiPageThreads::Help()
{
    PageBytes bytes;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;)
    {
        // Pages first: they let parts go.
        if (!m_pages.empty())
        {
            Page page = std::move(m_pages.front());
            m_pages.pop_front();
            lock.unlock();
            Write(page, bytes);
            lock.lock();
            for (size_t part : page.parts)
                Let(part);
            m_spareEncoders.push_back(std::move(page.encoder));
            continue;
        }
        if (m_stop)
            return;
        if (m_claimed < m_parts.size() && m_alive < kMostAlive)
        {
            DecodeNext(lock);
            m_changed.notify_one();
            continue;
        }
        m_work.wait(lock);
    }
}

} // namespace importers
