#include "folivo/engine/CatalogueXml.h"

#include "platform/fs/AtomicFile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <fstream>
#include <iterator>
#include <vector>

#include <tinyxml.h>

#include "folivo/engine/EnginePaths.h"
#include "folivo/engine/XmlNesting.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"

namespace
{

std::string U8(const std::wstring& text)
{
    return plat::WideToUtf8(text);
}

std::wstring Attr(const TiXmlElement* element, const char* name)
{
    const char* value = element->Attribute(name);
    return value ? plat::Utf8ToWide(value) : std::wstring();
}

// A decimal number as the program always read it: leading blanks, a sign and
// digits; 0 when there is no number. Clamped to the int range.
int DecimalAttr(const TiXmlElement* element, const char* name, bool* present = nullptr)
{
    const char* value = element->Attribute(name);
    if (present)
        *present = value && *value;
    if (!value)
        return 0;
    errno = 0;
    long long n = std::strtoll(value, nullptr, 10);
    if (n > INT_MAX)
        n = INT_MAX;
    if (n < INT_MIN)
        n = INT_MIN;
    return static_cast<int>(n);
}


void SetEntryAttributes(TiXmlElement& element, const CCatalogue& catalogue, int id, int seq,
                        bool topLevel)
{
    const CatalogueEntry* entry = catalogue.GetEntry(id);
    element.SetAttribute("seq_id", seq);
    element.SetAttribute("dic_name", entry ? U8(entry->title) : std::string());
    // A page of an imported Word document lives in word_temp, which a project
    // does not carry.
    const bool writeLocal = entry && !entry->localPage.empty() &&
                            entry->localPage.find(L"word_temp") == std::wstring::npos;
    const std::string local = writeLocal ? U8(engine::LocalPageRelativePart(entry->localPage)) : "";
    const std::string url = entry ? U8(entry->source) : std::string();
    if (topLevel)
    {
        if (writeLocal)
            element.SetAttribute("localurl", local);
        element.SetAttribute("url", url);
    }
    else
    {
        element.SetAttribute("url", url);
        if (writeLocal)
            element.SetAttribute("localurl", local);
    }
}

// Writes the children of `task` into `parentElement`, depth first, without
// recursion (catalogues may nest deeply).
void WriteEntryElements(const CTaskFile& tasks, HTASKITEM task, TiXmlElement* element,
                        const CCatalogue& catalogue, bool onlineRead, int& counter)
{
    struct Frame
    {
        HTASKITEM child;
        TiXmlElement* element;
    };
    std::vector<Frame> stack{{tasks.GetFirstTask(task), element}};
    while (!stack.empty())
    {
        Frame& frame = stack.back();
        if (!frame.child)
        {
            stack.pop_back();
            continue;
        }
        HTASKITEM child = frame.child;
        frame.child = tasks.GetNextTask(child);
        const int id = tasks.GetTaskID(child);
        // Linked, not inserted: InsertEndChild would copy the element.
        auto* childElement = new TiXmlElement("dic_data");
        SetEntryAttributes(*childElement, catalogue, id, onlineRead ? ++counter : id, false);
        frame.element->LinkEndChild(childElement);
        stack.push_back({tasks.GetFirstTask(child), childElement});
    }
}

void ReadEntryElements(const TiXmlElement* parentElement, HTASKITEM parentTask, CTaskFile& tasks,
                       const std::wstring& programDir, int* entryCount)
{
    struct Frame
    {
        const TiXmlElement* element;
        HTASKITEM task;
    };
    std::vector<Frame> stack{{parentElement->FirstChildElement("dic_data"), parentTask}};
    while (!stack.empty())
    {
        Frame& frame = stack.back();
        if (!frame.element)
        {
            stack.pop_back();
            continue;
        }
        const TiXmlElement* element = frame.element;
        HTASKITEM parent = frame.task;
        frame.element = element->NextSiblingElement("dic_data");

        HTASKITEM task =
            tasks.NewTask(Attr(element, "dic_name"), parent, DecimalAttr(element, "seq_id"));
        tasks.SetTaskFileReferencePath(task, Attr(element, "url"));
        std::wstring localPage;
        if (engine::LocalPageFromOutside(Attr(element, "localurl"), programDir, &localPage))
            tasks.SetTaskLocalURL(task, localPage);
        ++*entryCount;
        stack.push_back({element->FirstChildElement("dic_data"), task});
    }
}

// dic_root holds the top-level entries, so a file the catalogue writes nests at
// most one level deeper than the catalogue itself; the rest is room to spare.
constexpr int kMaxNesting = kMaxCatalogueDepth + 8;

} // namespace

std::wstring CoverValue(const std::wstring& cover)
{
    const size_t dot = cover.rfind(L'.');
    const size_t slash = cover.find_last_of(L"/\\");
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash))
        return L""; // a dot of a folder name is no extension
    return L"cover" + cover.substr(dot, 10);
}

int WriteCatalogueXmlFile(const std::wstring& file, const CTaskFile& tasks,
                          const CCatalogue& catalogue, const CBookSettings& book, bool onlineRead)
{
    if (!tasks.GetFirstTask(nullptr))
        return kXmlEmptyCatalogue;
    TiXmlDocument doc;
    doc.InsertEndChild(TiXmlDeclaration("1.0", "UTF-8", ""));
    TiXmlElement* root = doc.InsertEndChild(TiXmlElement("dic_root"))->ToElement();

    TiXmlElement info("book_info");
    info.SetAttribute("book_name", U8(book.m_strBookName));
    info.SetAttribute("file_name", U8(book.m_strFileName));
    info.SetAttribute("save_path", U8(book.m_strSavePath));
    info.SetAttribute("author", U8(book.m_strAuthor));
    info.SetAttribute("remark", U8(book.m_strRemark));
    info.SetAttribute("version", 1);
    info.SetAttribute("book_format", book.m_nBookKind);
    info.SetAttribute("book_type", book.m_nBookType);
    info.SetAttribute("upload_type", book.m_nUploadType);
    info.SetAttribute("upload_localpath", U8(book.m_strUploadLocalPath));
    info.SetAttribute("upload_formatcomment", U8(book.m_strUploadFormatComment));
    info.SetAttribute("cover", U8(CoverValue(book.m_strCover)));
    root->InsertEndChild(info);

    int counter = 0;
    for (HTASKITEM task = tasks.GetFirstTask(nullptr); task; task = tasks.GetNextTask(task))
    {
        const int id = tasks.GetTaskID(task);
        auto* element = new TiXmlElement("dic_data");
        SetEntryAttributes(*element, catalogue, id, onlineRead ? ++counter : id, true);
        root->LinkEndChild(element);
        WriteEntryElements(tasks, task, element, catalogue, onlineRead, counter);
    }

    // Written beside the file, synced and renamed onto it: a crash, a power
    // cut or a full disk leaves the old catalogue or the new one, never half.
    const std::filesystem::path path = engine::FsPath(file);
    if (!plat::ReplaceFileWith(path, [&doc](FILE* out) { return doc.SaveFile(out); }))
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
    try
    {
        std::error_code error;
        const std::filesystem::path path = engine::FsPath(file);
        if (!std::filesystem::is_regular_file(path, error))
            return false;
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return false;
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad())
            return false;
    }
    catch (const std::exception&)
    {
        return false;
    }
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
    const std::string repaired = wasValid ? std::string() : plat::WideToUtf8(plat::Utf8ToWide(text));
    const std::string& valid = wasValid ? text : repaired;
    if (!NestingWithin(valid, kMaxNesting))
        return false;
    TiXmlDocument doc;
    doc.Parse(valid.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (doc.Error())
        return false;
    *entryCount = 0;
    if (hasRoot)
        *hasRoot = false;
    const TiXmlElement* root = doc.FirstChildElement("dic_root");
    if (!root)
        return true;
    if (hasRoot)
        *hasRoot = true;
    if (const TiXmlElement* info = root->FirstChildElement("book_info"))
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
    ReadEntryElements(root, nullptr, tasks, programDir, entryCount);
    return true;
}
