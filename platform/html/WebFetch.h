// The one way the program fetches from the web on its own behalf (pages and the
// pictures of pages): a libcurl handle limited to http and https, also across
// redirects, with a time-out and TLS verified.
//
// Thread rules: any thread; each caller owns the handle it gets.
#pragma once

#include <string>

typedef void CURL;

namespace plat::html
{

// A new easy handle for GET `url` (UTF-8), or null. The caller adds the write
// callback, performs and cleans up. `caFile` adds trusted certificates (tests).
CURL* NewWebGet(const std::string& url, long timeoutSeconds, const std::string& caFile = {});

} // namespace plat::html
