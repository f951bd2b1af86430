// What the options say about the site address.
//
// Thread rules: a plain function, any thread.
#pragma once

#include <string>

namespace folivo
{

// What the options say about a site address: for an http:// address (a site
// may only speak http) that the password travels unprotected; empty for https.
std::wstring SiteAddressWarning(const std::wstring& siteAddress);

} // namespace folivo
