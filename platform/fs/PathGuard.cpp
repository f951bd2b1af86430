// The checks that need only the standard library: Rtfmill, which takes no
// library of the install folder, compiles them in too.
#include "platform/fs/PathGuard.h"

#include <type_traits>

namespace fs = std::filesystem;

namespace plat
{

namespace
{

template <typename Char>
bool IsSeparator(Char c)
{
    return c == Char('/') || c == Char('\\');
}

// One body for both public overloads, so narrow and wide text follow the same rule.
template <typename Char>
bool IsSafeRelative(std::basic_string_view<Char> path)
{
    if (path.empty())
        return false;
    for (Char c : path)
    {
        // Plain char may be signed; without the cast, UTF-8 bytes above 0x7F would be negative and
        // be refused as control characters.
        const auto u = static_cast<std::make_unsigned_t<Char>>(c);
        if (u < 0x20 || u == 0x7F || c == Char(':'))
            return false;
    }
    // "./" in front changes nothing: a root behind it is as rooted.
    std::basic_string_view<Char> rest = path;
    // "././/etc" shrinks to "/etc" here and is refused by the next test.
    while (rest.size() >= 2 && rest[0] == Char('.') && IsSeparator(rest[1]))
        rest.remove_prefix(2);
    if (!rest.empty() && IsSeparator(rest.front()))
        return false;
    size_t start = 0;
    while (start <= path.size())
    {
        size_t end = start;
        while (end < path.size() && !IsSeparator(path[end]))
            ++end;
        const std::basic_string_view<Char> part = path.substr(start, end - start);
        // Compares whole segments, so "a/..b" passes while "a/../b" does not.
        if (part.size() == 2 && part[0] == Char('.') && part[1] == Char('.'))
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace

bool IsSafeRelativePath(std::wstring_view path)
{
    return IsSafeRelative(path);
}

bool IsSafeRelativePath(std::string_view path)
{
    return IsSafeRelative(path);
}

bool HasDotDotSegment(std::wstring_view path)
{
    size_t start = 0;
    while (start <= path.size())
    {
        size_t end = start;
        while (end < path.size() && !IsSeparator(path[end]))
            ++end;
        if (path.substr(start, end - start) == L"..")
            return true;
        start = end + 1;
    }
    return false;
}

// Compares element by element rather than as text, so "/a/bc" is not inside "/a/b".
bool IsInsideResolved(const fs::path& path, const fs::path& folder)
{
    std::error_code ec;
    const fs::path p = fs::weakly_canonical(path, ec);
    if (ec)
        return false;
    const fs::path f = fs::weakly_canonical(folder, ec);
    if (ec)
        return false;
    auto pi = p.begin();
    for (auto fi = f.begin(); fi != f.end(); ++fi, ++pi)
    {
        // A folder ending in a separator has an empty last element, which would match no name in
        // the path.
        if (fi->empty() && std::next(fi) == f.end())
            break; // a trailing separator
        if (pi == p.end() || *pi != *fi)
            return false;
    }
    // Something must remain below the folder: the folder itself, with or without a trailing
    // separator, gives false.
    return pi != p.end() && !pi->empty();
}

} // namespace plat
