// One short text of each kind a Chinese text file holds besides hanzi, for
// tables that read each kind in each code page: a mend of the guess for one
// kind must not break another. The hanzi among the letters have one form in
// simplified and traditional writing, so that Big5 holds them too.
#pragma once

#include <string>
#include <vector>

#include "platform/codepage/CodePage.h"
#include "platform/codepage/tests/HeldOutCorpus.h"

namespace corpus
{

struct TextKind
{
    const char* name;
    std::wstring text;
};

inline std::wstring Times(const std::wstring& text, int times)
{
    std::wstring out;
    while (times-- > 0)
        out += text;
    return out;
}

inline const std::vector<TextKind>& TextKinds()
{
    static const std::vector<TextKind> kinds = {
        {"hanzi simplified", Times(Samples()[0].text + L"\n" + Samples()[4].text + L"\n", 3)},
        {"hanzi traditional", Times(Traditional(), 2)},
        {"kana", Times(L"わたしは ねこ です。なまえは まだ ない。どこで うまれたか とんと "
                       L"けんとうが つかぬ。日本の山は大きい。ニャーニャー ないて いた "
                       L"ことだけは きおくして いる。\n",
                       2)},
        {"Cyrillic", Times(L"вода 水\nгора 山\nчеловек 人\nбольшой 大\nогонь 火\nдерево 木\n"
                           L"рот 口\nрука 手\nсолнце 日\nлуна 月\nнебо 天\n",
                           2)},
        {"Greek", Times(L"角 θ 的正弦 sin θ，圓周率 π。ΑΛΦΑ ΒΗΤΑ ΓΑΜΜΑ 和 αλφα βητα γαμμα "
                        L"ΔΕΛΤΑ δελτα。\n",
                        3)},
        {"pinyin with tone marks", Times(L"大山 dà shān\n人口 rén kǒu\n天上 tiān shàng\n"
                                         L"水中 shuǐ zhōng\n日月 rì yuè\n木马 mù mǎ\n",
                                         3)},
        {"mixed Latin", Times(L"Chapter 1: the café, a résumé, à la carte, über alles - "
                              L"咖啡，简历，点菜。\n",
                              4)},
    };
    return kinds;
}

// The narrow code pages a text file comes in, by name.
struct NarrowCodePage
{
    const char* name;
    unsigned codePage;
};

inline const std::vector<NarrowCodePage>& NarrowCodePages()
{
    static const std::vector<NarrowCodePage> codePages = {
        {"GBK", plat::kCodePageGbk},
        {"Big5", plat::kCodePageBig5},
        {"Big5-HKSCS", plat::kCodePageBig5Hkscs},
        {"UTF-8", plat::kCodePageUtf8},
    };
    return codePages;
}

} // namespace corpus
