// Chapter text into page files, and a narrow text cut into pages as it is
// decoded, for the text and JAR importers.
//
// A page file holds the chapter's text alone, as UTF-16LE with a byte-order
// mark: a lone "\r" counts as "\r\n" (LineEndMender mends it; AnsiPager and
// PageEncoder read it so), "\r\n\r\n" becomes "\r\n" (one pass from the
// left), then "\r\n \r\n" becomes "\r\n", the text's markup characters
// become references (so that a text stays text in its page), and every "\n"
// becomes "\r\n<BR>" (PageEncoder).
//
// Thread rules: an object is used by one thread at a time.
#pragma once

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

// The bytes of one page file, in memory that serves page after page.
struct PageBytes
{
    std::unique_ptr<char[]> data;
    size_t capacity = 0;
    size_t size = 0;

    std::string_view View() const { return {data.get(), size}; }
};

// Where a pager puts the text of the page it is cutting, as it comes.
class PageText
{
public:
    // More of the page's text.
    virtual void Add(std::wstring_view text) = 0;
    // True while the page has no text.
    virtual bool Empty() const = 0;

protected:
    ~PageText() = default;
};

// A page's text converted into its file's bytes as it comes, in pieces cut
// anywhere: the pieces of a page give the bytes the page's whole text would.
class PageEncoder final : public PageText
{
public:
    PageEncoder();

    void Add(std::wstring_view text) override;
    bool Empty() const override { return !m_hasText; }
    // Ends the page: its bytes go into `page`, whose memory takes the next
    // page, which begins.
    void Take(PageBytes& page);
    // The page, which has no text yet, is made in `memory`'s memory, and
    // `memory` takes the encoder's: a writer that hands the same memory to
    // encoder after encoder (and gets it back with each page from Take)
    // keeps one page's worth of memory, however many encoders wait.
    void Borrow(PageBytes& memory);

private:
    // Where a line break's thinning stands: what the text after the break
    // that closed the last "\r" may still fold into it.
    enum class Break : unsigned char
    {
        kNone,      // plain text
        kCr,        // after the "\r": its "\n" may follow
        kFirst,     // after a break: a second may follow
        kSecondCr,  // after the second break's "\r"
        kSpace,     // after the breaks: " \r" may fold in too
        kHeldSpace, // a space held back until what follows it shows
        kThirdCr,   // after the folded break's "\r"
        kThird,     // after the folded break: one more may follow
        kFourthCr,  // after the last break's "\r"
    };
    // Whether `c` is taken into the break before it; when not, the text goes
    // on as plain text with `c`. A held space is put by the caller.
    bool Folds(wchar_t c);
    void Begin();
    // Room for `chars` more characters and the page's end.
    void Reserve(size_t chars);

    PageBytes m_page;
    size_t m_used = 0;
    Break m_break = Break::kNone;
    bool m_hasText = false;
};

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
    // The same for the page `encoder` holds.
    bool Write(PageEncoder& encoder, std::vector<std::wstring>& titles, int* nextPage,
               int* titleNumber);
    // The file of *nextPage, for a page written elsewhere: titled and
    // numbered as Write does, its folder made.
    std::filesystem::path NextPage(std::vector<std::wstring>& titles, int* nextPage,
                                   int* titleNumber);

private:
    std::filesystem::path m_folder;
    bool m_folderMade = false;
    PageEncoder m_encoder;
    PageBytes m_bytes;
};

// The pages of a narrow text as it comes in pieces, into `page`: a
// carriage return that no line feed follows ends its line (as LineEndMender
// would make it), and lines are collected until adding one would bring the
// count of their characters (line feeds not counted) to kAnsiPageChars; that
// line is cut there, its first part closing the page without a line feed and
// the rest opening the next page, also without one, so that the next line
// follows it directly; a rest longer than kAnsiPageChars is cut again at
// every kAnsiPageChars characters. The count then goes on from the page's
// count minus kAnsiPageChars, and a line that begins once it is reached again
// closes the page before it. `pageDone` takes each page from `page`.
class AnsiPager
{
public:
    AnsiPager(PageText& page, std::function<void()> pageDone)
        : m_page(page), m_pageDone(std::move(pageDone))
    {
    }

    // The next piece of the text, cut anywhere.
    void Add(std::wstring_view text);
    // The end of the text: the last page.
    void Finish();

private:
    // The line has ended in a lone carriage return.
    void MendedLineEnd();
    void Close();

    PageText& m_page;
    std::function<void()> m_pageDone;
    size_t m_count = 0;
    bool m_atLineStart = true;
    bool m_lineCut = false;
    bool m_heldCr = false; // the last piece ended in "\r": the next one tells
};

} // namespace importers
