/*
 * Lays the catalogue out as three parallel texts and reads the edited texts back, and handles the
 * choice of a language file. Line i of each text belongs to the same entry, so the line index is
 * the only tie between them until MapTidyLines joins them again under the number.
 */
#include "folivo/shell/wizard/TidyRules.h"
#include "platform/text/TextParts.h"

namespace folivo
{

TidyTexts BuildTidyTexts(const std::map<int, EntryRow>& rows)
{
    TidyTexts texts;
    for (const auto& [key, row] : rows)
    {
        texts.numbers += row.position + L"\n";
        texts.names += row.title + L"\n";
        texts.sources += row.source + L"\n";
    }
    // Rows "1" and "2" give "1\n2", with no empty number line after the last. The test is needed
    // since pop_back on an empty string is undefined, as with no rows.
    if (!texts.numbers.empty())
        texts.numbers.pop_back();
    return texts;
}

std::vector<std::wstring> SplitLines(const std::wstring& text)
{
    std::vector<std::wstring> lines = plat::Split(text, L"\n");
    // Takes off the carriage return that a "\r\n" line end leaves behind.
    for (std::wstring& line : lines)
        if (!line.empty() && line.back() == L'\r')
            line.pop_back();
    return lines;
}

std::map<std::wstring, std::wstring> MapTidyLines(const std::wstring& numbers, const std::wstring& names,
                                                  const std::wstring& sources)
{
    const auto numberLines = SplitLines(numbers);
    const auto nameLines = SplitLines(names);
    const auto sourceLines = SplitLines(sources);
    std::map<std::wstring, std::wstring> edited;
    // The number lines set the count, so surplus name or source lines are ignored.
    for (size_t i = 0; i < numberLines.size(); ++i)
    {
        const std::wstring name = i < nameLines.size() ? nameLines[i] : L"";
        const std::wstring source = i < sourceLines.size() ? sourceLines[i] : L"";
        edited[numberLines[i]] = name + L"\n" + source;
    }
    return edited;
}

std::wstring LanguageDisplayText(const std::wstring& text0, const std::wstring& text1,
                                 const std::wstring& name)
{
    std::wstring shown = text0.empty() ? name : text0;
    if (!text1.empty())
        shown += L" (" + text1 + L")";
    return shown;
}

std::optional<std::wstring> LanguageToApply(int selection, const std::vector<std::wstring>& names)
{
    // -1, a list's value for no selection, is refused here before it can index the vector.
    if (selection < 0 || selection >= static_cast<int>(names.size()))
        return std::nullopt;
    return names[selection];
}

} // namespace folivo
