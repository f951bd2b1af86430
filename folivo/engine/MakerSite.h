// The maker's own site: the address every site link and request is formed
// from where the settings name no other.
#pragma once

inline constexpr wchar_t kMakerSiteAddress[] = L"https://www.folivo.cn";
