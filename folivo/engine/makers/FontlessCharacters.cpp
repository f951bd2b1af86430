#include "folivo/engine/makers/FontlessCharacters.h"

#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"
#include "platform/fs/RegularFile.h"
#include "platform/text/Numbers.h"

#include <fontconfig/fontconfig.h>

#include <cwctype>
#include <mutex>
#include <set>

namespace makers
{

namespace
{

// The union of every installed font's characters, made once.
const FcCharSet* InstalledCharacters()
{
    static FcCharSet* all = nullptr;
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       all = FcCharSetCreate();
                       FcPattern* any = FcPatternCreate();
                       FcObjectSet* objects = FcObjectSetBuild(FC_CHARSET, nullptr);
                       FcFontSet* fonts = FcFontList(nullptr, any, objects);
                       for (int i = 0; fonts && i < fonts->nfont; ++i)
                       {
                           FcCharSet* characters = nullptr;
                           if (FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &characters) ==
                               FcResultMatch)
                               FcCharSetMerge(all, characters, nullptr);
                       }
                       if (fonts)
                           FcFontSetDestroy(fonts);
                       FcObjectSetDestroy(objects);
                       FcPatternDestroy(any);
                   });
    return all;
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

std::wstring FontlessCharacters(const std::list<std::wstring>& pageLines)
{
    const FcCharSet* installed = InstalledCharacters();
    std::set<wchar_t> seen;
    std::wstring fontless;
    auto check = [&](const std::wstring& text)
    {
        for (wchar_t c : text)
        {
            if (c < 0xA0 || std::iswspace(c) || (c >= 0xD800 && c <= 0xDFFF) || !seen.insert(c).second)
                continue;
            if (!installed || !FcCharSetHasChar(installed, static_cast<FcChar32>(c)))
                fontless += c;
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
    return fontless;
}

} // namespace makers
