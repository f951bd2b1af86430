// A windowless HTML document for the page jobs: parsed with libxml2's HTML
// parser, never running scripts or fetching pictures, and written back the way
// the jobs expect to read it (upper-case tag names, "<BR>", "</HEAD>").
//
// Thread rules: a Document and its Elements belong to the thread that made
// them; different threads may each use documents of their own at once.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct _xmlNode;
struct _xmlDoc;

namespace plat::html
{

class Document;

// A handle to one element of a document. It stays valid while the element is
// in the document; after Remove or after its parent's inner HTML is replaced
// it must not be used again.
class Element
{
public:
    Element() = default;

    explicit operator bool() const { return m_node != nullptr; }
    bool operator==(const Element& other) const { return m_node == other.m_node; }

    // Upper-case tag name ("DIV", "IMG").
    std::wstring TagName() const;
    bool HasAttribute(const std::wstring& name) const;
    std::wstring GetAttribute(const std::wstring& name) const;
    void SetAttribute(const std::wstring& name, const std::wstring& value);
    void RemoveAttribute(const std::wstring& name);

    // The "style" attribute's text, and its replacement.
    std::wstring StyleCssText() const;
    void SetStyleCssText(const std::wstring& css);

    // The rendered text: blocks and BR give line breaks ("\r\n"), table cells
    // tabs, runs of white space one blank; SCRIPT, STYLE and comments give
    // nothing. OuterText reads the same as InnerText.
    std::wstring InnerText() const;
    std::wstring OuterText() const { return InnerText(); }
    // Replaces the content by text (line breaks become BR).
    void SetInnerText(const std::wstring& text);

    std::wstring InnerHtml() const;
    std::wstring OuterHtml() const;
    // Parses `html` as the new content; false (and nothing changed) when the
    // element cannot hold content (a void element such as IMG).
    bool SetInnerHtml(const std::wstring& html);

    Element Parent() const;
    std::vector<Element> Children() const;
    // The element after this one in document order: its first child element
    // when `descend`, else the first element after its whole subtree. Walks
    // that remove elements as they go take the next element before removing.
    Element Next(bool descend = true) const;
    // Removes the element; with deep false its content stays in its place.
    void Remove(bool deep = true);

    Document* Owner() const { return m_doc; }
    _xmlNode* Node() const { return m_node; }

private:
    friend class Document;
    Element(Document* doc, _xmlNode* node) : m_doc(doc), m_node(node) {}

    Document* m_doc = nullptr;
    _xmlNode* m_node = nullptr;
};

struct LoadOptions
{
    long timeoutSeconds = 30;           // whole transfer of an http/https page
    size_t maxBytes = 16 * 1024 * 1024; // a bigger page is refused
    std::string caFile;                 // extra trusted certificates (PEM), or ""
    // Asked on the loading thread while the transfer runs (at least once a
    // second); true ends the transfer at once and the load fails.
    std::function<bool()> cancelled;
};

class Document
{
public:
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // Parses page bytes. The encoding comes from a byte-order mark, else from
    // `charsetHint` (an HTTP header's), else from the page's meta charset,
    // else UTF-8 when the bytes are valid UTF-8, else the ANSI code page (GBK).
    // The document always has an HTML element with a HEAD and a BODY (or a
    // FRAMESET), whatever the page left out.
    static std::unique_ptr<Document> FromBytes(std::string_view bytes, const std::wstring& url,
                                               const std::string& charsetHint = {});
    // A page file; `error` (optional) gets a reason when it cannot be read.
    static std::unique_ptr<Document> LoadFile(const std::wstring& path,
                                              std::wstring* error = nullptr);
    // An http:// or https:// address (other schemes are refused). TLS is
    // verified; redirects stay on http and https.
    static std::unique_ptr<Document> LoadUrl(const std::wstring& url, const LoadOptions& options,
                                             std::wstring* error = nullptr);

    const std::wstring& Url() const { return m_url; }
    // False when the parser could not take in the whole page (out of memory,
    // or nesting deeper than the tree walks allow): such a document must not
    // be written back over the page, or the rest of the page is lost.
    bool Whole() const { return m_whole; }
    // The charset the document was read in, as a lower-case label ("utf-8",
    // "gbk", "unicode"), and the one set on it for writing.
    std::wstring Charset() const { return m_charset; }
    // Sets the charset for writing; a META that names a charset is made to
    // name this one (none is added when the page has none).
    void SetCharset(const std::wstring& charset);

    Element DocumentElement();
    Element Head();
    Element Body();
    // Every element in document order (the HTML element first).
    std::vector<Element> All();
    std::vector<Element> ByTagName(const std::wstring& upperTag);
    std::vector<Element> Images() { return ByTagName(L"IMG"); }
    // The addresses of every A and AREA with an href, made absolute against
    // the document's base, in document order.
    std::vector<std::wstring> LinkAddresses();
    // `relative` made absolute against the document's base (a BASE element's
    // href, else the document's address).
    std::wstring ResolveUrl(const std::wstring& relative);

    _xmlDoc* Raw() const { return m_doc; }
    Element Wrap(_xmlNode* node) { return Element(this, node); }

private:
    Document() = default;

    _xmlDoc* m_doc = nullptr;
    std::wstring m_url;
    std::wstring m_charset;
    bool m_whole = true;
};

// The text of a page's bytes, read in the encoding FromBytes reads them in
// (a byte-order mark, else the page's META charset, else UTF-8 when the bytes
// are valid UTF-8, else what the text guess takes them for), without the mark.
// Every reader of a page file's text goes through it.
std::wstring DecodePageText(std::string_view bytes);

// The charset DecodePageText reads a page's bytes in ("utf-8", "gbk",
// "big5", "unicode"...), and whether the page names it itself (a byte-order
// mark or a META charset) or it was found from the bytes.
struct PageCharset
{
    std::wstring label;
    bool declared = false;
};
PageCharset ReadPageCharset(std::string_view bytes);

// Serialisation helpers shared by Element and the tests.
std::wstring SerializeNode(const _xmlNode* node);
std::wstring SerializeChildren(const _xmlNode* node);
std::wstring RenderText(const _xmlNode* node);

} // namespace plat::html
