// The JAR make as a whole: every volume, the zip of several volumes with a
// readme, the book record for the upload list, and the publish offer.
#include <filesystem>
#include <system_error>

#include "folivo/engine/AppState.h"
#include "folivo/engine/Catalogue.h"
#include "folivo/engine/CommandIds.h"
#include "folivo/engine/PageJobs.h"
#include "folivo/engine/SiteServices.h"
#include "folivo/engine/archive/ZipPack.h"
#include "folivo/engine/makers/BookReadme.h"
#include "folivo/engine/makers/JarBook.h"
#include "folivo/engine/makers/MakerText.h"
#include "folivo/engine/makers/UmdJarFiles.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"
#include "platform/text/TextParts.h"

namespace fs = std::filesystem;

namespace
{

// Turns the catalogue into a JAR book and carries it on to the upload list or a share. Make
// flattens the catalogue into one record list, the book's head first and the chapters behind it;
// PackForUpload takes the head off and passes the rest to BuildVolume volume by volume. The two
// then speak through m_app.m_currentRecord.shared: PackForUpload sets it after the wizard, and
// Make clears it and calls ShareMadeBook, so sharing starts only once the book's files are made.
constexpr int kTipPublish = 8;

} // namespace

namespace makers
{

// `chapters` must begin with the book's head record, and the list is changed here. Once the volume
// loop has begun, each way out closes the page processor, so a new return below needs that call
// too.
bool CJarBook::PackForUpload(std::list<CTransferRecord>& chapters)
{
    if (chapters.empty())
        return false;
    CTransferRecord book = chapters.front();
    chapters.pop_front();
    const int volumeCount = m_app.m_nVolumeCount;
    const std::wstring& fileName = m_app.m_book.m_strFileName;
    // The zip takes whatever jarumd::FilesIn finds in jar_temp, so files of an earlier book must
    // be gone first. Only a single volume with m_nJarOption other than 1 skips the reset.
    if ((volumeCount != 1 || m_app.m_nJarOption == 1) && !jarumd::ResetFolder(Resolve(L"jar_temp")))
    {
        m_shell.ShowMessage(L"无法创建临时文件夹 jar_temp");
        return false;
    }

    int volume = 0;
    std::wstring carry;
    while (true)
    {
        // Trimmed first, so that a carry of nothing but blanks does not start one more volume.
        carry = plat::Trim(carry);
        if (volume >= volumeCount && carry.empty())
            break;
        if (!BuildVolume(chapters, &volume, &carry, &book))
        {
            m_pages.ClosePageProcessor();
            return false;
        }
        // Leftover text may run past the planned count, but not endlessly. With 3 planned volumes
        // the loop ends at volume 5 if m_nCharCount is below 2000, and at volume 14 whatever the
        // count.
        if ((volume > volumeCount + 1 && m_app.m_nCharCount < 2000) || volume > volumeCount + 10)
            break;
    }

    const std::wstring saveFolder = book.file_path;
    if (volumeCount == 1)
        book.file_path = plat::JoinPath(saveFolder, fileName);
    else if (fileName.find(L'.') != std::wstring::npos)
    {
        std::wstring uploader = m_site.UserName();
        uploader = plat::Trim(uploader);
        if (uploader.empty())
            uploader = kDefaultUploader;
        WriteBookReadme(Resolve(L"jar_temp/Readme.txt"), book.file_name, book.author, uploader,
                        book.file_remark +
                            L"\r\n\r\n注意事项：本站为用户提供“原样”打包。手机不支持中文名jar和jad的安装，"
                            L"如果此压缩包内jar和jad文件名为中文，请重命名为英文(或重新制作为英文文件名)后再上传至手机。");
        const std::wstring zipName = jarumd::NameStem(fileName) + L".zip";
        const fs::path temp = Resolve(L"temp.zip");
        std::error_code ec;
        fs::remove(temp, ec);
        const fs::path folder = Resolve(L"jar_temp");
        // PlaceFiles runs only if PackZip succeeded, so a failed zip never reaches the save
        // folder; temp.zip is removed in both cases.
        const bool made =
            engine::archive::PackZip(temp, folder, jarumd::FilesIn(folder)) &&
            jarumd::PlaceFiles({{Resolve(saveFolder) / plat::WideToUtf8(zipName), temp}}, m_shell);
        fs::remove(temp, ec);
        if (!made)
        {
            m_shell.ShowMessage(L"JAR分册打包失败：" + zipName);
            m_pages.ClosePageProcessor();
            return false;
        }
        book.file_path = plat::JoinPath(m_app.m_book.m_strSavePath, zipName);
    }

    book.kind_name = L"JAR";
    book.author = m_app.m_book.m_strAuthor;
    m_shell.ShowNavigationPane(1);
    // Set before the offer, because the upload row below takes its online name from here.
    m_app.m_strOnlineName = m_publish.makeOnlinePackage();

    bool addRow = true;
    // Only a finished share wizard leads to the share step; a flag left from
    // an earlier book must not.
    m_app.m_currentRecord.shared = 0;
    if (m_publish.askTip(kTipPublish, L"您还可以将书籍发布到Quillnest，共享图书，现在发布吗？"))
    {
        m_app.m_currentRecord.file_name.clear();
        // The made book is shared, not a row of the upload list.
        m_app.m_bShareUploadRow = false;
        // 2 is Cancel: the book then still gets its upload row, just as when the offer is
        // declined. Other results leave the row out and raise the flag that Make reads.
        if (m_site.RunShareWizard() != 2)
        {
            m_app.m_currentRecord.shared = 1;
            addRow = false;
        }
    }
    if (addRow)
    {
        book.online_name = m_app.m_strOnlineName;
        m_site.UpdateUploadRow(&book, 0);
        m_shell.SendMainCommand(ID_VIEW_UPLOADS);
    }
    m_pages.ClosePageProcessor();
    return true;
}

bool CJarBook::Make(const CCatalogue& catalogue)
{
    if (catalogue.Count() == 0)
        return false;
    std::list<CTransferRecord> chapters;
    CTransferRecord head;
    head.file_name = m_app.m_book.m_strBookName;
    head.file_path = m_app.m_book.m_strSavePath;
    head.file_remark = m_app.m_book.m_strRemark;
    head.author = m_app.m_book.m_strAuthor;
    chapters.push_back(head);
    // The chapters keep the catalogue's order, and each title travels in the record's `message`
    // field.
    for (int id : catalogue.CatalogueOrder())
    {
        const CatalogueEntry* entry = catalogue.GetEntry(id);
        CTransferRecord chapter;
        chapter.message = entry->title.Wide();
        chapter.position = catalogue.PositionLabel(id);
        chapter.seq_id = std::to_wstring(id);
        chapter.file_path = entry->localPage.Wide();
        chapters.push_back(chapter);
    }
    if (!PackForUpload(chapters))
        return false;

    // The share step runs only when the share wizard was finished.
    CTransferRecord& record = m_app.m_currentRecord;
    if (record.shared)
    {
        // Cleared before the call, so the flag is spent however the share step ends. That step
        // cannot turn the result to false, as the book is already made.
        record.shared = 0;
        ShareMadeBook();
    }
    return true;
}

void CJarBook::ShareMadeBook()
{
    // Shared at once or later without friends: the wizard's summary page has
    // registered the upload with its row; a share dialog now would only add
    // a second row when left.
    if (m_app.m_nShareMode != SHARE_WITH_FRIENDS)
        return;
    CTransferRecord& record = m_app.m_currentRecord;
    record.parsed = 0;
    if (!m_site.RequestFriendList(&record))
    {
        m_shell.ShowMessage(L"网络异常，不能获取好友列表！");
        return;
    }
    record.share_type = m_app.m_nShareMode;
    // Ending with 2 puts the book into the upload list instead; after other results no row is
    // added here.
    if (m_site.RunShareDialog(L"1") == 2)
    {
        record.online_name = m_publish.makeOnlinePackage();
        record.start_time = jarumd::NowText();
        m_site.UpdateUploadRow(&record, 0);
    }
}

} // namespace makers
