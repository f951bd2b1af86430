// The text of a page file.
#include "folivo/engine/page/PageFileText.h"

#include <filesystem>
#include <system_error>

#include "platform/fs/Path.h"
#include "platform/html/CharsetMeta.h"
#include "platform/text/TextParts.h"

namespace editor
{

namespace
{

// Where the tag of `name` (lower case, e.g. "<meta") that starts at or after
// `from` begins in `lower`, the page in lower case; npos for none.
size_t FindTag(const std::wstring& lower, const std::wstring& name, size_t from)
{
    // The character after the name decides, so "<link>" and "<link " match but "<metadata" is
    // passed over for "<meta". A name that ends the text counts as a tag.
    for (size_t at = lower.find(name, from); at != std::wstring::npos; at = lower.find(name, at + 1))
    {
        const size_t after = at + name.size();
        if (after >= lower.size() || lower[after] == L' ' || lower[after] == L'\t' ||
            lower[after] == L'\r' || lower[after] == L'\n' || lower[after] == L'/' || lower[after] == L'>')
            return at;
    }
    return std::wstring::npos;
}

// Takes out every META that names a charset; true when there was one.
bool RemoveCharsetMetas(std::wstring& html)
{
    bool removed = false;
    // The search runs on the lower-case copy and the cuts are made in both strings, so the two
    // must keep the same length: a position found in one is used in the other.
    std::wstring lower = plat::LowerAscii(html);
    for (size_t at = FindTag(lower, L"<meta", 0); at != std::wstring::npos; at = FindTag(lower, L"<meta", at))
    {
        const size_t end = lower.find(L'>', at);
        if (end == std::wstring::npos)
            break;
        if (lower.substr(at, end - at).find(L"charset") == std::wstring::npos)
        {
            at = end;
            continue;
        }
        size_t start = at;
        // The line the program's own declaration stands on goes with it.
        if (start >= 2 && html.compare(start - 2, 2, L"\r\n") == 0)
            start -= 2;
        html.erase(start, end + 1 - start);
        lower.erase(start, end + 1 - start);
        // What followed the cut now stands at `start`, so the search resumes there and finds a
        // META that came directly after the removed one.
        at = start;
        removed = true;
    }
    return removed;
}

// The address a LINK of the page file keeps for `href`.
std::wstring ProjectHref(const std::wstring& href, const std::wstring& sheet, const std::wstring& pagesFolder)
{
    if (href == sheet)
        return L"styles/style.css";
    // The folder ends in "/", so an address ending in "current_data/a/b.css" keeps "a/b.css". The
    // strict size test stops the bare folder address from becoming an empty link. Both comparisons
    // are case-sensitive.
    if (href.size() > pagesFolder.size() && href.compare(0, pagesFolder.size(), pagesFolder) == 0)
        return href.substr(pagesFolder.size());
    return href;
}

// Builds the new text in pieces: `copied` is the position in `html` up to which text has been
// handed to `out`. `html` itself stays unchanged until the end, so positions found in `lower`
// remain valid throughout.
void RelinkStyleSheets(std::wstring& html, const std::wstring& programDir)
{
    const std::wstring sheet = plat::PathToFileUrl(plat::JoinPath(programDir, L"html/style.css"));
    const std::wstring pagesFolder = plat::PathToFileUrl(plat::JoinPath(programDir, L"current_data")) + L"/";
    const std::wstring lower = plat::LowerAscii(html);
    std::wstring out;
    size_t copied = 0;
    for (size_t at = FindTag(lower, L"<link", 0); at != std::wstring::npos; at = FindTag(lower, L"<link", at + 1))
    {
        const size_t end = lower.find(L'>', at);
        if (end == std::wstring::npos)
            break;
        size_t name = lower.find(L"href=", at);
        // The search is not bounded by the tag, so a hit behind its ">" belongs to later text and
        // is skipped.
        if (name == std::wstring::npos || name > end)
            continue;
        // 5 is the length of "href=". The tag's ">" lies behind those characters, so reading
        // html[value] stays inside the text.
        size_t value = name + 5;
        wchar_t quote = html[value];
        size_t valueEnd;
        if (quote == L'"' || quote == L'\'')
        {
            ++value;
            valueEnd = html.find(quote, value);
        }
        else
            valueEnd = lower.find_first_of(L" \t\r\n>", value);
        // A value whose closing quote is missing or lies beyond the first ">" is left as it
        // stands.
        if (valueEnd == std::wstring::npos || valueEnd > end)
            continue;
        const std::wstring href = html.substr(value, valueEnd - value);
        const std::wstring kept = ProjectHref(href, sheet, pagesFolder);
        if (kept == href)
            continue;
        out.append(html, copied, value - copied);
        out += kept;
        copied = valueEnd;
    }
    // A replaced value sits behind "<link" and "href=", so its end is above 0; zero therefore
    // means that no link changed and `html` can stay.
    if (copied == 0)
        return;
    out.append(html, copied, std::wstring::npos);
    html = std::move(out);
}

} // namespace

std::wstring PageTextForFile(std::wstring html, const std::wstring& programDir)
{
    // The new declaration has to follow the removal, which takes out each META naming a charset.
    if (RemoveCharsetMetas(html))
        plat::html::DeclareCharset(html, L"utf-16");
    if (!programDir.empty())
        RelinkStyleSheets(html, programDir);
    return html;
}

bool ProvideProjectStyleSheet(const std::wstring& programDir)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path copy = plat::ToFsPath(plat::JoinPath(programDir, L"current_data/styles/style.css"));
    // An existing copy is kept even when its content differs from the program's sheet.
    if (fs::exists(copy, ec))
        return true;
    const fs::path sheet = plat::ToFsPath(plat::JoinPath(programDir, L"html/style.css"));
    if (!fs::is_regular_file(sheet, ec))
        return false;
    fs::create_directories(copy.parent_path(), ec);
    // skip_existing covers a copy that appears after the check above: it is kept and counts as
    // success. A folder that could not be made shows up here as a failed copy, because this call
    // sets `ec` anew.
    fs::copy_file(sheet, copy, fs::copy_options::skip_existing, ec);
    return !ec;
}

} // namespace editor
