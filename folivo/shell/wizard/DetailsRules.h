// The rules of the book details and make pages: input checks, what Finish
// stores, the file name of a kind and the size estimate of a volume. Plain
// code without wx; the pages read their controls into these records.
#pragma once

#include "folivo/engine/AppState.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace folivo
{

// The site's categories in the order of the combo boxes.
const std::vector<std::wstring>& BookCategories();
// The category number of a combo position (20 for the last), and back.
int CategoryNumber(int index);
int CategoryIndex(int bookType);

// `text` without blanks, tabs, line ends, vertical tabs and form feeds at
// either end: how the wizard reads what the user typed.
std::wstring TrimBlanks(const std::wstring& text);
// The language text of `langId`, or `builtin` when the language file has none.
std::wstring LangOr(uint32_t langId, const wchar_t* builtin);

// The control a refusal moves the focus to.
enum class Field
{
    None,
    Name,
    Remark,
    Category,
    SaveFolder,
    FileName,
    Cover,
    UploadFile,
    FormatNote,
};

struct Refusal
{
    std::wstring message;
    Field focus = Field::None;
};

constexpr uint64_t kMaxUploadBytes = 20000000;
constexpr size_t kMaxRemarkChars = 200;
constexpr size_t kMaxFormatNoteChars = 10;

// Each gives the refusal of one value, or nothing when it is fine.
std::optional<Refusal> CheckUploadFile(const std::wstring& path);
// An empty folder is fine (the previous one stays); otherwise it must be an
// existing folder this user can write into.
std::optional<Refusal> CheckSaveFolder(const std::wstring& folder);
// An empty cover is fine; otherwise a PNG, JPEG, GIF or BMP file.
std::optional<Refusal> CheckCover(const std::wstring& path);
// CheckCover, and for a UMD book a GIF or JPEG file (by name and content).
std::optional<Refusal> CheckCoverForKind(const std::wstring& path, int kind);
// The most bytes (UTF-8) a book's file name may take: what the file system
// allows, less room for the makers' volume and work names beside it.
constexpr size_t kMaxBookFileNameBytes = 200;
// A bare file name: no folder separators and no "..", and short enough for
// the file system (kMaxBookFileNameBytes).
std::optional<Refusal> CheckFileName(const std::wstring& name);

struct DetailsInput
{
    std::wstring name, remark, author;
    int kind = 0;
    int categoryIndex = -1; // -1 none selected
    std::wstring savePath, cover;
    std::wstring uploadFile, formatNote;
    int uploadType = 0;
};

std::optional<Refusal> CheckDetails(const DetailsInput& in);
// Stores checked details: straight into the book settings while dropped
// files wait, else staged in the current record.
void StoreDetails(CAppState& app, const DetailsInput& in, bool filesPending);
// Finish of a direct upload offered at once: the record made ready.
void PrepareImmediateUpload(CAppState& app, const DetailsInput& in);

// ---- Make page ----

// The file name of a made book: the extension of the kind replaces the old
// one; an empty name becomes `stamp` (the local time "%Y%m%d%H%M%S"). Of the
// kinds that make a ".zip", all but the HTML book add a tag to the name
// ("_blog", "_jar", "_umd"), which another kind takes away again.
std::wstring ApplyKind(const std::wstring& fileName, int kind, int volumes,
                       const std::wstring& stamp);
std::wstring TimeStamp();
// A book name made into a file name (without extension): folder separators
// and control characters become "_", blanks at the ends go, and a long name
// is cut to kMaxBookFileNameBytes; a name left empty, "." or ".." becomes
// `stamp`, as an empty file name does on the make page.
std::wstring FileNameFromTitle(const std::wstring& title, const std::wstring& stamp);
// Kilobytes per volume; coverBytes < 0 when the cover edit is empty.
double EstimateVolumeSize(int volumes, int kind, int charCount, int64_t coverBytes);

struct MakeInput
{
    std::wstring name, remark, author, fileName, savePath, cover;
    int kind = 0; // the format chosen; 0 for none
    int categoryIndex = -1;
    int entryCount = 0;
    bool uploadGroupVisible = false;
    int uploadType = 0;
    int charCount = 0;
    int volumes = 1;
    int jadIndex = 0;
    int txtEncoding = 0;
    int txtTitleMode = 0;
};

struct MakeCheck
{
    std::optional<Refusal> refusal;
    // Volumes need a logged-in user; the message to show before the login.
    bool needsLogin = false;
    std::wstring loginMessage;
};
MakeCheck CheckMake(const MakeInput& in, bool loggedIn);
// The book settings the make page writes and the record the maker reads.
void StoreMakeSettings(CAppState& app, const MakeInput& in);
void FillMakeRecord(CAppState& app, const MakeInput& in);

} // namespace folivo
