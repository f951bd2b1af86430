// The JAR make as a whole: every volume, the zip of several volumes with a
// readme, the book record for the upload list, and the publish offer.
#include <algorithm>
#include <filesystem>

#include "folivo/engine/BookEngine.h"
#include "folivo/engine/archive/ZipPack.h"
#include "folivo/engine/SiteServices.h"
#include "folivo/engine/makers/UmdHelper.h"
#include "folivo/engine/makers/UmdJarFiles.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"
#include "platform/text/TextParts.h"

namespace fs = std::filesystem;

namespace
{

constexpr int kTipPublish = 8;

} // namespace

int CBookEngine::PackJarForUpload(std::list<CTransferRecord>& chapters)
{
    if (chapters.empty())
        return 0;
    CTransferRecord book = chapters.front();
    chapters.pop_front();
    const int volumeCount = m_app.m_nVolumeCount;
    const std::wstring& fileName = m_app.m_book.m_strFileName;
    if ((volumeCount != 1 || m_app.m_nJarOption == 1) && !jarumd::ResetFolder(Resolve(L"jar_temp")))
    {
        m_shell.ShowMessage(L"无法创建临时文件夹 jar_temp");
        return 0;
    }

    int volume = 0;
    std::wstring carry;
    while (true)
    {
        carry = plat::Trim(carry);
        if (volume >= volumeCount && carry.empty())
            break;
        if (!BuildJar(chapters, &volume, &carry, &book))
        {
            ClosePageProcessor();
            return 0;
        }
        if ((volume > volumeCount + 1 && m_app.m_nCharCount < 2000) || volume > volumeCount + 10)
            break;
    }

    const std::wstring saveFolder = book.file_path;
    if (volumeCount == 1)
        book.file_path = plat::JoinPath(saveFolder, fileName);
    else if (fileName.find(L'.') != std::wstring::npos)
    {
        std::wstring uploader = m_site->UserName();
        uploader = plat::Trim(uploader);
        if (uploader.empty())
            uploader = L"Quillnest网友";
        WriteBookInfoHeader(L"jar_temp/Readme.txt", book.file_name, book.author, uploader,
                            book.file_remark +
                                L"\r\n\r\n注意事项：本站为用户提供“原样”打包。手机不支持中文名jar和jad的安装，"
                                L"如果此压缩包内jar和jad文件名为中文，请重命名为英文(或重新制作为英文文件名)后再上传至手机。");
        const std::wstring zipName = jarumd::NameStem(fileName) + L".zip";
        const fs::path temp = Resolve(L"temp.zip");
        std::error_code ec;
        fs::remove(temp, ec);
        const bool made =
            engine::archive::PackZip(temp, Resolve(L"jar_temp"), jarumd::FilesIn(Resolve(L"jar_temp"))) &&
            jarumd::PlaceFiles({{Resolve(saveFolder) / plat::WideToUtf8(zipName), temp}}, m_shell);
        fs::remove(temp, ec);
        if (!made)
        {
            m_shell.ShowMessage(L"JAR分册打包失败：" + zipName);
            ClosePageProcessor();
            return 0;
        }
        book.file_path = plat::JoinPath(m_app.m_book.m_strSavePath, zipName);
    }

    book.kind_name = L"JAR";
    book.author = m_app.m_book.m_strAuthor;
    m_shell.ShowNavigationPane(1);
    std::wstring onlineName;
    m_app.m_strOnlineName = MakeOnlineReadPackage(onlineName) ? onlineName : std::wstring();

    bool addRow = true;
    // Only a finished share wizard leads to the share step; a flag left from
    // an earlier book must not.
    m_app.m_currentRecord.shared = 0;
    if (ShowTip(kTipPublish, L"您还可以将书籍发布到Quillnest，共享图书，现在发布吗？", 4, kNoLanguageId))
    {
        m_app.m_currentRecord.file_name.clear();
        // The made book is shared, not a row of the upload list.
        m_app.m_bShareUploadRow = 0;
        if (m_site->RunShareWizard() != 2)
        {
            m_app.m_currentRecord.shared = 1;
            addRow = false;
        }
    }
    if (addRow)
    {
        book.online_name = m_app.m_strOnlineName;
        m_site->UpdateUploadRow(&book, 0);
        m_shell.SendMainCommand(ID_VIEW_UPLOADS);
    }
    ClosePageProcessor();
    return 1;
}

int CBookEngine::MakeJarBook(bool* made)
{
    if (made)
        *made = false;
    CTaskFile tasks;
    m_catalogue.GetTasks(tasks);
    if (!tasks.GetFirstTask())
        return 6;
    std::list<CTransferRecord> chapters;
    CTransferRecord head;
    head.file_name = m_app.m_book.m_strBookName;
    head.file_path = m_app.m_book.m_strSavePath;
    head.file_remark = m_app.m_book.m_strRemark;
    head.author = m_app.m_book.m_strAuthor;
    chapters.push_back(head);
    WalkEntries(tasks, nullptr,
                [this, &chapters](const CatalogueEntry& entry)
                {
                    CTransferRecord chapter;
                    chapter.message = entry.title.Wide();
                    chapter.position = m_catalogue.PositionLabel(entry.id);
                    chapter.seq_id = std::to_wstring(entry.id);
                    chapter.file_path = entry.localPage.Wide();
                    chapters.push_back(chapter);
                });
    if (!PackJarForUpload(chapters))
        return 0;
    if (made)
        *made = true;

    // The share step runs only when the share wizard was finished.
    CTransferRecord& record = m_app.m_currentRecord;
    if (!record.shared)
        return 0;
    record.shared = 0;
    // Shared at once or later without friends: the wizard's summary page has
    // registered the upload with its row; a share dialog now would only add
    // a second row when left.
    if (m_app.m_nShareMode != 0)
        return 0;
    record.parsed = 0;
    if (!m_site->RequestFriendList(&record))
    {
        m_shell.ShowMessage(L"网络异常，不能获取好友列表！");
        return 0;
    }
    record.share_type = m_app.m_nShareMode;
    if (m_site->RunShareDialog(L"1") == 2)
    {
        std::wstring onlineName;
        record.online_name = MakeOnlineReadPackage(onlineName) ? onlineName : std::wstring();
        record.start_time = jarumd::NowText();
        m_site->UpdateUploadRow(&record, 0);
    }
    return 0;
}

void CBookEngine::InstallJarUmdMakers()
{
    m_kindMakers.makeJar = [this]
    {
        bool made = false;
        MakeJarBook(&made);
        return made;
    };
    m_kindMakers.packUmd = [this](const std::wstring& madeFile, const std::wstring& bookName,
                                  const std::wstring& author, std::list<std::wstring>& pages,
                                  const std::wstring& cover)
    {
        std::wstring made = madeFile;
        CUmdHelper helper(*this, m_site->UserName());
        return helper.PackUmdVolumes(made, bookName, author, pages, &cover);
    };
}
