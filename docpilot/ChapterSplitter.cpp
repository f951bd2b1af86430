#include "docpilot/ChapterSplitter.h"

#include "platform/codepage/CodePage.h"
#include "platform/fs/WriteAll.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>
#include <libxml/SAX2.h>
#include <libxml/tree.h>
#include <libxml/xmlstring.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

namespace docpilot
{

namespace fs = std::filesystem;

namespace
{

struct DocFree
{
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocFree>;

bool IsName(const xmlNode* node, const char* name)
{
    return node->type == XML_ELEMENT_NODE && node->name &&
           xmlStrcasecmp(node->name, BAD_CAST name) == 0;
}

int HeadingLevel(const xmlNode* node)
{
    if (node->type != XML_ELEMENT_NODE || !node->name)
        return 0;
    const char* name = reinterpret_cast<const char*>(node->name);
    if ((name[0] == 'h' || name[0] == 'H') && name[1] >= '1' && name[1] <= '9' && name[2] == '\0')
        return name[1] - '0';
    return 0;
}

bool HasHeadingInside(const xmlNode* node)
{
    for (const xmlNode* child = node->children; child; child = child->next)
        if (HeadingLevel(child) || (child->type == XML_ELEMENT_NODE && HasHeadingInside(child)))
            return true;
    return false;
}

// A division of the page that only groups what it holds.
bool IsDivision(const xmlNode* node)
{
    return IsName(node, "div") || IsName(node, "section") || IsName(node, "article");
}

bool IsWhitespace(const xmlChar* text)
{
    for (; text && *text; ++text)
        if (!std::strchr(" \t\r\n", *text))
            return false;
    return true;
}

// Bytes of the UTF-8 character at `text`. A byte that starts no whole
// character is one of its own: the parser keeps such bytes of a page that is
// not UTF-8, and they must neither be lost nor make the count fail.
size_t CharBytes(const xmlChar* text)
{
    const unsigned char lead = *text;
    if (lead < 0xC0 || lead >= 0xF8)
        return 1;
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    for (size_t i = 1; i < length; ++i)
        if ((text[i] & 0xC0) != 0x80)
            return 1;
    return length;
}

size_t Utf8Chars(const xmlChar* text)
{
    size_t count = 0;
    for (; *text; text += CharBytes(text))
        ++count;
    return count;
}

// The bytes of the first `chars` characters of `text` (all of it when shorter).
size_t Utf8Prefix(const xmlChar* text, size_t chars)
{
    const xmlChar* at = text;
    for (; chars > 0 && *at; --chars)
        at += CharBytes(at);
    return static_cast<size_t>(at - text);
}

// Characters of the text nodes under `node`; white space between tags counts nothing.
size_t CountChars(const xmlNode* node)
{
    if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE)
        return IsWhitespace(node->content) ? 0 : Utf8Chars(node->content);
    if (node->type != XML_ELEMENT_NODE || IsName(node, "style") || IsName(node, "script"))
        return 0;
    size_t count = 0;
    for (const xmlNode* child = node->children; child; child = child->next)
        count += CountChars(child);
    return count;
}

// Keeps the first `keep` counted characters of `node` (keepFirst) or drops them.
void CutText(xmlNode* node, size_t& seen, size_t keep, bool keepFirst)
{
    if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE)
    {
        if (IsWhitespace(node->content))
            return;
        size_t length = Utf8Chars(node->content);
        size_t before = seen;
        seen += length;
        size_t inFirst = keep > before ? std::min(length, keep - before) : 0;
        const size_t cut = Utf8Prefix(node->content, inFirst);
        if (keepFirst && inFirst < length)
        {
            xmlChar* head = xmlStrndup(node->content, static_cast<int>(cut));
            xmlNodeSetContent(node, head);
            xmlFree(head);
        }
        else if (!keepFirst && inFirst > 0)
        {
            xmlChar* tail = xmlStrdup(node->content + cut);
            xmlNodeSetContent(node, tail);
            xmlFree(tail);
        }
        return;
    }
    if (node->type != XML_ELEMENT_NODE || IsName(node, "style") || IsName(node, "script"))
        return;
    for (xmlNode* child = node->children; child; child = child->next)
        CutText(child, seen, keep, keepFirst);
}

// The cut as the parser goes: every child of the body is taken (and freed)
// as soon as the next one starts, when nothing can be added to it any more,
// so that a long document never stands in memory as a whole tree. A child is
// written out while it is still in place, since how it is written depends on
// what follows it.
class Splitter
{
public:
    explicit Splitter(const SplitOptions& options) : m_options(options), m_room(options.pieceChars)
    {
        m_page = xmlBufferCreate();
    }

    ~Splitter() { xmlBufferFree(m_page); }
    Splitter(const Splitter&) = delete;
    Splitter& operator=(const Splitter&) = delete;

    // `read` parses the page with the parser it is given.
    template <class Read>
    SplitResult Run(Read read)
    {
        std::error_code ec;
        fs::create_directories(m_options.outDir, ec);
        m_result.nextNumber = m_options.firstNumber;
        DocPtr doc;
        if (htmlParserCtxtPtr parser = htmlNewParserCtxt())
        {
            parser->_private = this;
            parser->sax->startElement = &Splitter::OnStartElement;
            doc.reset(read(parser, HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                                       HTML_PARSE_NONET));
            htmlFreeParserCtxt(parser);
        }
        // A document without a body is one empty chapter.
        if (!m_body)
            StartBody(doc.get(), nullptr);
        if (m_body)
            TakeBodyUpTo(nullptr);
        EndChapter();
        ReleaseHeldPages();
        return m_result;
    }

private:
    // The parser's start of an element: the element goes into the tree, then
    // every child of the body before it is complete.
    static void OnStartElement(void* context, const xmlChar* name, const xmlChar** attributes)
    {
        auto* parser = static_cast<htmlParserCtxtPtr>(context);
        auto* self = static_cast<Splitter*>(parser->_private);
        const bool inBody = self->m_body && parser->node == self->m_body;
        xmlSAX2StartElement(context, name, attributes);
        xmlNode* started = parser->node;
        if (!started || started == self->m_body)
            return;
        if (inBody && started->parent == self->m_body)
            self->TakeBodyUpTo(started);
        else if (!self->m_body && IsName(started, "body") && started->parent &&
                 started->parent == xmlDocGetRootElement(parser->myDoc))
            self->StartBody(parser->myDoc, started);
    }

    // The head is complete once the body starts: its style sheet goes into
    // every page.
    void StartBody(xmlDoc* doc, xmlNode* body)
    {
        m_doc = doc;
        m_body = body;
        std::string styles;
        xmlNode* root = doc ? xmlDocGetRootElement(doc) : nullptr;
        for (xmlNode* child = root ? root->children : nullptr; child; child = child->next)
            if (IsName(child, "head"))
                for (xmlNode* item = child->children; item; item = item->next)
                    if (IsName(item, "style"))
                        styles += Serialize(item);
        m_pageHead = ToGbkWithReferences(plat::Utf8ToWide(
            "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">" +
            styles + "</head><body>"));
    }

    // Takes the children of the body before `stop` (all of them for none) and frees them.
    void TakeBodyUpTo(xmlNode* stop)
    {
        xmlNode* next = nullptr;
        for (xmlNode* node = m_body->children; node && node != stop; node = next)
        {
            next = node->next;
            Take(node);
            xmlUnlinkNode(node);
            xmlFreeNode(node);
        }
    }

    // One complete node of the body or of a block that holds headings.
    void Take(xmlNode* node)
    {
        if (int level = HeadingLevel(node))
        {
            std::wstring title = HeadingTitle(node);
            if (!m_sawHeading)
            {
                // The preface stays with the first chapter, but its heading
                // leaves the page as every later one does: the heading is the
                // entry's title, and a Word book types it again above the page.
                m_sawHeading = true;
                m_title = title;
                m_level = level;
                ReleaseHeldPages();
            }
            else
            {
                EndChapter();
                m_title = title;
                m_level = level;
            }
        }
        else if (node->type == XML_ELEMENT_NODE && HasHeadingInside(node))
        {
            for (xmlNode* child = node->children; child; child = child->next)
                Take(child);
        }
        else if (node->type == XML_ELEMENT_NODE ||
                 (node->type == XML_TEXT_NODE && !IsWhitespace(node->content)))
            Add(node);
    }

    // Puts a node of the chapter into its pieces of at most pieceChars
    // characters: a node that does not fit the piece being filled starts
    // the next one, so that a paragraph stays whole in one piece; only a
    // node longer than a whole piece is cut, filling pieces to the brim.
    // Every turn of the loop puts the node in or ends a piece, so it ends.
    void Add(xmlNode* node)
    {
        // A division (a section of the document) longer than a piece goes
        // in a child at a time, as one that holds headings does, so that
        // its paragraphs stay whole too.
        if (IsDivision(node) && CountChars(node) > m_options.pieceChars)
        {
            for (xmlNode* child = node->children; child; child = child->next)
                Take(child);
            return;
        }
        xmlNode* rest = nullptr; // the copy still to place, when the node was cut
        xmlNode* current = node;
        while (m_result.error.empty())
        {
            const size_t count = CountChars(current);
            if (count <= m_room)
            {
                Append(current);
                m_room -= count;
                m_pieceChars += count;
                break;
            }
            if (m_pieceChars == 0 && m_room > 0)
            {
                xmlNode* head = xmlCopyNode(current, 1);
                xmlNode* tail = xmlCopyNode(current, 1);
                size_t seen = 0;
                CutText(head, seen, m_room, true);
                seen = 0;
                CutText(tail, seen, m_room, false);
                Append(head);
                m_pieceChars += m_room;
                xmlFreeNode(head);
                if (rest)
                    xmlFreeNode(rest);
                rest = tail;
                current = tail;
            }
            WritePiece(++m_pieceNumber);
        }
        if (rest)
            xmlFreeNode(rest);
    }

    void Append(xmlNode* node)
    {
        if (m_options.html)
            htmlNodeDump(m_page, m_doc, node);
        else
            AppendText(node, m_text);
        ++m_pieceNodes;
    }

    // A chapter of no more than pieceChars characters is one file; a longer
    // one ends with the rest of its last piece.
    void EndChapter()
    {
        if (m_pieceNumber == 0)
            WritePiece(0);
        else if (m_pieceNodes > 0)
            WritePiece(++m_pieceNumber);
        m_pieceNumber = 0;
    }

    void WritePiece(int piece)
    {
        std::string bytes = m_options.html ? HtmlPage() : TextPage();
        xmlBufferEmpty(m_page);
        m_text.clear();
        m_pieceNodes = 0;
        m_pieceChars = 0;
        m_room = m_options.pieceChars;
        // The first chapter's title is its first heading, which may come
        // after pages of its preface.
        if (!m_sawHeading)
            m_held.push_back({std::move(bytes), piece});
        else
            WriteFile(bytes, piece);
    }

    void ReleaseHeldPages()
    {
        for (const HeldPage& page : m_held)
            WriteFile(page.bytes, page.piece);
        m_held.clear();
    }

    void WriteFile(const std::string& bytes, int piece)
    {
        if (!m_result.error.empty())
            return;
        int number = m_result.nextNumber++;
        fs::path path = m_options.outDir / (std::to_string(number) + ".htm");
        if (!plat::WriteFileBytes(path, bytes))
        {
            m_result.error = "无法写入章节文件：" + path.string();
            return;
        }
        ++m_result.files;

        std::wstring title = m_title.empty() ? L"第" + std::to_wstring(number) + L"章" : m_title;
        for (size_t at = title.find(L"-|"); at != std::wstring::npos; at = title.find(L"-|", at))
            title.replace(at, 2, L"-\xFF5C");
        if (piece > 0)
            title += L" " + std::to_wstring(piece);
        m_result.lines += std::to_wstring(number) + L"-|" + std::to_wstring(m_level) + L"-|" + title +
                          L"-|" + plat::Utf8ToWide(path.string()) + L"\r\n";
    }

    std::string HtmlPage() const
    {
        const std::string_view body(reinterpret_cast<const char*>(xmlBufferContent(m_page)),
                                    static_cast<size_t>(xmlBufferLength(m_page)));
        return m_pageHead + ToGbkWithReferences(plat::Utf8ToWide(body)) + "</body></html>";
    }

    std::string TextPage()
    {
        while (!m_text.empty() && (m_text.back() == L'\n' || m_text.back() == L'\r'))
            m_text.pop_back();
        return plat::WideToMultiByte(m_text, plat::kCodePageGb18030);
    }

    std::string Serialize(xmlNode* node) const
    {
        xmlBuffer* buffer = xmlBufferCreate();
        htmlNodeDump(buffer, m_doc, node);
        std::string text(reinterpret_cast<const char*>(xmlBufferContent(buffer)),
                         static_cast<size_t>(xmlBufferLength(buffer)));
        xmlBufferFree(buffer);
        return text;
    }

    static std::wstring HeadingTitle(xmlNode* heading)
    {
        xmlChar* content = xmlNodeGetContent(heading);
        std::wstring raw = plat::Utf8ToWide(content ? reinterpret_cast<char*>(content) : "");
        xmlFree(content);
        std::wstring title;
        bool blank = false;
        for (wchar_t c : raw)
        {
            if (c == L'\r' || c == L'\n' || c == L'\t' || c == L' ' || c == 0xA0)
                blank = !title.empty();
            else
            {
                if (blank)
                    title += L' ';
                blank = false;
                title += c;
            }
        }
        return title;
    }

    static void EndLine(std::wstring& text)
    {
        if (!text.empty() && text.back() != L'\n')
            text += L"\r\n";
    }

    static void AppendText(xmlNode* node, std::wstring& text)
    {
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE)
        {
            std::wstring raw = plat::Utf8ToWide(reinterpret_cast<const char*>(node->content));
            for (wchar_t c : raw)
            {
                if (c == L'\r' || c == L'\n' || c == L'\t')
                    c = L' ';
                if (c == L' ' && (text.empty() || text.back() == L' ' || text.back() == L'\n'))
                    continue;
                text += c;
            }
            return;
        }
        if (node->type != XML_ELEMENT_NODE || IsName(node, "style") || IsName(node, "script"))
            return;
        if (IsName(node, "br"))
        {
            text += L"\r\n";
            return;
        }
        static const char* const kBlocks[] = {"p",  "div", "li", "tr", "table", "pre", "ul",
                                              "ol", "h1",  "h2", "h3", "h4",    "h5",  "h6",
                                              "h7", "h8",  "h9", "blockquote", "center", "dd", "dt"};
        bool block = false;
        for (const char* name : kBlocks)
            block = block || IsName(node, name);
        if (block)
            EndLine(text);
        for (xmlNode* child = node->children; child; child = child->next)
            AppendText(child, text);
        if (block)
            EndLine(text);
    }

    struct HeldPage
    {
        std::string bytes;
        int piece;
    };

    const SplitOptions& m_options;
    xmlDoc* m_doc = nullptr;
    xmlNode* m_body = nullptr;
    std::string m_pageHead; // in GBK, up to the body's start tag
    // The chapter being cut.
    std::wstring m_title;
    int m_level = 1;
    bool m_sawHeading = false;
    // Its piece being filled: HTML (UTF-8) or text.
    xmlBuffer* m_page = nullptr;
    std::wstring m_text;
    size_t m_pieceNodes = 0;
    size_t m_pieceChars = 0; // the characters of the nodes in it
    size_t m_room;
    int m_pieceNumber = 0; // pieces written so far
    std::vector<HeldPage> m_held;
    SplitResult m_result;
};

} // namespace

namespace
{

// Characters GBK lacks are rare: a run that converts cleanly is taken whole,
// one that needed a substitute is halved until the culprits stand alone.
void AppendGbk(std::wstring_view run, std::string& bytes)
{
    bool substituted = false;
    std::string converted = plat::WideToMultiByte(run, plat::kCodePageGbk, &substituted);
    if (!substituted)
        bytes += converted;
    else if (run.size() == 1)
        bytes += "&#" + std::to_string(static_cast<unsigned long>(run[0])) + ";";
    else
    {
        AppendGbk(run.substr(0, run.size() / 2), bytes);
        AppendGbk(run.substr(run.size() / 2), bytes);
    }
}

} // namespace

std::string ToGbkWithReferences(std::wstring_view text)
{
    std::string bytes;
    bytes.reserve(text.size() * 2);
    constexpr size_t kRun = 4096;
    for (size_t at = 0; at < text.size(); at += kRun)
        AppendGbk(text.substr(at, kRun), bytes);
    return bytes;
}

SplitResult SplitIntoChapters(std::string_view htmlUtf8, const SplitOptions& options)
{
    return Splitter(options).Run(
        [htmlUtf8](htmlParserCtxtPtr parser, int flags)
        {
            return htmlCtxtReadMemory(parser, htmlUtf8.data(), static_cast<int>(htmlUtf8.size()),
                                      nullptr, "UTF-8", flags);
        });
}

std::optional<SplitResult> SplitFileIntoChapters(const fs::path& file, const SplitOptions& options)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat info{};
    std::optional<SplitResult> result;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
        result = Splitter(options).Run(
            [fd](htmlParserCtxtPtr parser, int flags)
            { return htmlCtxtReadFd(parser, fd, nullptr, "UTF-8", flags); });
    ::close(fd);
    return result;
}

} // namespace docpilot
