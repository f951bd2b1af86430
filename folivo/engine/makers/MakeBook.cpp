// CBookEngine::MakeBook: the one entry for making a book of any kind. It checks
// the kind, saves the edited page, hands the making to the kind's maker, puts
// the made file at the user's target and ends with the publish offer.
#include <filesystem>
#include <ctime>
#include <optional>
#include <system_error>

#include "folivo/engine/BookEngine.h"
#include "platform/fs/PrintFile.h"
#include "folivo/engine/makers/BlogBook.h"
#include "folivo/engine/makers/ChmBook.h"
#include "folivo/engine/makers/HtmlBook.h"
#include "folivo/engine/makers/MadeFile.h"
#include "folivo/engine/makers/MakerText.h"
#include "folivo/engine/makers/TxtBook.h"
#include "folivo/engine/makers/UmdCover.h"
#include "platform/fs/Path.h"
#include "platform/text/TextParts.h"

namespace fs = std::filesystem;

namespace
{

constexpr int kTipCloseWord = 0;

const wchar_t kUnknownKindText[] =
    L"很抱歉，目前只支持制作JAR,TXT,CHM,HTML,UMD,PDF,DOC,Blog和直接上传九种格式电子书，\r\n"
    L"Quillnest新功能推出时间表：见Quillnest网站 \r\n"
    L"敬请用户监督！";
// What runs here is LibreOffice, in the background with a profile of its own.
const wchar_t kCloseWordText[] =
    L"制作PDF(或Word)电子书\r\n"
    L"您选择制作PDF(或Word)电子书。Folivo会在后台调用LibreOffice进行排版，"
    L"书籍较大时需要一些时间，请耐心等待。";

// Messages kept in a list instead of shown.
struct HeldMessages : IUserMessages
{
    std::vector<std::wstring>& texts;
    explicit HeldMessages(std::vector<std::wstring>& to) : texts(to) {}
    void ShowMessage(const std::wstring& text) override { texts.push_back(text); }
};

} // namespace

bool CBookEngine::DeliverMadeFile(const std::wstring& source, const std::wstring& target)
{
    return makers::DeliverMadeFile(Resolve(source), Resolve(target), m_shell);
}

bool CBookEngine::MakeBook()
{
    CBookSettings& book = m_app.m_book;
    const int kind = book.m_nBookKind;
    if (!IsMadeBookKind(kind))
    {
        m_shell.ShowMessage(kUnknownKindText);
        return false;
    }
    // A kept No would refuse every later PDF and Word book unasked.
    if ((kind == BOOK_PDF || kind == BOOK_WORD) &&
        !ShowNotice(kTipCloseWord, kCloseWordText, 4, kNoLanguageId))
        return false;
    if (book.m_strSavePath.empty())
        book.m_strSavePath = m_programDir;

    ShellWindow main = m_shell.MainWindow();
    ShowWaitWindow(main);
    SwitchToSelectedEntry(0);
    if (!m_shell.FindCataloguePane())
    {
        HideWaitWindow(main);
        return true;
    }

    if (kind != BOOK_DIRECT_UPLOAD && m_catalogue.Count() == 0)
    {
        m_shell.ShowMessage(L"目录是空的，没有可以制作的章节。");
        HideWaitWindow(main);
        return false;
    }
    // Every kind but a direct upload reads the pages: one that is missing
    // stops the make before anything is written.
    if (kind != BOOK_DIRECT_UPLOAD)
        for (int id : m_catalogue.CatalogueOrder())
        {
            std::error_code ec;
            if (!fs::is_regular_file(Resolve(EntryPagePath(id)), ec))
            {
                const CatalogueEntry* entry = m_catalogue.GetEntry(id);
                m_shell.ShowMessage(L"找不到章节“" + (entry ? entry->title.Wide() : std::wstring()) +
                                    L"”的页面文件，书没有制作。");
                HideWaitWindow(main);
                return false;
            }
        }

    // The file name comes with the book settings, which someone else's
    // project may bring: it must not lead out of the save folder.
    if (kind != BOOK_DIRECT_UPLOAD && kind != BOOK_JAR && !plat::IsPlainFileName(book.m_strFileName))
    {
        m_shell.ShowMessage(L"文件名不正确：" + book.m_strFileName);
        HideWaitWindow(main);
        return false;
    }
    const std::wstring madeFile = plat::JoinPath(book.m_strSavePath, book.m_strFileName);
    std::optional<EarlyPackage> onlinePackage;
    if (!MakeKindBook(kind, madeFile, onlinePackage))
    {
        HideWaitWindow(main);
        return false;
    }
    // The JAR makers make their own publish offer.
    if (kind == BOOK_JAR)
    {
        HideWaitWindow(main);
        return true;
    }
    if (!PublishBook(kind, madeFile, onlinePackage))
    {
        HideWaitWindow(main);
        return false;
    }
    m_shell.ShowNavigationPane(1);
    HideWaitWindow(main);
    return true;
}

bool CBookEngine::MakeKindBook(int kind, const std::wstring& madeFile,
                               std::optional<EarlyPackage>& onlinePackage)
{
    CBookSettings& book = m_app.m_book;
    const std::wstring pagePrefix = m_programDir + L"/current_data/";
    auto notBuilt = [this, kind]()
    {
        m_shell.ShowMessage(L"这个版本还不能制作" + BookKindName(kind) + L"格式的电子书。");
        return false;
    };
    switch (kind)
    {
    case BOOK_JAR:
        m_shell.SendMainCommand(ID_EXPAND_CATALOGUE);
        return m_kindMakers.makeJar ? m_kindMakers.makeJar() : notBuilt();
    case BOOK_CHM:
    {
        const makers::ChmBookInfo info{book.m_strBookName, book.m_strAuthor, book.m_strRemark,
                                       book.m_strCover, m_site->UserName()};
        // The compiler takes long on its own: the online-read package of the
        // publish offer, made from the same pages, is made while it runs.
        EarlyPackage early;
        const bool made = makers::CChmBook(m_programDir, m_catalogue, m_pageJobs, m_shell)
                              .Make(madeFile, info, m_leftovers, m_fetchOptions,
                                    [this, &early]
                                    {
                                        HeldMessages said(early.messages);
                                        if (!MakeOnlineReadPackage(early.name, said))
                                            early.name.clear();
                                    });
        if (!made)
        {
            // The package belongs to the book that was not made, and so does
            // what it said.
            std::error_code ec;
            if (!early.name.empty())
                fs::remove(Resolve(L"online_temp") / plat::ToFsPath(early.name), ec);
            return false;
        }
        onlinePackage = std::move(early);
        return true;
    }
    case BOOK_HTML:
    {
        m_shell.SendMainCommand(ID_EXPAND_CATALOGUE);
        const std::wstring staging = L"html_made";
        makers::RemoveFolder(Resolve(staging));
        std::error_code ec;
        fs::create_directories(Resolve(staging), ec);
        const bool made =
            makers::CHtmlBook(m_programDir, m_catalogue)
                .WriteIndex(book.m_strBookName, book.m_strRemark) &&
            ZipHtmlBook(m_programDir + L"/" + staging, book.m_strFileName, book.m_strBookName);
        // The archive is offered only when it was made and delivered.
        const bool delivered =
            made && DeliverMadeFile(staging + L"/" + book.m_strFileName, madeFile);
        makers::RemoveFolder(Resolve(staging));
        if (!made)
            m_shell.ShowMessage(L"HTML电子书制作失败，请检查章节内容和程序目录是否可写。");
        return delivered;
    }
    case BOOK_TXT:
    {
        std::list<std::wstring> pages;
        ProcessAllPages(pages, pagePrefix, LocalPages::AsTheyAre);
        const makers::TxtBookHead head{book.m_strBookName, book.m_strAuthor, m_site->UserName(),
                                       book.m_strRemark, m_site->SiteAddress()};
        return makers::CTxtBook(m_programDir, m_pageJobs, m_shell)
            .Make(pages, head, madeFile, m_app.m_nTxtEncoding, m_app.m_nTxtTitleMode == 0);
    }
    case BOOK_UMD:
    {
        const std::wstring cover =
            book.m_strCover.empty() ? m_programDir + L"/html/0.gif" : book.m_strCover;
        switch (makers::CheckUmdCover(cover))
        {
        case makers::UmdCoverFit::Fits: break;
        case makers::UmdCoverFit::NoExtension: return false;
        case makers::UmdCoverFit::NotGifOrJpeg:
            m_shell.ShowMessage(L"UMD封面文件只能是gif或jpg格式,请重新设置");
            return false;
        }
        std::list<std::wstring> pages;
        ProcessAllPages(pages, pagePrefix, LocalPages::AsTheyAre);
        if (!m_kindMakers.packUmd)
            return notBuilt();
        return m_kindMakers.packUmd(madeFile, book.m_strBookName, book.m_strAuthor, pages, cover);
    }
    case BOOK_BLOG:
    case BOOK_PDF:
    case BOOK_WORD:
    {
        m_shell.SendMainCommand(ID_EXPAND_CATALOGUE);
        std::list<std::wstring> pages;
        ProcessAllPages(pages, pagePrefix, LocalPages::RewrittenInDataFolder);
        if (kind == BOOK_BLOG)
            return makers::CBlogBook(m_programDir, m_pageJobs, m_shell).MakeBook(pages, madeFile);
        if (!m_kindMakers.writeWordCatalogue)
            return notBuilt();
        if (kind == BOOK_WORD)
            DeleteAppFile(L"temp.doc");
        if (!m_kindMakers.writeWordCatalogue(pages, kind == BOOK_WORD ? 2 : 1))
        {
            if (m_shell.IsWaitCancelled())
            {
                // Stopped by the user: what the office left half-made goes,
                // and a book made before stays as it was.
                DeleteAppFile(L"temp.doc");
                std::error_code removeError;
                fs::remove(plat::PrintFilePath(Resolve(L"")), removeError);
                return false;
            }
            m_shell.ShowMessage(L"制作失败，请检查章节中内容是否为空");
            return false;
        }
        if (kind == BOOK_WORD)
        {
            // The book is a copy of the office's file now: the work file goes,
            // so no temp.doc lies beside books kept in the program folder.
            const bool delivered = DeliverMadeFile(L"temp.doc", madeFile);
            DeleteAppFile(L"temp.doc");
            return delivered;
        }
        if (!m_kindMakers.convertPsToPdf)
            return notBuilt();
        // The PDF is written in a staging folder of its own and then put at
        // the made file, so a failed conversion leaves the old file alone.
        const std::wstring staging = L"pdf_made";
        makers::RemoveFolder(Resolve(staging));
        std::error_code ec;
        fs::create_directories(Resolve(staging), ec);
        CTransferRecord record;
        record.file_path = m_programDir + L"/" + staging + L"/" + book.m_strFileName;
        bool made = m_kindMakers.convertPsToPdf(record);
        if (made)
            made = DeliverMadeFile(record.file_path, madeFile);
        else if (!m_shell.IsWaitCancelled()) // a stop the user asked for is no failure
            m_shell.ShowMessage(L"制作pdf失败，请重试或联系Quillnest.");
        makers::RemoveFolder(Resolve(staging));
        // The office's document the print came from is a work file too.
        DeleteAppFile(L"temp.doc");
        return made;
    }
    case BOOK_DIRECT_UPLOAD:
    default:
        return true;
    }
}

bool CBookEngine::MakeOnlineReadPackage(std::wstring& name)
{
    return MakeOnlineReadPackage(name, m_shell);
}

bool CBookEngine::MakeOnlineReadPackage(std::wstring& name, IUserMessages& messages)
{
    if (!m_shell.FindCataloguePane())
        return false;
    return makers::CBlogBook(m_programDir, m_pageJobs, messages)
        .MakeOnlineReadPackage(name, [this] { SaveCatalogueXml(L"online_read"); });
}

bool CBookEngine::PublishBook(int kind, const std::wstring& madeFile,
                              const std::optional<EarlyPackage>& onlinePackage)
{
    CTransferRecord& current = m_app.m_currentRecord;
    // The online-read package goes with the book (not with a blog, nor with a
    // direct upload whose user chose to send the file only).
    if (kind == BOOK_DIRECT_UPLOAD && current.upload_type == 0)
        m_app.m_strOnlineName.clear();
    else if (onlinePackage)
    {
        for (const std::wstring& message : onlinePackage->messages)
            m_shell.ShowMessage(message);
        m_app.m_strOnlineName = onlinePackage->name;
    }
    else if (kind != BOOK_BLOG)
    {
        std::wstring name;
        m_app.m_strOnlineName = MakeOnlineReadPackage(name) ? name : std::wstring();
    }

    std::wstring question = L"您还可以发布到Folivo，共享图书,现在发布吗？";
    if (kind == BOOK_DIRECT_UPLOAD)
        question = L"您将发布该书籍（文件）至" + m_site->SiteName() + L"上共享，要继续吗？";
    else if (kind == BOOK_BLOG)
        question = L"您现在要发布博客至网上吗？";
    if (!ShowTip(9, question, 4, kNoLanguageId))
    {
        AddUploadRow(kind, madeFile);
        return true;
    }
    current.file_name.clear();
    m_app.m_bShareUploadRow = false;
    if (m_site->RunShareWizard() == 2)
    {
        AddUploadRow(kind, madeFile);
        return true;
    }
    if (m_app.m_nShareMode == SHARE_WITH_FRIENDS)
    {
        current.parsed = 0;
        if (!m_site->RequestFriendList(&current))
        {
            m_shell.ShowMessage(L"网络异常，不能获取好友列表！");
            return false;
        }
        current.online_name = m_app.m_strOnlineName;
        if (m_site->RunShareDialog(L"1") != 1)
            AddUploadRow(kind, madeFile);
    }
    else if ((m_app.m_nShareMode == SHARE_PUBLIC || m_app.m_nShareMode == SHARE_SHELF_ONLY) &&
             kind == BOOK_DIRECT_UPLOAD)
    {
        CTransferRecord record;
        record.file_path = current.file_path;
        record.format_comment = current.format_comment;
        record.online_name = m_app.m_strOnlineName;
        record.file_name = m_app.m_book.m_strBookName;
        record.file_remark = m_app.m_book.m_strRemark;
        record.author = m_app.m_book.m_strAuthor;
        record.kind_name = BookKindName(BOOK_DIRECT_UPLOAD);
        record.book_format = BOOK_OTHER_UPLOAD;
        record.book_type = m_app.m_book.m_nBookType;
        record.upload_type = current.upload_type;
        m_site->PackageForUpload(&record);
    }
    return true;
}

void CBookEngine::AddUploadRow(int kind, const std::wstring& madeFile)
{
    CTransferRecord record;
    record.type = REQ_UPLOAD;
    record.url = m_site->UploadUrl();
    record.file_name = m_app.m_book.m_strBookName;
    record.file_path = kind == BOOK_DIRECT_UPLOAD ? m_app.m_currentRecord.file_path : madeFile;
    record.file_remark = m_app.m_book.m_strRemark;
    record.book_format = kind;
    record.author = m_app.m_book.m_strAuthor;
    wchar_t now[64] = L"";
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    std::wcsftime(now, 64, L"%Y-%m-%d %H:%M:%S", &local);
    record.start_time = now;
    record.kind_name = BookKindName(kind);
    record.online_name = m_app.m_strOnlineName;
    m_site->UpdateUploadRow(&record, 0);
    m_shell.SendMainCommand(ID_VIEW_UPLOADS);
}
