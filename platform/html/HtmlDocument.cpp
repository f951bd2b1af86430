#include "platform/html/HtmlDocument.h"

#include "platform/html/AttributeCap.h"
#include "platform/fs/Path.h"
#include "platform/fs/RegularFile.h"

#include "platform/codepage/CodePage.h"
#include "platform/codepage/TextGuess.h"
#include "platform/html/WebFetch.h"
#include "platform/text/Numbers.h"
#include "platform/text/PercentDecode.h"
#include "platform/text/TextParts.h"

#include <curl/curl.h>
#include <libxml/HTMLparser.h>
#include <libxml/tree.h>
#include <libxml/uri.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <fstream>
#include <iconv.h>
#include <mutex>
#include <sstream>

namespace plat::html
{
namespace
{

bool NameIs(const xmlNode* node, const char* lower)
{
    return node && node->type == XML_ELEMENT_NODE && node->name &&
           xmlStrcasecmp(node->name, reinterpret_cast<const xmlChar*>(lower)) == 0;
}

std::string Utf8(const std::wstring& text)
{
    return WideToUtf8(text);
}
std::wstring Wide(const xmlChar* text)
{
    return text ? Utf8ToWide(reinterpret_cast<const char*>(text)) : std::wstring();
}

bool IsVoid(const xmlNode* node)
{
    static const char* const kVoid[] = {"area",    "base",  "basefont", "br",    "col",
                                        "embed",   "frame", "hr",       "img",   "input",
                                        "isindex", "link",  "meta",     "param", "wbr"};
    for (const char* v : kVoid)
        if (NameIs(node, v))
            return true;
    return false;
}

bool IsRawText(const xmlNode* node)
{
    return NameIs(node, "script") || NameIs(node, "style");
}

// Elements whose text starts and ends a line when rendered.
bool IsBlock(const xmlNode* node)
{
    static const char* const kBlocks[] = {
        "address", "article", "aside", "blockquote", "body",    "center",  "dd",    "dir",
        "div",     "dl",      "dt",    "fieldset",   "footer",  "form",    "h1",    "h2",
        "h3",      "h4",      "h5",    "h6",         "header",  "hr",      "html",  "li",
        "menu",    "nav",     "ol",    "p",          "pre",     "section", "table", "tbody",
        "tfoot",   "thead",   "tr",    "ul",         "caption", "noframes"};
    for (const char* b : kBlocks)
        if (NameIs(node, b))
            return true;
    return false;
}

// Tags before which the serialiser starts a new line, as the documents the
// jobs were written against look when read back.
bool StartsLine(const xmlNode* node)
{
    static const char* const kLineTags[] = {
        "head",  "body",  "meta", "link",   "title",      "style", "script", "p",  "div",
        "table", "tbody", "tr",   "ul",     "ol",         "li",    "h1",     "h2", "h3",
        "h4",    "h5",    "h6",   "center", "blockquote", "hr",    "pre"};
    for (const char* t : kLineTags)
        if (NameIs(node, t))
            return true;
    return false;
}

bool EndsWithNewline(const std::wstring& out)
{
    return !out.empty() && out.back() == L'\n';
}

void AppendEscapedText(std::wstring& out, const std::wstring& text, bool attribute)
{
    for (wchar_t c : text)
    {
        switch (c)
        {
        case L'&':
            out += L"&amp;";
            break;
        case L'<':
            out += attribute ? L"<" : L"&lt;";
            break;
        case L'>':
            out += attribute ? L">" : L"&gt;";
            break;
        case L'"':
            out += attribute ? L"&quot;" : L"\"";
            break;
        case 0xA0:
            out += L"&nbsp;";
            break;
        case L'\r':
            break;
        case L'\n':
            out += L"\r\n";
            break;
        default:
            out += c;
        }
    }
}

bool NeedsQuotes(const std::wstring& value)
{
    if (value.empty())
        return true;
    for (wchar_t c : value)
    {
        bool plain = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') ||
                     (c >= L'0' && c <= L'9') || c == L'-' || c == L'_';
        if (!plain)
            return true;
    }
    return false;
}

std::wstring UpperTag(const xmlNode* node)
{
    std::wstring tag = Wide(node->name);
    for (auto& c : tag)
        c = static_cast<wchar_t>(std::towupper(c));
    return tag;
}

void Serialize(const xmlNode* node, std::wstring& out);

void SerializeChildrenInto(const xmlNode* node, std::wstring& out)
{
    for (const xmlNode* child = node->children; child; child = child->next)
        Serialize(child, out);
}

void Serialize(const xmlNode* node, std::wstring& out)
{
    switch (node->type)
    {
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    {
        std::wstring text = Wide(node->content);
        if (node->parent && IsRawText(node->parent))
        {
            for (wchar_t c : text)
            {
                if (c == L'\n')
                    out += L"\r\n";
                else if (c != L'\r')
                    out += c;
            }
        }
        else
            AppendEscapedText(out, text, false);
        break;
    }
    case XML_COMMENT_NODE:
        out += L"<!--";
        out += Wide(node->content);
        out += L"-->";
        break;
    case XML_ELEMENT_NODE:
    {
        if (StartsLine(node) && !out.empty() && !EndsWithNewline(out))
            out += L"\r\n";
        std::wstring tag = UpperTag(node);
        out += L'<';
        out += tag;
        for (const xmlAttr* a = node->properties; a; a = a->next)
        {
            out += L' ';
            out += Wide(a->name);
            if (!a->children)
                continue; // a boolean attribute such as "checked"
            xmlChar* v = xmlNodeListGetString(node->doc, a->children, 1);
            std::wstring value = Wide(v);
            xmlFree(v);
            out += L'=';
            if (NeedsQuotes(value))
            {
                out += L'"';
                AppendEscapedText(out, value, true);
                out += L'"';
            }
            else
                out += value;
        }
        out += L'>';
        if (IsVoid(node))
            break;
        SerializeChildrenInto(node, out);
        out += L"</";
        out += tag;
        out += L'>';
        break;
    }
    default:
        break;
    }
}

// The text builder behind InnerText: one place, so the text of an element and
// of its parent agree.
class TextBuilder
{
public:
    void Walk(const xmlNode* node, bool inPre)
    {
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE)
        {
            Text(Wide(node->content), inPre);
            return;
        }
        if (node->type != XML_ELEMENT_NODE)
            return;
        if (IsRawText(node) || NameIs(node, "head") || NameIs(node, "title") ||
            NameIs(node, "noscript") || NameIs(node, "template"))
            return;
        if (NameIs(node, "br"))
        {
            Newline(true);
            return;
        }
        bool block = IsBlock(node);
        bool pre = inPre || NameIs(node, "pre");
        if (block)
            Newline(false);
        const xmlNode* lastCell = nullptr;
        for (const xmlNode* child = node->children; child; child = child->next)
        {
            bool cell = NameIs(child, "td") || NameIs(child, "th");
            if (cell && lastCell)
                Tab();
            Walk(child, pre);
            if (cell)
                lastCell = child;
        }
        if (block)
            Newline(false);
        if (NameIs(node, "p"))
            m_pendingBlank = true;
    }

    std::wstring Result()
    {
        while (!m_out.empty() &&
               (m_out.back() == L' ' || m_out.back() == L'\n' || m_out.back() == L'\r'))
            m_out.pop_back();
        return m_out;
    }

private:
    void Text(const std::wstring& text, bool pre)
    {
        for (wchar_t c : text)
        {
            if (c == L'\r')
                continue;
            if (pre)
            {
                if (c == L'\n')
                    Newline(true);
                else
                    Put(c == 0xA0 ? L' ' : c);
                continue;
            }
            if (c == L' ' || c == L'\t' || c == L'\n' || c == L'\f')
            {
                if (!m_out.empty() && m_out.back() != L' ' && m_out.back() != L'\n' &&
                    m_out.back() != L'\t')
                    m_out += L' ';
                continue;
            }
            Put(c == 0xA0 ? L' ' : c);
        }
    }
    void Put(wchar_t c)
    {
        if (m_pendingBlank)
        {
            if (!m_out.empty())
                m_out += L"\r\n";
            m_pendingBlank = false;
        }
        m_out += c;
    }
    void Tab()
    {
        TrimSpace();
        m_out += L'\t';
    }
    void TrimSpace()
    {
        while (!m_out.empty() && m_out.back() == L' ')
            m_out.pop_back();
    }
    // forced: BR always breaks; a block breaks only when the line has text.
    void Newline(bool forced)
    {
        TrimSpace();
        if (forced)
        {
            m_pendingBlank = false;
            m_out += L"\r\n";
            return;
        }
        if (!m_out.empty() && m_out.back() != L'\n')
            m_out += L"\r\n";
    }

    std::wstring m_out;
    bool m_pendingBlank = false;
};

const xmlNode* FindChild(const xmlNode* parent, const char* lower)
{
    for (const xmlNode* c = parent ? parent->children : nullptr; c; c = c->next)
        if (NameIs(c, lower))
            return c;
    return nullptr;
}

void RemoveChildren(xmlNode* node)
{
    xmlNode* child = node->children;
    while (child)
    {
        xmlNode* next = child->next;
        xmlUnlinkNode(child);
        xmlFreeNode(child);
        child = next;
    }
}

void CollectElements(xmlNode* node, std::vector<xmlNode*>& out)
{
    for (; node; node = node->next)
    {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        out.push_back(node);
        CollectElements(node->children, out);
    }
}

// ---- encodings ---------------------------------------------------------

// `bytes` in `charset` (an iconv name) to UTF-8; what cannot be converted
// becomes U+FFFD.
std::string ToUtf8(std::string_view bytes, const char* charset)
{
    iconv_t cd = iconv_open("UTF-8", charset);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return WideToUtf8(MultiByteToWide(bytes, kCodePageAnsi));
    std::string out(bytes.size() * 2 + 16, '\0');
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    auto grow = [&]
    {
        size_t used = out.size() - dstLeft;
        out.resize(out.size() * 2);
        dst = out.data() + used;
        dstLeft = out.size() - used;
    };
    while (inLeft > 0)
    {
        if (iconv(cd, &in, &inLeft, &dst, &dstLeft) != size_t(-1))
            break;
        if (errno == E2BIG)
        {
            grow();
            continue;
        }
        if (dstLeft < 3)
            grow();
        std::memcpy(dst, "\xEF\xBF\xBD", 3);
        dst += 3;
        dstLeft -= 3;
        ++in;
        --inLeft;
    }
    iconv_close(cd);
    out.resize(out.size() - dstLeft);
    return out;
}

// The charset a page names in a META tag, lower-case, or "". Only META tags
// count, outside comments: a commented-out META (or "charset=" in a script or
// the text) says nothing of the bytes. The page's first 4096 bytes outside
// comments are looked at.
std::string MetaCharset(std::string_view bytes)
{
    constexpr size_t kLookedAt = 4096;
    // Lower case for the search; comments make the copy longer than what is
    // looked at, up to a bound.
    const std::string head = LowerAscii(std::string(bytes.substr(0, 16 * kLookedAt)));
    size_t seen = 0; // bytes outside comments passed so far
    size_t pos = 0;
    while (pos < head.size() && seen < kLookedAt)
    {
        const size_t tag = head.find('<', pos);
        if (tag == std::string::npos)
            break;
        seen += tag - pos;
        if (seen >= kLookedAt)
            break;
        if (head.compare(tag, 4, "<!--") == 0)
        {
            const size_t close = head.find("-->", tag + 4);
            if (close == std::string::npos)
                break; // the rest is a comment
            pos = close + 3;
            continue;
        }
        const size_t end = std::min(head.find('>', tag), head.size());
        seen += end - tag;
        pos = end;
        if (head.compare(tag, 5, "<meta") != 0 || tag + 5 >= end ||
            head[tag + 5] == '\0' || !std::strchr(" \t\r\n/", head[tag + 5]))
            continue;
        const std::string meta = head.substr(tag, end - tag);
        for (size_t at = meta.find("charset"); at != std::string::npos;
             at = meta.find("charset", at + 7))
        {
            size_t p = at + 7;
            while (p < meta.size() && (meta[p] == ' ' || meta[p] == '\t'))
                p++;
            if (p >= meta.size() || meta[p] != '=')
                continue;
            p++;
            while (p < meta.size() && (meta[p] == ' ' || meta[p] == '"' || meta[p] == '\''))
                p++;
            size_t e = p;
            while (e < meta.size() && (isalnum(static_cast<unsigned char>(meta[e])) ||
                                       meta[e] == '-' || meta[e] == '_' || meta[e] == '.'))
                e++;
            if (e > p)
                return meta.substr(p, e - p);
        }
    }
    return {};
}

struct Decoded
{
    std::string utf8;
    std::wstring label;
};

Decoded DecodePage(std::string_view bytes, std::string hint)
{
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE)
        return {WideToUtf8(Utf16BytesToWide(bytes.substr(2), false)), L"unicode"};
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE &&
        static_cast<unsigned char>(bytes[1]) == 0xFF)
        return {WideToUtf8(Utf16BytesToWide(bytes.substr(2), true)), L"unicodefffe"};
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF")
        return {std::string(bytes.substr(3)), L"utf-8"};

    std::string charset = LowerAscii(hint.empty() ? MetaCharset(bytes) : hint);
    // GBK's code page reads its single byte 0x80 as the euro sign, which
    // GB18030 alone does not hold: the code page's own decoding keeps it.
    if (charset == "gb2312" || charset == "gbk" || charset == "gb18030" || charset == "x-gbk" ||
        charset == "cp936" || charset == "x-cp20936")
        return {WideToUtf8(MultiByteToWide(bytes, kCodePageGb18030)), L"gbk"};
    if (charset == "utf-8" || charset == "utf8")
        return {ToUtf8(bytes, "UTF-8"), L"utf-8"};
    if (charset == "big5" || charset == "big5-hkscs")
        return {ToUtf8(bytes, "BIG5-HKSCS"), L"big5"};
    if (!charset.empty() && charset != "unicode" && charset.rfind("utf-16", 0) != 0)
    {
        iconv_t cd = iconv_open("UTF-8", charset.c_str());
        if (cd != reinterpret_cast<iconv_t>(-1))
        {
            iconv_close(cd);
            return {ToUtf8(bytes, charset.c_str()), Utf8ToWide(charset)};
        }
    }
    if (IsValidUtf8(bytes))
        return {std::string(bytes), L"utf-8"};
    // No charset named: a Big5 page is read as Big5, not as GBK.
    const NarrowText guess = DecodeNarrowText(bytes);
    if (guess.codePage == kCodePageBig5 || guess.codePage == kCodePageBig5Hkscs)
        return {WideToUtf8(guess.text), L"big5"};
    if (guess.codePage == kCodePageUtf8)
        return {WideToUtf8(guess.text), L"utf-8"};
    return {WideToUtf8(guess.text), L"gbk"};
}

// Deeper than this, a page is not taken as whole: the walks over the tree
// recurse, and browsers themselves stop nesting well before it.
constexpr int kMaxDepth = 4096;

void NoteParseError(void* data, xmlErrorPtr error)
{
    auto* ctxt = static_cast<xmlParserCtxtPtr>(data);
    // Out of memory, or a limit hit: the parser then drops the rest of the
    // page (recovery goes on for everything else it meets).
    if (ctxt && ctxt->_private && error &&
        (error->code == XML_ERR_NO_MEMORY || error->code == XML_ERR_INTERNAL_ERROR))
        *static_cast<bool*>(ctxt->_private) = false;
}

int MaxDepth(const xmlNode* root)
{
    int depth = 0;
    int deepest = 0;
    const xmlNode* node = root;
    while (node)
    {
        if (node->type == XML_ELEMENT_NODE && node->children)
        {
            node = node->children;
            if (++depth > deepest)
                deepest = depth;
            continue;
        }
        while (node && !node->next && node != root)
        {
            node = node->parent;
            depth--;
        }
        if (!node || node == root)
            break;
        node = node->next;
    }
    return deepest;
}

// Parses without libxml2's own limits (256 levels of nesting, 10 MB of text
// in one run), which cut the rest of a page off silently; `whole` tells
// whether the page came through whole.
xmlDoc* ParseUtf8(const std::string& page, const std::string& url, bool* whole = nullptr)
{
    // libxml2 takes a NUL for the end of the input and drops the rest of the
    // page: it is left out, as a browser leaves it out of a page's text.
    std::string withoutNuls;
    const bool hasNul = page.find('\0') != std::string::npos;
    if (hasNul)
    {
        withoutNuls = page;
        withoutNuls.erase(std::remove(withoutNuls.begin(), withoutNuls.end(), '\0'),
                          withoutNuls.end());
    }
    const std::string& whole8 = hasNul ? withoutNuls : page;
    // An element with a flood of attributes would hold the parser for minutes.
    std::string capped;
    const std::string& utf8 =
        CapAttributes(whole8, kMaxAttributesPerElement, capped) ? capped : whole8;
    int options = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                  HTML_PARSE_NONET | HTML_PARSE_IGNORE_ENC | XML_PARSE_HUGE;
    const char* data = utf8.empty() ? "<html><body></body></html>" : utf8.c_str();
    int size = utf8.empty() ? int(std::strlen(data)) : int(utf8.size());
    if (utf8.size() > static_cast<size_t>(INT_MAX))
    {
        if (whole)
            *whole = false;
        return nullptr;
    }
    htmlParserCtxtPtr ctxt = htmlNewParserCtxt();
    if (!ctxt)
    {
        if (whole)
            *whole = false;
        return nullptr;
    }
    bool ok = true;
    htmlCtxtUseOptions(ctxt, options);
    ctxt->_private = &ok;
    ctxt->sax->serror = NoteParseError;
    xmlDoc* doc = htmlCtxtReadMemory(ctxt, data, size, url.empty() ? nullptr : url.c_str(),
                                     "UTF-8", options);
    htmlFreeParserCtxt(ctxt);
    if (doc && ok && MaxDepth(xmlDocGetRootElement(doc)) > kMaxDepth)
        ok = false;
    if (whole)
        *whole = doc && ok;
    return doc;
}

std::string FileUrl(const std::string& path)
{
    std::string p = path;
    std::replace(p.begin(), p.end(), '\\', '/');
    if (p.rfind("file:", 0) == 0)
        return p;
    if (!p.empty() && p[0] == '/')
        return "file://" + p;
    return "file:///" + p;
}

// Every document has an HTML element with a HEAD and a BODY (a frameset page
// keeps its FRAMESET instead of a BODY), as the jobs expect when they look for
// "</HEAD>" or the body; the parser leaves out what the page left out.
void EnsureHeadAndBody(xmlDoc* doc)
{
    xmlNode* root = xmlDocGetRootElement(doc);
    if (!root)
    {
        root = xmlNewDocNode(doc, nullptr, reinterpret_cast<const xmlChar*>("html"), nullptr);
        xmlDocSetRootElement(doc, root);
    }
    if (!FindChild(root, "head"))
    {
        xmlNode* head =
            xmlNewDocNode(doc, nullptr, reinterpret_cast<const xmlChar*>("head"), nullptr);
        if (root->children)
            xmlAddPrevSibling(root->children, head);
        else
            xmlAddChild(root, head);
    }
    if (!FindChild(root, "body") && !FindChild(root, "frameset"))
        xmlAddChild(root,
                    xmlNewDocNode(doc, nullptr, reinterpret_cast<const xmlChar*>("body"), nullptr));
}

int AskCancelled(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return (*static_cast<const std::function<bool()>*>(user))() ? 1 : 0;
}

size_t WriteBody(char* data, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<std::pair<std::string*, size_t>*>(user);
    size_t n = size * count;
    if (sink->first->size() + n > sink->second)
        return 0; // over the size limit: abort the transfer
    sink->first->append(data, n);
    return n;
}

} // namespace

// ---- Element -------------------------------------------------------------

std::wstring Element::TagName() const
{
    return m_node ? UpperTag(m_node) : std::wstring();
}

bool Element::HasAttribute(const std::wstring& name) const
{
    return m_node && xmlHasProp(m_node, reinterpret_cast<const xmlChar*>(Utf8(name).c_str()));
}

std::wstring Element::GetAttribute(const std::wstring& name) const
{
    if (!m_node)
        return {};
    xmlChar* v = xmlGetProp(m_node, reinterpret_cast<const xmlChar*>(Utf8(name).c_str()));
    std::wstring value = Wide(v);
    xmlFree(v);
    return value;
}

void Element::SetAttribute(const std::wstring& name, const std::wstring& value)
{
    if (m_node)
        xmlSetProp(m_node, reinterpret_cast<const xmlChar*>(Utf8(name).c_str()),
                   reinterpret_cast<const xmlChar*>(Utf8(value).c_str()));
}

void Element::RemoveAttribute(const std::wstring& name)
{
    if (!m_node)
        return;
    xmlAttr* a = xmlHasProp(m_node, reinterpret_cast<const xmlChar*>(Utf8(name).c_str()));
    if (a)
        xmlRemoveProp(a);
}

std::wstring Element::StyleCssText() const
{
    return GetAttribute(L"style");
}

void Element::SetStyleCssText(const std::wstring& css)
{
    if (css.empty())
        RemoveAttribute(L"style");
    else
        SetAttribute(L"style", css);
}

std::wstring Element::InnerText() const
{
    return m_node ? RenderText(m_node) : std::wstring();
}

void Element::SetInnerText(const std::wstring& text)
{
    if (!m_node || IsVoid(m_node))
        return;
    RemoveChildren(m_node);
    std::wstring line;
    auto flush = [&]
    {
        if (!line.empty())
            xmlAddChild(m_node, xmlNewDocText(m_node->doc, reinterpret_cast<const xmlChar*>(
                                                               Utf8(line).c_str())));
        line.clear();
    };
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == L'\r' || text[i] == L'\n')
        {
            if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n')
                ++i;
            flush();
            xmlAddChild(m_node, xmlNewDocNode(m_node->doc, nullptr,
                                              reinterpret_cast<const xmlChar*>("br"), nullptr));
        }
        else
            line += text[i];
    }
    flush();
}

std::wstring Element::InnerHtml() const
{
    return m_node ? SerializeChildren(m_node) : std::wstring();
}

std::wstring Element::OuterHtml() const
{
    return m_node ? SerializeNode(m_node) : std::wstring();
}

bool Element::SetInnerHtml(const std::wstring& html)
{
    if (!m_node || IsVoid(m_node))
        return false;
    // Parse the fragment inside a container of its own, then move the parsed
    // nodes over; libxml2 has no fragment parser for HTML that keeps context.
    std::string wrapped =
        "<html><body><div id=\"__fragment\">" + Utf8(html) + "</div></body></html>";
    bool whole = false;
    xmlDoc* frag = ParseUtf8(wrapped, "", &whole);
    if (!frag)
        return false;
    if (!whole)
    {
        xmlFreeDoc(frag);
        return false;
    }
    xmlNode* body = const_cast<xmlNode*>(FindChild(xmlDocGetRootElement(frag), "body"));
    xmlNode* container = body ? const_cast<xmlNode*>(FindChild(body, "div")) : nullptr;
    if (!container)
    {
        xmlFreeDoc(frag);
        return false;
    }
    RemoveChildren(m_node);
    // The parser closes the container early for content it cannot hold (a
    // stray </div>); what follows it in the body belongs to the fragment too.
    for (xmlNode* n = container->children; n; n = n->next)
        xmlAddChild(m_node, xmlDocCopyNode(n, m_node->doc, 1));
    for (xmlNode* n = container->next; n; n = n->next)
        xmlAddChild(m_node, xmlDocCopyNode(n, m_node->doc, 1));
    xmlFreeDoc(frag);
    return true;
}

Element Element::Parent() const
{
    if (!m_node || !m_node->parent || m_node->parent->type != XML_ELEMENT_NODE)
        return {};
    return Element(m_doc, m_node->parent);
}

std::vector<Element> Element::Children() const
{
    std::vector<Element> out;
    for (xmlNode* c = m_node ? m_node->children : nullptr; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE)
            out.push_back(Element(m_doc, c));
    return out;
}

Element Element::Next(bool descend) const
{
    if (!m_node)
        return {};
    const xmlNode* n = m_node;
    if (descend)
        for (xmlNode* c = n->children; c; c = c->next)
            if (c->type == XML_ELEMENT_NODE)
                return Element(m_doc, c);
    while (n)
    {
        for (xmlNode* s = n->next; s; s = s->next)
            if (s->type == XML_ELEMENT_NODE)
                return Element(m_doc, s);
        n = n->parent;
        if (n && n->type != XML_ELEMENT_NODE)
            break;
    }
    return {};
}

void Element::Remove(bool deep)
{
    if (!m_node)
        return;
    if (!deep)
    {
        // Keep the content in the element's place.
        xmlNode* child = m_node->children;
        while (child)
        {
            xmlNode* next = child->next;
            xmlUnlinkNode(child);
            xmlAddPrevSibling(m_node, child);
            child = next;
        }
    }
    xmlUnlinkNode(m_node);
    xmlFreeNode(m_node);
    m_node = nullptr;
}

// ---- Document ------------------------------------------------------------

Document::~Document()
{
    if (m_doc)
        xmlFreeDoc(m_doc);
}

std::unique_ptr<Document> Document::FromBytes(std::string_view bytes, const std::wstring& url,
                                              const std::string& charsetHint)
{
    Decoded page = DecodePage(bytes, charsetHint);
    std::unique_ptr<Document> doc(new Document);
    doc->m_url = url;
    doc->m_charset = page.label;
    doc->m_doc = ParseUtf8(page.utf8, WideToUtf8(url), &doc->m_whole);
    if (!doc->m_doc)
    {
        doc->m_whole = false;
        doc->m_doc = ParseUtf8(std::string(), WideToUtf8(url));
    }
    if (!doc->m_doc)
        return nullptr;
    EnsureHeadAndBody(doc->m_doc);
    return doc;
}

std::wstring DecodePageText(std::string_view bytes)
{
    // A page with a mark needs no detour through UTF-8: the editor's pages
    // (UTF-16 with their mark) are read at every switch of entries.
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE)
        return Utf16BytesToWide(bytes.substr(2), false);
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE &&
        static_cast<unsigned char>(bytes[1]) == 0xFF)
        return Utf16BytesToWide(bytes.substr(2), true);
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        return Utf8ToWide(bytes.substr(3));
    return Utf8ToWide(DecodePage(bytes, {}).utf8);
}

PageCharset ReadPageCharset(std::string_view bytes)
{
    const bool marked = bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF" ||
                        bytes.substr(0, 3) == "\xEF\xBB\xBF";
    return {DecodePage(bytes, {}).label, marked || !MetaCharset(bytes).empty()};
}

std::unique_ptr<Document> Document::LoadFile(const std::wstring& path, std::wstring* error)
{
    std::string p = WideToUtf8(path);
    std::replace(p.begin(), p.end(), '\\', '/');
    if (p.rfind("file://", 0) == 0)
    {
        p.erase(0, 7);
        // "file:///C:/x" style addresses keep no leading slash before a drive.
        if (p.size() > 2 && p[0] == '/' && p[2] == ':')
            p.erase(0, 1);
    }
    // A regular file under the load limit of web pages: a device or a pipe
    // would be read for ever.
    std::string bytes;
    if (!plat::ReadRegularFile(std::filesystem::path(p), LoadOptions().maxBytes, bytes))
    {
        if (error)
            *error = L"cannot open " + Utf8ToWide(p);
        return nullptr;
    }
    return FromBytes(bytes, Utf8ToWide(FileUrl(p)));
}

std::unique_ptr<Document> Document::LoadUrl(const std::wstring& url, const LoadOptions& options,
                                            std::wstring* error)
{
    std::string u = WideToUtf8(url);
    std::string scheme = LowerAscii(u.substr(0, u.find(':')));
    if (scheme != "http" && scheme != "https")
    {
        if (error)
            *error = L"only http and https addresses are fetched";
        return nullptr;
    }
    CURL* curl = NewWebGet(u, options.timeoutSeconds, options.caFile);
    if (!curl)
        return nullptr;
    // The page's own host may be local (a page the user asked for on this
    // machine); a redirect from it to another local address or port may not,
    // as for the pictures of pages.
    LocalAddressGuard guard = LocalAddressGuard::ForUrl(u);
    guard.Apply(curl);
    std::string body;
    std::pair<std::string*, size_t> sink(&body, options.maxBytes);
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    if (options.cancelled)
    {
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, AskCancelled);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &options.cancelled);
    }
    CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    const char* type = nullptr;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type);
    const char* effective = nullptr;
    curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effective);
    std::string hint;
    if (type)
    {
        std::string t = LowerAscii(type);
        size_t p = t.find("charset=");
        if (p != std::string::npos)
        {
            hint = t.substr(p + 8);
            hint.erase(std::remove(hint.begin(), hint.end(), '"'), hint.end());
            hint = hint.substr(0, hint.find(';'));
        }
    }
    std::string finalUrl = effective ? effective : u;
    curl_easy_cleanup(curl);
    if (rc != CURLE_OK || status >= 400)
    {
        if (error)
            *error = guard.Refused() ? L"the page leads to an address on a local network"
                     : rc != CURLE_OK ? Utf8ToWide(curl_easy_strerror(rc))
                                      : L"HTTP status " + std::to_wstring(status);
        return nullptr;
    }
    return FromBytes(body, Utf8ToWide(finalUrl), hint);
}

void Document::SetCharset(const std::wstring& charset)
{
    m_charset = charset;
    for (Element& meta : ByTagName(L"META"))
    {
        if (meta.HasAttribute(L"charset"))
        {
            meta.SetAttribute(L"charset", charset);
            continue;
        }
        std::wstring content = meta.GetAttribute(L"content");
        const std::wstring lower = Lower(content);
        size_t p = lower.find(L"charset=");
        if (p == std::wstring::npos)
            continue;
        size_t e = p + 8;
        while (e < content.size() && content[e] != L';' && content[e] != L' ' && content[e] != L'"')
            e++;
        meta.SetAttribute(L"content", content.substr(0, p + 8) + charset + content.substr(e));
    }
}

Element Document::DocumentElement()
{
    return Element(this, xmlDocGetRootElement(m_doc));
}

Element Document::Head()
{
    return Element(this, const_cast<xmlNode*>(FindChild(xmlDocGetRootElement(m_doc), "head")));
}

Element Document::Body()
{
    return Element(this, const_cast<xmlNode*>(FindChild(xmlDocGetRootElement(m_doc), "body")));
}

std::vector<Element> Document::All()
{
    std::vector<xmlNode*> nodes;
    CollectElements(xmlDocGetRootElement(m_doc), nodes);
    std::vector<Element> out;
    out.reserve(nodes.size());
    for (xmlNode* n : nodes)
        out.push_back(Element(this, n));
    return out;
}

std::vector<Element> Document::ByTagName(const std::wstring& upperTag)
{
    std::vector<Element> out;
    for (const Element& e : All())
        if (e.TagName() == upperTag)
            out.push_back(e);
    return out;
}

namespace
{

// The white space HTML strips from both ends of an address it is given; a
// browser keeps any other (an ideographic space is part of the name).
constexpr std::wstring_view kHtmlSpaces = L" \t\n\f\r";

// An address as the parser of addresses takes it: ASCII only. Characters
// outside ASCII become their UTF-8 bytes percent-encoded; "\" separates like
// "/" (pages made on Windows); blanks and the other characters an address
// cannot hold as they stand are escaped, as a browser does.
std::string AsciiAddress(const std::wstring& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (wchar_t c : text)
    {
        if (c == L'\\')
            out += '/';
        else if (c == L'%')
            out += "%25"; // the address's own escapes are kept apart from ours
        else if (c < 0x20 || c == 0x7F || c == L' ' || c == L'"' || c == L'<' || c == L'>' ||
                 c == L'^' || c == L'`' || c == L'{' || c == L'|' || c == L'}' ||
                 static_cast<unsigned>(c) >= 0x80)
        {
            for (unsigned char b : WideToUtf8(std::wstring(1, c)))
            {
                out += '%';
                out += kHex[b >> 4];
                out += kHex[b & 0xF];
            }
        }
        else
            out += static_cast<char>(c);
    }
    return out;
}

} // namespace

// The parser of addresses takes ASCII only, so the base and the relative
// address are resolved in their percent-encoded form (a program folder or a
// page named in Chinese) and the characters are mapped back after.
std::wstring Document::ResolveUrl(const std::wstring& relative)
{
    std::string base = AsciiAddress(m_url);
    for (const Element& b : ByTagName(L"BASE"))
    {
        if (b.HasAttribute(L"href"))
        {
            xmlChar* resolved =
                xmlBuildURI(reinterpret_cast<const xmlChar*>(
                                AsciiAddress(Trim(b.GetAttribute(L"href"), kHtmlSpaces)).c_str()),
                            reinterpret_cast<const xmlChar*>(base.c_str()));
            if (resolved)
            {
                base = reinterpret_cast<char*>(resolved);
                xmlFree(resolved);
            }
            break;
        }
    }
    // Surrounding blanks are common in hand-written pages and never meant.
    const std::string escaped = AsciiAddress(Trim(relative, kHtmlSpaces));
    xmlChar* resolved = xmlBuildURI(reinterpret_cast<const xmlChar*>(escaped.c_str()),
                                    reinterpret_cast<const xmlChar*>(base.c_str()));
    if (!resolved)
        return relative;
    std::wstring built = Utf8ToWide(reinterpret_cast<char*>(resolved));
    xmlFree(resolved);
    return PercentDecodeNonAscii(built);
}

std::vector<std::wstring> Document::LinkAddresses()
{
    std::vector<std::wstring> out;
    for (const Element& e : All())
    {
        std::wstring tag = e.TagName();
        if ((tag == L"A" || tag == L"AREA") && e.HasAttribute(L"href"))
            out.push_back(ResolveUrl(e.GetAttribute(L"href")));
    }
    return out;
}

std::wstring SerializeNode(const xmlNode* node)
{
    std::wstring out;
    Serialize(node, out);
    return out;
}

std::wstring SerializeChildren(const xmlNode* node)
{
    std::wstring out;
    SerializeChildrenInto(node, out);
    return out;
}

std::wstring RenderText(const xmlNode* node)
{
    TextBuilder builder;
    if (node->type == XML_ELEMENT_NODE && !IsBlock(node))
    {
        for (const xmlNode* c = node->children; c; c = c->next)
            builder.Walk(c, NameIs(node, "pre"));
    }
    else
        builder.Walk(node, NameIs(node, "pre"));
    return builder.Result();
}

} // namespace plat::html
