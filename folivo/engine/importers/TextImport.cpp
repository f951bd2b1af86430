// Import of a plain text file (see TextImport.h).
//
// A text file becomes pages of about 80,000 characters (files without a
// byte-order mark that the sniff takes for ANSI, cut at line ends where they
// can be, and a line longer than a page at every page's length) or of at most
// 100,000 bytes (UTF-8 and UTF-16 files, cut on whole characters so that no
// character is split between two pages). UTF-16 without a mark is known in
// either byte order, also Chinese alone, by its byte pattern. A file without
// a mark is decoded as what its bytes turn out to be, checked on all of
// them: UTF-8 when valid throughout, else
// GB18030, Big5 or Big5-HKSCS, whichever reads as plausible Chinese; one that
// still does not decode cleanly is said with the encoding taken, or refused
// when most of it is lost. A NUL past the
// head the probe sees is dropped, and said (one in the head: no text). A
// narrow file is decoded a part at a time, so that a book of tens of
// megabytes never has a wide copy of the whole; when the machine has idle
// processors, helper threads decode the parts and convert and write the
// pages while the calling thread cuts the pages. Each piece
// goes through the chapter conversion: doubled line breaks are thinned, every
// line feed gains a <BR>, and the text's own markup characters are written as
// references so that a text stays text in its page.
#include "folivo/engine/importers/TextImport.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <future>
#include <optional>
#include <string>

#include "folivo/engine/EnginePaths.h"
#include "folivo/engine/TextCut.h"
#include "folivo/engine/TextFiles.h"
#include "folivo/engine/UserMessages.h"
#include "folivo/engine/importers/AnsiPageThreads.h"
#include "folivo/engine/importers/ChapterPages.h"
#include "kiln/DealFunctionLib.h"
#include "platform/codepage/CodePage.h"
#include "platform/codepage/TextGuess.h"
#include "platform/fs/Path.h"
#include "platform/fs/WholeFile.h"
#include "platform/text/TextParts.h"
#include "platform/thread/IdleProcessors.h"

namespace fs = std::filesystem;

namespace
{

constexpr size_t kUnicodePageBytes = 100000;
constexpr size_t kTextProbeBytes = 4096;
// The bytes the encoding sniff sees.
constexpr size_t kSniffBytes = 30;
// A text book is read whole; far beyond any real book, a file is refused
// rather than taking the machine's memory.
constexpr size_t kMaxTextBookBytes = size_t(512) << 20;
// Threads that share the work of a narrow text's pages at most, besides the
// calling thread.
constexpr size_t kMostPageHelpers = 3;

// On a busy machine the calling thread works alone.
unsigned PageHelpers()
{
    return static_cast<unsigned>(std::min(kMostPageHelpers, plat::IdleProcessors() - 1));
}

std::wstring DecodePiece(std::string_view bytes, int encoding, bool atStart)
{
    if (encoding == kEncodingUtf8)
    {
        if (atStart && bytes.substr(0, 3) == "\xEF\xBB\xBF")
            bytes.remove_prefix(3);
        return plat::Utf8ToWide(bytes);
    }
    std::wstring text = plat::Utf16BytesToWide(bytes, encoding == kEncodingUtf16Be);
    if (atStart && !text.empty() && text.front() == 0xFEFF)
        text.erase(0, 1);
    return text;
}

// False when the beginning of the file holds binary data rather than text:
// NUL characters, or many control characters that no text holds.
bool LooksLikeText(const std::string& head, int encoding)
{
    std::wstring sample;
    if (encoding == kEncodingAnsi || encoding == kEncodingUtf8)
    {
        if (head.find('\0') != std::string::npos)
            return false;
        sample.assign(head.begin(), head.end()); // control bytes are ASCII in both
    }
    else
        sample = plat::Utf16BytesToWide(std::string_view(head).substr(0, head.size() & ~size_t(1)),
                                        encoding == kEncodingUtf16Be);
    size_t controls = 0;
    for (wchar_t c : sample)
    {
        const unsigned u = static_cast<unsigned>(c);
        if (u == 0)
            return false;
        if (u < 0x20 && u != L'\t' && u != L'\n' && u != L'\r' && u != L'\f' && u != 0x1A)
            ++controls;
    }
    return controls * 20 <= sample.size();
}

// The sniff knows UTF-16 without a mark only in its little-endian order: the
// head's bytes swapped pairwise show it the big-endian order.
int SniffEncoding(std::string_view head)
{
    CDealFunctionLib detector;
    const std::string_view sniffed = head.substr(0, kSniffBytes);
    const int length = static_cast<int>(sniffed.size());
    const int encoding = detector.GetFileEncode(sniffed.data(), length);
    if (encoding == kEncodingUtf16Le || encoding == kEncodingUtf16Be ||
        sniffed.substr(0, 3) == "\xEF\xBB\xBF")
        return encoding;
    std::string swapped(sniffed);
    for (size_t i = 0; i + 1 < swapped.size(); i += 2)
        std::swap(swapped[i], swapped[i + 1]);
    if (detector.GetFileEncode(swapped.data(), length) == kEncodingUtf16Le)
        return kEncodingUtf16Be;
    // Chinese alone in UTF-16 holds no zero byte for the sniff to go by; its
    // byte pattern still tells it from narrow text, once the head is no UTF-8
    // (a character cut at the head's end aside).
    bool utf8 = false;
    for (size_t cut = 0; cut < 4 && cut <= head.size() && !utf8; ++cut)
        utf8 = plat::IsValidUtf8(head.substr(0, head.size() - cut));
    if (!utf8)
        switch (plat::PlainUtf16CodePage(head))
        {
        case plat::kCodePageUtf16Le:
            return kEncodingUtf16Le;
        case plat::kCodePageUtf16Be:
            return kEncodingUtf16Be;
        default:
            break;
        }
    return encoding;
}

// The text without its NUL characters (bytes in a narrow text, whole 16-bit
// units in UTF-16) into `out`; how many there were. A NUL is no part of a
// text: a page that kept one lost what followed it wherever the page was
// read up to a NUL. A text without one is not copied.
size_t DropNuls(std::string_view bytes, int encoding, std::string* out)
{
    const size_t width = encoding == kEncodingUtf16Le || encoding == kEncodingUtf16Be ? 2 : 1;
    const std::string_view nul("\0\0", width);
    size_t first = bytes.find(nul);
    while (first != std::string_view::npos && first % width != 0)
        first = bytes.find(nul, first + 1);
    if (first == std::string_view::npos)
        return 0;
    out->reserve(bytes.size());
    out->assign(bytes.substr(0, first));
    size_t dropped = 0;
    for (size_t at = first; at < bytes.size(); at += width)
    {
        const std::string_view unit = bytes.substr(at, width);
        if (unit == nul)
            ++dropped;
        else
            out->append(unit);
    }
    return dropped;
}

// A guess that may be wrong is said, naming the encoding taken: a text too
// short to tell, or one that two encodings read about as well.
void ShowDoubtfulGuess(IUserMessages& messages, const std::wstring& path,
                       const plat::NarrowGuess& guess)
{
    const std::wstring advice = L" 导入。如果导入的文字不对，请把文件另存为 UTF-8 后再导入。";
    if (guess.weak)
        messages.ShowMessage(L"“" + path +
                             L"”的文字太短，无法确定是简体（GB18030）还是繁体（Big5）"
                             L"编码，已按 " +
                             plat::CodePageName(guess.codePage) + advice);
    else if (guess.closeRival != 0)
        messages.ShowMessage(L"“" + path + L"”的文字按 " + plat::CodePageName(guess.codePage) +
                             L" 和 " + plat::CodePageName(guess.closeRival) +
                             L" 编码读来都像中文，已按 " + plat::CodePageName(guess.codePage) +
                             advice);
}

} // namespace

namespace importers
{

CTxtImport::CTxtImport(std::wstring programDir, IUserMessages& messages)
    : m_programDir(std::move(programDir)), m_messages(messages)
{
}

bool CTxtImport::Import(std::vector<std::wstring>& titles, const std::wstring& path,
                        int& pageNumber, int titleNumber)
{
    int title = titleNumber;
    int* const nextPage = &pageNumber;
    const fs::path pageFolder = engine::InDir(m_programDir, L"current_data");
    // The whole file at once, in memory of its own: a book of tens of
    // megabytes is read once and decoded a page at a time.
    plat::WholeFile file;
    int encoding = 0;
    // The kind, the size and the first bytes are looked at before the rest
    // of a file is read: a pipe, a device or a huge file that is no text
    // costs nothing.
    auto looksLikeText = [&](std::string_view head)
    {
        encoding = SniffEncoding(head);
        return LooksLikeText(std::string(head), encoding);
    };
    switch (file.Read(engine::InDir(m_programDir, path), kMaxTextBookBytes, kTextProbeBytes,
                      looksLikeText))
    {
    case plat::WholeFile::Result::kCannotOpen:
        m_messages.ShowMessage(L"无法打开文本文件“" + path + L"”，没有导入。");
        return false;
    case plat::WholeFile::Result::kCannotRead:
        m_messages.ShowMessage(L"无法读取文本文件“" + path + L"”，没有导入。");
        return false;
    case plat::WholeFile::Result::kNotAFile:
        m_messages.ShowMessage(L"“" + path + L"”不是普通文件（是文件夹、管道或设备），没有导入。");
        return false;
    case plat::WholeFile::Result::kTooLarge:
        m_messages.ShowMessage(L"文本文件“" + path + L"”大于 " +
                               std::to_wstring(kMaxTextBookBytes >> 20) + L" MB，没有导入。");
        return false;
    case plat::WholeFile::Result::kRefused:
        m_messages.ShowMessage(L"“" + path + L"”不是文本文件，没有导入。");
        return false;
    case plat::WholeFile::Result::kRead:
        break;
    }
    // The probe saw only the head: a NUL further on is dropped, and said.
    std::string withoutNuls;
    const size_t nuls = DropNuls(file.Bytes(), encoding, &withoutNuls);
    const std::string_view all = nuls > 0 ? std::string_view(withoutNuls) : file.Bytes();
    ChapterPageWriter pages(pageFolder);

    // The sniff sees 30 bytes; a narrow file is checked on all of its bytes.
    // A file that is UTF-8 throughout is UTF-8, whatever its head looks like;
    // an ANSI guess (or a UTF-8 one the rest of the file belies) is decoded as
    // what the file turns out to be written in, and cut into pages by
    // characters and lines, as ANSI files are.
    const std::string_view text = all.substr(all.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0);
    // A page that could not be written is told, not left to show as empty;
    // so are the NULs dropped.
    bool written = true;
    auto told = [&]
    {
        if (nuls > 0)
            m_messages.ShowMessage(L"“" + path + L"”中有 " + std::to_wstring(nuls) +
                                   L" 个空字符（NUL），已删去，其余文字照常导入。");
        if (!written)
            m_messages.ShowMessage(L"“" + path + L"”的页面无法全部写入，导入不完整。");
        return written;
    };
    if (encoding == kEncodingAnsi || (encoding == kEncodingUtf8 && !plat::IsValidUtf8(text)))
    {
        // The pages of the text in `codePage`. With `stopAtLoss`, false at the
        // first byte that does not decode (the pages before it are written);
        // false too once `stop`, when given, is set.
        auto decodeIntoPages =
            [&](unsigned codePage, bool stopAtLoss, const std::atomic<bool>* stop = nullptr)
        {
            // This thread cuts the pages; decoding the parts of the text and
            // converting and writing the pages are shared out.
            written = true;
            AnsiPageThreads work(text, codePage, PageHelpers());
            AnsiPager pager(work, [&] { work.Close(pages.NextPage(titles, nextPage, &title)); });
            std::wstring_view part;
            while (work.Next(part))
            {
                if ((stopAtLoss && work.Undecodable() > 0) ||
                    (stop && stop->load(std::memory_order_relaxed)))
                    return false;
                pager.Add(part);
            }
            pager.Finish();
            written = work.Finish();
            return true;
        };
        // A text the sniff took for UTF-8 is most likely UTF-8 still, with a
        // few bytes lost: that is asked first. Any other text that is valid
        // UTF-8 throughout is UTF-8 (a text in GB18030 or Big5 breaks that
        // within its first characters).
        std::optional<plat::NarrowGuess> guess;
        if (encoding == kEncodingUtf8)
            guess = plat::GuessUtf8Text(text);
        else if (plat::IsValidUtf8(text))
            guess = plat::NarrowGuess{plat::kCodePageUtf8, 0};
        if (!guess)
        {
            // Nearly every such book is GB18030, which decodes it without a
            // loss: it is decoded once, straight into pages, while the rest of
            // the guess is made beside: UTF-8 after all, with a few bytes lost
            // (counted over as much of the book as it takes to tell, which
            // grows with the book), or Big5 or Big5-HKSCS (when the GB18030
            // text is not plausible Chinese). Only a book that guess gets
            // wrong is taken back and decoded again; one found to be UTF-8
            // stops its GB18030 pages there.
            const int firstPage = *nextPage;
            const int firstTitle = title;
            const size_t titleCount = titles.size();
            struct BesideGuess
            {
                std::optional<plat::NarrowGuess> utf8;
                plat::NarrowGuess clean;
            };
            // A text the sniff took for UTF-8 has been counted already.
            const bool utf8Counted = encoding == kEncodingUtf8;
            std::atomic<bool> isUtf8{false};
            std::future<BesideGuess> beside = std::async(
                std::launch::async,
                [text, utf8Counted, &isUtf8]
                {
                    BesideGuess out;
                    if (!utf8Counted)
                        out.utf8 = plat::GuessUtf8Text(text);
                    if (out.utf8)
                        isUtf8 = true;
                    else
                        out.clean = plat::GuessCleanGb18030Text(text);
                    return out;
                });
            const bool whole = decodeIntoPages(plat::kCodePageGb18030, true, &isUtf8);
            const BesideGuess besideGuess = beside.get();
            if (whole && !besideGuess.utf8 && besideGuess.clean.codePage == plat::kCodePageGb18030)
            {
                ShowDoubtfulGuess(m_messages, path, besideGuess.clean);
                return told();
            }
            std::error_code ec;
            for (int page = firstPage; page < *nextPage; ++page)
                fs::remove(pageFolder / (std::to_string(page) + ".htm"), ec);
            titles.resize(titleCount);
            *nextPage = firstPage;
            title = firstTitle;
            guess = besideGuess.utf8 ? besideGuess.utf8
                    : whole          ? besideGuess.clean
                                     : plat::GuessNarrowText(text);
        }
        if (guess->undecodable > 0)
        {
            const size_t high = static_cast<size_t>(
                std::count_if(all.begin(), all.end(),
                              [](char c) { return static_cast<unsigned char>(c) >= 0x80; }));
            const std::wstring count = std::to_wstring(guess->undecodable);
            if (guess->undecodable * 100 > high)
            {
                m_messages.ShowMessage(L"“" + path +
                                       L"”的文字无法按 GB18030、Big5 或 UTF-8 正确解码（" + count +
                                       L" 处无法识别），没有导入。");
                return false;
            }
            m_messages.ShowMessage(L"“" + path + L"”中有 " + count + L" 处字节无法按 " +
                                   plat::CodePageName(guess->codePage) +
                                   L" 解码，已用“\uFFFD”代替，其余文字照常导入。");
        }
        else
            ShowDoubtfulGuess(m_messages, path, *guess);
        decodeIntoPages(guess->codePage, false);
        return told();
    }

    std::string_view rest(all);
    bool atStart = true;
    // A "\r\n" that a page cut parts stays one line break.
    LineEndMender lineEnds;
    while (!rest.empty())
    {
        const bool last = rest.size() <= kUnicodePageBytes;
        const std::string_view bytes = rest.substr(0, kUnicodePageBytes);
        size_t cut = last ? bytes.size() : engine::WholeCharacterCut(bytes, bytes.size(), encoding);
        if (cut == 0)
            cut = bytes.size();
        std::wstring page(lineEnds.Mend(DecodePiece(bytes.substr(0, cut), encoding, atStart)));
        if (last)
            page += lineEnds.Finish();
        written = pages.Write(page, titles, nextPage, &title) && written;
        atStart = false;
        rest.remove_prefix(cut);
    }
    return told();
}

} // namespace importers
