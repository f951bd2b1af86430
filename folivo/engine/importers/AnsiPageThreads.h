// The work of a narrow text's pages shared out among helper threads: its
// parts are decoded ahead, and each page, once the calling thread has cut
// it, is converted and written; the calling thread only cuts the pages.
//
// The text is cut into parts just after line feeds. In the narrow code pages
// a text is read in here (UTF-8, GB18030, Big5 and the other double-byte
// ones) a line feed byte is never part of another character, nor taken into
// a sequence that does not decode, so the parts decode to what the whole text
// decodes to, character for character, and their substitutions add up to the
// whole text's. A page's file is the same whichever thread converts it.
//
// Thread rules: one thread calls the object; the helpers are its own. A
// bounded number of parts is alive at a time, so that a book of tens of
// megabytes never has a wide copy of the whole.
#pragma once

#include "folivo/engine/importers/ChapterPages.h"
#include "platform/memory/PageBlock.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

namespace importers
{

class AnsiPageThreads final : public PageText
{
public:
    // `helpers` threads share the work (none: it is all done on the calling
    // thread, each part as it is asked for, each page as it is closed).
    // `bytes` must outlive the object.
    AnsiPageThreads(std::string_view bytes, unsigned codePage, unsigned helpers);
    // Waits until every page closed is written.
    ~AnsiPageThreads();
    AnsiPageThreads(const AnsiPageThreads&) = delete;
    AnsiPageThreads& operator=(const AnsiPageThreads&) = delete;

    // The next part's text, valid until the next call; false after the last.
    bool Next(std::wstring_view& text);
    // Bytes substituted in the parts handed out so far.
    size_t Undecodable() const { return m_undecodable; }

    // The open page's text: from the part handed out last, or text that
    // outlives the object.
    void Add(std::wstring_view text) override;
    bool Empty() const override;
    // The open page is to be written to `file`; the next page opens.
    void Close(std::filesystem::path file);
    // Waits until every page closed is written; false when one of them could
    // not be. Nothing may be closed after it.
    bool Finish();

    // Bytes of a part, about: its text stays in a core's cache.
    static constexpr size_t kPartBytes = size_t(64) << 10;

private:
    // A part's text, in memory that serves part after part: a slot of
    // m_slots, or its own for a part too long for one.
    struct Text
    {
        wchar_t* chars = nullptr;
        size_t capacity = 0;
        size_t size = 0;
        std::unique_ptr<wchar_t[]> own;
    };
    struct Part
    {
        std::string_view bytes;
        Text text;
        size_t undecodable = 0;
        int holders = 0; // the calling thread, and the pages with text in it
        bool done = false;
    };
    // A page cut: its text so far converted, the rest still in the parts.
    struct Page
    {
        std::unique_ptr<PageEncoder> encoder;
        std::vector<std::wstring_view> pieces;
        std::vector<size_t> parts; // those holding the pieces, each once
        std::filesystem::path file;
    };

    // A part's text memory, spare or new; under the lock.
    Text Spare();
    void Decode(Part& part);
    // The first part no thread has taken, decoded here; the lock is let go
    // meanwhile.
    void DecodeNext(std::unique_lock<std::mutex>& lock);
    void Write(Page& page, PageBytes& bytes);
    // The open page's pieces converted here, their parts let go.
    void Convert();
    void Open();
    // Under the lock.
    void Let(size_t part);
    void Help();

    unsigned m_codePage;
    bool m_shared = false; // helpers take a share of the work
    std::vector<Part> m_parts;
    size_t m_undecodable = 0;
    size_t m_read = 0;                       // parts handed out
    size_t m_current = static_cast<size_t>(-1); // the part handed out last
    Page m_open;
    PageBytes m_bytes; // the calling thread's, when it writes a page itself

    std::mutex m_mutex;
    std::condition_variable m_changed; // for the calling thread: a part done or let go
    std::condition_variable m_work;    // for the helpers: a page to write, room to decode
    size_t m_claimed = 0;              // parts taken by a thread to decode
    size_t m_alive = 0;                // parts claimed and not let go
    std::vector<Text> m_spareTexts;
    // Slots for the texts of the parts alive, in a huge page when the work
    // is shared: the first touches of the small pages of a few parts' texts
    // would cost more than decoding them. Made before the helpers start.
    plat::CPageBlock m_slots;
    std::vector<std::unique_ptr<PageEncoder>> m_spareEncoders;
    std::deque<Page> m_pages; // closed, waiting for a helper
    bool m_stop = false;
    bool m_writeFailed = false; // under the lock
    std::vector<std::thread> m_helpers;
};

} // namespace importers
