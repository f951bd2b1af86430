// CBookEngine: the local file queue and the import of plain text files.
//
// A text file becomes pages of about 80,000 characters (files without a
// byte-order mark that the sniff takes for ANSI, cut at line ends where they
// can be) or of at most 100,000 bytes (UTF-8 and UTF-16 files, cut on whole
// characters so that no character is split between two pages). A file
// without a mark is decoded as what its bytes turn out to be, checked on all
// of them: UTF-8 when valid throughout, else GB18030 or Big5 as the charset
// detector finds; one that still does not decode cleanly is said, or refused
// when most of it is lost. Each piece goes through the chapter conversion: doubled line breaks
// are thinned, every line feed gains a <BR>, and the text's own markup
// characters are written as references so that a text stays text in its page.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "folivo/engine/BookEngine.h"
#include "folivo/engine/TextCut.h"
#include "folivo/engine/EnginePaths.h"
#include "kiln/DealFunctionLib.h"
#include "platform/codepage/CodePage.h"
#include "platform/codepage/TextGuess.h"
#include "platform/fs/Path.h"
#include "platform/text/HtmlEscape.h"

namespace fs = std::filesystem;

namespace
{

constexpr size_t kAnsiPageChars = 80000;
constexpr size_t kUnicodePageBytes = 100000;
constexpr size_t kTextProbeBytes = 4096;

void ReplaceAll(std::wstring& text, const std::wstring& from, const std::wstring& to)
{
    std::wstring out;
    out.reserve(text.size());
    size_t start = 0;
    for (size_t at; (at = text.find(from, start)) != std::wstring::npos; start = at + from.size())
        out.append(text, start, at - start).append(to);
    out.append(text, start, std::wstring::npos);
    text.swap(out);
}

std::wstring LowerAscii(std::wstring text)
{
    for (wchar_t& c : text)
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    return text;
}

bool EndsWith(const std::wstring& text, const wchar_t* tail)
{
    const std::wstring t(tail);
    return text.size() >= t.size() && text.compare(text.size() - t.size(), t.size(), t) == 0;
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
        sample = plat::Utf16BytesToWide(
            std::string_view(head).substr(0, head.size() & ~size_t(1)),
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

} // namespace

int CBookEngine::AddFilesAsEntries(std::vector<std::wstring>& pending,
                                   std::list<std::wstring>& items)
{
    int title = m_app.m_nEntryCount;
    std::stable_sort(pending.begin(), pending.end(), &CBookEngine::LessByLengthNoCase);
    if (!pending.empty())
        ++title;
    for (size_t i = 0; i < pending.size(); ++i)
    {
        const std::wstring path = pending[i];
        const std::wstring lower = LowerAscii(path);
        std::wstring item;
        if (EndsWith(lower, L".umd") || EndsWith(lower, L".jar") || EndsWith(lower, L".doc") ||
            EndsWith(lower, L".docx") || EndsWith(lower, L".chm"))
            item = path;
        else if (EndsWith(lower, L".html") || EndsWith(lower, L".htm") ||
                 EndsWith(lower, L".txt"))
            item = L"第" + std::to_wstring(title) + L"章-|" + path;
        else if (GetPathKind(path) == 2)
        {
            std::list<std::wstring> files;
            ListImportableFiles(&files, path, false);
            pending.insert(pending.end(), files.begin(), files.end());
        }
        if (!item.empty())
        {
            items.push_back(item);
            ++title;
        }
    }
    pending.clear();
    return 1;
}

bool CBookEngine::WriteChapterPage(std::wstring text, std::vector<std::wstring>& titles,
                                   int* nextPage, int* titleNumber)
{
    ReplaceAll(text, L"\r\n\r\n", L"\r\n");
    ReplaceAll(text, L"\r\n \r\n", L"\r\n");
    text = plat::HtmlEscape(text);
    ReplaceAll(text, L"\n", L"\r\n<BR>");
    std::error_code ec;
    fs::create_directories(Resolve(L"current_data"), ec);
    const bool written =
        WriteTextFile(text, L"./current_data/" + std::to_wstring(*nextPage) + L".htm",
                      kEncodingUtf16Le);
    ++*nextPage;
    titles.push_back(L"第" + std::to_wstring(*titleNumber) + L"章");
    ++*titleNumber;
    return written;
}

int CBookEngine::ImportTxtChapters(std::vector<std::wstring>& titles, const std::wstring& path,
                                   int* nextPage)
{
    int title = m_app.m_nEntryCount + 1;
    std::ifstream in(Resolve(path), std::ios::binary);
    if (!in)
    {
        m_shell.ShowMessage(L"无法打开文本文件“" + path + L"”，没有导入。");
        return 1;
    }
    // One read into a string of the file's size.
    std::string all;
    std::error_code sizeError;
    const auto size = fs::file_size(Resolve(path), sizeError);
    if (sizeError)
        all.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    else
    {
        all.resize(static_cast<size_t>(size));
        in.read(all.data(), static_cast<std::streamsize>(all.size()));
        all.resize(static_cast<size_t>(in.gcount()));
    }
    if (in.bad())
    {
        m_shell.ShowMessage(L"无法读取文本文件“" + path + L"”，没有导入。");
        return 1;
    }
    const std::string head = all.substr(0, kTextProbeBytes);
    CDealFunctionLib detector;
    int encoding =
        detector.GetFileEncode(head.data(), static_cast<int>(std::min<size_t>(head.size(), 30)));
    if (!LooksLikeText(head, encoding))
    {
        m_shell.ShowMessage(L"“" + path + L"”不是文本文件，没有导入。");
        return 1;
    }

    // The sniff sees 30 bytes; a narrow file is checked on all of its bytes.
    // A file that is UTF-8 throughout is UTF-8, whatever its head looks like;
    // an ANSI guess (or a UTF-8 one the rest of the file belies) is decoded as
    // what the file turns out to be written in.
    std::wstring narrow;
    const size_t mark = all.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    if (encoding == kEncodingAnsi ||
        (encoding == kEncodingUtf8 && !plat::IsValidUtf8(std::string_view(all).substr(mark))))
    {
        plat::NarrowText decoded = plat::DecodeNarrowText(std::string_view(all).substr(mark));
        if (decoded.undecodable > 0)
        {
            const size_t high = static_cast<size_t>(std::count_if(
                all.begin(), all.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }));
            const std::wstring count = std::to_wstring(decoded.undecodable);
            if (decoded.undecodable * 100 > high)
            {
                m_shell.ShowMessage(L"“" + path +
                                    L"”的文字无法按 GB18030、Big5 或 UTF-8 正确解码（" + count +
                                    L" 处无法识别），没有导入。");
                return 1;
            }
            m_shell.ShowMessage(L"“" + path + L"”中有 " + count + L" 处字节无法按 " +
                                plat::CodePageName(decoded.codePage) +
                                L" 解码，已用“\uFFFD”代替，其余文字照常导入。");
        }
        // Cut into pages by characters and lines, as ANSI files are.
        narrow = std::move(decoded.text);
        encoding = kEncodingAnsi;
    }

    if (encoding != kEncodingAnsi)
    {
        std::string_view rest(all);
        bool atStart = true;
        while (!rest.empty())
        {
            const bool last = rest.size() <= kUnicodePageBytes;
            const std::string_view bytes = rest.substr(0, kUnicodePageBytes);
            size_t cut = last ? bytes.size()
                              : engine::WholeCharacterCut(std::string(bytes), bytes.size(), encoding);
            if (cut == 0)
                cut = bytes.size();
            WriteChapterPage(DecodePiece(bytes.substr(0, cut), encoding, atStart), titles, nextPage,
                             &title);
            atStart = false;
            rest.remove_prefix(cut);
        }
        return 1;
    }

    // The file's bytes are not needed any more: only the text is kept.
    std::string().swap(all);
    std::wstring piece;
    size_t count = 0;
    for (size_t start = 0; start < narrow.size();)
    {
        size_t end = narrow.find(L'\n', start);
        const bool lastLine = end == std::wstring::npos;
        if (lastLine)
            end = narrow.size();
        // A view of the line: lines are appended to the page from the text itself.
        const std::wstring_view line(narrow.data() + start, end - start);
        start = lastLine ? narrow.size() : end + 1;
        if (count + line.size() >= kAnsiPageChars)
        {
            const size_t take = count >= kAnsiPageChars ? 0 : kAnsiPageChars - count;
            piece.append(line.substr(0, take));
            WriteChapterPage(std::move(piece), titles, nextPage, &title);
            piece.assign(line.substr(std::min(take, line.size())));
            count = count + line.size() - kAnsiPageChars;
        }
        else
        {
            piece.append(line);
            piece += L'\n';
            count += line.size();
        }
    }
    if (!piece.empty())
        WriteChapterPage(std::move(piece), titles, nextPage, &title);
    return 1;
}
