// Conversions between wide text (wchar_t is 32-bit here: one element per code
// point), UTF-8, UTF-16 and the "ANSI" code page, which is CP936 (GBK).
//
// Text coming in that is named ANSI, OEM or GBK is read as GB18030, GBK's
// superset (with CP936's single byte 0x80 read as the euro sign): GBK text
// reads as before, and the four-byte characters of GB18030 files survive.
// Text going out in those code pages is GBK; kCodePageGb18030 writes GB18030,
// which holds every character.
//
// Every conversion substitutes what it cannot convert and never throws:
// undecodable bytes become U+FFFD, characters a narrow code page cannot hold
// become '?'. Any thread may call any function here.
#pragma once

#include <string>
#include <string_view>

namespace plat
{

// Code page numbers as the rest of the system passes them around.
enum CodePage : unsigned
{
    kCodePageAnsi = 0,  // the system's ANSI code page: CP936
    kCodePageOem = 1,   // the OEM code page; also CP936 here
    kCodePageGbk = 936,
    kCodePageBig5 = 950,
    kCodePageBig5Hkscs = 951, // Big5 with the Hong Kong supplement (HKSCS-2008)
    kCodePageGb18030 = 54936,
    kCodePageUtf16Le = 1200,
    kCodePageUtf16Be = 1201,
    kCodePageUtf8 = 65001,
};

constexpr wchar_t kReplacementChar = 0xFFFD;

// Bytes in `codePage` to wide text; `undecodable` (optional) receives how many
// bytes had to be substituted.
std::wstring MultiByteToWide(std::string_view bytes, unsigned codePage,
                             size_t* undecodable = nullptr);
// The same a piece at a time, for books of tens of megabytes that need no
// wide copy of the whole: the pieces put together are what MultiByteToWide
// gives for all of `bytes` in a narrow code page (UTF-8, GB18030 and the
// other double-byte and single-byte ones), and Undecodable() is then its
// count. `bytes` must outlive the decoder. One thread at a time.
class PieceDecoder
{
public:
    PieceDecoder(std::string_view bytes, unsigned codePage);
    ~PieceDecoder();
    PieceDecoder(const PieceDecoder&) = delete;
    PieceDecoder& operator=(const PieceDecoder&) = delete;

    // Decodes the next bytes into `out`, which holds `capacity` characters
    // (at least kLeastPieceCapacity); how many it wrote, 0 once every byte is
    // decoded.
    size_t Next(wchar_t* out, size_t capacity);
    // Bytes substituted so far.
    size_t Undecodable() const { return m_undecodable; }

    static constexpr size_t kLeastPieceCapacity = 16;

private:
    size_t NextUtf8(wchar_t* out, size_t capacity);
    size_t NextIconv(wchar_t* out, size_t capacity);

    std::string_view m_rest;
    unsigned m_codePage;
    bool m_gbk;
    void* m_converter = nullptr; // its own iconv descriptor, or none
    size_t m_undecodable = 0;
};

// How many bytes MultiByteToWide would substitute, without keeping the text;
// counting stops soon after there are more than `stopAbove`.
size_t UndecodableBytes(std::string_view bytes, unsigned codePage,
                        size_t stopAbove = static_cast<size_t>(-1));

// Wide text to bytes in `codePage`; `usedDefault` (optional) tells whether a
// character had to be substituted. A character counts as held by the code
// page only when its bytes read back as that character: one the converter
// drops without a word, or turns into another, is substituted too.
std::string WideToMultiByte(std::wstring_view text, unsigned codePage,
                            bool* usedDefault = nullptr);

// UTF-8 with substitution (an invalid sequence becomes one U+FFFD).
std::wstring Utf8ToWide(std::string_view bytes);
// Bytes as UTF-8 when they are valid UTF-8, else as GBK (CP936).
std::wstring DecodeUtf8OrGbk(std::string_view bytes);
// True when `bytes` is well-formed UTF-8 (no overlong forms, no surrogates).
bool IsValidUtf8(std::string_view bytes);
// How many bytes at the start of `bytes` are ASCII.
size_t AsciiPrefixLength(std::string_view bytes);
// How many characters Utf8ToWide gives as U+FFFD (those the text holds
// included); counting stops once there are more than `stopAbove`.
size_t Utf8Substitutions(std::string_view bytes, size_t stopAbove = static_cast<size_t>(-1));
std::string WideToUtf8(std::wstring_view text);
// The same appended to `out`.
void AppendUtf8(std::string& out, std::wstring_view text);
// The same in two steps, for a caller that keeps the bytes in a place of its
// own: how many bytes they take, then the bytes written at `out` (`length`, as
// Utf8Length gave it), returning their end.
size_t Utf8Length(std::wstring_view text);
char* EncodeUtf8(std::wstring_view text, size_t length, char* out);

// UTF-16 as bytes, little- or big-endian, without a byte-order mark. Characters
// outside the BMP become surrogate pairs; lone surrogates on the way in become
// U+FFFD, and an odd trailing byte is dropped.
std::string WideToUtf16Bytes(std::wstring_view text, bool bigEndian = false);
std::wstring Utf16BytesToWide(std::string_view bytes, bool bigEndian = false);
// The same over 16-bit units.
std::u16string WideToUtf16(std::wstring_view text);
std::wstring Utf16ToWide(std::u16string_view units);

// Whether `byte` opens a two-byte character in `codePage` (only the
// double-byte code pages 932, 936, 949 and 950 have such bytes).
bool IsLeadByte(unsigned char byte, unsigned codePage);

// Number of UTF-16 code units `text` takes (characters outside the BMP count 2).
size_t Utf16Length(std::wstring_view text);

} // namespace plat
