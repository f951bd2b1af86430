/*
 * Stores entries in fixed blocks taken from an arena and finds them by number. Add fills a slot
 * and files its pointer either in a directly indexed table or in a map for far numbers; Get and
 * Remove look in both. Removed slots are reused, while text bytes stay in the arena until Clear or
 * destruction releases everything together.
 */
#include "folivo/engine/CatalogueEntryTable.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/codepage/CodePage.h"

CatalogueEntry* CCatalogueEntryTable::Get(int id) const
{
    if (id <= 0)
        return nullptr;
    if (static_cast<size_t>(id) < ByIdSlots())
        if (CatalogueEntry* entry = ById()[id])
            return entry;
    // GrowById does not move entries out of the map, so a number now within the table may still be
    // found only here.
    if (m_farIds.empty())
        return nullptr;
    auto it = m_farIds.find(id);
    return it == m_farIds.end() ? nullptr : it->second;
}

CCatalogueEntryTable::~CCatalogueEntryTable()
{
    // The store releases the memory; the entries' own parts go here.
    for (size_t b = 0; b < m_blocks.size(); ++b)
    {
        // Only the last block can be partly filled. Slots on the free list hold a blank entry, so
        // they are destroyed like the others.
        const size_t made = b + 1 == m_blocks.size() ? m_blockUsed : kBlockEntries;
        for (size_t i = 0; i < made; ++i)
            m_blocks[b][i].~CatalogueEntry();
    }
}

void CCatalogueEntryTable::Swap(CCatalogueEntryTable& other) noexcept
{
    m_store.Swap(other.m_store);
    m_viewed.swap(other.m_viewed);
    std::swap(m_textBytes, other.m_textBytes);
    m_blocks.swap(other.m_blocks);
    // The fill count must travel with the blocks, because the destructor uses it to tell which
    // slots were constructed.
    std::swap(m_blockUsed, other.m_blockUsed);
    m_free.swap(other.m_free);
    std::swap(m_byId, other.m_byId);
    m_farIds.swap(other.m_farIds);
    std::swap(m_size, other.m_size);
}

void CCatalogueEntryTable::Reserve(size_t entries, size_t textBytes, int highestId)
{
    // Rounds up and adds a spare block: 300 entries give 2 + 1 = 3 blocks.
    const size_t blocks = (entries + kBlockEntries - 1) / kBlockEntries + 1;
    m_store.Reserve(blocks * kBlockEntries * sizeof(CatalogueEntry) + textBytes);
    if (highestId > 0)
    {
        // Caps the table by the count: in an empty catalogue, 300 entries with a highest number of
        // 1000000000 reserve 1624 slots.
        const size_t dense = 2 * (static_cast<size_t>(m_size) + entries) + 1024;
        GrowById(std::min(static_cast<size_t>(highestId) + 1, dense));
    }
}

void CCatalogueEntryTable::GrowById(size_t slots)
{
    if (slots <= ByIdSlots())
        return;
    plat::CPageBlock grown(slots * sizeof(CatalogueEntry*));
    // Every slot is read (is the number taken?) and then written as the
    // entries come: resident at once, rather than two faults a page.
    grown.Populate();
    // Copies the old pointers to the same indexes; the slots beyond them stay null.
    if (!m_byId.Empty())
        std::memcpy(grown.Data(), m_byId.Data(), m_byId.Size());
    m_byId = std::move(grown);
}

CEntryText CCatalogueEntryTable::Keep(std::string_view utf8)
{
    if (utf8.empty())
        return {};
    auto* at = static_cast<char*>(m_store.Allocate(utf8.size(), 1));
    std::memcpy(at, utf8.data(), utf8.size());
    m_textBytes += utf8.size();
    return CEntryText({at, utf8.size()});
}

CEntryText CCatalogueEntryTable::Keep(std::wstring_view text)
{
    const size_t length = plat::Utf8Length(text);
    if (length == 0)
        return {};
    auto* at = static_cast<char*>(m_store.Allocate(length, 1));
    plat::EncodeUtf8(text, length, at);
    m_textBytes += length;
    return CEntryText({at, length});
}

CEntryText CCatalogueEntryTable::View(std::string_view utf8)
{
    // Counts the bytes without copying them, so their memory has to be handed to KeepTexts to
    // outlive the task file.
    m_textBytes += utf8.size();
    return CEntryText(utf8);
}

void CCatalogueEntryTable::KeepTexts(plat::CPageArena&& texts)
{
    m_viewed.reserve(m_viewed.size() + 1);
    m_viewed.push_back(std::move(texts));
}

CatalogueEntry* CCatalogueEntryTable::Add(CatalogueEntry&& entry)
{
    CatalogueEntry* slot = nullptr;
    if (!m_free.empty())
    {
        // A freed slot still holds a constructed entry, so it is assigned to, whereas a fresh slot
        // needs placement new.
        slot = m_free.back();
        m_free.pop_back();
        *slot = std::move(entry);
    }
    else
    {
        if (m_blockUsed == kBlockEntries)
        {
            // Room first, so that the block taken is never lost to a throw.
            if (m_blocks.size() == m_blocks.capacity())
                m_blocks.reserve(std::max<size_t>(16, 2 * m_blocks.size()));
            m_blocks.push_back(static_cast<CatalogueEntry*>(m_store.Allocate(
                kBlockEntries * sizeof(CatalogueEntry), alignof(CatalogueEntry))));
            // The count starts at kBlockEntries, which makes the very first Add take a block too.
            m_blockUsed = 0;
        }
        slot = new (&m_blocks.back()[m_blockUsed]) CatalogueEntry(std::move(entry));
        ++m_blockUsed;
    }
    const auto id = static_cast<size_t>(slot->id);
    // The table grows to numbers near the count; a number far above it (a
    // task file may bring any number up to kMaxEntryId) would cost a table
    // sized by that number.
    const size_t dense = 2 * static_cast<size_t>(m_size) + 1024;
    if (id < ByIdSlots() || id <= dense)
    {
        // Growing by at least half keeps rising numbers from copying the table on each Add.
        if (id >= ByIdSlots())
            GrowById(std::max(id + 1, ByIdSlots() + ByIdSlots() / 2));
        ById()[id] = slot;
    }
    else
        m_farIds.emplace(slot->id, slot);
    ++m_size;
    return slot;
}

void CCatalogueEntryTable::Remove(int id)
{
    CatalogueEntry* entry = Get(id);
    if (!entry)
        return;
    // The pointer comparison tells which of the two places holds the entry, so only that one is
    // cleared.
    if (static_cast<size_t>(id) < ByIdSlots() && ById()[id] == entry)
        ById()[id] = nullptr;
    else
        m_farIds.erase(id);
    *entry = CatalogueEntry();
    // The slot is blanked before it is listed, which drops its child list; pointers to the removed
    // entry must not be used any more, as the next Add may fill it.
    m_free.push_back(entry);
    --m_size;
}

void CCatalogueEntryTable::Clear()
{
    CCatalogueEntryTable emptied;
    // The old contents move into the local table, whose destructor ends them on return, and this
    // table is left as newly made. Text views taken earlier end with it.
    Swap(emptied);
}
