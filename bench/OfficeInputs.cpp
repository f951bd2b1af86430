/*
 * Generates flat ODF documents from a pseudo-random source with a fixed seed and keeps, next to
 * the markup, the ideographs that went into them. LibreOfficeWritten stores such a source, has
 * LibreOffice convert it and saves the ideographs in a .chinese file, which ExpectedChinese reads
 * back for ChineseCheck to compare with a converter's output. PasteWritten makes the same pair for
 * a small RTF without LibreOffice. Equal arguments give equal text, so LibreOfficeWritten can tell
 * from the stored source whether a result is still current; a change to the word lists, the draws
 * or their order makes it convert again.
 */
#include "bench/OfficeInputs.h"
#include "bench/DriverReport.h"
#include "docpilot/office/Office.h"
#include "docpilot/office/SofficeProcess.h"

#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"
#include "platform/text/Base64.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cwctype>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace bench
{

namespace
{

// Characters of everyday Chinese text.
const wchar_t kCommon[] =
    L"的一是不了人我在有他这为之大来以个中上们到说国和地也子时道出而要于就下得可你年生自会那后能对着事其里所去行过家十用发天如然作方成者多日都三小军二无同么经法当起与好看学进种将还分此心前面又定见只主没公从知全两实想意应明已关之文长把民最本现经被间力开问前见给等部度已些几由电体老山头提风情路气样道花月雨江城春夜水光";

// A linear congruential generator modulo 2^32, reduced by unsigned overflow. Both constants are
// odd, so the lowest bit of the state flips at every step; the shift drops the eight low bits,
// which have short periods, and leaves a result below 2^24. From state 4242 the first result is
// 14765046.
struct Random
{
    uint32_t state;
    uint32_t operator()()
    {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
};

// Appends text as XML character data, where a bare < or & would start a tag or a reference. Quotes
// pass unchanged, so the result does not suit an attribute value.
void Escape(std::wstring& out, const std::wstring& text)
{
    for (wchar_t c : text)
        if (c == L'<')
            out += L"&lt;";
        else if (c == L'&')
            out += L"&amp;";
        else
            out += c;
}

// The markup and its ideographs grow together: a method that adds text also notes it, in reading
// order, because ChineseCheck compares by order. Sentence only draws text and adds nothing. A new
// Builder starts from the same seed, so no document depends on those made before it.
struct Builder
{
    std::wstring body;
    std::wstring chinese;
    Random next{4242};

    // The length counts draws, not characters: the Latin insert adds 12 characters for one draw,
    // and the full stop comes on top. Sentence(0) is the full stop alone.
    std::wstring Sentence(size_t characters)
    {
        std::wstring text;
        for (size_t i = 0; i < characters; ++i)
        {
            const uint32_t r = next();
            // The test of i keeps a comma from opening the sentence. The comma goes before the
            // Latin insert: 923, a multiple of both 13 and 71, gives a comma except at the first
            // draw. The - 1 in the last branch leaves out the terminating null of kCommon, which
            // must not get into the XML.
            if (i && r % 13 == 0)
                text += L"，";
            else if (r % 71 == 0)
                text += L" Folivo 2.1 ";
            else
                text += kCommon[r % (sizeof kCommon / sizeof kCommon[0] - 1)];
        }
        return text + L"。";
    }
    // Keeps the same range as IdeographsOf, so that both sides of the check drop the same
    // punctuation, digits and Latin letters.
    void Note(const std::wstring& text)
    {
        for (wchar_t c : text)
            if (c >= 0x4E00 && c <= 0x9FFF)
                chinese += c;
    }
    void Heading(const std::wstring& text)
    {
        // _20_ is how ODF writes the space of "Heading 1" in a style name. LibreOfficeWritten
        // searches the source for this name followed by the outline level, so the order and
        // spacing of these attributes matter there.
        body += L"<text:h text:style-name=\"Heading_20_1\" text:outline-level=\"1\">";
        Escape(body, text);
        body += L"</text:h>\n";
        Note(text);
    }
    void Paragraph(const std::wstring& text, bool bold = false)
    {
        body += L"<text:p text:style-name=\"Standard\">";
        // The style B is defined among the automatic styles in Done; the two names must stay
        // equal.
        if (bold)
            body += L"<text:span text:style-name=\"B\">";
        Escape(body, text);
        if (bold)
            body += L"</text:span>";
        body += L"</text:p>\n";
        Note(text);
    }
    // A paragraph ending in the mark of a footnote.
    void NotedParagraph(const std::wstring& text, int number, const std::wstring& note)
    {
        body += L"<text:p text:style-name=\"Standard\">";
        Escape(body, text);
        // The id must be unique in the document, so a caller gives each note its own number. The
        // note's text stands inside the paragraph, at its end, and is therefore noted after it.
        body += L"<text:note text:id=\"n" + std::to_wstring(number) +
                L"\" text:note-class=\"footnote\"><text:note-citation>" + std::to_wstring(number) +
                L"</text:note-citation><text:note-body><text:p text:style-name=\"Standard\">";
        Escape(body, note);
        body += L"</text:p></text:note-body></text:note></text:p>\n";
        Note(text);
        Note(note);
    }
    void Table(int index, int rows)
    {
        body += L"<table:table table:name=\"T" + std::to_wstring(index) +
                L"\"><table:table-column table:number-columns-repeated=\"4\"/>\n";
        for (int r = 0; r < rows; ++r)
        {
            body += L"<table:table-row>";
            for (int c = 0; c < 4; ++c)
            {
                // Drawn once and held, since the markup and the noted ideographs need the same
                // text and a second call would draw another. A cell takes 4 to 15 draws.
                const std::wstring cell = Sentence(4 + next() % 12);
                body += L"<table:table-cell office:value-type=\"string\"><text:p>";
                Escape(body, cell);
                body += L"</text:p></table:table-cell>";
                Note(cell);
            }
            body += L"</table:table-row>\n";
        }
        body += L"</table:table>\n";
    }
    void Picture(int index, const std::string& base64)
    {
        // The Base64 text needs no Escape, as its alphabet has neither < nor &.
        body += L"<text:p><draw:frame draw:name=\"P" + std::to_wstring(index) +
                L"\" text:anchor-type=\"as-char\" svg:width=\"6cm\" svg:height=\"4cm\">"
                L"<draw:image><office:binary-data>" +
                plat::Utf8ToWide(base64) + L"</office:binary-data></draw:image></draw:frame></text:p>\n";
    }
    GeneratedDocument Done() const
    {
        // The namespace prefixes used in the body must be declared here, or the XML does not parse
        // with namespaces. A new kind of element in Builder may need another one.
        const std::wstring head =
            L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            L"<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
            L" xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
            L" xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
            L" xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
            L" xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\""
            L" xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
            L" xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\""
            L" xmlns:xlink=\"http://www.w3.org/1999/xlink\""
            L" office:version=\"1.3\" office:mimetype=\"application/vnd.oasis.opendocument.text\">\n"
            // The styles the body names, defined as a user's template has
            // them: without a definition, "Heading 1" paragraphs arrive as
            // body text and the document has no headings.
            L"<office:font-face-decls>"
            L"<style:font-face style:name=\"Liberation Serif\" svg:font-family=\"'Liberation Serif'\""
            L" style:font-family-generic=\"roman\" style:font-pitch=\"variable\"/>"
            L"<style:font-face style:name=\"Liberation Sans\" svg:font-family=\"'Liberation Sans'\""
            L" style:font-family-generic=\"swiss\" style:font-pitch=\"variable\"/>"
            L"</office:font-face-decls>\n"
            L"<office:styles>"
            L"<style:default-style style:family=\"paragraph\"><style:text-properties"
            L" style:font-name=\"Liberation Serif\" fo:font-size=\"12pt\"/></style:default-style>"
            L"<style:style style:name=\"Standard\" style:family=\"paragraph\" style:class=\"text\">"
            L"<style:paragraph-properties fo:margin-top=\"0cm\" fo:margin-bottom=\"0.247cm\"/>"
            L"</style:style>"
            L"<style:style style:name=\"Heading\" style:family=\"paragraph\""
            L" style:parent-style-name=\"Standard\" style:next-style-name=\"Standard\" style:class=\"text\">"
            L"<style:paragraph-properties fo:margin-top=\"0.423cm\" fo:margin-bottom=\"0.212cm\""
            L" fo:keep-with-next=\"always\"/>"
            L"<style:text-properties style:font-name=\"Liberation Sans\" fo:font-size=\"14pt\"/>"
            L"</style:style>"
            L"<style:style style:name=\"Heading_20_1\" style:display-name=\"Heading 1\""
            L" style:family=\"paragraph\" style:parent-style-name=\"Heading\""
            L" style:next-style-name=\"Standard\" style:default-outline-level=\"1\" style:class=\"text\">"
            L"<style:text-properties fo:font-size=\"130%\" fo:font-weight=\"bold\""
            L" style:font-weight-asian=\"bold\"/>"
            L"</style:style>"
            L"</office:styles>\n"
            L"<office:automatic-styles><style:style style:name=\"B\" style:family=\"text\">"
            L"<style:text-properties fo:font-weight=\"bold\" style:font-weight-asian=\"bold\"/>"
            L"</style:style></office:automatic-styles>\n"
            L"<office:body><office:text>\n";
        return {plat::WideToUtf8(head + body + L"</office:text></office:body></office:document>\n"),
                chinese};
    }
};

} // namespace

GeneratedDocument LongTextDocument(size_t characters, size_t chapterCharacters)
{
    Builder b;
    int chapter = 0;
    size_t written = 0;
    while (written < characters)
    {
        // Starts a chapter when the text so far has reached its share: with 20000, at 0 the test
        // is 0 >= 0 and gives chapter 1, and the next comes at the first paragraph after 20000
        // characters. For 450000 characters that makes 23 chapters. Headings are not counted, a
        // paragraph gets at most one, and chapterCharacters must not be zero.
        if (written / chapterCharacters >= static_cast<size_t>(chapter))
            b.Heading(L"第" + std::to_wstring(++chapter) + L"章 夜雨");
        const std::wstring p = b.Sentence(20 + b.next() % 300);
        b.Paragraph(p, b.next() % 17 == 0);
        written += p.size();
    }
    return b.Done();
}

namespace
{
// Lower case, as LatinSentence raises the first letter itself, and free of ideographs, so these
// words add nothing to the expected Chinese text.
const wchar_t* const kWords[] = {
        L"the",      L"report",  L"of",      L"annual",   L"growth",    L"and",     L"market",
        L"share",    L"in",      L"each",    L"region",   L"shows",     L"that",    L"demand",
        L"for",      L"timber",  L"remained", L"steady",  L"while",     L"costs",   L"rose",
        L"sharply",  L"during",  L"winter",  L"months",   L"committee", L"agreed",  L"to",
        L"review",   L"figures", L"again",   L"after",    L"harvest",   L"season",  L"with",
        L"particular", L"attention", L"paid", L"transport", L"between", L"northern", L"mills"};
constexpr size_t kCount = sizeof kWords / sizeof kWords[0];

// A sentence of `length` words, capitalised, commas here and there.
std::wstring LatinSentence(Builder& b, size_t length)
{
    std::wstring p;
    for (size_t i = 0; i < length; ++i)
    {
        std::wstring word = kWords[b.next() % kCount];
        if (i == 0)
            word[0] = static_cast<wchar_t>(std::towupper(word[0]));
        p += (i ? L" " : L"") + word;
        // No comma follows the last word, where the full stop comes. The short circuit also saves
        // its draw, so n words take 2n - 1 draws.
        if (i + 1 < length && b.next() % 12 == 0)
            p += L",";
    }
    return p + L".";
}
} // namespace

GeneratedDocument LatinTextDocument(size_t words)
{
    Builder b;
    int chapter = 0;
    size_t written = 0;
    while (written < words)
    {
        // Chapters follow the rule of LongTextDocument, but count words: the second starts once
        // 2500 are written. Neither headings nor text hold ideographs, so the document's expected
        // Chinese is empty.
        if (written / 2500 >= static_cast<size_t>(chapter))
            b.Heading(std::to_wstring(++chapter) + L". Results of the period");
        const size_t length = 30 + b.next() % 150;
        const std::wstring p = LatinSentence(b, length);
        b.Paragraph(p, b.next() % 17 == 0);
        written += length;
    }
    return b.Done();
}

GeneratedDocument MixedDocument(int sections)
{
    Builder b;
    for (int s = 1; s <= sections; ++s)
    {
        b.Heading(std::to_wstring(s) + L". Section 第" + std::to_wstring(s) + L"节");
        for (int p = 0; p < 3; ++p)
        {
            b.Paragraph(LatinSentence(b, 60 + b.next() % 60));
            const std::wstring chinese = b.Sentence(120 + b.next() % 120);
            if (p < 2)
                b.Paragraph(chinese);
            else
            {
                // Drawn in a statement of its own because C++ leaves the order of the operands of
                // + open. With both calls in one expression, the generator could serve the Chinese
                // part first and the text would depend on the compiler.
                const std::wstring latinNote = LatinSentence(b, 20);
                b.NotedParagraph(chinese, s, latinNote + b.Sentence(30));
            }
        }
    }
    return b.Done();
}

GeneratedDocument TablesDocument(int tables, int rows)
{
    Builder b;
    for (int t = 1; t <= tables; ++t)
    {
        b.Paragraph(b.Sentence(60 + b.next() % 200));
        b.Table(t, rows);
    }
    b.Paragraph(b.Sentence(80));
    return b.Done();
}

GeneratedDocument PicturesDocument(const std::string& jpeg, int pictures)
{
    Builder b;
    // Encoded once, but written out in full for each picture: a JPEG of 300 KB shown ten times
    // adds about 4 MB of Base64.
    const std::string base64 = plat::Base64Encode(jpeg);
    for (int p = 1; p <= pictures; ++p)
    {
        b.Paragraph(b.Sentence(100 + b.next() % 300));
        b.Picture(p, base64);
    }
    b.Paragraph(b.Sentence(80));
    return b.Done();
}

std::string PasteWritten(const fs::path& dir, const std::string& name, size_t bytes)
{
    // As a word processor puts a few lines on the clipboard: a short header
    // naming the Chinese font, then GBK bytes as hex escapes.
    const std::string head = "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 "
                             "\\'cb\\'ce\\'cc\\'e5;}}{\\colortbl;\\red0\\green0\\blue0;}"
                             "\\viewkind4\\uc1\\pard\\lang2052\\f0\\fs24 ";
    Builder b;
    std::string body;
    std::wstring chinese;
    // Whole sentences are added, so the file can end somewhat above the wanted size: 20 ideographs
    // take 160 bytes as escapes, the full stop 8 and the paragraph end 6. If the header plus 64
    // already reaches the size, the body stays empty.
    while (head.size() + body.size() + 64 < bytes)
    {
        const std::wstring sentence = b.Sentence(8 + b.next() % 20);
        for (wchar_t c : sentence)
        {
            // Converted one character at a time to tell single bytes from double ones. The single
            // bytes Sentence yields are letters, digits, spaces and points, which RTF takes as
            // they are; backslashes or braces would need escaping.
            const std::string gbk = plat::WideToMultiByte(std::wstring(1, c), plat::kCodePageAnsi);
            if (gbk.size() == 1)
                body += gbk;
            else
                for (unsigned char byte : gbk)
                {
                    char hex[8];
                    // The byte is unsigned because a negative char would be widened and print as
                    // ffffffd2 instead of d2. The ideograph 一, D2 BB in GBK, becomes \'d2\'bb.
                    std::snprintf(hex, sizeof hex, "\\'%02x", byte);
                    body += hex;
                }
            if (c >= 0x4E00 && c <= 0x9FFF)
                chinese += c;
        }
        body += "\\par\r\n";
    }
    std::error_code ec;
    fs::create_directories(dir, ec);
    // The last brace closes the group the header opens. The stream is a temporary, closed at the
    // end of the statement, so the file is complete before the check below.
    std::ofstream(dir / (name + ".rtf"), std::ios::binary) << head << body << "}\r\n";
    std::ofstream(dir / (name + ".chinese"), std::ios::binary) << plat::WideToUtf8(chinese);
    return fs::exists(dir / (name + ".rtf"), ec) ? "" : "cannot write " + name + ".rtf";
}

std::string BenchProfileArgument(const BenchPaths& paths)
{
    return "-env:UserInstallation=file://" + (paths.work / "lo-profile").string();
}

std::string WarmProfile(const BenchPaths& paths)
{
    // A fresh profile ends the first start with 81 to start again; the
    // second start finds it made.
    std::error_code ec;
    // The profile's user folder decides, not the exit status, since a first start that ends with
    // 81 is expected. An existing profile costs no start at all.
    for (int attempt = 0; attempt < 2 && !fs::exists(paths.work / "lo-profile" / "user", ec); ++attempt)
        Run(Program(paths, {"timeout", "300", "soffice", BenchProfileArgument(paths), "--headless",
                            "--terminate_after_init"}));
    if (!fs::exists(paths.work / "lo-profile" / "user", ec))
        return "LibreOffice made no profile";
    // As a user's profile after LibreOffice has once been opened with its
    // windows: the installed version counts as seen, so that no start of the
    // peer runs the first start's graphics self-test again (ours do not).
    try
    {
        office::RecordOfficeVersion(
            paths.work / "lo-profile",
            office::InstalledOfficeVersion(fs::canonical(LibreOfficeProgram(), ec).parent_path()));
    }
    catch (const office::OfficeError& e)
    {
        return e.what();
    }
    return "";
}

std::string LibreOfficeProgram()
{
    // The full path names the program itself rather than the soffice start script; the bare name
    // is left to the search through PATH.
    const std::string bin = "/usr/lib/libreoffice/program/soffice.bin";
    return HaveProgram(bin) ? bin : "soffice";
}

std::string LibreOfficeWritten(const BenchPaths& paths, const fs::path& dir, const std::string& name,
                               const std::string& format,
                               const std::function<GeneratedDocument()>& document)
{
    const fs::path result = dir / (name + "." + format);
    const fs::path source = dir / (name + ".fodt");
    std::error_code ec;
    if (!HaveProgram("soffice"))
        return "LibreOffice (soffice) is not installed";
    // The profile that the rows' LibreOffice converts with, made first.
    if (const std::string failure = WarmProfile(paths); !failure.empty())
        return failure;
    // A document the bench now writes otherwise is made again.
    const GeneratedDocument doc = document();
    // The document is generated on every call, as its text is what shows whether the stored source
    // is current. The .chinese file must be there too, because ExpectedChinese reads it.
    if (fs::exists(result, ec) && fs::exists(dir / (name + ".chinese"), ec) &&
        ReadAll(source) == doc.fodt)
        return "";
    fs::create_directories(dir, ec);
    // An old result would end the loop below before its first start and pass for the new one.
    fs::remove(result, ec);
    std::ofstream(source, std::ios::binary) << doc.fodt;
    // A fresh profile may end the first start early to restart itself; the
    // second start converts.
    for (int attempt = 0; attempt < 2 && !fs::exists(result, ec); ++attempt)
        Run(Program(paths, {"timeout", "900", "soffice", BenchProfileArgument(paths), "--headless",
                            "--convert-to", format, "--outdir", dir.string(),
                            (dir / (name + ".fodt")).string()}));
    if (!fs::exists(result, ec))
        return "LibreOffice did not write " + result.string();
    // Headings must arrive as headings (the Word import cuts chapters at them).
    // LibreOffice names the style "Heading 1"; RTF readers match style names
    // without regard to case, so the check does too.
    if (format == "rtf" && doc.fodt.find("Heading_20_1\" text:outline-level") != std::string::npos) {
        std::string written = ReadAll(result);
        // tolower is undefined for negative values other than EOF, so the bytes are taken as
        // unsigned char.
        std::transform(written.begin(), written.end(), written.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // The semicolon ends a style name in RTF's style sheet, so "heading 10;" does not match.
        if (written.find(" heading 1;") == std::string::npos)
            return result.string() + " has no \"heading 1\" style";
    }
    std::ofstream(dir / (name + ".chinese"), std::ios::binary) << plat::WideToUtf8(doc.chinese);
    return "";
}

std::wstring ExpectedChinese(const fs::path& dir, const std::string& name)
{
    // A file that cannot be opened reads as an empty string, just like that of a document without
    // ideographs.
    std::ifstream in(dir / (name + ".chinese"), std::ios::binary);
    return plat::Utf8ToWide(
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

std::wstring IdeographsOf(std::string_view output)
{
    const std::wstring text = plat::IsValidUtf8(output)
                                  ? plat::Utf8ToWide(output)
                                  : plat::MultiByteToWide(output, plat::kCodePageGb18030);
    std::wstring out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        wchar_t c = text[i];
        // Reads references such as &#19968; or &#x4E00;, both the ideograph 一. If no valid
        // reference follows, c stays an ampersand, which the range test drops, and the characters
        // after it are read one by one as usual.
        if (c == L'&' && i + 2 < text.size() && text[i + 1] == L'#')
        {
            const bool hex = text[i + 2] == L'x' || text[i + 2] == L'X';
            size_t j = i + (hex ? 3 : 2);
            unsigned long value = 0;
            size_t digits = 0;
            // Eight hex digits are the most that fit 32 bits, so value cannot overflow. A longer
            // number stops short of its semicolon and is not taken as a reference.
            for (; j < text.size() && digits < 8; ++j, ++digits)
            {
                const wchar_t d = text[j];
                // The letters count only after an x, and OR with 0x20 folds capitals: E becomes e,
                // 14. For 4E00 the value runs 4, 78, 1248, 19968.
                if (d >= L'0' && d <= L'9')
                    value = value * (hex ? 16 : 10) + (d - L'0');
                else if (hex && ((d >= L'a' && d <= L'f') || (d >= L'A' && d <= L'F')))
                    value = value * 16 + ((d | 0x20) - L'a' + 10);
                else
                    break;
            }
            if (digits && j < text.size() && text[j] == L';')
            {
                c = static_cast<wchar_t>(value);
                // Leaves i on the semicolon, which the loop's own step then passes.
                i = j;
            }
        }
        if (c >= 0x4E00 && c <= 0x9FFF)
            out += c;
    }
    return out;
}

std::string ChineseCheck(const std::wstring& expected, std::string_view output)
{
    const std::wstring found = IdeographsOf(output);
    // Counts how far expected is matched in order, skipping whatever else the output holds. For
    // 夜雨, the output 夜春雨 passes, while 雨夜 gives 1 of 2. A lost ideograph holds the count until the
    // same one turns up later, so the number tells how far the match got, not how many ideographs
    // are present.
    size_t at = 0;
    for (wchar_t c : found)
        if (at < expected.size() && c == expected[at])
            ++at;
    if (at == expected.size())
        return "";
    return "Chinese text incomplete (" + std::to_string(at) + " of " +
           std::to_string(expected.size()) + " ideographs in order)";
}

} // namespace bench
