// Text files in the encodings of the book's readers and writers.
#include "folivo/engine/TextFiles.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#include "folivo/engine/UserMessages.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/Path.h"
#include "platform/fs/RegularFile.h"
#include "platform/fs/WriteAll.h"
#include "platform/html/HtmlDocument.h"

namespace fs = std::filesystem;

namespace engine
{

namespace
{

constexpr char kUtf16LeMark[] = "\xFF\xFE";

bool IsUtf16(int encoding)
{
    return encoding != kEncodingAnsi && encoding != kEncodingUtf8;
}

bool ContainsContentTxt(const std::wstring& path)
{
    const std::wstring slashed = plat::ToForwardSlashes(path);
    const size_t pos = slashed.find(L"/content/txt");
    return pos != std::wstring::npos && pos >= 1;
}

} // namespace

std::wstring DecodeText(std::string bytes, int encoding, bool atStart, const std::wstring& path)
{
    // A NUL is dropped rather than taken for the end: the text after it would
    // be lost to the editor, and with the editor's save, to the page file.
    if (!IsUtf16(encoding))
    {
        bytes.erase(std::remove(bytes.begin(), bytes.end(), '\0'), bytes.end());
        if (encoding == kEncodingAnsi)
            return plat::MultiByteToWide(bytes, plat::kCodePageAnsi);
        if (atStart && bytes.compare(0, 3, kUtf8Mark) == 0)
            bytes.erase(0, 3);
        return plat::Utf8ToWide(bytes);
    }
    std::wstring text = plat::Utf16BytesToWide(bytes, encoding == kEncodingUtf16Be);
    if (atStart)
    {
        // The chapter files of phone reader archives begin with a header of 7
        // characters.
        if (ContainsContentTxt(path))
            text.erase(0, std::min<size_t>(7, text.size()));
        else if (!text.empty() && text.front() == 0xFEFF)
            text.erase(0, 1);
    }
    text.erase(std::remove(text.begin(), text.end(), L'\0'), text.end());
    return text;
}

bool EncodeText(const std::wstring& text, int encoding, bool withMark, std::string* out)
{
    switch (encoding)
    {
    case kEncodingAnsi:
        // GB18030: GBK's bytes for what GBK holds, and the rest kept rather
        // than turned into "?".
        *out = plat::WideToMultiByte(text, plat::kCodePageGb18030);
        return true;
    case kEncodingUtf16Le:
        out->assign(withMark ? kUtf16LeMark : "", withMark ? 2 : 0);
        out->append(plat::WideToUtf16Bytes(text, false));
        return true;
    case kEncodingUtf8:
        out->assign(withMark ? kUtf8Mark : "", withMark ? 3 : 0);
        out->append(plat::WideToUtf8(text));
        return true;
    default:
        return false;
    }
}

// A page rewritten whole is the user's text: a full disk or a crash must
// leave the old one, not half of the new. What is added at the end leaves the
// old text as it was.
bool WriteBytes(const fs::path& file, const std::string& bytes, bool append)
{
    return append ? plat::WriteFileBytes(file, bytes, true) : plat::ReplaceFileContent(file, bytes);
}

bool ReadAllBytes(const fs::path& file, std::string* bytes)
{
    return plat::ReadRegularFile(file, plat::kNoSizeLimit, *bytes);
}

int ReadPageText(std::wstring* text, const fs::path& file, int encoding, int offset, int maxBytes,
                 IUserMessages* sizeCheck)
{
    text->clear();
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in)
        return 0;
    const long long size = static_cast<long long>(in.tellg());
    long long total = size - offset;
    if (maxBytes != 0)
        total = std::min<long long>(total, maxBytes);
    else if (sizeCheck && total >= kPageSizeLimit)
        sizeCheck->ShowMessage(kLongChapterMessage);
    if (total <= 0 || offset < 0)
        return 0;

    std::string bytes(static_cast<size_t>(total), '\0');
    in.seekg(offset);
    in.read(bytes.data(), total);
    bytes.resize(static_cast<size_t>(in.gcount()));
    const int taken = static_cast<int>(bytes.size());
    *text = DecodeText(std::move(bytes), encoding, offset == 0, plat::FromFsPath(file));
    return taken;
}

bool ReadPageFile(const fs::path& file, std::wstring* text)
{
    std::string bytes;
    if (!ReadAllBytes(file, &bytes))
    {
        text->clear();
        return false;
    }
    *text = plat::html::DecodePageText(bytes);
    return true;
}

bool WriteTextFile(const fs::path& file, const std::wstring& text, int encoding)
{
    std::string bytes;
    if (!EncodeText(text, encoding, encoding == kEncodingUtf16Le, &bytes))
        return false;
    return WriteBytes(file, bytes, false);
}

bool AppendTextFile(const fs::path& file, const std::wstring& text, int encoding, int mode)
{
    std::string bytes;
    if (mode != 0)
    {
        std::error_code ec;
        const bool fresh = !fs::exists(file, ec) || fs::file_size(file, ec) == 0;
        if (!EncodeText(text, encoding, fresh, &bytes))
            return false;
        return WriteBytes(file, bytes, true);
    }
    // Put in front: the old content is read whole (no size cap), and the file
    // is rewritten only when the new content could be encoded.
    std::string old;
    if (!ReadAllBytes(file, &old))
        old.clear();
    const std::wstring oldText = DecodeText(std::move(old), encoding, true, L"");
    if (!EncodeText(text + oldText, encoding, encoding != kEncodingAnsi, &bytes))
        return false;
    return WriteBytes(file, bytes, false);
}

} // namespace engine
