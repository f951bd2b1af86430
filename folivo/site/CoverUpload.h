// The cover picture of a finished upload: one multipart form POST with the
// site's id of the book ("book_id") and the picture file ("picture"),
// authorised by the logged-in user's session cookie. The one request of the
// site client that is not request XML.
//
// The cookie goes only to the site's own host: a cover address from a reply
// that names another host (or plain http while the site is https) is not
// used, and the picture is not sent.
//
// Thread rules: any thread (the transfer thread calls it); the inputs are
// copies, so no lock is held while the request runs. libcurl's global set-up
// is done once per process, not per call.
#pragma once

#include <string>

struct CoverUploadInput
{
    std::wstring cover_path;   // the book's cover picture; empty: the book has none
    std::wstring seq_id;       // the site's id of the book
    std::wstring session_id;   // empty while nobody is logged in
    std::wstring cover_url;    // the address the site gave for covers
    std::wstring site_address; // the site's own address
};

// The largest picture the site takes.
constexpr long long kMaxCoverBytes = 300000;

// True when there was nothing to send (no cover, no id, nobody logged in) or
// the site answered 200; false when the picture is empty, missing or larger
// than kMaxCoverBytes, the address or cookie is unusable, or the POST got no
// 200.
bool UploadCoverPicture(const CoverUploadInput& input);
