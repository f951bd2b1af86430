// UTF-16 bytes of UMD files to text. wchar_t holds one code point here, so a
// surrogate pair becomes one character and a lone surrogate becomes U+FFFD; an
// odd trailing byte is ignored.
#pragma once

#include <string>

// n bytes of UTF-16LE; every U+2029 (the format's paragraph end) becomes a
// line feed.
std::wstring UmdBytesToWideText(const unsigned char* bytes, int n);
// The same decoding into `text`. The whole text is kept (section texts and
// chapter titles are at most 127 characters in a well-formed file anyway).
void UmdBytesToWideString(const unsigned char* bytes, int n, std::wstring& text);
// n (at most 800) bytes of UTF-16BE to the ANSI code page (CP936), cut to at
// most 160 bytes without splitting a character; returns the byte count.
int BigEndianUtf16ToAnsi(const unsigned char* bytes, int n, std::string& ansi);
