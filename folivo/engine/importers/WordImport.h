// The pieces of the Word import that need no Docpilot run.
#pragma once

#include <string>
#include <vector>

namespace wordimport
{

// The text of fromword.txt before its Base64 step: "<how_word + 1> <next
// page>", the book name and the document, joined by line feeds.
std::wstring ExchangeText(int howWord, int nextPage, const std::wstring& bookName,
                          const std::wstring& document);

// The setting how_word as a mode: 1 (text only) when it says 1, else 0 (with
// formatting and pictures), whatever else a hand-edited file holds.
int HowWordMode(const std::wstring& setting);

// Standard Base64 with padding and no line breaks, as Docpilot reads its
// exchange files (fromword.txt and wordic.txt).
std::string Base64(const std::string& bytes);

// Docpilot's answer cut at line feeds (a CR before one stays with its line);
// lines that are empty or hold only a CR are dropped.
std::vector<std::wstring> CatalogueLines(const std::wstring& output);

} // namespace wordimport
