// CBookEngine::ImportChmSitemap and CBookEngine::AddImportedEntries: a help
// book's repaired contents file, or the Word import's catalogue lines, become
// catalogue entries, collected in a scratch task file and added in one go.
//
// A contents file comes from someone else's help book: an item's page ("Local")
// is used only as a relative path that stays inside the unpacked folder (no
// root, no drive, no "..", no link on the way); an item whose page breaks that
// rule still becomes an entry, without a page, and the user is told once.
//
// The contents file is read as UTF-8 (what the CHM import writes) or, when it
// is not valid UTF-8, as ANSI, and parsed as UTF-8, so that a character
// reference such as "&#x20BB7;" gives its character whatever plane it is in.
// Its lists may nest no deeper than a catalogue can: the parser and the walk
// recurse, and a file nested many thousands deep is refused before parsing.
#include <filesystem>
#include "platform/fs/PathGuard.h"
#include <fstream>
#include <string>
#include <system_error>

#include <tinyxml.h>

#include "folivo/engine/BookEngine.h"
#include "folivo/engine/Catalogue.h"
#include "folivo/engine/XmlNesting.h"
#include "folivo/engine/importers/ImportUtil.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"
#include "platform/text/TextParts.h"
#include "platform/fs/RegularFile.h"

namespace
{

// Each level of the contents is a UL and an LI.
constexpr int kMaxSitemapNesting = 2 * kMaxCatalogueDepth + 8;

std::wstring Text(const char* utf8)
{
    return utf8 ? plat::Utf8ToWide(utf8) : std::wstring();
}

struct SitemapWalk
{
    CBookEngine& engine;
    CTaskFile& tasks;
    std::wstring folder; // with a trailing "/"
    int nextId;
    std::vector<std::wstring> refused;

    void Items(const TiXmlElement* list, HTASKITEM parent)
    {
        HTASKITEM last = nullptr;
        for (const TiXmlElement* li = list->FirstChildElement("LI"); li;
             li = li->NextSiblingElement("LI"))
        {
            HTASKITEM made = nullptr;
            if (const TiXmlElement* object = li->FirstChildElement("OBJECT"))
            {
                std::wstring title, page;
                for (const TiXmlElement* p = object->FirstChildElement("param"); p;
                     p = p->NextSiblingElement("param"))
                {
                    const char* name = p->Attribute("name");
                    const char* value = p->Attribute("value");
                    if (name && std::string(name) == "Name")
                        title = Text(value);
                    else if (name && std::string(name) == "Local")
                        page = Text(value);
                }
                const int number = nextId++;
                made = tasks.NewTask(title, parent, number);
                last = made;
                Page(number, page);
                ++engine.App().m_nEntryCount;
            }
            if (const TiXmlElement* nested = li->FirstChildElement("UL"))
                Items(nested, made ? made : (last ? last : nullptr));
        }
    }

    void Page(int number, std::wstring page)
    {
        const size_t fragment = page.find(L'#');
        if (fragment != std::wstring::npos)
            page.erase(fragment);
        if (page.empty())
            return;
        const std::wstring full = folder + plat::ToForwardSlashes(page);
        if (!plat::IsSafeRelativePath(page) || !plat::IsBelowWithoutLinks(full, folder))
        {
            refused.push_back(page);
            return;
        }
        engine.ProcessEntryPage(number, kJobChmImportPage, full, L"", 0);
    }
};

} // namespace

int CBookEngine::ImportChmSitemap(const std::wstring& sitemapPath, int* nextId)
{
    ShellWindow main = m_shell.MainWindow();
    if (main)
        m_shell.EnableWindow(main, false);
    const std::filesystem::path file = Resolve(sitemapPath);
    std::string bytes;
    const bool read = plat::ReadRegularFile(file, plat::kNoSizeLimit, bytes);
    const std::string utf8 =
        plat::IsValidUtf8(bytes) ? bytes
                                 : plat::WideToUtf8(plat::MultiByteToWide(bytes, plat::kCodePageAnsi));
    const bool shallow = NestingWithin(utf8, kMaxSitemapNesting);
    TiXmlDocument doc;
    if (read && shallow)
        doc.Parse(utf8.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (!read || !shallow || doc.Error())
    {
        if (main)
            m_shell.EnableWindow(main, true);
        if (read && !shallow)
            m_shell.ShowMessage(L"帮助文件的目录层次太深（超过 " +
                                std::to_wstring(kMaxCatalogueDepth) + L" 层），没有按目录导入。");
        return 9;
    }
    std::wstring slashed = plat::ToForwardSlashes(plat::FromFsPath(Resolve(sitemapPath)));
    const size_t cut = slashed.rfind(L'/');
    const std::wstring folder = cut == std::wstring::npos ? slashed : slashed.substr(0, cut + 1);

    CTaskFile tasks;
    SitemapWalk walk{*this, tasks, folder, m_catalogue.GetNextEntryId(), {}};
    if (const TiXmlElement* top = doc.FirstChildElement("UL"))
        walk.Items(top, nullptr);
    m_catalogue.AddImportedTasks(tasks);
    if (main)
        m_shell.EnableWindow(main, true);
    if (nextId)
        *nextId = m_catalogue.GetNextEntryId();
    if (!walk.refused.empty())
    {
        std::wstring list;
        for (const std::wstring& page : walk.refused)
            list += L"\r\n" + page;
        m_shell.ShowMessage(L"帮助文件的目录中有页面路径指向解压目录之外，这些页面没有导入：" +
                            list);
    }
    return 0;
}

int CBookEngine::AddImportedEntries(std::vector<std::wstring>& lines, int* nextId)
{
    std::error_code ec;
    std::filesystem::create_directories(Resolve(L"current_data/images"), ec);
    CTaskFile tasks;
    HTASKITEM lastTop = nullptr;

    struct Line
    {
        bool ok = false;
        int number = 0;
        int level = 0;
        std::wstring title, page;
    };
    auto parse = [](const std::wstring& text)
    {
        Line line;
        std::vector<std::wstring> fields = plat::Split(text, L"-|");
        if (fields.size() != 4)
            return line;
        for (std::wstring& f : fields)
            f = plat::Trim(f, L"\r\n");
        line = {true, importers::ParseInt(fields[0]), importers::ParseInt(fields[1]), fields[2],
                fields[3]};
        return line;
    };
    auto makeEntry = [&](const Line& line, HTASKITEM parent)
    {
        HTASKITEM task = tasks.NewTask(line.title, parent, line.number);
        ++m_app.m_nEntryCount;
        ProcessEntryPage(line.number, kJobWordChapterPage, line.page, L"", 0);
        return task;
    };
    std::function<void(HTASKITEM, int)> nested = [&](HTASKITEM parent, int level)
    {
        while (!lines.empty())
        {
            const Line line = parse(lines.front());
            if (!line.ok || line.level <= level)
                return;
            HTASKITEM task = makeEntry(line, parent);
            lines.erase(lines.begin());
            nested(task, line.level);
        }
    };
    m_wordPicturesLeftOut = 0;
    while (!lines.empty())
    {
        const Line line = parse(lines.front());
        lines.erase(lines.begin());
        HTASKITEM made = nullptr;
        if (line.ok)
            made = lastTop = makeEntry(line, nullptr);
        nested(made ? made : lastTop, 1);
    }
    m_catalogue.AddImportedTasks(tasks);
    if (nextId)
        *nextId = m_catalogue.GetNextEntryId();
    if (m_wordPicturesLeftOut > 0)
        m_shell.ShowMessage(L"文档中有" + std::to_wstring(m_wordPicturesLeftOut) +
                            L"张图片链接到网上，导入时不从网上取内容，这些图片没有导入。");
    return 9;
}
