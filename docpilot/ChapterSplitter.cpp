#include "docpilot/ChapterSplitter.h"

#include "platform/codepage/CodePage.h"
#include "platform/fs/WriteAll.h"

#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>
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

bool IsWhitespace(const xmlChar* text)
{
    for (; text && *text; ++text)
        if (!std::strchr(" \t\r\n", *text))
            return false;
    return true;
}

// Characters of the text nodes under `node`; white space between tags counts nothing.
size_t CountChars(const xmlNode* node)
{
    if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE)
        return IsWhitespace(node->content) ? 0 : static_cast<size_t>(xmlUTF8Strlen(node->content));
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
        size_t length = static_cast<size_t>(xmlUTF8Strlen(node->content));
        size_t before = seen;
        seen += length;
        size_t inFirst = keep > before ? std::min(length, keep - before) : 0;
        if (keepFirst && inFirst < length)
        {
            xmlChar* head = xmlUTF8Strndup(node->content, static_cast<int>(inFirst));
            xmlNodeSetContent(node, head);
            xmlFree(head);
        }
        else if (!keepFirst && inFirst > 0)
        {
            const xmlChar* tail = xmlUTF8Strpos(node->content, static_cast<int>(inFirst));
            xmlChar* copy = xmlStrdup(tail ? tail : BAD_CAST "");
            xmlNodeSetContent(node, copy);
            xmlFree(copy);
        }
        return;
    }
    if (node->type != XML_ELEMENT_NODE || IsName(node, "style") || IsName(node, "script"))
        return;
    for (xmlNode* child = node->children; child; child = child->next)
        CutText(child, seen, keep, keepFirst);
}

struct Chapter
{
    std::wstring title;
    int level = 1;
    std::vector<xmlNode*> nodes;
};

class Splitter
{
public:
    Splitter(xmlDoc* doc, const SplitOptions& options) : m_doc(doc), m_options(options) {}

    SplitResult Run()
    {
        xmlNode* root = xmlDocGetRootElement(m_doc);
        xmlNode* body = nullptr;
        for (xmlNode* child = root ? root->children : nullptr; child; child = child->next)
        {
            if (IsName(child, "head"))
                CollectStyles(child);
            if (IsName(child, "body"))
                body = child;
        }
        m_chapters.emplace_back();
        if (body)
            Walk(body);
        std::error_code ec;
        fs::create_directories(m_options.outDir, ec);
        m_result.nextNumber = m_options.firstNumber;
        for (Chapter& chapter : m_chapters)
            if (m_result.error.empty())
                WriteChapter(chapter);
        return m_result;
    }

private:
    void CollectStyles(xmlNode* head)
    {
        for (xmlNode* child = head->children; child; child = child->next)
            if (IsName(child, "style"))
                m_styles += Serialize(child);
    }

    void Walk(xmlNode* parent)
    {
        for (xmlNode* node = parent->children; node; node = node->next)
        {
            if (int level = HeadingLevel(node))
            {
                std::wstring title = HeadingTitle(node);
                if (!m_sawHeading)
                {
                    // The preface stays with the first chapter, but its
                    // heading leaves the page as every later one does: the
                    // heading is the entry's title, and a Word book types it
                    // again above the page.
                    m_sawHeading = true;
                    m_chapters.back().title = title;
                    m_chapters.back().level = level;
                }
                else
                    m_chapters.push_back(Chapter{title, level, {}});
            }
            else if (node->type == XML_ELEMENT_NODE && HasHeadingInside(node))
                Walk(node);
            else if (node->type == XML_ELEMENT_NODE ||
                     (node->type == XML_TEXT_NODE && !IsWhitespace(node->content)))
                m_chapters.back().nodes.push_back(node);
        }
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

    std::string Serialize(xmlNode* node) const
    {
        xmlBuffer* buffer = xmlBufferCreate();
        htmlNodeDump(buffer, m_doc, node);
        std::string text(reinterpret_cast<const char*>(xmlBufferContent(buffer)),
                         static_cast<size_t>(xmlBufferLength(buffer)));
        xmlBufferFree(buffer);
        return text;
    }

    void WriteChapter(const Chapter& chapter)
    {
        size_t total = 0;
        for (xmlNode* node : chapter.nodes)
            total += CountChars(node);
        if (total <= m_options.pieceChars)
        {
            WriteFile(chapter, chapter.nodes, 0);
            return;
        }
        // Pieces of exactly pieceChars characters; every turn of the loop
        // uses up a node or fills a piece, so it ends.
        std::vector<xmlNode*> piece;
        size_t room = m_options.pieceChars;
        int pieceNumber = 0;
        std::vector<xmlNode*> queue(chapter.nodes.rbegin(), chapter.nodes.rend());
        while (!queue.empty())
        {
            xmlNode* node = queue.back();
            queue.pop_back();
            size_t count = CountChars(node);
            if (count <= room)
            {
                piece.push_back(node);
                room -= count;
                continue;
            }
            if (room > 0)
            {
                xmlNode* head = xmlCopyNode(node, 1);
                xmlNode* tail = xmlCopyNode(node, 1);
                m_copies.push_back(head);
                m_copies.push_back(tail);
                size_t seen = 0;
                CutText(head, seen, room, true);
                seen = 0;
                CutText(tail, seen, room, false);
                piece.push_back(head);
                queue.push_back(tail);
            }
            else
                queue.push_back(node);
            WriteFile(chapter, piece, ++pieceNumber);
            if (!m_result.error.empty())
                return;
            piece.clear();
            room = m_options.pieceChars;
        }
        if (!piece.empty())
            WriteFile(chapter, piece, ++pieceNumber);
    }

    void WriteFile(const Chapter& chapter, const std::vector<xmlNode*>& nodes, int piece)
    {
        int number = m_result.nextNumber++;
        fs::path path = m_options.outDir / (std::to_string(number) + ".htm");
        std::string bytes = m_options.html ? HtmlPage(nodes) : TextPage(nodes);
        if (!plat::WriteFileBytes(path, bytes))
        {
            if (m_result.error.empty())
                m_result.error = "无法写入章节文件：" + path.string();
            return;
        }
        ++m_result.files;

        std::wstring title = chapter.title.empty() ? L"第" + std::to_wstring(number) + L"章"
                                                   : chapter.title;
        for (size_t at = title.find(L"-|"); at != std::wstring::npos; at = title.find(L"-|", at))
            title.replace(at, 2, L"-\xFF5C");
        if (piece > 0)
            title += L" " + std::to_wstring(piece);
        m_result.lines += std::to_wstring(number) + L"-|" + std::to_wstring(chapter.level) + L"-|" +
                          title + L"-|" + plat::Utf8ToWide(path.string()) + L"\r\n";
    }

    std::string HtmlPage(const std::vector<xmlNode*>& nodes) const
    {
        std::string html = "<html><head><meta http-equiv=\"Content-Type\" "
                           "content=\"text/html; charset=gbk\">" +
                           m_styles + "</head><body>";
        for (xmlNode* node : nodes)
            html += Serialize(node);
        html += "</body></html>";
        return ToGbkWithReferences(plat::Utf8ToWide(html));
    }

    std::string TextPage(const std::vector<xmlNode*>& nodes) const
    {
        std::wstring text;
        for (xmlNode* node : nodes)
            AppendText(node, text);
        while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r'))
            text.pop_back();
        return plat::WideToMultiByte(text, plat::kCodePageGb18030);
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

public:
    ~Splitter()
    {
        for (xmlNode* copy : m_copies)
            xmlFreeNode(copy);
    }

private:
    xmlDoc* m_doc;
    const SplitOptions& m_options;
    std::string m_styles;
    std::vector<Chapter> m_chapters;
    bool m_sawHeading = false;
    std::vector<xmlNode*> m_copies;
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
    DocPtr doc(htmlReadMemory(htmlUtf8.data(), static_cast<int>(htmlUtf8.size()), nullptr, "UTF-8",
                              HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                                  HTML_PARSE_NONET));
    if (!doc)
        doc.reset(htmlReadMemory("<html><body></body></html>", 26, nullptr, "UTF-8", 0));
    Splitter splitter(doc.get(), options);
    return splitter.Run();
}

} // namespace docpilot
