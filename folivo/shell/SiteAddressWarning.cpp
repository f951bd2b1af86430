#include "folivo/shell/SiteAddressWarning.h"

namespace folivo
{

std::wstring SiteAddressWarning(const std::wstring& siteAddress)
{
    if (siteAddress.rfind(L"http://", 0) != 0)
        return L"";
    return L"网站地址 " + siteAddress + L" 未加密（http）：登录时密码以明文传送，不受保护。";
}

} // namespace folivo
