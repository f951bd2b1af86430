// The site session of the logged-in user: the session id and the values the
// site's replies and the settings fill in. One instance lives in the
// application object; the site client reads and writes it under the
// application's lock, one store at a time. The password is never part of it.
#pragma once

#include <string>

namespace folivo
{

struct SiteSession
{
    std::wstring session_id; // not empty exactly while a user is logged in
    std::wstring vu_seq_id;
    std::wstring vu_name;
    std::wstring user_id;
    std::wstring request_url;
    std::wstring ftpstr;
    std::wstring online_ftpstr;
    std::wstring blog_ftpstr;
    std::wstring upload_url;
    std::wstring selfriends_url;
    std::wstring download_url;
    std::wstring cover_url;
    std::wstring jump_format; // formatted with the session id
    std::wstring blog_name;
};

} // namespace folivo
