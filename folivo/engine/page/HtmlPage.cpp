#include "folivo/engine/page/HtmlPage.h"

#include "folivo/engine/page/PageText.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"
#include "platform/fs/RegularFile.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <variant>

using namespace pagetext;

CHtmlPage::CHtmlPage(CPageHost& host) : m_host(host) {}

CHtmlPage::~CHtmlPage()
{
    Close();
}

std::wstring CHtmlPage::MakePageAddress(const std::wstring& path, const std::wstring& appDir)
{
    if (IsWebAddress(path) || plat::IsFileUrl(path))
        return path;
    std::wstring local =
        plat::IsAbsolutePath(path) ? plat::NormalizePath(path) : plat::JoinPath(appDir, path);
    return plat::PathToFileUrl(local);
}

std::wstring CHtmlPage::MakePageFileName(const std::wstring& path)
{
    const std::wstring text = plat::ToForwardSlashes(path);
    std::wstring name;
    size_t pos = text.find(L"current_data");
    if (pos != std::wstring::npos && pos > 0)
        name = pos + 13 <= text.size() ? text.substr(pos + 13) : std::wstring();
    else if ((pos = text.find(L"word_temp")) != std::wstring::npos && pos > 0)
        name = pos + 10 <= text.size() ? text.substr(pos + 10) : std::wstring();
    if (name.size() > kMaxPageFileName)
        name.resize(kMaxPageFileName);
    return name;
}

void CHtmlPage::Open(const std::wstring& path)
{
    const std::wstring appDir = m_host.GetAppDir();
    m_strPageAddress = MakePageAddress(path, appDir);
    // Every job names its own page file: a job on a page outside the data
    // folders has none, so it can never write into the previous job's page.
    if (IsWebAddress(path) || plat::IsFileUrl(path))
        m_strPageFileName = MakePageFileName(IsWebAddress(path) ? path : plat::FileUrlToPath(path));
    else
        m_strPageFileName = MakePageFileName(plat::FileUrlToPath(m_strPageAddress));
    m_strResult.clear();
    m_strFailure.clear();
    m_downloads.clear();
}

std::wstring CHtmlPage::LocalPagePath() const
{
    return plat::IsFileUrl(m_strPageAddress) ? plat::FileUrlToPath(m_strPageAddress)
                                             : std::wstring();
}

PageResult CHtmlPage::Load(Partial partial)
{
    m_doc.reset();
    m_nReadyState = 0;
    m_bWhole = true;
    m_strLoadError.clear();
    if (m_strPageAddress.size() > kMaxPageAddress || m_strPageAddress.empty())
        return kPageFail;
    if (IsWebAddress(m_strPageAddress))
    {
        m_doc = plat::html::Document::LoadUrl(m_strPageAddress, m_loadOptions, &m_strLoadError);
    }
    else
    {
        std::wstring local = LocalPagePath();
        if (local.empty())
            return kPageFail;
        // A regular file under the load limit, as a web page must be: a
        // device (/dev/zero) or a pipe would be read for ever.
        std::string bytes;
        if (m_readAhead)
            bytes = std::move(*m_readAhead);
        else if (!plat::ReadRegularFile(plat::ToFsPath(local), m_loadOptions.maxBytes, bytes))
            return kPageFail;
        m_readAhead.reset();
        m_doc = plat::html::Document::FromBytes(bytes, m_strPageAddress);
    }
    if (!m_doc)
        return kPageFail;
    m_bWhole = m_doc->Whole();
    // A page that did not load whole is only read (links, search, length),
    // never written anywhere nor handed on as a whole text: the part that
    // was cut off would be lost.
    if (!m_bWhole && partial == Partial::Refused)
    {
        m_doc.reset();
        return kPageFail;
    }
    m_nReadyState = 4;
    return kPageOk;
}

PageResult CHtmlPage::LoadToRead(const std::wstring& path)
{
    if (m_bRunning)
        return kPageUnexpected;
    Open(path);
    m_readAhead.reset();
    return Load(Partial::Taken);
}

PageJobResult CHtmlPage::RunJob(const std::wstring& path, Partial partial,
                                const std::function<PageResult()>& job,
                                const std::function<bool()>& before)
{
    PageJobResult result;
    if (m_bRunning)
    {
        result.status = kPageUnexpected; // a job is running on this processor
        return result;
    }
    m_bRunning = true;
    struct Reset
    {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_bRunning};
    Open(path);
    m_readAhead.reset();
    if (before && before())
        return result;
    result.status = Load(partial);
    if (!result.Ok())
        return result;
    try
    {
        result.status = job();
        if (m_strFailure.empty())
        {
            result.text = std::move(m_strResult);
            result.downloads = std::move(m_downloads);
        }
        else
        {
            // Refused half-way: nothing of the page is handed on.
            result.status = kPageFail;
            result.failure = std::move(m_strFailure);
        }
    }
    catch (const std::exception& e)
    {
        // A caller must not fetch pictures for a page that failed half-way,
        // nor take a part of its text for the whole.
        result.status = kPageFail;
        result.failure = plat::Utf8ToWide(e.what());
        result.text.clear();
        result.downloads.clear();
    }
    m_strResult.clear();
    m_strFailure.clear();
    m_downloads.clear();
    return result;
}

PageJobResult CHtmlPage::Run(const pagejob::PlainText& job)
{
    return RunJob(job.page, Partial::Refused, [this] { return PlainText(false); });
}

PageJobResult CHtmlPage::Run(const pagejob::TextLength& job)
{
    return RunJob(job.page, Partial::Taken, [this] { return PlainText(true); });
}

PageJobResult CHtmlPage::Run(const pagejob::ListLinks& job)
{
    return RunJob(job.page, Partial::Taken, [this] { return ListLinks(); });
}

PageJobResult CHtmlPage::Run(const pagejob::Search& job)
{
    return RunJob(job.page, Partial::Taken,
                  [this, &job]
                  {
                      m_nHitCount = 0;
                      return SearchPageText(job.text, 2, 0);
                  });
}

PageJobResult CHtmlPage::Run(const pagejob::ApplyFont& job)
{
    return RunJob(job.page, Partial::Refused, [this, &job] { return ApplyFont(job.fontTag); });
}

PageJobResult CHtmlPage::Run(const pagejob::Edit& job)
{
    return RunJob(job.page, Partial::Refused,
                  [this, &job] { return RunEditJob(job.edit, job.marker, job.replacement); });
}

PageJobResult CHtmlPage::Run(const pagejob::WritePage& job)
{
    std::function<bool()> before;
    if (job.target.kind == PageTarget::Kind::Project)
        before = [this] { return WriteFinalProjectPage(); };
    return RunJob(
        job.page, Partial::Refused, [this, &job] { return WriteTargetPage(job.target); }, before);
}

PageJobResult CHtmlPage::Run(const AnyPageJob& job)
{
    return std::visit([this](const auto& one) { return Run(one); }, job);
}

void CHtmlPage::Close()
{
    m_readAhead.reset();
    m_doc.reset();
    m_nReadyState = 0;
    m_nTextLength = 0;
}

std::vector<std::wstring> CHtmlPage::LocalRoots(bool withChmTemp) const
{
    std::vector<std::wstring> roots;
    std::wstring local = LocalPagePath();
    if (local.empty())
        return roots; // a web page's pictures come over http and https only
    // The page's own folder tree, unless the page lies in the root folder.
    const std::wstring pageFolder = plat::ParentFolder(local);
    if (pageFolder.find_first_not_of(L"/") != std::wstring::npos)
        roots.push_back(pageFolder);
    const std::wstring appDir = m_host.GetAppDir();
    roots.push_back(plat::JoinPath(appDir, L"current_data"));
    if (withChmTemp)
        roots.push_back(plat::JoinPath(appDir, L"chm_temp"));
    return roots;
}

void CHtmlPage::AddDownload(const std::wstring& source, const std::wstring& folder,
                            const std::wstring& name, const std::vector<std::wstring>& roots)
{
    if (auto item = MakeDownloadItem(source, folder, name, roots))
        m_downloads.push_back(std::move(*item));
}

std::wstring EncodeAsCharReferences(std::wstring_view text, bool allNonAscii)
{
    text = text.substr(0, text.find(L'\0'));
    std::wstring out;
    out.reserve(text.size());
    auto reference = [&out](wchar_t c)
    {
        wchar_t buf[16];
        std::swprintf(buf, 16, L"&#x%04X;", static_cast<unsigned>(c));
        out += buf;
    };
    // The text goes in blocks: GBK is a stateless code page, so a block that
    // converts without a loss holds no character that needs a reference, and
    // only a block with a loss is looked at character by character.
    constexpr size_t kBlock = 256;
    for (size_t at = 0; at < text.size(); at += kBlock)
    {
        const std::wstring_view block = text.substr(at, kBlock);
        if (allNonAscii)
        {
            for (wchar_t c : block)
            {
                if (static_cast<unsigned>(c) >= 0x7F)
                    reference(c);
                else
                    out += c;
            }
            continue;
        }
        bool lost = std::any_of(block.begin(), block.end(),
                                [](wchar_t c) { return static_cast<unsigned>(c) >= 0x7F; });
        if (lost)
            plat::WideToMultiByte(block, plat::kCodePageAnsi, &lost);
        if (!lost)
        {
            out += block;
            continue;
        }
        for (wchar_t c : block)
        {
            bool one = false;
            if (static_cast<unsigned>(c) >= 0x7F)
                plat::WideToMultiByte(std::wstring_view(&c, 1), plat::kCodePageAnsi, &one);
            if (one)
                reference(c);
            else
                out += c;
        }
    }
    return out;
}
