// What the picture and link dialogs accept.
#include "folivo/editor/frame/InsertRules.h"

#include <algorithm>
#include <cwctype>

namespace editor
{

namespace
{

std::wstring LowerTrimmed(const std::wstring& text)
{
    std::wstring out;
    for (wchar_t c : text)
        if (!std::iswspace(c) && !std::iswcntrl(c)) // "java\tscript:" is still script
            out += static_cast<wchar_t>(std::towlower(c));
    return out;
}

} // namespace

std::wstring CheckInsertAddress(const std::wstring& address)
{
    const std::wstring flat = LowerTrimmed(address);
    if (flat.empty() || flat == L"http://" || flat == L"https://")
        return L"请输入地址。";
    for (const wchar_t* scheme : {L"javascript:", L"vbscript:", L"data:"})
        if (flat.rfind(scheme, 0) == 0)
            return L"这种地址不能插入页面。";
    return {};
}

bool AddAddressOnce(std::vector<std::wstring>& list, const std::wstring& address)
{
    if (address.empty() || std::find(list.begin(), list.end(), address) != list.end())
        return false;
    list.push_back(address);
    return true;
}

bool IsWebAddress(const std::wstring& address)
{
    const std::wstring flat = LowerTrimmed(address);
    return flat.rfind(L"http://", 0) == 0 || flat.rfind(L"https://", 0) == 0;
}

} // namespace editor
