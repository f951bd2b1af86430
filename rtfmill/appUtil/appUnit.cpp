/*
 * Formats dates by a picture text, and numbers as letters or Roman numerals. The date formatter
 * walks the picture from left to right, turning each run of pattern letters into a number or a
 * name and copying other characters. The functions that can fail log the reason and return -1.
 */
#include "appUtil/appUnit.h"
#include "appUtil/appLog.h"

#include <cstring>
#include <string>

namespace
{
// One piece through the runtime library's time formatting.
bool strftimePiece(std::string& out, const char* format, const struct tm* tm)
{
    char buf[200];
    size_t l = strftime(buf, sizeof buf, format, tm);
    // A length of 0 means that the text did not fit or was empty, which strftime does not tell
    // apart; both fail the format.
    if (l == 0)
    {
        APP_LOG(l);
        return false;
    }
    out += buf;
    return true;
}

bool numberPiece(std::string& out, int value, bool twoDigits)
{
    char buf[16];
    snprintf(buf, sizeof buf, twoDigits ? "%02d" : "%d", value);
    out += buf;
    return true;
}

// The maximum splits long runs: five d's are read as four and then one. The terminating zero
// matches neither letter, so the scan stays within the text.
size_t runLength(const char* p, char a, char b, size_t max)
{
    size_t n = 0;
    while ((p[n] == a || p[n] == b) && n < max)
        n++;
    return n;
}
} // namespace

// For 5 March 2024, "d MMMM yyyy" gives "5 March 2024" in an English locale. The text is collected
// in out first, so a failed call leaves target untouched.
int appFormatDateTime(char* target, int maxlen, const struct tm* tm, const char* picture)
{
    std::string out;
    const char* p = picture;
    while (*p)
    {
        bool ok = true;
        // Text between quotes is copied without them, so its letters are not taken as a pattern.
        if (*p == '\'')
        {
            const char* end = strchr(p + 1, '\'');
            if (!end)
            {
                APP_LOG(picture);
                return -1;
            }
            out.append(p + 1, end);
            p = end + 1;
            continue;
        }
        // Text from a backquote to the next quote is copied along with both marks.
        if (*p == '`')
        {
            const char* end = strchr(p + 1, '\'');
            if (!end)
            {
                APP_LOG(picture);
                return -1;
            }
            out.append(p, end + 1);
            p = end + 1;
            continue;
        }
        // Tested before the single letters; otherwise the m in "am/pm" would be replaced by the
        // minutes.
        if (!strncmp(p, "AM/PM", 5) || !strncmp(p, "am/pm", 5))
        {
            ok = strftimePiece(out, "%p", tm);
            p += 5;
        }
        else if (!strncmp(p, "A/P", 3) || !strncmp(p, "a/p", 3))
        {
            ok = strftimePiece(out, "%p", tm);
            p += 3;
        }
        else if (*p == 'd' || *p == 'D')
        {
            size_t count = runLength(p, 'd', 'D', 4);
            // One letter gives 5, two give 05, three the short weekday name and four the full one.
            if (count <= 2)
                ok = numberPiece(out, tm->tm_mday, count == 2);
            else
                ok = strftimePiece(out, count == 3 ? "%a" : "%A", tm);
            p += count;
        }
        else if (*p == 'M')
        {
            size_t count = runLength(p, 'M', 'M', 4);
            // tm_mon counts from 0, so March is stored as 2. Only the capital M means months; the
            // small one stands for minutes.
            if (count <= 2)
                ok = numberPiece(out, tm->tm_mon + 1, count == 2);
            else
                ok = strftimePiece(out, count == 3 ? "%b" : "%B", tm);
            p += count;
        }
        else if (*p == 'y' || *p == 'Y')
        {
            size_t count = runLength(p, 'y', 'Y', 4);
            // tm_year counts from 1900: 124 is 2024, shown as 24 or 2024. A run of one or three
            // letters is rejected.
            if (count == 2)
                ok = numberPiece(out, (tm->tm_year + 1900) % 100, true);
            else if (count == 4)
                ok = numberPiece(out, tm->tm_year + 1900, false);
            else
            {
                long lcount = static_cast<long>(count);
                APP_LOG(lcount);
                return -1;
            }
            p += count;
        }
        else if (*p == 'H' || *p == 'h' || *p == 'm')
        {
            char letter = *p;
            size_t count = runLength(p, letter, letter, 2);
            // The small h selects the 12-hour clock: hours 0 and 12 both show 12, and 13 shows 1.
            int value = letter == 'H' ? tm->tm_hour
                        : letter == 'm' ? tm->tm_min
                                        : (tm->tm_hour % 12 == 0 ? 12 : tm->tm_hour % 12);
            ok = numberPiece(out, value, count == 2);
            p += count;
        }
        else
            out += *p++;
        if (!ok)
            return -1;
        if (static_cast<int>(out.size()) > maxlen)
        {
            long l = static_cast<long>(out.size());
            APP_LOG(l, maxlen);
            return -1;
        }
    }
    memcpy(target, out.c_str(), out.size() + 1);
    return 0;
}

void appEmptyDate(struct tm* tm)
{
    time_t t = 0;
    localtime_r(&t, tm);
    // Day 0 occurs in no real date, so it marks the structure as empty while the other fields keep
    // values from time zero.
    tm->tm_mday = 0;
}

// Counts a to z, then aa, ab and so on, so 26 is "z" and 27 is "aa". There is no letter for zero,
// hence the lower limit of 1. maxlen leaves out the terminator, so target needs one byte more.
int formatBase26(char* target, int maxlen, int n, int upper)
{
    if (n < 1)
    {
        APP_LOG(n);
        return -1;
    }
    char work[16];
    int len = 0;
    long v = n;
    while (v > 0)
    {
        // Moves the digits from 1 to 26 down to 0 to 25. For 28: 27 % 26 = 1 gives b, then 27 / 26
        // = 1 becomes 0 and gives a; reversed, that is "ab".
        v--;
        work[len++] = static_cast<char>((upper ? 'A' : 'a') + v % 26);
        v /= 26;
    }
    if (len > maxlen)
    {
        APP_LOG(n, maxlen);
        return -1;
    }
    for (int i = 0; i < len; i++)
        target[i] = work[len - 1 - i];
    target[len] = 0;
    return 0;
}

// Takes the largest value that still fits, over and over: 1994 becomes m, cm, xc, iv. target is
// meaningful only when 0 is returned, and needs room for maxlen characters and the terminator.
int formatRoman(char* target, int maxlen, int n, int upper)
{
    // The descending order and the subtractive pairs such as 900 and 4 are what make the greedy
    // loop work; without the 4, it would write iiii.
    static const struct
    {
        int value;
        const char* lower;
        const char* upper;
    } pairs[] = {{1000, "m", "M"}, {900, "cm", "CM"}, {500, "d", "D"}, {400, "cd", "CD"},
                 {100, "c", "C"},  {90, "xc", "XC"},  {50, "l", "L"},  {40, "xl", "XL"},
                 {10, "x", "X"},   {9, "ix", "IX"},   {5, "v", "V"},   {4, "iv", "IV"},
                 {1, "i", "I"}};
    if (n < 1 || n > 3500)
    {
        APP_LOG(n);
        return -1;
    }
    int len = 0;
    for (const auto& p : pairs)
    {
        while (n >= p.value)
        {
            const char* piece = upper ? p.upper : p.lower;
            int l = static_cast<int>(strlen(piece));
            if (len + l > maxlen)
            {
                APP_LOG(len, maxlen);
                return -1;
            }
            memcpy(target + len, piece, l);
            len += l;
            n -= p.value;
        }
    }
    target[len] = 0;
    return 0;
}
