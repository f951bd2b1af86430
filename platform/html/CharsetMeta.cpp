/*
 * Puts a META line naming the charset right behind the page's HEAD tag, or at the very front when
 * none is found. Narrow and wide pages share the same templates. Declarations already in the page
 * are left in place.
 */
#include "platform/html/CharsetMeta.h"

namespace plat::html
{

namespace
{

constexpr std::string_view kMetaStart = "\r\n<META http-equiv=\"Content-Type\" content=\"text/html; charset=";

template <class Char>
bool IsHtmlSpace(Char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// Where the HEAD tag of `page` ends, or 0 when it has none.
template <class Char>
size_t AfterHeadTag(const std::basic_string<Char>& page)
{
    static constexpr char kHead[] = "head";
    for (size_t at = page.find(Char('<')); at != std::basic_string<Char>::npos;
         at = page.find(Char('<'), at + 1))
    {
        // Too short for "<head", and any later "<" has even less text behind it.
        if (page.size() - at < 5)
            break;
        bool head = true;
        for (size_t i = 0; i < 4 && head; ++i)
        {
            Char c = page[at + 1 + i];
            if (c >= 'A' && c <= 'Z')
                c = static_cast<Char>(c - 'A' + 'a');
            head = c == Char(kHead[i]);
        }
        // The name must end here, or "<header>" would pass for a HEAD tag.
        if (!head || (page.size() > at + 5 && page[at + 5] != '>' && page[at + 5] != '/' &&
                      !IsHtmlSpace(page[at + 5])))
            continue;
        const size_t end = page.find(Char('>'), at);
        // A HEAD tag that never closes counts as none.
        return end == std::basic_string<Char>::npos ? 0 : end + 1;
    }
    return 0;
}

template <class Char>
void Declare(std::basic_string<Char>& page, std::basic_string_view<Char> charset)
{
    // Copied character by character, which widens the text for wide pages; this works because it
    // is plain ASCII.
    std::basic_string<Char> meta(kMetaStart.begin(), kMetaStart.end());
    meta += charset;
    meta += Char('"');
    meta += Char('>');
    page.insert(AfterHeadTag(page), meta);
}

} // namespace

void DeclareCharset(std::wstring& page, std::wstring_view charset)
{
    Declare(page, charset);
}

void DeclareCharset(std::string& page, std::string_view charset)
{
    Declare(page, charset);
}

} // namespace plat::html
