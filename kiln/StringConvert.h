// Text conversions of Kiln over the platform's code-page layer. The ANSI and
// OEM code pages are CP936; conversions substitute what they cannot convert.
#pragma once

#include "kiln/StringBase.h"

// -1, 0 or 1, comparing upper-cased characters where the texts differ.
int MyStringCompareNoCase(const wchar_t* s1, const wchar_t* s2);
// Both texts are read in the ANSI code page first.
int MyStringCompareNoCase(const char* s1, const char* s2);

// Strict UTF-8 decoding: false at the first fault, with what came before it in
// dest. A four-byte form gives one wide character (one element per code point).
bool ConvertUTF8ToUnicode(const CStringBase<char>& src, CStringBase<wchar_t>& dest);
// False for a lone low surrogate or a high surrogate without its low half;
// a surrogate pair held as two elements is joined into one character.
bool ConvertUnicodeToUTF8(const CStringBase<wchar_t>& src, CStringBase<char>& dest);

// codePage: 0 ANSI (CP936), 1 OEM (CP936), 936, 1200/1201 UTF-16LE/BE, 65001 UTF-8.
CStringBase<wchar_t> ConvertMultiByteToUnicode(const CStringBase<char>& src, unsigned codePage = 0);
CStringBase<char> ConvertUnicodeToMultiByte(const CStringBase<wchar_t>& src, unsigned codePage = 0);
CStringBase<char> ConvertUnicodeToOem(const CStringBase<wchar_t>& src);
