// The catalogue XML read: node by node with the XML library's own parsing, the
// plain form every catalogue is written in read in place.
#include "folivo/engine/CatalogueXml.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

#include <tinyxml.h>

#include "folivo/engine/EnginePaths.h"
#include "folivo/engine/XmlNesting.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"
#include "platform/fs/RegularFile.h"

namespace
{

constexpr TiXmlEncoding kUtf8 = TIXML_ENCODING_UTF8;

// dic_root holds the top-level entries, so a file the catalogue writes nests at
// most one level deeper than the catalogue itself; the rest is room to spare.
constexpr int kMaxNesting = kMaxCatalogueDepth + 8;

std::wstring Attr(const TiXmlElement* element, const char* name)
{
    const char* value = element->Attribute(name);
    return value ? plat::Utf8ToWide(value) : std::wstring();
}

// A decimal number as the program always read it: leading blanks, a sign and
// digits; 0 when there is no number. Clamped to the int range.
int Decimal(const char* value)
{
    if (!value)
        return 0;
    long long n = std::strtoll(value, nullptr, 10);
    if (n > INT_MAX)
        n = INT_MAX;
    if (n < INT_MIN)
        n = INT_MIN;
    return static_cast<int>(n);
}

int Decimal(std::string_view value)
{
    // Up to nine digits (every number a catalogue writes) need no more.
    if (!value.empty() && value.size() <= 9)
    {
        int n = 0;
        for (char c : value)
        {
            if (c < '0' || c > '9')
                return Decimal(std::string(value).c_str());
            n = n * 10 + (c - '0');
        }
        return n;
    }
    return Decimal(std::string(value).c_str());
}

int DecimalAttr(const TiXmlElement* element, const char* name, bool* present = nullptr)
{
    const char* value = element->Attribute(name);
    if (present)
        *present = value && *value;
    return Decimal(value);
}

void ReadBookInfo(const TiXmlElement* info, const std::wstring& programDir, CBookSettings& book)
{
    book.m_strBookName = Attr(info, "book_name");
    book.m_strFileName = Attr(info, "file_name");
    book.m_strSavePath = Attr(info, "save_path");
    book.m_strAuthor = Attr(info, "author");
    book.m_strRemark = Attr(info, "remark");
    book.m_nBookKind = DecimalAttr(info, "book_format");
    book.m_nBookType = DecimalAttr(info, "book_type");
    bool present = false;
    const int uploadType = DecimalAttr(info, "upload_type", &present);
    if (present)
        book.m_nUploadType = uploadType;
    book.m_strUploadLocalPath = Attr(info, "upload_localpath");
    book.m_strUploadFormatComment = Attr(info, "upload_formatcomment");
    const std::wstring cover = Attr(info, "cover");
    book.m_strCover =
        engine::IsAcceptableCoverName(cover) ? programDir + L"/current_data/" + cover : L"";
}

// ---- The plain form ----
//
// Catalogues are written in one plain form: ASCII names, values in quotes
// without references, blanks of the four common kinds. The reader takes that
// form a span at a time; anything else (a reference, a byte-order mark inside
// the text, an unquoted value, a fault) it leaves to the library's own
// parsing from the same place, so what is read, and what is refused with
// which error, stays the library's. The text ends with a NUL, at which every
// scan stops.

// The bytes that go on a name as the library reads one (it also takes every
// byte from 0x7F up, which the plain form leaves to it).
constexpr bool IsNameByte(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '_' || c == '-' || c == '.' || c == ':';
}

constexpr bool IsNameStart(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// Whether a name ends before `c` for the library.
constexpr bool EndsName(unsigned char c)
{
    return !IsNameByte(c) && c < 0x7F;
}

// Whether `p` begins with `literal` (which holds no NUL).
bool Begins(const char* p, std::string_view literal)
{
    for (char c : literal)
        if (*p++ != c)
            return false;
    return true;
}

// One attribute in the plain form: an ASCII name, "=" and a value in quotes
// without references, not the last thing in the text.
struct PlainAttribute
{
    std::string_view name;
    std::string_view value;
    const char* next = nullptr; // just past the closing quote
};

struct ReadState
{
    const std::wstring& programDir;
    CBookSettings book;
    CTaskFile tasks;
    int count = 0;
    bool rootSeen = false;
    bool bookRead = false;
};

enum ElementKind
{
    kDocument, // the document's top-level nodes
    kRoot,     // dic_root
    kEntry,    // dic_data
};

enum KnownAttribute
{
    kSeqId,
    kName,
    kUrl,
    kLocalUrl,
    kKnownCount,
};

int KnownAttributeOf(std::string_view name)
{
    static constexpr std::string_view names[kKnownCount] = {"seq_id", "dic_name", "url",
                                                             "localurl"};
    for (int i = 0; i < kKnownCount; ++i)
        if (name == names[i])
            return i;
    return -1;
}

// What is kept of an element while it is read.
struct ElementRead
{
    // `within`: the element it lies in (nullptr: the document).
    explicit ElementRead(ElementKind of, const ElementRead* within = nullptr)
        : kind(of), parentTask(within ? within->task : nullptr),
          depth(within ? within->depth + 1 : 0)
    {
    }

    const ElementKind kind;
    const HTASKITEM parentTask;
    const int depth; // the document's top-level elements are at 1
    HTASKITEM task = nullptr; // the task a dic_data element made
    // The attributes an entry needs: spans of the text, or of the values the
    // library read (references resolved).
    std::string_view known[kKnownCount] = {};
    bool hasKnown[kKnownCount] = {};
    // Made only for what the plain form does not need.
    struct Extras
    {
        std::string owned[kKnownCount];  // values the library read
        std::vector<std::string> names; // of the other attributes
    };
    std::unique_ptr<Extras> extras;

    Extras& More()
    {
        if (!extras)
            extras = std::make_unique<Extras>();
        return *extras;
    }
};

// The file read node by node with the XML library's own parsing, the way its
// document parse goes, except that no document is built: each dic_data
// element becomes a task as soon as its start tag is read and is forgotten
// with its children. Every other node is parsed by the library and dropped,
// so a file reads (or is refused) exactly as a whole-document parse reads it.
// The reader is the one node of the document: every node the library makes
// while reading hangs from it, so that errors reach the document.
class CStreamedReader : public TiXmlElement
{
public:
    // `end`: the text's first NUL, where the library's reading stops.
    CStreamedReader(ReadState& state, const char* end)
        : TiXmlElement(""), m_state(state), m_end(end)
    {
    }

    // The document's top-level nodes; false when the library found a fault.
    bool ReadDocument(const char* p)
    {
        TiXmlDocument* document = GetDocument();
        if (!p || !*p)
        {
            document->SetError(TIXML_ERROR_DOCUMENT_EMPTY, nullptr, nullptr, kUtf8);
            return false;
        }
        ElementRead top(kDocument);
        p = SkipBlanks(p);
        bool any = false;
        while (p && *p)
        {
            bool made = false;
            p = ReadChild(top, p, &made);
            if (!made)
                break;
            any = true;
            if (p)
                p = SkipBlanks(p);
        }
        if (!any)
            document->SetError(TIXML_ERROR_DOCUMENT_EMPTY, nullptr, nullptr, kUtf8);
        return !document->Error();
    }

private:
    // The library's white space: the four common blanks skipped here; \v, \f,
    // byte-order marks and whatever its locale counts among the bytes above
    // ASCII it skips itself.
    static const char* SkipBlanks(const char* p)
    {
        while (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t')
            ++p;
        const auto c = static_cast<unsigned char>(*p);
        if (c == '\v' || c == '\f' || c >= 0x80)
            return SkipWhiteSpace(p, kUtf8);
        return p;
    }

    // The attribute at `p` (after blanks) when it has the plain form.
    bool ReadPlainAttribute(const char* p, PlainAttribute& plain) const
    {
        const char* q = p;
        if (!IsNameStart(static_cast<unsigned char>(*q)))
            return false;
        while (IsNameByte(static_cast<unsigned char>(*q)))
            ++q;
        if (!EndsName(static_cast<unsigned char>(*q)))
            return false;
        plain.name = {p, static_cast<size_t>(q - p)};
        q = SkipBlanks(q);
        if (*q != '=')
            return false;
        q = SkipBlanks(q + 1);
        const char quote = *q;
        if (quote != '"' && quote != '\'')
            return false;
        // Before m_end there is no NUL, and in valid UTF-8 no byte of a longer
        // character is a quote or "&".
        const char* start = q + 1;
        const auto* close =
            static_cast<const char*>(std::memchr(start, quote, static_cast<size_t>(m_end - start)));
        if (!close || !close[1])
            return false;
        const auto size = static_cast<size_t>(close - start);
        if (std::memchr(start, '&', size))
            return false;
        plain.value = {start, size};
        plain.next = close + 1;
        return true;
    }

    // The element from its "<" on, as TiXmlElement::Parse reads it.
    const char* ReadElement(ElementRead& element, const char* p)
    {
        p = SkipWhiteSpace(p, kUtf8);
        if (!p || !*p)
            return Fail(TIXML_ERROR_PARSING_ELEMENT);
        if (*p != '<')
            return Fail(TIXML_ERROR_PARSING_ELEMENT);
        p = SkipWhiteSpace(p + 1, kUtf8);
        std::string name;
        p = ReadName(p, &name, kUtf8);
        if (!p || !*p)
            return Fail(TIXML_ERROR_FAILED_TO_READ_ELEMENT_NAME);
        return ReadAfterName(element, p, name);
    }

    // The rest of the element after its name: attributes, content, end tag.
    const char* ReadAfterName(ElementRead& element, const char* p, std::string_view name)
    {
        while (p && *p)
        {
            p = SkipBlanks(p);
            if (!*p)
                return Fail(TIXML_ERROR_READING_ATTRIBUTES);
            if (*p == '/')
            {
                ++p;
                if (*p != '>')
                    return Fail(TIXML_ERROR_PARSING_EMPTY);
                Started(element);
                return p + 1;
            }
            if (*p == '>')
            {
                Started(element);
                p = ReadContent(element, p + 1);
                if (!p || !*p)
                    return Fail(TIXML_ERROR_READING_END_TAG);
                if (Begins(p, "</") && Begins(p + 2, name))
                {
                    p = SkipBlanks(p + 2 + name.size());
                    if (*p == '>')
                        return p + 1;
                }
                return Fail(TIXML_ERROR_READING_END_TAG);
            }
            p = ReadAttribute(element, p);
        }
        return p;
    }

    // One attribute at `p` (after blanks).
    const char* ReadAttribute(ElementRead& element, const char* p)
    {
        PlainAttribute plain;
        if (ReadPlainAttribute(p, plain))
            return Keep(element, plain.name, plain.value, false)
                       ? plain.next
                       : Fail(TIXML_ERROR_PARSING_ELEMENT);
        // Anything else the library parses, errors and all.
        TiXmlAttribute attribute;
        attribute.SetDocument(GetDocument());
        p = attribute.Parse(p, nullptr, kUtf8);
        if (!p || !*p)
            return Fail(TIXML_ERROR_PARSING_ELEMENT);
        return Keep(element, attribute.NameTStr(), attribute.ValueStr(), true)
                   ? p
                   : Fail(TIXML_ERROR_PARSING_ELEMENT);
    }

    // Keeps an attribute read: the value of one an entry needs (a copy when
    // `copy`, up to a NUL a reference made, as the program always read values),
    // the name of any other, to find a name given twice. False when the
    // element already has an attribute of that name.
    static bool Keep(ElementRead& element, std::string_view name, std::string_view value,
                     bool copy)
    {
        const int known = element.kind == kEntry ? KnownAttributeOf(name) : -1;
        if (known >= 0)
        {
            if (element.hasKnown[known])
                return false;
            element.hasKnown[known] = true;
            if (copy)
            {
                std::string& owned = element.More().owned[known];
                owned = value;
                owned.resize(std::strlen(owned.c_str()));
                // A reference may name what UTF-8 cannot hold (a surrogate):
                // the task file keeps valid UTF-8 only, and reads it as U+FFFD.
                if (!plat::IsValidUtf8(owned))
                    owned = plat::WideToUtf8(plat::Utf8ToWide(owned));
                value = owned;
            }
            element.known[known] = value;
            return true;
        }
        std::vector<std::string>& names = element.More().names;
        for (const std::string& other : names)
            if (other == name)
                return false;
        names.emplace_back(name);
        return true;
    }

    const char* Fail(int error)
    {
        if (TiXmlDocument* document = GetDocument())
            document->SetError(error, nullptr, nullptr, kUtf8);
        return nullptr;
    }

    // The start tag is read: a dic_data element becomes a task.
    void Started(ElementRead& element)
    {
        if (element.kind != kEntry)
            return;
        const std::string_view* known = element.known;
        element.task = m_state.tasks.NewTaskUtf8(
            known[kName], element.parentTask,
            element.hasKnown[kSeqId] ? Decimal(known[kSeqId]) : 0);
        m_state.tasks.SetTaskFileReferencePathUtf8(element.task, known[kUrl]);
        std::wstring localPage;
        if (!known[kLocalUrl].empty() &&
            engine::LocalPageFromOutside(plat::Utf8ToWide(known[kLocalUrl]), m_state.programDir,
                                         &localPage))
            m_state.tasks.SetTaskLocalURL(element.task, localPage);
        ++m_state.count;
    }

    // The content of the element up to its end tag, as TiXmlElement::ReadValue
    // reads it.
    const char* ReadContent(ElementRead& element, const char* p)
    {
        p = SkipBlanks(p);
        while (p && *p)
        {
            if (*p != '<')
            {
                TiXmlText text("");
                p = text.Parse(p, nullptr, kUtf8);
            }
            else if (p[1] == '/')
                return p;
            else
            {
                bool made = false;
                p = ReadChild(element, p, &made);
                if (!made)
                    return nullptr;
            }
            if (p)
                p = SkipBlanks(p);
        }
        if (!p)
            Fail(TIXML_ERROR_READING_ELEMENT_VALUE);
        return p;
    }

    // One child node of `element` at `p`, a "<" after blanks.
    const char* ReadChild(ElementRead& element, const char* p, bool* made)
    {
        // An entry's start in the plain form is known without the library.
        static constexpr std::string_view kEntryStart = "<dic_data";
        if (element.kind != kDocument && Begins(p, kEntryStart) && p[kEntryStart.size()] &&
            EndsName(static_cast<unsigned char>(p[kEntryStart.size()])))
        {
            *made = true;
            ElementRead entry(kEntry, &element);
            if (entry.depth > kMaxNesting)
                return Fail(TIXML_ERROR_PARSING_ELEMENT);
            return ReadAfterName(entry, p + kEntryStart.size(), kEntryStart.substr(1));
        }
        std::unique_ptr<TiXmlNode> node(Identify(p, kUtf8)); // its parent is the reader
        *made = node != nullptr;
        if (!node)
            return nullptr;
        if (node->ToElement())
        {
            std::string name;
            ReadName(SkipWhiteSpace(SkipWhiteSpace(p, kUtf8) + 1, kUtf8), &name, kUtf8);
            if (element.kind == kDocument && name == "dic_root" && !m_state.rootSeen)
            {
                m_state.rootSeen = true;
                ElementRead root(kRoot, &element);
                return ReadElement(root, p);
            }
            if (element.kind != kDocument && name == "dic_data")
            {
                ElementRead entry(kEntry, &element);
                if (entry.depth > kMaxNesting)
                    return Fail(TIXML_ERROR_PARSING_ELEMENT);
                return ReadElement(entry, p);
            }
            // The library parses this element and what it holds recursively.
            if (!NodeNestingWithin({p, static_cast<size_t>(m_end - p)},
                                   kMaxNesting - element.depth))
                return Fail(TIXML_ERROR_PARSING_ELEMENT);
            p = node->Parse(p, nullptr, kUtf8);
            if (element.kind == kRoot && name == "book_info" && !m_state.bookRead)
            {
                m_state.bookRead = true;
                ReadBookInfo(node->ToElement(), m_state.programDir, m_state.book);
            }
            return p;
        }
        return node->Parse(p, nullptr, kUtf8);
    }

    ReadState& m_state;
    const char* const m_end;
};

} // namespace

namespace
{

// The text is valid UTF-8 with a NUL after it.
bool ReadValidText(std::string_view valid, const std::wstring& programDir, CBookSettings& book,
                   CTaskFile& tasks, int* entryCount, bool* hasRoot)
{
    ReadState state{programDir, book, {}};
    // The tasks take about as much as the file, their texts less; one block
    // for each (what is not touched costs nothing).
    state.tasks.Reserve(valid.size(), valid.size());
    TiXmlDocument doc;
    auto* reader = new CStreamedReader(state, valid.data() + std::strlen(valid.data()));
    doc.LinkEndChild(reader);
    if (!reader->ReadDocument(valid.data()))
        return false;
    book = state.book;
    tasks.AppendTasks(std::move(state.tasks));
    *entryCount = state.count;
    if (hasRoot)
        *hasRoot = state.rootSeen;
    return true;
}

// The XML library trusts the lengths that UTF-8 lead bytes announce and reads
// past the end of a text cut inside a character, so only valid UTF-8 reaches
// it: a stray byte (an editor that saved one title in another encoding)
// becomes U+FFFD and the rest of the catalogue is kept. `text` has a NUL after it.
bool ReadText(std::string_view text, const std::wstring& programDir, CBookSettings& book,
              CTaskFile& tasks, int* entryCount, bool* hasRoot)
{
    if (plat::IsValidUtf8(text))
        return ReadValidText(text, programDir, book, tasks, entryCount, hasRoot);
    const std::string repaired = plat::WideToUtf8(plat::Utf8ToWide(text));
    return ReadValidText(repaired, programDir, book, tasks, entryCount, hasRoot);
}

} // namespace

bool ReadCatalogueXmlFile(const std::wstring& file, const std::wstring& programDir,
                          CBookSettings& book, CTaskFile& tasks, int* entryCount, bool* hasRoot)
{
    // Only a regular file is read: a folder, a pipe or a device named like the
    // catalogue is no catalogue (reading a folder throws, a device never ends).
    plat::CPageBlock block;
    std::string_view text;
    if (!plat::ReadRegularFile(engine::FsPath(file), std::numeric_limits<size_t>::max(), block,
                               text) ||
        !ReadText(text, programDir, book, tasks, entryCount, hasRoot))
        return false;
    // Nothing read points into the file's pages any more: a catalogue that
    // takes the tasks over may use them, touched already, for its entries.
    tasks.KeepSpare(std::move(block));
    return true;
}

bool ReadCatalogueXmlText(const std::string& text, const std::wstring& programDir,
                          CBookSettings& book, CTaskFile& tasks, int* entryCount, bool* hasRoot)
{
    return ReadText(text, programDir, book, tasks, entryCount, hasRoot);
}
