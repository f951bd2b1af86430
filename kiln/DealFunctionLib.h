// Guesses the encoding of a text file from its raw bytes.
//
// Encoding codes: 0 ANSI (CP936, GBK), 1 UTF-16 little-endian, 2 UTF-16
// big-endian, 3 UTF-8. The code does not say where the text begins: the caller
// skips a byte-order mark itself.
//
// Thread rules: stateless; any thread may call it.
#pragma once

class CDealFunctionLib
{
public:
    CDealFunctionLib() = default;
    ~CDealFunctionLib() = default;

    // First match wins: the marks EF BB BF (3), FF FE (1) and FE FF (2), then
    // the UTF-16 heuristic (1), then the UTF-8 probe (3), else 0.
    int GetFileEncode(const char* buffer, int length);

protected:
    // Nonzero when the bytes look like UTF-16 little-endian text without a
    // mark. Texts that pass only the statistics test and hold a lead byte of the
    // double-byte ANSI code page are taken for ANSI (GBK Chinese) instead.
    int IsInputTextUnicode(const char* buffer, int length);
    // 1 when the beginning of the text, up to its third byte of 0x80 or more,
    // is well-formed UTF-8 with at least one such byte; else 0.
    int IsTextUTF8(const char* buffer, int length);
};
