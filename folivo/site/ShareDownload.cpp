/*
 * Prepares a download from a page's text in three separate steps: splitting the text into a
 * record, deciding whether the site's file name and address may be used, and choosing a free local
 * path. The functions do not call each other, so the caller must ask for the refusal before it
 * starts the download.
 */
#include "folivo/site/ShareDownload.h"

#include "folivo/site/ConsoleTransfer.h"
#include "folivo/site/TransferThread.h"
#include "platform/fs/Path.h"
#include "platform/text/TextParts.h"

#include <filesystem>

namespace xfer
{

CTransferRecord ShareDownloadRecord(const std::wstring& text, const std::wstring& separator,
                                    const std::wstring& sender)
{
    const std::vector<std::wstring> pieces = plat::Split(text, separator);
    auto piece = [&pieces](size_t i) { return i < pieces.size() ? pieces[i] : std::wstring(); };
    CTransferRecord record;
    record.server_filename = piece(0);
    record.file_name = piece(1);
    record.file_remark = piece(2);
    record.file_size = piece(3);
    record.user_id = piece(4);
    // The first dot counts, not the last: "812.tar.gz" gives the id "812".
    const size_t dot = record.server_filename.find(L'.');
    record.seq_id = dot == std::wstring::npos ? std::wstring() : record.server_filename.substr(0, dot);
    record.upload_user = sender;
    record.percent = 0;
    return record;
}

std::wstring ShareDownloadRefusal(const std::wstring& serverFile, const std::wstring& ftpstr,
                                  const std::wstring& siteAddress)
{
    // IsPlainName refuses an empty name, so front() is reached only when there is a character to
    // read.
    if (!IsPlainName(serverFile) || serverFile.front() == L'-')
        return L"网站给出的文件名不安全，没有下载：" + serverFile;
    if (!IsTransferAddress(ftpstr + serverFile, siteAddress))
        return L"网站给出的下载地址不在网站上，没有下载：" + ftpstr + serverFile;
    return L"";
}

std::wstring NewDownloadPath(const std::wstring& folder, const std::wstring& ending)
{
    // The site names the file on its side only: the local name is ours, so a
    // reply can neither leave the folder nor overwrite a file in it.
    const std::wstring safe = SafeEnding(ending);
    // The time is read once, so the loop changes only the number: with T.umd and T_1.umd taken,
    // T_2.umd is returned.
    const std::wstring stem = folder + L"/download_" + TransferTimeText(true);
    std::wstring path = stem + safe;
    std::error_code ec;
    for (int n = 1; std::filesystem::exists(plat::ToFsPath(path), ec) && n < 10000; n++)
        path = stem + L"_" + std::to_wstring(n) + safe;
    return path;
}

} // namespace xfer
