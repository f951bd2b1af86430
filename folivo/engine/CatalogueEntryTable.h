// Where the catalogue's entries live (CCatalogue holds one table).
//
// Thread rule: as the catalogue's (the UI thread only).
#pragma once

#include <cstddef>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "folivo/engine/CatalogueEntry.h"
#include "platform/memory/PageBlock.h"

// The entries by number, kept with their texts in page blocks of their
// own (no allocation per entry) and found through a table indexed by
// number; numbers far above the count (from someone else's task file) go
// into a map instead. Addresses stay valid while the entry lives.
class CCatalogueEntryTable
{
public:
    CCatalogueEntryTable() = default;
    CCatalogueEntryTable(CCatalogueEntryTable&& other) noexcept { Swap(other); }
    CCatalogueEntryTable& operator=(CCatalogueEntryTable&&) = delete;
    ~CCatalogueEntryTable();
    void Swap(CCatalogueEntryTable& other) noexcept;

    CatalogueEntry* Get(int id) const;
    // Takes the entry over under entry.id, which must be free and above 0.
    CatalogueEntry* Add(CatalogueEntry&& entry);
    void Remove(int id);
    void Clear();
    int Size() const { return m_size; }
    // The bytes of the texts kept, as UTF-8.
    size_t TextSize() const { return m_textBytes; }
    // Room for `entries` more entries with `textBytes` of text, and
    // numbers up to `highestId`, taken at once (a catalogue loaded whole).
    void Reserve(size_t entries, size_t textBytes, int highestId);
    // A text kept in the blocks. Kept bytes never change: those of a
    // text replaced or of an entry removed stay until the table is
    // cleared (a copy of an entry reads its texts as they were).
    CEntryText Keep(std::string_view utf8);
    CEntryText Keep(std::wstring_view text);
    // A text in memory the table keeps (KeepTexts), taken as it is.
    CEntryText View(std::string_view utf8);
    // Memory of texts that entries view; it goes when the table is cleared.
    void KeepTexts(plat::CPageArena&& texts);
    // Memory for the entries and texts to come.
    void Adopt(plat::CPageBlock&& block) { m_store.Adopt(std::move(block)); }

private:
    static constexpr size_t kBlockEntries = 256;
    plat::CPageArena m_store;               // the entries and their texts
    std::vector<plat::CPageArena> m_viewed; // texts kept where a task file had them
    size_t m_textBytes = 0;
    std::vector<CatalogueEntry*> m_blocks;  // of kBlockEntries entries each
    size_t m_blockUsed = kBlockEntries;     // entries made in the last block
    std::vector<CatalogueEntry*> m_free;
    // Entries by number, null where there is none: zero-filled page
    // memory, so that a large table takes huge pages and needs no clearing.
    CatalogueEntry** ById() const { return reinterpret_cast<CatalogueEntry**>(m_byId.Data()); }
    size_t ByIdSlots() const { return m_byId.Size() / sizeof(CatalogueEntry*); }
    void GrowById(size_t slots);
    plat::CPageBlock m_byId;
    std::unordered_map<int, CatalogueEntry*> m_farIds;
    int m_size = 0;
};
