// The book text of a UMD file, read from the chapters piece by piece without
// joining them: UTF-16 code units (a character outside the BMP as a surrogate
// pair, a value past U+10FFFF as U+FFFD), every line feed as the format's
// paragraph end U+2029, and every chapter closed by one. A chapter whose text
// does not end with U+2029 gets it appended, and its "|" marks become
// paragraph ends as well; a text that already ends with one keeps its bars.
//
// Thread rules: one reader belongs to one thread; the chapters must not change
// while a reader over them exists (several readers may share them).
#pragma once

#include "kiln/umd/UMDFileManager.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CUmdBookText
{
public:
    explicit CUmdBookText(const CObjectVector<CUMDChapter>& chapters) : m_chapters(chapters) {}

    // Where each chapter starts, in code units, and behind them the end of
    // the text (one entry more than chapters).
    static std::vector<size_t> Starts(const CObjectVector<CUMDChapter>& chapters);

    // The next at most `max` code units into `out`; fewer only at the end of
    // the text (0 there).
    size_t Read(char16_t* out, size_t max);

private:
    const CObjectVector<CUMDChapter>& m_chapters;
    // Where reading goes on: the chapter, the character in its text (its
    // length: the closing mark is next), and the second half of a pair that
    // did not fit the last piece.
    int m_chapter = 0;
    size_t m_index = 0;
    char16_t m_pendingLow = 0;
};
