// What the picture and link dialogs accept.
#include "folivo/editor/frame/InsertRules.h"

#include "platform/text/LinkAddress.h"

#include <algorithm>

namespace editor
{

// Judges addresses for the insert dialogs and the frame. The refusal and web tests both work on
// the form plat::FlatAddress returns, whereas the address list compares the text exactly as given.
std::wstring CheckInsertAddress(const std::wstring& address)
{
    const std::wstring flat = plat::FlatAddress(address);
    if (flat.empty() || flat == L"http://" || flat == L"https://")
        return L"请输入地址。";
    if (plat::IsRefusedLinkAddress(flat))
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
    const std::wstring flat = plat::FlatAddress(address);
    return flat.rfind(L"http://", 0) == 0 || flat.rfind(L"https://", 0) == 0;
}

} // namespace editor
