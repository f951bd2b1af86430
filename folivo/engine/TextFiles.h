// Text files as the book's readers and writers keep them: the encodings, and
// the whole-file reads and writes that the engine's text methods and the
// makers share. Paths are file-system paths already resolved by the caller.
//
// Thread rules: any thread.
#pragma once

#include <filesystem>
#include <string>

class IUserMessages;

// Text encoding codes of the readers and writers. ANSI text is read and
// written as GB18030, which reads GBK files as they are and holds every
// character.
enum TextEncoding
{
    kEncodingAnsi = 0,
    kEncodingUtf16Le = 1,
    kEncodingUtf16Be = 2,
    kEncodingUtf8 = 3,
};

// A chapter of this many bytes or more, read with the size check, is read
// whole and the user is told it is long.
constexpr int kPageSizeLimit = 400000;
inline constexpr wchar_t kLongChapterMessage[] =
    L"此章节内容太长！>400KB，请分开成多书目。本章内容已全部保留，没有截断。";

namespace engine
{

inline constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";

// Decodes bytes read from a text file. `atStart`: the bytes begin the file
// (a mark, or the header of a phone reader's chapter file at `path`, goes).
// A NUL character is dropped, never taken for the end of the text.
std::wstring DecodeText(std::string bytes, int encoding, bool atStart, const std::wstring& path);
// The bytes of `text` in a writable encoding, with or without its mark; false
// for an encoding that is not written.
bool EncodeText(const std::wstring& text, int encoding, bool withMark, std::string* out);
bool WriteBytes(const std::filesystem::path& file, const std::string& bytes, bool append);
bool ReadAllBytes(const std::filesystem::path& file, std::string* bytes);

// Reads `file` from `offset`: at most `maxBytes` bytes when not 0, else to
// its end. With `sizeCheck` and no `maxBytes`, a text of kPageSizeLimit bytes
// or more is read whole too, and `sizeCheck` tells the user it is long.
// Returns the bytes taken; `text` holds them decoded by `encoding`.
int ReadPageText(std::wstring* text, const std::filesystem::path& file, int encoding, int offset,
                 int maxBytes, IUserMessages* sizeCheck);
// A page file's whole text in the encoding the page itself tells, as the
// page jobs read it (plat::html::DecodePageText); false (and no text) when
// the file cannot be read.
bool ReadPageFile(const std::filesystem::path& file, std::wstring* text);

// `text` as the whole file (UTF-16LE with its mark). false when not written.
bool WriteTextFile(const std::filesystem::path& file, const std::wstring& text, int encoding);
// Mode 1 appends `text` (a new or empty file gets the encoding's mark); mode 0
// puts it in front of what the file holds. false when not written.
bool AppendTextFile(const std::filesystem::path& file, const std::wstring& text, int encoding,
                    int mode);

} // namespace engine
