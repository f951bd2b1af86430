#include "folivo/engine/CatalogueXml.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

#include <tinyxml.h>

#include "folivo/engine/EnginePaths.h"
#include "folivo/engine/XmlNesting.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/Path.h"
#include "platform/fs/RegularFile.h"
#include "platform/text/HtmlEscape.h"

namespace
{

// ---- Writing ----

// An attribute value as the XML library has always printed it: the
// program's escaping of "&", "<", ">" and '"', then "'" and the control
// characters as references; in single quotes when the value holds a '"'.
void AppendAttribute(std::string& out, const char* name, const std::wstring& value)
{
    out += ' ';
    out += name;
    bool plain = true;
    bool ascii = true;
    for (wchar_t c : value)
    {
        if (c < 0x20 || c == L'&' || c == L'<' || c == L'>' || c == L'"' || c == L'\'')
        {
            plain = false;
            break;
        }
        ascii = ascii && c < 0x80;
    }
    if (plain)
    {
        out += "=\"";
        if (ascii)
        {
            // Most sources are web addresses: ASCII, copied as they are.
            const size_t at = out.size();
            out.resize(at + value.size());
            char* to = out.data() + at;
            for (wchar_t c : value)
                *to++ = static_cast<char>(c);
        }
        else
            out += plat::WideToUtf8(value);
        out += '"';
        return;
    }
    const char quote = value.find(L'"') == std::wstring::npos ? '"' : '\'';
    out += '=';
    out += quote;
    for (char c : plat::WideToUtf8(plat::HtmlEscape(value)))
    {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\'')
            out += "&apos;";
        else if (u < 0x20)
        {
            char ref[8];
            std::snprintf(ref, sizeof ref, "&#x%02X;", u);
            out += ref;
        }
        else
            out += c;
    }
    out += quote;
}

void AppendAttribute(std::string& out, const char* name, int value)
{
    out += ' ';
    out += name;
    out += "=\"";
    out += std::to_string(value);
    out += '"';
}

void AppendIndent(std::string& out, size_t depth)
{
    out.append(depth * 4, ' ');
}

// The start of a dic_data element, up to its attributes.
void AppendEntryStart(std::string& out, const CCatalogue& catalogue, int id, int seq, bool topLevel,
                      size_t depth)
{
    static const std::wstring kNone;
    out += '\n';
    AppendIndent(out, depth);
    out += "<dic_data";
    const CatalogueEntry* entry = catalogue.GetEntry(id);
    AppendAttribute(out, "seq_id", seq);
    AppendAttribute(out, "dic_name", entry ? entry->title : kNone);
    // A page of an imported Word document lives in word_temp, which a project
    // does not carry.
    const bool writeLocal = entry && !entry->localPage.empty() &&
                            entry->localPage.find(L"word_temp") == std::wstring::npos;
    const std::wstring local =
        writeLocal ? engine::LocalPageRelativePart(entry->localPage) : std::wstring();
    const std::wstring& url = entry ? entry->source : kNone;
    if (topLevel && writeLocal)
        AppendAttribute(out, "localurl", local);
    AppendAttribute(out, "url", url);
    if (!topLevel && writeLocal)
        AppendAttribute(out, "localurl", local);
}

// The dic_data elements of the tasks, in the layout the XML library prints a
// document in (one element per line, four spaces a level), depth first
// without recursion (catalogues may nest deeply).
void AppendEntries(std::string& out, const CTaskFile& tasks, const CCatalogue& catalogue,
                   bool onlineRead)
{
    int counter = 0;
    std::vector<HTASKITEM> open; // the elements whose end tags are to come
    HTASKITEM task = tasks.GetFirstTask(nullptr);
    while (task)
    {
        const int id = tasks.GetTaskID(task);
        const size_t depth = open.size() + 1;
        AppendEntryStart(out, catalogue, id, onlineRead ? ++counter : id, open.empty(), depth);
        if (HTASKITEM child = tasks.GetFirstTask(task))
        {
            out += '>';
            open.push_back(task);
            task = child;
            continue;
        }
        out += " />";
        // Up to the next sibling, closing the parents left behind.
        HTASKITEM next = tasks.GetNextTask(task);
        while (!next && !open.empty())
        {
            out += '\n';
            AppendIndent(out, open.size());
            out += "</dic_data>";
            next = tasks.GetNextTask(open.back());
            open.pop_back();
        }
        task = next;
    }
}

// ---- Reading ----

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

struct ReadState
{
    const std::wstring& programDir;
    CBookSettings book;
    CTaskFile tasks;
    int count = 0;
    bool rootSeen = false;
    bool bookRead = false;
};

// The file read node by node with the XML library's own parsing, the way its
// document parse goes, except that no document is built: each dic_data
// element becomes a task as soon as its start tag is read and is forgotten
// with its children. Every other node is parsed by the library and dropped,
// so a file reads (or is refused) exactly as a whole-document parse reads it.
class CStreamedElement : public TiXmlElement
{
public:
    enum Kind
    {
        kDocument, // the holder of the document's top-level nodes
        kRoot,     // dic_root
        kEntry,    // dic_data
    };

    CStreamedElement(ReadState& state, TiXmlNode* owner, Kind kind, HTASKITEM parentTask)
        : TiXmlElement(""), m_state(state), m_kind(kind), m_parentTask(parentTask)
    {
        parent = owner; // errors reach the document through it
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
        p = SkipWhiteSpace(p, kUtf8);
        bool any = false;
        while (p && *p)
        {
            bool made = false;
            p = ReadChild(p, &made);
            if (!made)
                break;
            any = true;
            p = SkipWhiteSpace(p, kUtf8);
        }
        if (!any)
            document->SetError(TIXML_ERROR_DOCUMENT_EMPTY, nullptr, nullptr, kUtf8);
        return !document->Error();
    }

    // The element from its "<" on, as TiXmlElement::Parse reads it.
    const char* ReadElement(const char* p)
    {
        p = SkipWhiteSpace(p, kUtf8);
        if (!p || !*p)
            return Fail(TIXML_ERROR_PARSING_ELEMENT);
        if (*p != '<')
            return Fail(TIXML_ERROR_PARSING_ELEMENT);
        p = SkipWhiteSpace(p + 1, kUtf8);
        p = ReadName(p, &value, kUtf8);
        if (!p || !*p)
            return Fail(TIXML_ERROR_FAILED_TO_READ_ELEMENT_NAME);
        const std::string endTag = "</" + value;
        while (p && *p)
        {
            p = SkipWhiteSpace(p, kUtf8);
            if (!p || !*p)
                return Fail(TIXML_ERROR_READING_ATTRIBUTES);
            if (*p == '/')
            {
                ++p;
                if (*p != '>')
                    return Fail(TIXML_ERROR_PARSING_EMPTY);
                Started();
                return p + 1;
            }
            if (*p == '>')
            {
                Started();
                p = ReadContent(p + 1);
                if (!p || !*p)
                    return Fail(TIXML_ERROR_READING_END_TAG);
                if (StringEqual(p, endTag.c_str(), false, kUtf8))
                {
                    p = SkipWhiteSpace(p + endTag.size(), kUtf8);
                    if (p && *p == '>')
                        return p + 1;
                }
                return Fail(TIXML_ERROR_READING_END_TAG);
            }
            // The attributes an entry needs are parsed into places of their
            // own and read from there; the names of the others are kept to
            // find a name given twice.
            std::string name;
            ReadName(p, &name, kUtf8);
            const int known = m_kind == kEntry ? KnownAttribute(name) : -1;
            TiXmlAttribute other;
            TiXmlAttribute& attribute = known >= 0 ? m_known[known] : other;
            attribute.SetDocument(GetDocument());
            p = attribute.Parse(p, nullptr, kUtf8);
            if (!p || !*p)
                return Fail(TIXML_ERROR_PARSING_ELEMENT);
            if (known >= 0 ? m_hasKnown[known]
                           : std::find(m_names.begin(), m_names.end(), attribute.NameTStr()) !=
                                 m_names.end())
                return Fail(TIXML_ERROR_PARSING_ELEMENT);
            if (known >= 0)
                m_hasKnown[known] = true;
            else
                m_names.push_back(attribute.NameTStr());
        }
        return p;
    }

private:
    const char* Fail(int error)
    {
        if (TiXmlDocument* document = GetDocument())
            document->SetError(error, nullptr, nullptr, kUtf8);
        return nullptr;
    }

    enum Known
    {
        kSeqId,
        kName,
        kUrl,
        kLocalUrl,
        kKnownCount,
    };

    static int KnownAttribute(const std::string& name)
    {
        static const char* const names[kKnownCount] = {"seq_id", "dic_name", "url", "localurl"};
        for (int i = 0; i < kKnownCount; ++i)
            if (name == names[i])
                return i;
        return -1;
    }

    // The value of a known attribute; null when the element has none.
    const char* KnownValue(int which) const
    {
        return m_hasKnown[which] ? m_known[which].Value() : nullptr;
    }

    // The start tag is read: a dic_data element becomes a task.
    void Started()
    {
        if (m_kind == kRoot)
            return;
        const char* title = KnownValue(kName);
        m_task = m_state.tasks.NewTaskUtf8(title ? title : "", m_parentTask,
                                           Decimal(KnownValue(kSeqId)));
        if (const char* url = KnownValue(kUrl))
            m_state.tasks.SetTaskFileReferencePathUtf8(m_task, url);
        const char* local = KnownValue(kLocalUrl);
        std::wstring localPage;
        if (local && *local &&
            engine::LocalPageFromOutside(plat::Utf8ToWide(local), m_state.programDir, &localPage))
            m_state.tasks.SetTaskLocalURL(m_task, localPage);
        ++m_state.count;
    }

    // The content of the element up to its end tag, as TiXmlElement::ReadValue
    // reads it.
    const char* ReadContent(const char* p)
    {
        p = SkipWhiteSpace(p, kUtf8);
        while (p && *p)
        {
            if (*p != '<')
            {
                TiXmlText text("");
                p = text.Parse(p, nullptr, kUtf8);
            }
            else if (StringEqual(p, "</", false, kUtf8))
                return p;
            else
            {
                bool made = false;
                p = ReadChild(p, &made);
                if (!made)
                    return nullptr;
            }
            p = SkipWhiteSpace(p, kUtf8);
        }
        if (!p)
            Fail(TIXML_ERROR_READING_ELEMENT_VALUE);
        return p;
    }

    // One child node at `p`.
    const char* ReadChild(const char* p, bool* made)
    {
        std::unique_ptr<TiXmlNode> node(Identify(p, kUtf8)); // its parent is this element
        *made = node != nullptr;
        if (!node)
            return nullptr;
        if (node->ToElement())
        {
            std::string name;
            ReadName(SkipWhiteSpace(SkipWhiteSpace(p, kUtf8) + 1, kUtf8), &name, kUtf8);
            if (m_kind == kDocument && name == "dic_root" && !m_state.rootSeen)
            {
                m_state.rootSeen = true;
                CStreamedElement root(m_state, this, kRoot, nullptr);
                return root.ReadElement(p);
            }
            if (m_kind != kDocument && name == "dic_data")
            {
                CStreamedElement entry(m_state, this, kEntry, m_task);
                return entry.ReadElement(p);
            }
            p = node->Parse(p, nullptr, kUtf8);
            if (m_kind == kRoot && name == "book_info" && !m_state.bookRead)
            {
                m_state.bookRead = true;
                ReadBookInfo(node->ToElement(), m_state.programDir, m_state.book);
            }
            return p;
        }
        return node->Parse(p, nullptr, kUtf8);
    }

    ReadState& m_state;
    const Kind m_kind;
    HTASKITEM m_parentTask;
    HTASKITEM m_task = nullptr; // the task a dic_data element made
    TiXmlAttribute m_known[kKnownCount];
    bool m_hasKnown[kKnownCount] = {};
    std::vector<std::string> m_names; // of the other attributes
};

} // namespace

std::wstring CoverValue(const std::wstring& cover)
{
    const size_t dot = cover.rfind(L'.');
    const size_t slash = cover.find_last_of(L"/\\");
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash))
        return L""; // a dot of a folder name is no extension
    return L"cover" + cover.substr(dot, 10);
}

std::string CatalogueXmlText(const CTaskFile& tasks, const CCatalogue& catalogue,
                             const CBookSettings& book, bool onlineRead)
{
    std::string out;
    out.reserve(256 + static_cast<size_t>(tasks.GetTaskCount()) * 128);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<dic_root>\n    <book_info";
    AppendAttribute(out, "book_name", book.m_strBookName);
    AppendAttribute(out, "file_name", book.m_strFileName);
    AppendAttribute(out, "save_path", book.m_strSavePath);
    AppendAttribute(out, "author", book.m_strAuthor);
    AppendAttribute(out, "remark", book.m_strRemark);
    AppendAttribute(out, "version", 1);
    AppendAttribute(out, "book_format", book.m_nBookKind);
    AppendAttribute(out, "book_type", book.m_nBookType);
    AppendAttribute(out, "upload_type", book.m_nUploadType);
    AppendAttribute(out, "upload_localpath", book.m_strUploadLocalPath);
    AppendAttribute(out, "upload_formatcomment", book.m_strUploadFormatComment);
    AppendAttribute(out, "cover", CoverValue(book.m_strCover));
    out += " />";
    AppendEntries(out, tasks, catalogue, onlineRead);
    out += "\n</dic_root>\n";
    return out;
}

int WriteCatalogueXmlFile(const std::wstring& file, const CTaskFile& tasks,
                          const CCatalogue& catalogue, const CBookSettings& book, bool onlineRead)
{
    if (!tasks.GetFirstTask(nullptr))
        return kXmlEmptyCatalogue;
    // Written beside the file, synced and renamed onto it: a crash, a power
    // cut or a full disk leaves the old catalogue or the new one, never half.
    const std::string text = CatalogueXmlText(tasks, catalogue, book, onlineRead);
    if (!plat::ReplaceFileContent(engine::FsPath(file), text))
        return kXmlNotWritten;
    return kXmlWritten;
}

int SaveCatalogueXml(const CCatalogue& catalogue, CTaskFile& tasks, const std::wstring& mode,
                     const CBookSettings& book, const std::wstring& programDir)
{
    catalogue.GetTasks(tasks);
    const bool onlineRead = mode == kOnlineReadMode;
    const std::wstring file =
        programDir + (onlineRead ? L"/blog/dic_info.xml" : L"/fvb/dic_info.xml");
    return WriteCatalogueXmlFile(file, tasks, catalogue, book, onlineRead);
}

bool ReadCatalogueXmlFile(const std::wstring& file, const std::wstring& programDir,
                          CBookSettings& book, CTaskFile& tasks, int* entryCount, bool* hasRoot)
{
    // Only a regular file is read: a folder, a pipe or a device named like the
    // catalogue is no catalogue (reading a folder throws, a device never ends).
    std::string text;
    if (!plat::ReadRegularFile(engine::FsPath(file), std::numeric_limits<size_t>::max(), text))
        return false;
    return ReadCatalogueXmlText(text, programDir, book, tasks, entryCount, hasRoot);
}

bool ReadCatalogueXmlText(const std::string& text, const std::wstring& programDir,
                          CBookSettings& book, CTaskFile& tasks, int* entryCount, bool* hasRoot)
{
    // The XML library trusts the lengths that UTF-8 lead bytes announce and
    // reads past the end of a text cut inside a character, so only valid UTF-8
    // reaches it: a stray byte (an editor that saved one title in another
    // encoding) becomes U+FFFD and the rest of the catalogue is kept.
    const bool wasValid = plat::IsValidUtf8(text);
    const std::string repaired =
        wasValid ? std::string() : plat::WideToUtf8(plat::Utf8ToWide(text));
    const std::string& valid = wasValid ? text : repaired;
    if (!NestingWithin(valid, kMaxNesting))
        return false;
    ReadState state{programDir, book, {}};
    TiXmlDocument doc;
    auto* holder = new CStreamedElement(state, nullptr, CStreamedElement::kDocument, nullptr);
    doc.LinkEndChild(holder);
    if (!holder->ReadDocument(valid.c_str()))
        return false;
    book = state.book;
    tasks.AppendTasks(std::move(state.tasks));
    *entryCount = state.count;
    if (hasRoot)
        *hasRoot = state.rootSeen;
    return true;
}
