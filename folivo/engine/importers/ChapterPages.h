// Chapter text into page files, and a narrow text cut into pages as it is
// decoded, for the text and JAR importers.
//
// A page file holds the chapter's text alone, as UTF-16LE with a byte-order
// mark: a lone "\r" becomes "\r\n" (LineEndMender), "\r\n\r\n" becomes
// "\r\n" (one pass from the left), then "\r\n \r\n"
// becomes "\r\n", the text's markup characters become references (so that a
// text stays text in its page), and every "\n" becomes "\r\n<BR>".
//
// Thread rules: an object is used by one thread at a time.
#pragma once

#include "folivo/engine/importers/BackgroundQueue.h"

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace importers
{

// Old Mac text ends its lines with a carriage return alone: each one that no
// line feed follows becomes "\r\n", so that the pager and the page
// conversion see its line break. The text may come in pieces: a carriage
// return that ends a piece waits for the next piece (or Finish) to tell.
class LineEndMender
{
public:
    // The piece mended; valid until the next call.
    std::wstring_view Mend(std::wstring_view piece);
    // The end of the text: a carriage return held back, as "\r\n".
    std::wstring_view Finish();

private:
    // The first carriage return from `from` on that is not followed by a line
    // feed (it ends the piece, or stands alone), or `n`.
    static size_t NextToMend(const wchar_t* t, size_t from, size_t n);

    std::wstring m_out;
    bool m_heldCr = false;
};

// Characters of a narrow text's page.
constexpr size_t kAnsiPageChars = 80000;

// Writes pages into one folder (made at the first page); its buffers serve
// page after page, so that a book of hundreds of pages allocates them once.
class ChapterPageWriter
{
public:
    explicit ChapterPageWriter(std::filesystem::path folder) : m_folder(std::move(folder)) {}

    // The page of *nextPage, titled "第<*titleNumber>章" in `titles`; both
    // numbers grow by one. False when the file could not be written.
    bool Write(std::wstring_view text, std::vector<std::wstring>& titles, int* nextPage,
               int* titleNumber);
    // The page file of page `page` alone.
    bool WritePage(std::wstring_view text, int page);

private:
    void Convert(std::wstring_view text);

    std::filesystem::path m_folder;
    bool m_folderMade = false;
    // The page's bytes: never zeroed, as each page writes what it uses.
    std::unique_ptr<char[]> m_bytes;
    size_t m_bytesCapacity = 0;
    size_t m_bytesUsed = 0;
};

// ChapterPageWriter on a thread of its own: a book's pages are converted and
// written while its text is still being decoded. The titles and numbers are
// given at once; the files are there once Finish has returned. A few pages
// wait at most: a book is never held whole in its wide form.
//
// Thread rules: Write and Finish from one thread.
class BackgroundPageWriter
{
public:
    explicit BackgroundPageWriter(std::filesystem::path folder);

    void Write(std::wstring_view text, std::vector<std::wstring>& titles, int* nextPage,
               int* titleNumber);
    // Waits until every page is written; false when one could not be.
    bool Finish();

private:
    ChapterPageWriter m_writer;
    std::atomic<bool> m_failed = false;
    BackgroundQueue<std::pair<int, std::wstring>> m_pages; // last: its thread uses the rest
};

// The pages of a narrow text as it comes in pieces: lines are collected until
// adding one would bring the count of their characters (line feeds not
// counted) to kAnsiPageChars; that line is cut there, its first part closing
// the page without a line feed and the rest opening the next page, also
// without one, so that the next line follows it directly. The count then goes
// on from the page's count minus kAnsiPageChars, and a line that begins once
// it is reached again closes the page before it; a line is never cut twice.
class AnsiPager
{
public:
    explicit AnsiPager(std::function<void(std::wstring_view)> page) : m_page(std::move(page)) {}

    // The next piece of the text, cut anywhere.
    void Add(std::wstring_view text);
    // The end of the text: the last page.
    void Finish();

private:
    void Close();

    std::function<void(std::wstring_view)> m_page;
    std::wstring m_piece;
    size_t m_count = 0;
    bool m_atLineStart = true;
    bool m_lineCut = false;
};

} // namespace importers
