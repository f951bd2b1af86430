/*
 * Builds the whole readme in memory, five labelled lines followed by a fixed notice, and writes it
 * to the file in a single call.
 */
#include "folivo/engine/makers/BookReadme.h"

#include <ctime>

#include "folivo/engine/TextFiles.h"
#include "platform/codepage/CodePage.h"

namespace makers
{

namespace
{

// The notice that follows the book information block.
const wchar_t kUploadNotice[] =
    L"------------------------------------------------------------\r\n"
    L"本站仅为网友提供存放与分享电子书的空间，不对上传内容负责；上传者须对所上传的内容负全部责任。"
    L"\r\n"
    L"本书由 Folivo 制作。Folivo 是一个电子书制作工具：从网页、本地文件或剪贴板收集内容，"
    L"在内置的编辑器中编辑，再制作成多种格式的电子书并发布分享。\r\n";

} // namespace

bool WriteBookReadme(const std::filesystem::path& file, const std::wstring& bookName,
                     const std::wstring& author, const std::wstring& contributor,
                     const std::wstring& remark)
{
    wchar_t date[64] = L"";
    const std::time_t now = std::time(nullptr);
    // localtime_r fills this local struct; localtime would share one buffer between threads.
    std::tm local{};
    localtime_r(&now, &local);
    // The size counts wide characters, not bytes; the date takes 19 of the 64.
    std::wcsftime(date, sizeof date / sizeof date[0], L"%Y-%m-%d %H:%M:%S", &local);
    // The values go in as given, so a remark with line breaks spreads over several lines.
    const std::wstring block = L"书名：" + bookName + L"\r\n作者：" + author +
                               L"\r\n贡献者(上传者)：" + contributor + L"\r\n日期：" + date +
                               L"\r\n备注：" + remark + L"\r\n" + kUploadNotice;
    return engine::WriteBytes(file, std::string(engine::kUtf8Mark, 3) + plat::WideToUtf8(block),
                              false);
}

} // namespace makers
