// The catalogue XML written; CatalogueXmlRead.cpp reads it.
#include "folivo/engine/CatalogueXml.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "folivo/engine/EnginePaths.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/WriteAll.h"
#include "platform/text/HtmlEscape.h"

namespace
{

// An attribute value as the XML library has always printed it: the
// program's escaping of "&", "<", ">" and '"', then "'" and the control
// characters as references; in single quotes when the value holds a '"'.
void AppendAttribute(std::string& out, const char* name, const std::wstring& value)
{
    out += ' ';
    out += name;
    // Checked without an early exit, so that the compiler can check many
    // characters at once: nearly every value is plain.
    bool escaped = false;
    std::uint32_t bits = 0;
    for (wchar_t c : value)
    {
        escaped |= (c < 0x20) | (c == L'&') | (c == L'<') | (c == L'>') | (c == L'"') |
                   (c == L'\'');
        bits |= static_cast<std::uint32_t>(c);
    }
    if (!escaped)
    {
        out += "=\"";
        if (bits < 0x80)
        {
            // Most sources are web addresses: ASCII, copied as they are.
            const size_t at = out.size();
            out.resize(at + value.size());
            char* to = out.data() + at;
            for (size_t i = 0; i < value.size(); ++i)
                to[i] = static_cast<char>(value[i]);
        }
        else
            plat::AppendUtf8(out, value);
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

// The same for a text kept as UTF-8: a plain value is copied as it is.
void AppendAttribute(std::string& out, const char* name, std::string_view utf8)
{
    bool escaped = false;
    for (char c : utf8)
        escaped |= (static_cast<unsigned char>(c) < 0x20) | (c == '&') | (c == '<') | (c == '>') |
                   (c == '"') | (c == '\'');
    if (escaped)
    {
        AppendAttribute(out, name, plat::Utf8ToWide(utf8));
        return;
    }
    out += ' ';
    out += name;
    out += "=\"";
    out += utf8;
    out += '"';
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
    out += '\n';
    AppendIndent(out, depth);
    out += "<dic_data";
    const CatalogueEntry* entry = catalogue.GetEntry(id);
    AppendAttribute(out, "seq_id", seq);
    AppendAttribute(out, "dic_name", entry ? entry->title.Utf8() : std::string_view());
    // A page of an imported Word document lives in word_temp, which a project
    // does not carry.
    const bool writeLocal = entry && !entry->localPage.empty() &&
                            entry->localPage.Utf8().find("word_temp") == std::string_view::npos;
    const std::wstring local =
        writeLocal ? engine::LocalPageRelativePart(entry->localPage.Wide()) : std::wstring();
    const std::string_view url = entry ? entry->source.Utf8() : std::string_view();
    if (topLevel && writeLocal)
        AppendAttribute(out, "localurl", local);
    AppendAttribute(out, "url", url);
    if (!topLevel && writeLocal)
        AppendAttribute(out, "localurl", local);
}

// Takes the text made so far and says whether it could; the text is then
// emptied (its room kept), so that a large catalogue goes out in pieces
// through one buffer.
using TextSink = std::function<bool(std::string& out)>;

// The text goes out in pieces of about this size.
constexpr size_t kPieceSize = 256 * 1024;
// The same for a work folder's copy, small enough that its buffer comes from
// the heap and goes back there: a large one is mapped and unmapped, which
// costs more than writing it.
constexpr size_t kSmallPieceSize = 64 * 1024;

// The entries as a task file has them.
struct TaskTree
{
    using Node = HTASKITEM;
    const CTaskFile& tasks;
    Node First(Node parent) const { return tasks.GetFirstTask(parent); }
    Node Next(Node node) const { return tasks.GetNextTask(node); }
    int Id(Node node) const { return tasks.GetTaskID(node); }
};

// The entries as the catalogue has them: the tree that GetTasks gives.
struct CatalogueTree
{
    struct Node
    {
        const std::vector<int>* siblings = nullptr;
        size_t at = 0;
        explicit operator bool() const { return siblings != nullptr; }
    };
    const CCatalogue& catalogue;
    static Node At(const std::vector<int>& list, size_t at)
    {
        return at < list.size() ? Node{&list, at} : Node{};
    }
    Node First(Node parent) const
    {
        return At(catalogue.Children(parent ? Id(parent) : kCatalogueRoot), 0);
    }
    Node Next(Node node) const { return At(*node.siblings, node.at + 1); }
    int Id(Node node) const { return (*node.siblings)[node.at]; }
};

// The dic_data elements of the tree, in the layout the XML library prints a
// document in (one element per line, four spaces a level), depth first
// without recursion (catalogues may nest deeply).
template <typename Tree>
bool AppendEntries(std::string& out, const Tree& tree, const CCatalogue& catalogue,
                   bool onlineRead, const TextSink& sink, size_t pieceSize)
{
    using Node = typename Tree::Node;
    int counter = 0;
    std::vector<Node> open; // the elements whose end tags are to come
    Node node = tree.First(Node{});
    while (node)
    {
        if (out.size() >= pieceSize && sink)
        {
            if (!sink(out))
                return false;
            out.clear();
        }
        const int id = tree.Id(node);
        const size_t depth = open.size() + 1;
        AppendEntryStart(out, catalogue, id, onlineRead ? ++counter : id, open.empty(), depth);
        if (Node child = tree.First(node))
        {
            out += '>';
            open.push_back(node);
            node = child;
            continue;
        }
        out += " />";
        // Up to the next sibling, closing the parents left behind.
        Node next = tree.Next(node);
        while (!next && !open.empty())
        {
            out += '\n';
            AppendIndent(out, open.size());
            out += "</dic_data>";
            next = tree.Next(open.back());
            open.pop_back();
        }
        node = next;
    }
    return true;
}

template <typename Tree>
bool AppendCatalogueXml(std::string& out, const Tree& tree, const CCatalogue& catalogue,
                        const CBookSettings& book, bool onlineRead, const TextSink& sink,
                        size_t pieceSize = kPieceSize)
{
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
    if (!AppendEntries(out, tree, catalogue, onlineRead, sink, pieceSize))
        return false;
    out += "\n</dic_root>\n";
    return !sink || sink(out);
}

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
    AppendCatalogueXml(out, TaskTree{tasks}, catalogue, book, onlineRead, nullptr);
    return out;
}

int WriteCatalogueXmlFile(const std::wstring& file, const CTaskFile& tasks,
                          const CCatalogue& catalogue, const CBookSettings& book, bool onlineRead,
                          std::error_code* error)
{
    if (!tasks.GetFirstTask(nullptr))
        return kXmlEmptyCatalogue;
    // Written beside the file, synced and renamed onto it: a crash, a power
    // cut or a full disk leaves the old catalogue or the new one, never half.
    // The text goes out in pieces: a large catalogue's text is never held whole.
    const bool written = plat::ReplaceFileWith(
        engine::FsPath(file),
        [&](std::FILE* to)
        {
            std::string out;
            out.reserve(kPieceSize + 64 * 1024);
            return AppendCatalogueXml(
                out, TaskTree{tasks}, catalogue, book, onlineRead, [to](std::string& piece)
                { return std::fwrite(piece.data(), 1, piece.size(), to) == piece.size(); });
        },
        error);
    return written ? kXmlWritten : kXmlNotWritten;
}

int SaveCatalogueXml(const CCatalogue& catalogue, const std::wstring& mode,
                     const CBookSettings& book, const std::wstring& programDir,
                     std::error_code* error)
{
    // Written from the catalogue's own tree: no task file is made for it.
    if (catalogue.Children(kCatalogueRoot).empty())
        return kXmlEmptyCatalogue;
    const bool onlineRead = mode == kOnlineReadMode;
    const std::filesystem::path file = engine::FsPath(
        programDir + (onlineRead ? L"/blog/dic_info.xml" : L"/fvb/dic_info.xml"));
    // A work folder's copy, packed right after: a crash loses the save or
    // the make under way, never a catalogue, so it is written straight, with
    // no sync. A new file takes the name; whatever had it is never written
    // through.
    ::unlink(file.c_str());
    int why = 0;
    const int fd =
        ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0)
        why = errno;
    else
    {
        std::string out;
        out.reserve(kSmallPieceSize + 16 * 1024);
        errno = 0;
        if (!AppendCatalogueXml(
                out, CatalogueTree{catalogue}, catalogue, book, onlineRead,
                [fd](std::string& piece) { return plat::WriteAll(fd, piece); }, kSmallPieceSize))
            why = errno != 0 ? errno : EIO;
        // A full disk may show only at the close (network file systems).
        if (::close(fd) != 0 && why == 0)
            why = errno;
        if (why != 0)
            ::unlink(file.c_str());
    }
    if (why != 0 && error)
        *error = std::error_code(why, std::generic_category());
    return why == 0 ? kXmlWritten : kXmlNotWritten;
}
