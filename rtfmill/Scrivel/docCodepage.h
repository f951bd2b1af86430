// Text in the document is UTF-8. Bytes read from RTF are decoded from their
// font's or the document's code page, and the page is written back in the
// document's code page, with character references for what it cannot hold.
#pragma once

#include <cstdint>
#include <string>

// The code page of an RTF character set number (\fcharset), or 0 when the set
// names none (the document's code page applies).
int docCodepageOfCharset(int charset);
// 1 for a code page the converter can read and write.
int docCodepageIsKnown(int codepage);
// Appends the bytes, decoded from the code page, as UTF-8; undecodable bytes
// become U+FFFD. 0, or -1 when the code page is unknown (the bytes are then
// taken as Latin-1).
int docDecodeToUtf8(std::string& out, const char* bytes, int count, int codepage);
void docAppendUtf8(std::string& out, uint32_t codePoint);
// The next code point of UTF-8 text at *pos, advancing it; U+FFFD for a bad sequence.
uint32_t docNextCodePoint(const std::string& text, size_t* pos);

// East Asian characters: the CJK scripts, their punctuation and full-width
// forms. RTF gives them the properties of its double-byte runs (\dbch).
inline bool docIsCjkCharacter(uint32_t c)
{
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}
// Punctuation that Chinese text shares with Latin text: the curved quotes,
// the ellipsis and the em dash. Inside Chinese text it is set as Chinese.
inline bool docIsCjkPunctuation(uint32_t c)
{
    return c == 0x2018 || c == 0x2019 || c == 0x201C || c == 0x201D || c == 0x2026 || c == 0x2014;
}
// The character a symbol font's private-use code point (U+F020 to U+F0FF, as
// RTF gives the bullets of Symbol and Wingdings) stands for, where fonts
// without those faces have one; 0 for the others.
uint32_t docSymbolCharacter(uint32_t c);

// Encodes code points into one code page; a code point it cannot hold gives 0.
struct DocEncoder;
DocEncoder* docEncoderOpen(int codepage);
void docEncoderClose(DocEncoder* de);
// The bytes of the code point in the encoder's code page, or 0 bytes.
int docEncodeCodePoint(DocEncoder* de, uint32_t codePoint, char out[8]);
