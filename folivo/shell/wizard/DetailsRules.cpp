/*
 * Checks what the user entered about a book, copies it into the application state, and works out
 * file names and volume sizes. A check returns nothing when the input passes, or a refusal with a
 * message and the field to focus; CheckDetails and CheckMake run the single checks in order and
 * stop at the first refusal. The storing functions check nothing themselves, so the matching check
 * has to pass first: a category index of -1 would otherwise be stored as number 0.
 */
#include "folivo/shell/wizard/DetailsRules.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"

#include "folivo/shell/FolivoAppState.h"
#include "folivo/shell/LangTexts.h"
#include "folivo/engine/makers/UmdCover.h"
#include "platform/text/TextParts.h"

#include <cstdio>
#include <cwctype>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace folivo
{

namespace
{

// Language text for a missing book name; LangOr supplies the built-in wording when the lookup
// gives an empty text.
constexpr uint32_t kLangSetName = 0x0C000066;

Refusal Refuse(const std::wstring& message, Field focus)
{
    return Refusal{message, focus};
}

// The file's length as a 64-bit size, or -1 when it is not a readable file.
int64_t FileLength(const std::wstring& path)
{
    // With an error_code these calls report failure instead of throwing, so a file that vanishes
    // between the two still gives -1.
    std::error_code ec;
    const fs::path p = plat::ToFsPath(path);
    if (!fs::is_regular_file(p, ec))
        return -1;
    const auto size = fs::file_size(p, ec);
    return ec ? -1 : static_cast<int64_t>(size);
}

// Judges a file by its first bytes, not its extension. Each test first compares the count really
// read with the length it needs, so a short file cannot match on the zeros the buffer was filled
// with, and a file that does not open reads as no picture.
bool IsPicture(const std::wstring& path)
{
    std::ifstream in(plat::ToFsPath(path), std::ios::binary);
    unsigned char head[8] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    const auto got = in.gcount();
    if (got >= 8 && head[0] == 0x89 && head[1] == 'P' && head[2] == 'N' && head[3] == 'G')
        return true;
    if (got >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF)
        return true;
    if (got >= 6 && head[0] == 'G' && head[1] == 'I' && head[2] == 'F' && head[3] == '8')
        return true;
    return got >= 2 && head[0] == 'B' && head[1] == 'M';
}

std::optional<Refusal> CheckName(const std::wstring& name)
{
    if (TrimBlanks(name).empty())
        return Refuse(LangOr(kLangSetName, L"请设置书名"), Field::Name);
    return std::nullopt;
}

// Blanks at either end do not count towards the limit.
std::optional<Refusal> CheckFormatNote(const std::wstring& note)
{
    if (TrimBlanks(note).size() > kMaxFormatNoteChars)
        return Refuse(L"格式说明不可超过10个文字", Field::FormatNote);
    return std::nullopt;
}

} // namespace

// The order is part of the stored data, because CategoryNumber turns a position into the number
// kept with a book. Moving or inserting an entry would change what numbers already stored mean.
const std::vector<std::wstring>& BookCategories()
{
    static const std::vector<std::wstring> categories = {
        L"心情随笔", L"原创作品", L"言情小说", L"武侠小说", L"历史小说", L"当代小说",
        L"外国小说", L"中外名著", L"实用文档", L"技术类",   L"健康保健", L"军事",
        L"女性文学", L"玄幻悬念", L"生活点滴", L"英文原版", L"视频动漫", L"其他",
    };
    return categories;
}

// Numbers start at 1, except that the last entry has the fixed number 20. With 18 entries, index 0
// gives 1, index 16 gives 17 and index 17 gives 20.
int CategoryNumber(int index)
{
    const int last = static_cast<int>(BookCategories().size()) - 1;
    return index == last ? 20 : index + 1;
}

// The reverse of CategoryNumber: 20 gives the last index and 1 gives 0. A number of 0 gives -1,
// which the checks treat as no category chosen.
int CategoryIndex(int bookType)
{
    return bookType == 20 ? static_cast<int>(BookCategories().size()) - 1 : bookType - 1;
}

// Checks and stores share this one set of blanks, so a trimmed field is stored in the same form in
// which it was checked.
std::wstring TrimBlanks(const std::wstring& text)
{
    return plat::Trim(text, L" \t\r\n\v\f");
}

std::wstring LangOr(uint32_t langId, const wchar_t* builtin)
{
    std::wstring text = GetLangText(langId);
    return text.empty() ? std::wstring(builtin) : text;
}

std::optional<Refusal> CheckUploadFile(const std::wstring& path)
{
    const std::wstring file = TrimBlanks(path);
    if (file.empty())
        return Refuse(L"上传文件名不能为空，请选择你要上传的文件", Field::UploadFile);
    std::error_code ec;
    if (!fs::exists(plat::ToFsPath(file), ec))
        return Refuse(L"你要上传的文件不存在，请检查!", Field::UploadFile);
    const int64_t length = FileLength(file);
    // A folder passes the exists test above but has length -1, so it is refused here. An empty
    // file has length 0 and passes.
    if (length < 0 || static_cast<uint64_t>(length) > kMaxUploadBytes)
        return Refuse(L"暂时不能上传大于20MB的文件", Field::UploadFile);
    return std::nullopt;
}

// An empty folder passes: StoreDetails then keeps the earlier one. CheckMake, which needs a
// folder, refuses an empty one itself before calling this.
std::optional<Refusal> CheckSaveFolder(const std::wstring& folder)
{
    const std::wstring path = TrimBlanks(folder);
    if (path.empty())
        return std::nullopt;
    std::error_code ec;
    if (!fs::is_directory(plat::ToFsPath(path), ec))
        return Refuse(L"文件保存路径不存在，请重新选择", Field::SaveFolder);
    // Creating a file in a folder takes both write and search permission, hence the two flags.
    if (::access(plat::ToFsPath(path).c_str(), W_OK | X_OK) != 0)
        return Refuse(L"文件保存路径不可写入，请重新选择", Field::SaveFolder);
    return std::nullopt;
}

// No path means no cover, which is allowed. A path that is given must name a regular, non-empty
// file that starts like one of the four picture types.
std::optional<Refusal> CheckCover(const std::wstring& path)
{
    const std::wstring file = TrimBlanks(path);
    if (file.empty())
        return std::nullopt;
    if (FileLength(file) <= 0 || !IsPicture(file))
        return Refuse(L"封面必须是图片文件(png、jpg、gif、bmp)", Field::Cover);
    return std::nullopt;
}

std::optional<Refusal> CheckCoverForKind(const std::wstring& path, int kind)
{
    if (auto r = CheckCover(path))
        return r;
    const std::wstring file = TrimBlanks(path);
    // The order of the tests matters: CheckUmdCover opens the question of fit only for a UMD book
    // that has a cover.
    if (kind != BOOK_UMD || file.empty() || makers::CheckUmdCover(file) == makers::UmdCoverFit::Fits)
        return std::nullopt;
    return Refuse(L"UMD书籍的封面只能是gif或jpg格式的图片，请重新选择封面（或清空封面）", Field::Cover);
}

// An empty name passes. The path message is chosen for a slash, "." or ".."; any other name that
// is not plain gets the control character message.
std::optional<Refusal> CheckFileName(const std::wstring& name)
{
    const std::wstring file = TrimBlanks(name);
    // The one rule of a plain file name: no folder, no "." or "..", no
    // control character ("a..b" is a name like any other).
    if (!file.empty() && !plat::IsPlainFileName(file))
        return Refuse(file.find_first_of(L"/\\") != std::wstring::npos || file == L"." ||
                              file == L".."
                          ? L"文件名不能包含路径(/、\\ 或 ..)"
                          : L"文件名不能包含控制字符",
                      Field::FileName);
    // The limit is in UTF-8 bytes, not characters. Common Chinese characters take three bytes
    // each, so 80 of them count as 240; the message divides by three for the same reason.
    if (plat::Utf8Length(file) > kMaxBookFileNameBytes)
        return Refuse(L"文件名太长，请缩短（最多 " + std::to_wstring(kMaxBookFileNameBytes) +
                          L" 字节，约 " + std::to_wstring(kMaxBookFileNameBytes / 3) +
                          L" 个汉字）",
                      Field::FileName);
    return std::nullopt;
}

// The order decides which message the user sees when several fields are wrong. The upload file and
// format note are looked at only for a direct upload.
std::optional<Refusal> CheckDetails(const DetailsInput& in)
{
    if (auto r = CheckName(in.name))
        return r;
    if (in.kind == BOOK_DIRECT_UPLOAD)
    {
        if (auto r = CheckUploadFile(in.uploadFile))
            return r;
        if (auto r = CheckFormatNote(in.formatNote))
            return r;
    }
    if (in.remark.size() > kMaxRemarkChars)
        return Refuse(L"书籍备注不能超200字", Field::Remark);
    if (in.categoryIndex < 0)
        return Refuse(L"请选定书籍分类", Field::Category);
    if (auto r = CheckSaveFolder(in.savePath))
        return r;
    if (auto r = CheckCoverForKind(in.cover, in.kind))
        return r;
    return std::nullopt;
}

// With filesPending the name, remark, author and kind go to the book settings; without it they go
// to the current transfer record. The save folder, cover and category go to the book settings
// either way.
void StoreDetails(CAppState& app, const DetailsInput& in, bool filesPending)
{
    CBookSettings& book = app.m_book;
    const std::wstring save = TrimBlanks(in.savePath);
    // An empty folder leaves the stored one alone, whereas an empty cover below clears the stored
    // cover.
    if (!save.empty())
        book.m_strSavePath = save;
    book.m_strCover = TrimBlanks(in.cover);
    const std::wstring name = TrimBlanks(in.name);
    if (filesPending)
    {
        book.m_strBookName = name;
        book.m_strRemark = in.remark;
        book.m_strAuthor = in.author;
        book.m_nBookKind = in.kind;
        if (in.kind == BOOK_DIRECT_UPLOAD)
            book.m_nUploadType = in.uploadType;
    }
    else
    {
        CTransferRecord& rec = app.m_currentRecord;
        rec.book_name = name;
        rec.remark = in.remark;
        rec.author = in.author;
        rec.book_format = in.kind;
        if (in.kind == BOOK_DIRECT_UPLOAD)
        {
            rec.upload_type = in.uploadType;
            rec.file_path = TrimBlanks(in.uploadFile);
            rec.format_comment = TrimBlanks(in.formatNote);
            // The settings get the same trimmed values as the record, so the two agree on the
            // upload.
            book.m_strUploadLocalPath = rec.file_path;
            book.m_nUploadType = in.uploadType;
            book.m_strUploadFormatComment = rec.format_comment;
        }
    }
    book.m_nBookType = CategoryNumber(in.categoryIndex);
}

// Fills the current record for a direct upload. The file path and format note are not set here;
// StoreDetails writes them when called for that kind without filesPending.
void PrepareImmediateUpload(CAppState& app, const DetailsInput& in)
{
    CTransferRecord& rec = app.m_currentRecord;
    rec.file_name = TrimBlanks(in.name);
    rec.file_remark = in.remark;
    rec.author = in.author;
    rec.kind_name = BookKindName(BOOK_DIRECT_UPLOAD);
    rec.book_format = BOOK_DIRECT_UPLOAD;
    rec.upload_type = 0;
    // The record is reused, so a name left from an earlier transfer has to go.
    rec.online_name.clear();
    rec.book_type = CategoryNumber(in.categoryIndex);
}

// ---- Make page ----

namespace
{
// The kinds that make a ".zip" besides the HTML book carry a tag of their own
// in the name, so that one kind's default never replaces another's book.
const wchar_t* ZipTag(int kind, int volumes)
{
    switch (kind)
    {
    case BOOK_BLOG: return L"_blog";
    // A single volume is saved under the kind's own extension; only several volumes become a
    // ".zip" and need the tag.
    case BOOK_JAR: return volumes <= 1 ? L"" : L"_jar";
    case BOOK_UMD: return volumes <= 1 ? L"" : L"_umd";
    default: return L"";
    }
}
} // namespace

// Rebuilds the file name for a kind by removing the old extension and tag before adding new ones,
// so repeated calls do not pile them up. For example, "story_jar.zip" for a UMD book of 3 volumes
// becomes "story", then "story_umd.zip".
std::wstring ApplyKind(const std::wstring& fileName, int kind, int volumes, const std::wstring& stamp)
{
    // On a direct upload this edit holds the format note, which must not gain an extension.
    if (kind == BOOK_DIRECT_UPLOAD)
        return fileName;
    std::wstring name = fileName;
    if (name.empty())
        name = stamp;
    else
    {
        // The extension is the last dot's of the name's last part: a dot of a
        // folder typed in front ("../x") is no extension, and the check that
        // follows sees the folder.
        const size_t dot = name.rfind(L'.');
        const size_t slash = name.find_last_of(L"/\\");
        // A dot that starts the last part is kept, so ".txt" and "a/.b" stay whole while "a/b.c"
        // becomes "a/b".
        if (dot != std::wstring::npos && dot != 0 && (slash == std::wstring::npos || dot > slash + 1))
            name.erase(dot);
    }
    // Another kind's tag goes with that kind's extension.
    for (const wchar_t* tag : {L"_blog", L"_jar", L"_umd"})
    {
        const std::wstring t = tag;
        // The name must be longer than the tag, so a book called just "_jar" does not end up
        // empty. Only one tag is removed: "x_umd_jar" becomes "x_umd".
        if (name.size() > t.size() && name.compare(name.size() - t.size(), t.size(), t) == 0)
        {
            name.erase(name.size() - t.size());
            break;
        }
    }
    name += ZipTag(kind, volumes);
    if ((kind == BOOK_JAR || kind == BOOK_UMD) && volumes > 1)
        return name + L".zip"; // the volumes go in one archive
    const std::wstring ext = BookKindExtension(kind);
    // A kind without an extension gets no trailing dot.
    return ext.empty() ? name : name + L"." + ext;
}

// Makes a plain file name from a title: slashes and control characters become underscores, so
// "a/b" gives "a_b". The stamp stands in when nothing usable is left.
std::wstring FileNameFromTitle(const std::wstring& title, const std::wstring& stamp)
{
    std::wstring name = TrimBlanks(title);
    for (wchar_t& c : name)
        if (c == L'/' || c == L'\\' || c < 0x20 || c == 0x7f)
            c = L'_';
    // Trimmed a second time because the cut can leave a blank at the new end.
    name = TrimBlanks(plat::CutToUtf8Bytes(name, kMaxBookFileNameBytes));
    if (name.empty() || name == L"." || name == L"..")
        return stamp;
    return name;
}

// Local time as fourteen digits, year first, so names sort by time. Two calls within the same
// second give the same text.
std::wstring TimeStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    wchar_t text[32];
    std::wcsftime(text, 32, L"%Y%m%d%H%M%S", &local);
    return text;
}

// Estimates the size of one volume in thousands of bytes; kinds other than JAR and UMD give 0. A
// volume count below 1 is taken as 1, which also prevents a division by zero.
double EstimateVolumeSize(int volumes, int kind, int charCount, int64_t coverBytes)
{
    if (volumes < 1)
        volumes = 1;
    if (kind == BOOK_JAR)
    {
        int64_t s = charCount / volumes + 27525;
        // The extra grows in whole steps because the division drops the remainder. 300000
        // characters in one volume give 327525, then 2 steps of 50000, so 427.525; in two volumes
        // they give 177525 plus one step, so 227.525. The 64-bit cast keeps the product from
        // overflowing with many volumes.
        if (s > 150000)
            s += (charCount / (static_cast<int64_t>(volumes) * 150000)) * 50000;
        return static_cast<double>(s) * 0.001;
    }
    if (kind == BOOK_UMD)
    {
        double s = charCount / (volumes * 4.3);
        // A negative cover size means the size is not known or there is no cover, and 1500 is
        // used. 430000 characters in one volume then give 100000 + 1500, so 101.5.
        s += coverBytes >= 0 ? static_cast<double>(coverBytes) : 1500.0;
        return s * 0.001;
    }
    return 0.0;
}

// The result has two parts: a refusal, or a need to log in that is set only when every check has
// passed. The caller has to look at both.
MakeCheck CheckMake(const MakeInput& in, bool loggedIn)
{
    MakeCheck check;
    if (TrimBlanks(in.name).empty())
    {
        check.refusal = Refuse(LangOr(kLangSetName, L"请设置书名"), Field::Name);
        return check;
    }
    if (in.kind == 0 || in.categoryIndex < 0)
    {
        check.refusal = Refuse(L"书籍格式或分类不能为空", Field::None);
        return check;
    }
    if (in.remark.size() > kMaxRemarkChars)
    {
        check.refusal = Refuse(L"书籍备注不能超200字", Field::Remark);
        return check;
    }
    // An empty book list is accepted only when the upload group is visible with upload type 0.
    if (in.entryCount <= 0 && !(in.uploadGroupVisible && in.uploadType == 0))
    {
        check.refusal = Refuse(L"您还没有添加书目，不能制作(上传)空内容书籍。请按工具栏的\"+\"按钮添加书目",
                               Field::None);
        return check;
    }
    if (in.kind == BOOK_DIRECT_UPLOAD)
    {
        // On a direct upload the save-folder edit holds the file to upload and
        // the file-name edit the format note.
        check.refusal = CheckUploadFile(in.savePath);
        if (check.refusal)
        {
            // The shared check names its own upload field; the focus is moved to the edit that
            // holds the file on this page. The format note below is treated the same way.
            check.refusal->focus = Field::SaveFolder;
            return check;
        }
        check.refusal = CheckFormatNote(in.fileName);
        if (check.refusal)
        {
            check.refusal->focus = Field::FileName;
            return check;
        }
    }
    else
    {
        if ((check.refusal = CheckFileName(in.fileName)))
            return check;
        // Tested before CheckSaveFolder because that check lets an empty folder pass.
        if (TrimBlanks(in.savePath).empty())
        {
            check.refusal = Refuse(L"文件保存路径不存在，请重新选择", Field::SaveFolder);
            return check;
        }
        if ((check.refusal = CheckSaveFolder(in.savePath)))
            return check;
    }
    if ((check.refusal = CheckCoverForKind(in.cover, in.kind)))
        return check;
    // Exactly 500000 characters in one volume need no login. A UMD book above that gets the
    // message about its length even when it is split; the other cases, including a long JAR book
    // in one volume, get the message about volumes.
    if ((in.kind == BOOK_UMD || in.kind == BOOK_JAR) && (in.volumes > 1 || in.charCount > 500000) &&
        !loggedIn)
    {
        check.needsLogin = true;
        check.loginMessage = in.kind == BOOK_UMD && in.charCount > 500000
                                 ? L"您要制作的UMD书籍字数大于50万，需先登录到Quillnest"
                                 : L"分册制作需先登录";
    }
    return check;
}

void StoreMakeSettings(CAppState& app, const MakeInput& in)
{
    CBookSettings& book = app.m_book;
    if (in.kind == BOOK_JAR)
        app.m_nJarOption = in.jadIndex;
    // On a direct upload this edit holds the file to send, so the stored save folder is left
    // alone. The file name below is skipped likewise, since its edit holds the format note.
    if (in.kind != BOOK_DIRECT_UPLOAD)
        book.m_strSavePath = TrimBlanks(in.savePath);
    book.m_nBookKind = in.kind;
    book.m_strBookName = TrimBlanks(in.name);
    book.m_strRemark = in.remark;
    book.m_strAuthor = in.author;
    if (in.kind != BOOK_DIRECT_UPLOAD)
        book.m_strFileName = TrimBlanks(in.fileName);
    book.m_nBookType = CategoryNumber(in.categoryIndex);
    app.m_nTxtEncoding = in.txtEncoding;
    app.m_nTxtTitleMode = in.txtTitleMode;
    // An emptied edit removes the stored cover.
    if (TrimBlanks(in.cover).empty())
        book.m_strCover.clear();
    else
        book.m_strCover = TrimBlanks(in.cover);
}

// Completes the current record for a make or upload. For a direct upload with its group visible,
// the two edits are read as file and format note and copied to the settings as well; otherwise
// those fields of the record keep their values.
void FillMakeRecord(CAppState& app, const MakeInput& in)
{
    CTransferRecord& rec = app.m_currentRecord;
    rec.kind_name = BookKindName(in.kind);
    rec.char_count = in.charCount;
    rec.volume_count = in.volumes;
    rec.file_remark = in.remark;
    // The makers read the volume split from the application state.
    app.m_nCharCount = in.charCount;
    app.m_nVolumeCount = in.volumes;
    if (in.kind == BOOK_DIRECT_UPLOAD && in.uploadGroupVisible)
    {
        rec.file_path = TrimBlanks(in.savePath);
        rec.online_name.clear();
        rec.format_comment = TrimBlanks(in.fileName);
        rec.upload_type = in.uploadType;
        rec.book_format = BOOK_DIRECT_UPLOAD;
        app.m_book.m_nUploadType = in.uploadType;
        app.m_book.m_strUploadLocalPath = rec.file_path;
        app.m_book.m_strUploadFormatComment = rec.format_comment;
    }
}

} // namespace folivo
