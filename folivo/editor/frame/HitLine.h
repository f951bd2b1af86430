// A hit line of the page search, as the results pane reads it back, and the
// n-th occurrence of a text found with the same matching as the search that
// listed it.
//
// Thread rules: plain functions, any thread.
#pragma once

#include <optional>
#include <string>

namespace editor
{

struct HitLine
{
    int hitNumber = 0;     // counted from 1 within the page
    std::wstring pageName; // the page's file name in the page folder
};

// Reads "… pos:<n>,<page> -- <context>": the number right after "pos:" and
// the page name between the comma and " -- ". Nothing for any other line
// (the count line, an empty line), for a hit number of 0, and for a page
// name that would leave the page folder.
std::optional<HitLine> ParseHitLine(const std::wstring& line);

struct TextSpan
{
    size_t start = 0;
    size_t end = 0;
};

// The n-th (from 1) occurrence of `what` in `text`: letter case ignored,
// whole words only, each search starting one character after the previous
// hit's start, as the page search counts its hits. Nothing when there are
// fewer, or for an empty text.
std::optional<TextSpan> FindNthOccurrence(const std::wstring& text, const std::wstring& what, int n);

} // namespace editor
