#include "folivo/engine/makers/MadeFile.h"

#include <cstring>
#include <fstream>
#include <system_error>
#include <unistd.h>

#include "folivo/engine/UserMessages.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/AtomicFile.h"

namespace fs = std::filesystem;

namespace makers
{

bool ReplaceTarget(const fs::path& source, const fs::path& target, std::wstring* error)
{
    std::error_code ec;
    if (!fs::is_regular_file(source, ec) || fs::file_size(source, ec) == 0 || ec)
    {
        *error = L"制作失败：没有生成书籍文件 " + plat::Utf8ToWide(source.filename().string());
        return false;
    }
    // A hidden file in the same folder, synced and renamed: a reader of the
    // folder never sees a half-written book, nor does a crash leave one.
    if (!plat::ReplaceFileWithCopy(source, target, &ec))
    {
        *error = L"制作失败，请检查目标保持路径是否正确：" + plat::Utf8ToWide(target.string()) +
                 L"\r\n" + plat::Utf8ToWide(ec.message());
        return false;
    }
    return true;
}

bool RemoveFolder(const fs::path& folder)
{
    std::error_code ec;
    fs::remove_all(folder, ec);
    return !fs::exists(folder, ec);
}

bool DeliverMadeFile(const fs::path& source, const fs::path& target, IUserMessages& messages)
{
    std::wstring error;
    if (ReplaceTarget(source, target, &error))
        return true;
    messages.ShowMessage(error);
    return false;
}

} // namespace makers
