// A site reply as anyone on the way could shape it: parse it into a record
// and a session, and check that no address off the site was taken.
#include <cstddef>
#include <cstdint>
#include <string>

#include "folivo/site/SiteReplyXml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::wstring site = L"https://www.folivo.cn/";
    auto onSite = [&](const std::wstring& url) { return url.rfind(site, 0) == 0; };
    CTransferRecord record;
    record.reply_body.assign(reinterpret_cast<const char*>(data), size);
    folivo::SiteSession session;
    std::mutex lock;
    ParseReplyXml(record, session, lock, onSite);
    for (const std::wstring* url :
         {&session.upload_url, &session.selfriends_url, &session.download_url, &session.cover_url})
        if (!url->empty() && !onSite(*url))
            __builtin_trap();
    return 0;
}
