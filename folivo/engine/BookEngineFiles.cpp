// CBookEngine: text and page files, and the plain file utilities.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <sys/stat.h>

#include "folivo/engine/BookEngine.h"
#include "folivo/engine/TextFiles.h"
#include "folivo/engine/EnginePaths.h"
#include "folivo/engine/makers/BookReadme.h"
#include "kiln/DealFunctionLib.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"

namespace fs = std::filesystem;
using engine::ReadAllBytes;
using engine::WriteBytes;
using engine::kUtf8Mark;

namespace
{

// Counted in bytes of the file, not in characters. CheckArticleSize still accepts a file of
// exactly 200000 bytes and refuses one of 200001.
constexpr int kArticleLimit = 200000;

} // namespace

int CBookEngine::ReadPageText(std::wstring* text, const std::wstring& path, int encoding,
                              int offset, int maxBytes, bool checkSize)
{
    return engine::ReadPageText(text, Resolve(path), encoding, offset, maxBytes,
                                checkSize ? &m_shell : nullptr);
}

bool CBookEngine::IsUnicodeFile(const std::wstring& path)
{
    // The zeros stay in place when the file cannot be opened or is empty, so the detector gets
    // defined bytes in these cases too.
    char head[2] = {0, 0};
    std::ifstream in(Resolve(path), std::ios::binary);
    if (in)
        in.read(head, 2);
    CDealFunctionLib detector;
    return detector.GetFileEncode(head, 2) == kEncodingUtf16Le;
}

// The size is checked before anything is read, so an oversized file never reaches memory. An
// oversized file is reported to the user, while one whose size cannot be read returns false
// silently. The length is set only on success and counts the bytes really read.
bool CBookEngine::CheckArticleSize(const std::wstring& path, int* length, std::string* buffer)
{
    std::error_code ec;
    const fs::path file = Resolve(path);
    const auto size = fs::file_size(file, ec);
    if (ec)
        return false;
    if (size > static_cast<std::uintmax_t>(kArticleLimit))
    {
        wchar_t message[1024];
        std::swprintf(message, sizeof message / sizeof message[0],
                      L"您在%ls目录文章字数太多(共%d byte,>200kb),请缩短字数再制作", path.c_str(),
                      static_cast<int>(size));
        m_shell.ShowMessage(message);
        return false;
    }
    if (!ReadAllBytes(file, buffer))
        return false;
    *length = static_cast<int>(buffer->size());
    return true;
}

bool CBookEngine::WriteTextFile(const std::wstring& text, const std::wstring& path, int encoding)
{
    return engine::WriteTextFile(Resolve(path), text, encoding);
}

bool CBookEngine::AppendTextFile(const std::wstring& text, const std::wstring& path, int encoding,
                                 int mode)
{
    return engine::AppendTextFile(Resolve(path), text, encoding, mode);
}

bool CBookEngine::WriteBookInfoHeader(const std::wstring& path, const std::wstring& bookName,
                                      const std::wstring& author, const std::wstring& contributor,
                                      const std::wstring& remark)
{
    return makers::WriteBookReadme(Resolve(path), bookName, author, contributor, remark);
}

bool CBookEngine::WideToUtf8(std::string* out, const std::wstring& text)
{
    *out = plat::WideToUtf8(text);
    return true;
}

// The length works both ways. A value below 1 on entry means nothing is written; any other value
// is not used as a limit, since the whole text goes out. It is then overwritten with the text's
// UTF-16 length, even if the write fails.
int CBookEngine::WriteWideFile(const std::wstring& text, const std::wstring& path, int* length)
{
    if (*length < 1)
        return 0;
    *length = static_cast<int>(plat::Utf16Length(text));
    if (!WriteBytes(Resolve(path), plat::WideToUtf16Bytes(text, false), false))
        return 0;
    return *length;
}

// ---- File utilities ----

std::uint32_t CBookEngine::GetFileLength(const std::wstring& path)
{
    // An error also gives 0, so callers cannot tell an unreadable or missing file from an empty
    // one.
    std::error_code ec;
    const auto size = fs::file_size(Resolve(path), ec);
    return ec ? 0 : static_cast<std::uint32_t>(size);
}

int CBookEngine::GetPathKind(const std::wstring& path)
{
    std::error_code ec;
    // Links are followed: a link to a folder counts as 2, and one whose target is gone as 0.
    const fs::file_status status = fs::status(Resolve(path), ec);
    if (ec || !fs::exists(status))
        return 0;
    return fs::is_directory(status) ? 2 : 1;
}

bool CBookEngine::DeleteAppFile(const std::wstring& path)
{
    std::error_code ec;
    // A file that was not there also gives false, although no error occurred.
    return fs::remove(Resolve(path), ec) && !ec;
}

// Returns the number of bytes copied. An empty source gives 0 without a message, the same value as
// a failure; PackHtmlBook relies on the exact count to recognise a whole copy.
long long CBookEngine::CopyFileTo(const std::wstring& destination, const std::wstring& source)
{
    std::ifstream in(Resolve(source), std::ios::binary);
    int error = in ? 0 : errno;
    // Opening the destination would empty a file that is also the source (under
    // another name, through a link or a hard link): compare the files themselves.
    struct stat from{}, to{};
    // A destination that does not exist yet fails its stat, so the copy goes ahead.
    if (in && ::stat(Resolve(source).c_str(), &from) == 0 &&
        ::stat(Resolve(destination).c_str(), &to) == 0 && from.st_dev == to.st_dev &&
        from.st_ino == to.st_ino)
    {
        m_shell.ShowMessage(L"不能把文件复制到它自己上面：" + destination);
        return 0;
    }
    std::ofstream out;
    // The destination is truncated only once the source is open, so a missing source leaves an
    // existing destination untouched.
    if (in)
    {
        out.open(Resolve(destination), std::ios::binary | std::ios::trunc);
        if (!out)
            error = errno;
    }
    if (!in || !out)
    {
        m_shell.ShowMessage(plat::Utf8ToWide(std::strerror(error ? error : EIO)));
        return 0;
    }
    long long copied = 0;
    char piece[4096];
    // The final short read sets the fail state but still delivers bytes, hence the count test. A
    // source of 10000 bytes comes as 4096, 4096 and 1808, then a read of 0 ends the loop.
    while (in.read(piece, sizeof piece) || in.gcount() > 0)
    {
        out.write(piece, in.gcount());
        if (!out)
            break;
        copied += in.gcount();
    }
    // The last piece sits in the stream's buffer until the close: a full disk
    // shows only there. A copy cut short is no copy: it is removed and says why.
    const bool readWhole = in.eof() && !in.bad();
    if (out)
        out.close();
    if (!readWhole || out.fail())
    {
        // Taken before the close and the removal, which may change errno.
        error = errno;
        out.close();
        std::error_code ec;
        fs::remove(Resolve(destination), ec);
        m_shell.ShowMessage(plat::Utf8ToWide(std::strerror(error ? error : EIO)));
        return 0;
    }
    return copied;
}
