// The status bar's advert: the site's advert reply read into its two numbers
// and its texts, and the rotation that picks the texts of the two links.
// Plain data, no window; CStatusAdvertLinks shows the result.
//
// Thread rules: none of its own; the owner keeps it on the UI thread.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace folivo
{

struct AdvertReply
{
    int first = 20;
    int second = 20;
    std::vector<std::wstring> texts;
};

// The reply's fields are separated by "-|": fields 0 and 1 are decimal
// integers (a field that is no number leaves the default 20), the rest are
// advert texts. An empty reply gives the defaults and no texts.
AdvertReply ParseAdvertReply(std::wstring_view reply);

struct AdvertLink
{
    std::wstring text;
    std::wstring address;
};

class CStatusAdvert
{
public:
    // The link shown when the site has no advert: the help invitation and
    // the site's help page.
    CStatusAdvert(AdvertLink help);

    bool Empty() const { return m_texts.empty(); }
    const std::deque<std::wstring>& Texts() const { return m_texts; }

    // Takes in a reply while the list is empty; returns its two numbers, or
    // 20 and 20 when the list already had texts (no new reply is read then).
    AdvertReply Feed(std::wstring_view reply);

    // The two links: each takes the next text off the front of the list and
    // puts it back at the end. A text "name|address" gives both; the first
    // link falls back to the help link, the second to the first link's.
    std::pair<AdvertLink, AdvertLink> NextLinks();

private:
    AdvertLink m_help;
    std::deque<std::wstring> m_texts;
};

// An advert address that may be opened in the browser: http or https only.
// A relative address is taken against the site's address; anything else
// (file:, a program, another scheme) gives "".
std::wstring AdvertTarget(std::wstring_view address, std::wstring_view siteAddress);

} // namespace folivo
