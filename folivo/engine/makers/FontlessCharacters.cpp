#include "folivo/engine/makers/FontlessCharacters.h"

#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"
#include "platform/fs/RegularFile.h"
#include "platform/text/Numbers.h"

#include <fontconfig/fontconfig.h>

#include <cwctype>
#include <set>
#include <vector>

namespace makers
{

namespace
{

// The characters of every installed font, read once.
class InstalledFonts
{
public:
    InstalledFonts() : m_all(FcCharSetCreate())
    {
        FcPattern* any = FcPatternCreate();
        FcObjectSet* objects = FcObjectSetBuild(FC_CHARSET, nullptr);
        FcFontSet* fonts = FcFontList(nullptr, any, objects);
        for (int i = 0; fonts && i < fonts->nfont; ++i)
        {
            FcCharSet* characters = nullptr;
            if (FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &characters) == FcResultMatch)
            {
                FcCharSetMerge(m_all, characters, nullptr);
                m_fonts.push_back(FcCharSetCopy(characters));
            }
        }
        if (fonts)
            FcFontSetDestroy(fonts);
        FcObjectSetDestroy(objects);
        FcPatternDestroy(any);
    }

    // Whether some font has `c`.
    bool Has(wchar_t c) const { return FcCharSetHasChar(m_all, static_cast<FcChar32>(c)); }

    // Whether some font has both `base` and `mark`.
    bool HasBoth(wchar_t base, wchar_t mark) const
    {
        for (const FcCharSet* font : m_fonts)
            if (FcCharSetHasChar(font, static_cast<FcChar32>(base)) &&
                FcCharSetHasChar(font, static_cast<FcChar32>(mark)))
                return true;
        return false;
    }

private:
    FcCharSet* m_all;
    std::vector<FcCharSet*> m_fonts;
};

const InstalledFonts& Installed()
{
    static const InstalledFonts installed;
    return installed;
}

// The combining marks that go with any script (accents, underlines and
// overlines, enclosing marks) and those of half marks; a script's own marks
// come with the fonts of that script.
bool IsCombiningMark(wchar_t c)
{
    const auto u = static_cast<char32_t>(c);
    return (u >= 0x0300 && u <= 0x036F) || (u >= 0x1AB0 && u <= 0x1AFF) ||
           (u >= 0x1DC0 && u <= 0x1DFF) || (u >= 0x20D0 && u <= 0x20FF) ||
           (u >= 0xFE20 && u <= 0xFE2F);
}

// A digit of `base` (10 or 16), or -1.
int DigitValue(wchar_t c, int base)
{
    const int value = plat::HexDigitValue(c);
    return value < base ? value : -1;
}

// A page's text as the office reads it: UTF-16 or UTF-8 by its mark or when
// it is valid UTF-8, else GB18030; its numeric references as the characters
// they name.
std::wstring PageCharacters(const std::string& bytes)
{
    std::wstring text;
    if (bytes.size() >= 2 && (bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0))
        text = plat::Utf16BytesToWide(std::string_view(bytes).substr(2), bytes[0] == '\xFE');
    else
        text = plat::DecodeUtf8OrGbk(bytes);
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == L'&' && i + 2 < text.size() && text[i + 1] == L'#')
        {
            const bool hex = text[i + 2] == L'x' || text[i + 2] == L'X';
            const size_t digits = i + (hex ? 3 : 2);
            size_t end = digits;
            unsigned long value = 0;
            for (; end < text.size() && value <= 0x10FFFF; ++end)
            {
                const int digit = DigitValue(text[end], hex ? 16 : 10);
                if (digit < 0)
                    break;
                value = value * (hex ? 16 : 10) + static_cast<unsigned long>(digit);
            }
            if (end > digits && value <= 0x10FFFF)
            {
                out += static_cast<wchar_t>(value);
                i = end < text.size() && text[end] == L';' ? end : end - 1;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

} // namespace

FontlessText FontlessCharacters(const std::list<std::wstring>& pageLines)
{
    const InstalledFonts& installed = Installed();
    std::set<wchar_t> seen;
    std::set<std::wstring> seenMarks;
    FontlessText out;
    auto check = [&](const std::wstring& text)
    {
        wchar_t base = 0;
        for (wchar_t c : text)
        {
            if (IsCombiningMark(c))
            {
                // Drawn with its base's font: lost where no font has both.
                if (base != 0 && installed.Has(base) && !installed.HasBoth(base, c))
                {
                    const std::wstring pair{base, c};
                    if (seenMarks.insert(pair).second)
                        out.marks.push_back(pair);
                }
                else if (base == 0 && !installed.Has(c) && seen.insert(c).second)
                    out.characters += c;
                continue;
            }
            base = c < 0x20 || std::iswspace(c) ? 0 : c;
            if (c < 0xA0 || std::iswspace(c) || (c >= 0xD800 && c <= 0xDFFF) || !seen.insert(c).second)
                continue;
            if (!installed.Has(c))
                out.characters += c;
        }
    };
    for (const std::wstring& line : pageLines)
    {
        const size_t label = line.rfind(L'|');
        const size_t page = label == std::wstring::npos ? label : line.rfind(L'|', label - 1);
        if (page == std::wstring::npos)
            continue;
        check(line.substr(0, page));
        std::string bytes;
        if (plat::ReadRegularFile(plat::ToFsPath(line.substr(page + 1, label - page - 1)), plat::kNoSizeLimit,
                                  bytes))
            check(PageCharacters(bytes));
    }
    return out;
}

} // namespace makers
