// A small corpus of Chinese text that every path text travels (importers,
// makers, the files between Folivo and Docpilot) is checked against, character
// by character: common GB2312 characters, characters only GBK holds,
// characters of the Basic Multilingual Plane only GB18030 holds, characters of
// CJK Extension B (outside the BMP), and full-width punctuation.
#pragma once

#include <string>
#include <vector>

namespace corpus
{

struct Sample
{
    const char* kind;
    std::wstring text;
};

inline const std::vector<Sample>& Samples()
{
    static const std::vector<Sample> samples = {
        {"GB2312", L"第一章 春眠不觉晓，处处闻啼鸟。夜来风雨声，花落知多少。"},
        {"GBK only", L"朱镕基、王堃、张喆、李赟；體驗與龘，瑢、珺。"},
        {"GB18030 only, BMP", L"\u9FA6\u9FB4\u9FC3\u9FCB\u9FEF、\u3400\u3401\u4DB5、\u20AC"},
        {"Extension B", L"第二章 \U00020BB7野家 \U0002A6A5 \U00020000 \U00029E3D"},
        {"full-width punctuation", L"，。！？：；“”‘’（）《》【】——……、～ＡＢＣ１２３"},
    };
    return samples;
}

// A traditional Chinese passage that Big5 holds whole.
inline const std::wstring& Traditional()
{
    static const std::wstring text =
        L"第三章 臺灣的山與海。這是一個關於春天與風雨的故事，書中記錄了許多舊時的詩詞與歌謠，"
        L"讀者可以從中體會到當時人們的生活與情感。夜來風雨聲，花落知多少。\n";
    return text;
}

// Every sample, one a line.
inline std::wstring AllLines()
{
    std::wstring text;
    for (const Sample& s : Samples())
        text += s.text + L"\n";
    return text;
}

// Characters outside GBK in AllLines(): the GB18030-only BMP ones (the euro
// sign is in GBK) and the Extension B ones.
constexpr size_t kOutsideGbk = 8 + 4;

// The first position where `got` differs from `want`, or npos: tests report
// the character that was lost rather than two long strings.
inline size_t FirstDifference(const std::wstring& want, const std::wstring& got)
{
    const size_t n = std::min(want.size(), got.size());
    for (size_t i = 0; i < n; ++i)
        if (want[i] != got[i])
            return i;
    return want.size() == got.size() ? std::wstring::npos : n;
}

} // namespace corpus
