// The entries of a help book's contents file (see SitemapImport.h).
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
#include "folivo/engine/importers/SitemapImport.h"

#include <filesystem>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "folivo/engine/Catalogue.h"
#include "folivo/engine/EnginePaths.h"
#include "folivo/engine/PageJobs.h"
#include "folivo/engine/ShellServices.h"
#include "folivo/engine/XmlNesting.h"
#include "folivo/engine/page/PageJob.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"
#include "platform/fs/PathGuard.h"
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
    IPageJobs& pageJobs;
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
        pageJobs.ProcessEntryPages(
            {{number, full, PageTarget::ChmImport(std::to_wstring(number))}});
    }
};

} // namespace

namespace importers
{

CSitemapImport::CSitemapImport(CCatalogue& catalogue, IPageJobs& pageJobs, IShellServices& shell,
                               std::wstring programDir)
    : m_catalogue(catalogue), m_pageJobs(pageJobs), m_shell(shell),
      m_programDir(std::move(programDir))
{
}

bool CSitemapImport::Import(const std::wstring& sitemapPath, int* nextId)
{
    ShellWindow main = m_shell.MainWindow();
    if (main)
        m_shell.EnableWindow(main, false);
    const std::filesystem::path file = engine::InDir(m_programDir, sitemapPath);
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
        return false;
    }
    const std::wstring slashed = plat::ToForwardSlashes(plat::FromFsPath(file));
    const size_t cut = slashed.rfind(L'/');
    const std::wstring folder = cut == std::wstring::npos ? slashed : slashed.substr(0, cut + 1);

    CTaskFile tasks;
    SitemapWalk walk{m_pageJobs, tasks, folder, m_catalogue.GetNextEntryId(), {}};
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
    return true;
}

} // namespace importers
