// The page writer: the text jobs (plain text, length) and the pages written
// for the output targets with their pictures and style sheets.
#include "folivo/engine/page/HtmlPage.h"
#include "platform/fs/PathGuard.h"
#include "folivo/engine/page/PageText.h"

#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"
#include "platform/fs/RegularFile.h"
#include "platform/html/CharsetMeta.h"
#include "platform/text/PercentDecode.h"

#include <cctype>
#include <filesystem>

using namespace pagetext;

namespace
{

struct Target
{
    const wchar_t* charset;
    const wchar_t* pictureFolder; // below the program folder
    const wchar_t* pagesFolder;   // where the page goes (jobs named by page file)
};

Target TargetOf(PageTarget::Kind kind)
{
    switch (kind)
    {
    case PageTarget::Kind::HtmlArchive:
        return {L"utf-8", L"html_zip/doc/images", L"html_zip/doc"};
    case PageTarget::Kind::Chm:
        return {L"gbk", L"chm/images", L"chm"};
    case PageTarget::Kind::Project:
        return {L"unicode", L"fvb/images", L"fvb"};
    case PageTarget::Kind::Blog:
        return {L"unicode", L"blog/images", L"blog"};
    case PageTarget::Kind::DataFolder:
    case PageTarget::Kind::WordChapter:
    case PageTarget::Kind::ChmImport:
        break;
    }
    return {L"unicode", L"current_data/images", L"current_data"};
}

// True when a segment of the address is "..", also when written with
// percent escapes, as a browser reads them.
bool Climbs(const std::wstring& href)
{
    return plat::HasDotDotSegment(href) || plat::HasDotDotSegment(plat::PercentDecodeChars(href));
}

bool FileExists(const std::wstring& path)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(plat::ToFsPath(path), ec);
}

// Whether a META of the page names a charset (SetCharset made any such one
// name the target's).
bool NamesCharset(plat::html::Document& doc)
{
    for (const plat::html::Element& meta : doc.ByTagName(L"META"))
        if (meta.HasAttribute(L"charset") ||
            Lower(meta.GetAttribute(L"content")).find(L"charset=") != std::wstring::npos)
            return true;
    return false;
}

} // namespace

PageResult CHtmlPage::PlainText(bool lengthOnly)
{
    if (!m_doc)
        return kPageUnexpected;
    plat::html::Element body = m_doc->Body();
    if (!body)
        return kPageFail;
    std::wstring text = body.InnerText();
    if (!lengthOnly)
        m_strResult = text;
    else
    {
        m_nTextLength = static_cast<int>(text.size());
        m_strResult = std::to_wstring(m_nTextLength);
    }
    return kPageOk;
}

PageResult CHtmlPage::WriteTargetPage(const PageTarget& page)
{
    using Kind = PageTarget::Kind;
    const Kind kind = page.kind;
    const Target target = TargetOf(kind);
    if (!Ready())
        return kPageUnexpected;
    const std::wstring appDir = m_host.GetAppDir();

    plat::html::Element body = m_doc->Body();
    if (body && kind == Kind::Chm)
        body.SetInnerHtml(L"_dicpage_folivo" + body.InnerHtml() +
                          L"<center>_nextpage_folivo\r\n</div></center><br><br>");
    else if (body && kind == Kind::HtmlArchive)
        body.SetInnerHtml(body.InnerHtml());

    m_doc->SetCharset(target.charset);

    // Pictures: each one with a source becomes a download item with a name of
    // our own, and its source points to where the item will put it.
    const bool withChmTemp = kind == Kind::ChmImport;
    const std::vector<std::wstring> roots = LocalRoots(withChmTemp);
    const bool chmTempPage = m_strPageAddress.find(L"chm_temp") != std::wstring::npos;
    for (plat::html::Element& img : m_doc->Images())
    {
        std::wstring raw = img.GetAttribute(L"src");
        if (raw.empty())
            continue;
        if (raw.find_first_of(L"\r\n") != std::wstring::npos)
            continue; // not an address; the picture keeps its source
        std::wstring src = m_doc->ResolveUrl(raw);
        const std::wstring name = std::to_wstring(m_host.NextUniqueNumber()) +
                                  CheckedExtension(src, DownloadKind::Picture);
        std::wstring folder = plat::JoinPath(appDir, target.pictureFolder);
        std::wstring newSrc;
        switch (kind)
        {
        case Kind::HtmlArchive:
        case Kind::Project:
        case Kind::Blog:
            newSrc = L"images/" + name;
            break;
        case Kind::Chm:
            newSrc = L"/images/" + name;
            break;
        case Kind::DataFolder:
        case Kind::WordChapter:
        case Kind::ChmImport:
            newSrc = appDir + L"/current_data/images/" + name;
            break;
        }
        if (kind == Kind::HtmlArchive || kind == Kind::Chm || kind == Kind::DataFolder ||
            kind == Kind::ChmImport)
        {
            // A picture of a local page that lives in an images folder. The
            // source itself keeps its letter case: names on disk and web
            // addresses are case-sensitive.
            const std::wstring lower = Lower(src);
            const size_t images = lower.find(L"/images");
            if (lower.find(L"file:///") != std::wstring::npos && images != std::wstring::npos &&
                images > 0)
            {
                if (!FileExists(plat::FileUrlToPath(src)))
                    src = plat::PathToFileUrl(plat::JoinPath(
                              appDir, kind == Kind::ChmImport ? L"chm_temp" : L"current_data")) +
                          src.substr(images);
                if (kind == Kind::HtmlArchive && chmTempPage)
                {
                    // The picture goes beside the page's copy in the archive.
                    std::wstring page = plat::ToForwardSlashes(LocalPagePath());
                    size_t at = page.find(L"chm_temp");
                    if (at != std::wstring::npos)
                    {
                        std::wstring pageFolder = page.substr(at);
                        pageFolder = pageFolder.substr(0, pageFolder.rfind(L'/'));
                        folder =
                            plat::JoinPath(plat::JoinPath(appDir, L"html_zip/doc"), pageFolder);
                        newSrc = L"./" + name;
                    }
                }
            }
            ReplaceAll(src, L"\\", L"/");
        }
        const size_t before = m_downloads.size();
        AddDownload(src, folder, name, roots);
        if (m_downloads.size() == before)
            continue; // a source we do not fetch keeps its place
        const size_t sep = src.find_first_of(L"/\\");
        if (sep != std::wstring::npos && sep > 0)
        {
            ReplaceAll(newSrc, L"//", L"/");
            img.SetAttribute(L"src", newSrc);
        }
    }

    // Where the page goes.
    std::wstring targetPath;
    const std::wstring pagesFolder = plat::JoinPath(appDir, target.pagesFolder);
    switch (kind)
    {
    case Kind::Chm:
    case Kind::Blog:
        targetPath = plat::JoinPath(pagesFolder, std::to_wstring(page.number) + L".htm");
        break;
    case Kind::ChmImport:
        if (plat::IsPlainFileName(page.fileName))
            targetPath = plat::JoinPath(pagesFolder, page.fileName + L".htm");
        break;
    case Kind::HtmlArchive:
    case Kind::Project:
    case Kind::DataFolder:
    case Kind::WordChapter:
        if (!m_strPageFileName.empty())
            targetPath = plat::JoinPath(pagesFolder, plat::ToForwardSlashes(m_strPageFileName));
        break;
    }

    if (kind != Kind::Blog && FixStyleSheetLink(page) != kPageOk)
        return kPageFail;

    // A page file name taken from an address must not lead the page out of
    // the target's folder.
    if (targetPath.empty() || !plat::IsPathInsideFolder(targetPath, pagesFolder))
        return kPageFail;
    return SavePage(targetPath, page);
}

bool CHtmlPage::WriteFinalProjectPage()
{
    const std::wstring local = LocalPagePath();
    if (m_strPageAddress.size() > kMaxPageAddress || local.empty())
        return false;
    std::string bytes;
    if (!plat::ReadRegularFile(plat::ToFsPath(local), m_loadOptions.maxBytes, bytes))
        return false;
    if (!IsFinalProjectPage(bytes))
    {
        m_readAhead = std::move(bytes);
        return false;
    }
    const std::wstring pagesFolder = plat::JoinPath(m_host.GetAppDir(), L"fvb");
    const std::wstring targetPath =
        m_strPageFileName.empty()
            ? std::wstring()
            : plat::JoinPath(pagesFolder, plat::ToForwardSlashes(m_strPageFileName));
    // The same rule as for a page the job writes out.
    if (!targetPath.empty() && plat::IsPathInsideFolder(targetPath, pagesFolder))
        m_host.WriteFileBytes(bytes, targetPath);
    return true;
}

PageResult CHtmlPage::FixStyleSheetLink(const PageTarget& page)
{
    using Kind = PageTarget::Kind;
    const Kind kind = page.kind;
    if (!Ready())
        return kPageUnexpected;
    plat::html::Element link;
    for (const plat::html::Element& e : m_doc->All())
        if (e.TagName() == L"LINK")
        {
            link = e;
            break;
        }
    if (!link)
        return kPageOk;
    const std::wstring appDir = m_host.GetAppDir();
    std::wstring href = link.GetAttribute(L"href");
    ReplaceAll(href, L"\\", L"/");
    // The help book's jobs copy the style sheet the link names, and the data
    // folder's job links it from the program folder: a link that climbs out
    // with ".." (escaped or not) is refused, not mended into another file.
    const bool namesAFile = kind == Kind::Chm || kind == Kind::ChmImport || kind == Kind::DataFolder;
    if (namesAFile && Climbs(href))
        return RefuseLink(href);

    if (kind == Kind::Chm || kind == Kind::ChmImport)
    {
        // The style sheet is copied into the book under a name of our own.
        const std::wstring name = std::to_wstring(m_host.NextUniqueNumber()) +
                                  CheckedExtension(href, DownloadKind::StyleSheet);
        const std::wstring workFolder = kind == Kind::ChmImport ? L"chm_temp" : L"current_data";
        if (FindNoCase(href, L"file:///") != std::wstring::npos)
        {
            if (!FileExists(plat::FileUrlToPath(href)))
            {
                // Kept from its "styles" folder on, like a missing picture
                // from its "images" folder.
                size_t at = FindNoCase(href, L"/styles");
                if (at == std::wstring::npos)
                    at = href.rfind(L'/');
                href = plat::PathToFileUrl(plat::JoinPath(appDir, workFolder)) +
                       (at == std::wstring::npos ? L"/" + href : href.substr(at));
            }
        }
        else if (kind == Kind::ChmImport)
            href = plat::PathToFileUrl(plat::JoinPath(appDir, L"chm_temp")) + L"/" + href;
        std::wstring source =
            FindNoCase(href, L"file://") != std::wstring::npos ? href : L"file:///" + href;
        const std::wstring folder = plat::JoinPath(
            appDir, kind == Kind::ChmImport ? L"current_data/styles" : L"chm/styles");
        href = plat::JoinPath(folder, name);
        if (FindNoCase(source, L"styles/style.css") == std::wstring::npos)
        {
            const size_t before = m_downloads.size();
            AddDownload(source, folder, name, LocalRoots(kind == Kind::ChmImport));
            if (m_downloads.size() == before)
                return kPageOk; // not ours to copy: the link stays as the page had it
        }
        else
            href = plat::JoinPath(appDir, L"current_data/styles/style.css");
        if (kind == Kind::Chm)
        {
            size_t at = FindNoCase(href, L"styles");
            if (at != std::wstring::npos)
                href = href.substr(at);
            ReplaceAll(href, L"\\", L"/");
        }
    }
    else if (kind == Kind::DataFolder)
    {
        if (!href.empty() && href[0] == L'/' && !plat::IsPathInsideFolder(href, appDir))
            href = appDir + L"/current_data/" + href;
    }
    else if (kind == Kind::HtmlArchive)
    {
        if (FindNoCase(href, L"chm_temp") != std::wstring::npos)
            href = href.substr(href.rfind(L'/') + 1);
        else
            href = L"Res/styles/style.css";
    }
    else if (kind == Kind::Project || kind == Kind::WordChapter)
    {
        ReplaceAll(href, L"///", L"/");
        ReplaceAll(href, L"//", L"/");
        size_t at = FindNoCase(href, L"current_data");
        if (at != std::wstring::npos)
            href = href.substr(std::min(href.size(), at + 13));
        ReplaceAll(href, L"html/", L"styles/");
        at = href.find(L"styles/");
        if (at != std::wstring::npos)
            href = href.substr(at);
    }
    ReplaceAll(href, L"//", L"/");
    // The other jobs keep a part of the link: that part must not climb out
    // of the folder the page is written to.
    if (Climbs(href))
        return RefuseLink(link.GetAttribute(L"href"));
    link.SetAttribute(L"href", href);
    return kPageOk;
}

PageResult CHtmlPage::RefuseLink(const std::wstring& href)
{
    m_strFailure = L"样式表的地址越出了书的文件夹：" + href;
    return kPageFail;
}

PageResult CHtmlPage::SavePage(const std::wstring& targetPath, const PageTarget& target)
{
    using Kind = PageTarget::Kind;
    const Kind kind = target.kind;
    if (!Ready())
        return kPageUnexpected;
    if (!m_doc->Whole())
        return kPageFail;
    if (kind == Kind::Blog)
    {
        plat::html::Element body = m_doc->Body();
        std::wstring html = body ? body.InnerHtml() : std::wstring();
        if (target.withTitle)
            html = L"<a name=\"titlename_" + target.title + L"\"></a><h3>" + target.title +
                   L"</h3><br>\r\n" + html;
        return m_host.AppendTextFile(html, targetPath, kPageEncodingUtf8, 1) ? kPageOk : kPageFail;
    }

    plat::html::Element root;
    for (const plat::html::Element& e : m_doc->All())
        if (e.TagName() == L"HTML")
        {
            root = e;
            break;
        }
    if (!root)
        return kPageFail;
    std::wstring page = root.OuterHtml();
    // The pages of a book in a narrow code page say which one: a page from a
    // text, UMD or JAR import or the clipboard has no META of its own.
    if ((kind == Kind::HtmlArchive || kind == Kind::Chm) && !NamesCharset(*m_doc))
        plat::html::DeclareCharset(page, TargetOf(kind).charset);
    const bool hasLink = Lower(page).find(L"<link") != std::wstring::npos;
    if (kind == Kind::HtmlArchive && !hasLink)
    {
        if (m_strPageAddress.find(L"chm_temp") != std::wstring::npos)
            ReplaceAll(page, L"</HEAD>",
                       L"\r\n<link href=\"../Res/styles/style.css\" rel=\"stylesheet\" "
                       L"type=\"text/css\">\r\n</HEAD>");
        else
            ReplaceAll(page, L"</HEAD>",
                       L"\r\n <link href=\"Res/styles/style.css\" rel=\"stylesheet\" "
                       L"type=\"text/css\">\r\n</HEAD>");
    }
    if (kind == Kind::Chm)
    {
        if (!hasLink)
        {
            ReplaceAll(page, L"</HEAD>",
                       L"\r\n <link href=\"styles/style.css\" rel=\"stylesheet\" "
                       L"type=\"text/css\"> \r\n</HEAD>");
            ReplaceAll(page, L"content=\"text/html; charset=Verdana\">",
                       L"content=\"text/html;\"> ");
        }
    }
    ReplaceAll(page, L"\r\n\r\n\r\n", L"");
    if (kind == Kind::Chm)
    {
        const int n = target.number;
        const std::wstring next =
            L"</div><a name=\"tail_folivo\"></a><div class=\"pagination\"> <a "
            L"href=\"/0.htm\">回目录</a> / <a href=\"/" +
            std::to_wstring(n - 1) + L".htm\">上一页</a>  <a href=\"/" + std::to_wstring(n + 1) +
            L".htm\">下一页</a> </div>\r\n<br>";
        const std::wstring catalogue =
            L"<div id=\"breadCrumb\"><a href=\"/0.htm\">目录</a> / <a href=\"/" +
            std::to_wstring(n) + L".htm#tail_folivo\">" + target.title +
            L" ↓</a> </div><br>\r\n<div id=\"center_content\">";
        ReplaceAll(page, L"_nextpage_folivo", next);
        ReplaceAll(page, L"_dicpage_folivo", catalogue);
        // The help book's pages are ANSI: what GBK cannot hold is written as a
        // character reference. A page with one of these letters is written
        // with references for everything outside ASCII.
        const bool all = page.find_first_of(L"\u04D9\u00E6\u0254") != std::wstring::npos;
        page = EncodeAsCharReferences(page, all);
        // Written in the very code page the references were chosen for: a
        // character that code page holds (the euro sign at 0x80) must not
        // reach the help viewer as GB18030 bytes it cannot read.
        return m_host.WriteFileBytes(plat::WideToMultiByte(page, plat::kCodePageAnsi), targetPath)
                   ? kPageOk
                   : kPageFail;
    }
    const int encoding = kind == Kind::HtmlArchive ? kPageEncodingUtf8 : kPageEncodingUtf16Le;
    return m_host.WriteTextFile(page, targetPath, encoding) ? kPageOk : kPageFail;
}

bool IsFinalProjectPage(std::string_view bytes)
{
    if (bytes.size() < 2 || bytes.size() % 2 != 0 || bytes[0] != '\xFF' || bytes[1] != '\xFE')
        return false;
    // An ASCII letter of the tag name at unit `at`, lower case; 0 for anything else.
    auto letter = [&](size_t at)
    {
        if (at + 1 >= bytes.size() || bytes[at + 1] != 0)
            return 0;
        return std::tolower(static_cast<unsigned char>(bytes[at]));
    };
    for (size_t at = bytes.find('<', 2); at != std::string_view::npos; at = bytes.find('<', at + 1))
    {
        if (at % 2 != 0 || bytes[at + 1] != 0)
            continue; // a high byte, not the character "<"
        const int first = letter(at + 2);
        if ((first == 'i' && letter(at + 4) == 'm' && letter(at + 6) == 'g') ||
            (first == 'l' && letter(at + 4) == 'i' && letter(at + 6) == 'n' &&
             letter(at + 8) == 'k'))
            return false;
    }
    return true;
}
