// Reading Adobe font metrics files: the subset of the format that the printer
// needs; files with vertical metrics or mapping schemes are refused whole.
#include "appUtil/appLog.h"
#include "appUtil/psAfm.h"
#include "appUtil/sioFileio.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

// The longest piece of a line read at once; buffers add one byte for the ending zero. A longer
// line comes in pieces, each then handled as a line of its own.
#define AFMlenLINE 256
// Glyph indexes are kept in 16-bit code maps.
#define AFM_MAX_METRICS 32767

namespace
{
// The white space of the C locale, the only one the files are written in;
// the library call costs a function call per byte read.
inline bool afmSpace(unsigned char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Returns 0 to go on with the next line and nonzero to give up the read. input starts at the
// keyword, already cut off by a zero, and input + valPos is the value, an empty string when the
// line has none.
typedef int (*AfmHandler)(SioInputStream* sis, int valPos, char* input, AfmFontInfo* afi);

struct AfmKeyword
{
    const char* akwWord;
    AfmHandler akwHandler; // NULL: the keyword ends the section
};

// One line without its line end and trailing white space; NULL at the end of
// the input.
char* afmReadLine(char* input, SioInputStream* sis)
{
    if (!sioInputReadLine(input, AFMlenLINE + 1, sis))
        return nullptr;
    int len = static_cast<int>(strlen(input));
    if (len > 0 && input[len - 1] == '\n')
        input[--len] = 0;
    for (int i = 0; i < 2 && len > 0 && input[len - 1] == '\r'; i++)
        input[--len] = 0;
    while (len > 0 && afmSpace((input[len - 1])))
        input[--len] = 0;
    return input;
}

bool onlySpace(const char* p)
{
    while (afmSpace((*p)))
        p++;
    return *p == 0;
}

// Nearly every number of the files is a short integer: read those here, exactly
// as strtod() would, and leave the rest to it.
bool plainInteger(double* value, const char* from, char** past)
{
    const char* p = from;
    while (afmSpace(*p))
        p++;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        p++;
    const char* digits = p;
    long long n = 0;
    // 15 digits stay below 2^53, so the double holds them exactly; a 16th digit stays unread, and
    // the test below then leaves the number to strtod().
    while (*p >= '0' && *p <= '9' && p - digits < 15)
        n = 10 * n + (*p++ - '0');
    // A following point, exponent or x means that the digits are only the start of the number:
    // 12.5 must not be read as 12, nor 0x10 as 0.
    if (p == digits || (*p >= '0' && *p <= '9') || *p == '.' || *p == 'e' || *p == 'E' || *p == 'x' ||
        *p == 'X')
        return false;
    double d = static_cast<double>(n);
    *value = negative ? -d : d;
    *past = const_cast<char*>(p);
    return true;
}

// A finite number from the text; hostile values are clamped so that turning
// them into integers stays defined.
int afmNumber(double* value, const char* from, char** past)
{
    errno = 0;
    double d;
    if (!plainInteger(&d, from, past))
    {
        // The files are written in the C locale, whatever the program's.
        static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", nullptr);
        d = c ? strtod_l(from, past, c) : strtod(from, past);
        // Text without a number, and values like inf, nan or an overflowing 1e999, are refused
        // rather than clamped.
        if (*past == from || !std::isfinite(d))
            return -1;
    }
    // The limit fits a 32-bit int, so afmInteger can convert the result; 5000000000 comes out as
    // 1000000000.
    if (d > 1e9)
        d = 1e9;
    if (d < -1e9)
        d = -1e9;
    *value = d;
    return 0;
}

// A sign and at most 9 decimal digits at p: the value, and where the digits
// end; NULL when there are no digits or more than 9.
const char* shortDigits(const char* p, int* value)
{
    bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        p++;
    const char* digits = p;
    int n = 0;
    // Nine digits reach at most 999999999, which an int holds, so no overflow check is needed.
    // White space is not skipped here; the caller has to do that.
    while (*p >= '0' && *p <= '9' && p - digits < 9)
        n = 10 * n + (*p++ - '0');
    if (p == digits || (*p >= '0' && *p <= '9'))
        return nullptr;
    *value = negative ? -n : n;
    return p;
}

// Tries shortDigits first and starts again from the beginning of the text with afmNumber when that
// fails or the number goes on. 722 takes the short way; -100.7 takes the long one and gives -100.
int afmInteger(int* value, const char* from, char** past)
{
    // Most numbers of the files: a few digits, taken here as plainInteger()
    // would, without the double.
    const char* p = from;
    while (*p == ' ')
        p++;
    int n;
    p = shortDigits(p, &n);
    if (p && *p != '.' && *p != 'e' && *p != 'E' && *p != 'x' && *p != 'X')
    {
        *value = n;
        *past = const_cast<char*>(p);
        return 0;
    }
    double d;
    if (afmNumber(&d, from, past))
        return -1;
    *value = static_cast<int>(d); // truncated toward zero
    return 0;
}

// Reads lines until a keyword without a handler, which gives 0, or the end of the input, which
// gives 1; a failed handler or an unknown keyword gives -1. The handler of a nested section takes
// lines from the same stream through its own end line, so this loop goes on behind it. The callers
// here test only for a negative result and so accept a section that the end of the input cuts off.
int afmReadSection(SioInputStream* sis, AfmFontInfo* afi, const AfmKeyword* keywords, int count)
{
    char input[AFMlenLINE + 1];
    while (afmReadLine(input, sis))
    {
        char* b = input;
        while (afmSpace((*b)))
            b++;
        if (!*b)
            continue;
        int valPos = 0;
        while (b[valPos] && !afmSpace((b[valPos])))
            valPos++;
        if (b[valPos])
        {
            // Cuts the line in two: "CapHeight 718" gets a zero at position 9, behind the keyword,
            // and valPos ends at 10, where 718 starts.
            b[valPos++] = 0;
            while (afmSpace((b[valPos])))
                valPos++;
        }
        int k;
        for (k = 0; k < count; k++)
            if (!strcmp(keywords[k].akwWord, b))
                break;
        if (k >= count)
        {
            APP_LOG(input + 0, b);
            return -1;
        }
        if (!keywords[k].akwHandler)
            return 0;
        if (keywords[k].akwHandler(sis, valPos, b, afi))
        {
            APP_LOG(input + 0, b);
            return -1;
        }
    }
    return 1;
}

// For keywords that are known but not used; without an entry they would fail as unknown.
int afmIgnore(SioInputStream*, int, char*, AfmFontInfo*)
{
    return 0;
}

int afmRefuse(SioInputStream*, int, char* input, AfmFontInfo*)
{
    APP_LOG(1, input);
    return -1;
}

// The target owns its text. The old text is freed only once the copy exists, so a failed copy
// leaves the field as it was, and a repeated keyword replaces the earlier value.
int afmCopyText(char** pTarget, const char* from)
{
    char* copy = strdup(from);
    if (!copy)
    {
        APP_LOG(*pTarget, 0);
        return -1;
    }
    free(*pTarget);
    *pTarget = copy;
    return 0;
}

// The field is a template argument, so that each text keyword gets a plain function of the
// AfmHandler type with its own target.
template <char* AfmFontInfo::*Field> int afmText(SioInputStream*, int valPos, char* input, AfmFontInfo* afi)
{
    return afmCopyText(&(afi->*Field), input + valPos);
}

// Each number starts where the last one stopped, and past ends behind the fourth, for the caller
// to check what follows. On failure the first numbers may already be set.
int afmFourNumbers(int numbers[4], char* input, int valPos, char** past)
{
    char* from = input + valPos;
    for (int i = 0; i < 4; i++)
    {
        if (afmInteger(&numbers[i], from, past))
        {
            APP_LOG(input, input + valPos);
            return -1;
        }
        from = *past;
    }
    return 0;
}

int afmFontBBox(SioInputStream*, int valPos, char* input, AfmFontInfo* afi)
{
    char* past;
    // Filled apart from the font, so that a bad or overlong list leaves afiFontBBox untouched.
    int box[4];
    if (afmFourNumbers(box, input, valPos, &past))
    {
        int res = -1;
        APP_LOG(res);
        return -1;
    }
    if (!onlySpace(past))
    {
        int res = 0;
        APP_LOG(input, input + valPos, res);
        return -1;
    }
    memcpy(afi->afiFontBBox, box, sizeof box);
    return 0;
}

// The count is checked for being a number and then dropped; afiMetricCount comes from the glyph
// lines themselves.
int afmCharacters(SioInputStream*, int valPos, char* input, AfmFontInfo*)
{
    char* past;
    strtol(input + valPos, &past, 10);
    if (past == input + valPos || !onlySpace(past))
    {
        APP_LOG(input + valPos, past);
        return -1;
    }
    return 0;
}

template <int AfmFontInfo::*Field> int afmIntField(SioInputStream*, int valPos, char* input, AfmFontInfo* afi)
{
    char* past;
    int v;
    if (afmInteger(&v, input + valPos, &past) || !onlySpace(past))
    {
        APP_LOG(input + valPos, past);
        return -1;
    }
    afi->*Field = v;
    return 0;
}

// The field is a double but takes a whole number: -100.5 is stored as -100. Unlike in afmIntField,
// text behind the number is accepted.
template <double AfmFontInfo::*Field>
int afmTruncatedField(SioInputStream*, int valPos, char* input, AfmFontInfo* afi)
{
    char* past;
    int v;
    if (afmInteger(&v, input + valPos, &past))
    {
        APP_LOG(input + valPos);
        return -1;
    }
    afi->*Field = v;
    return 0;
}

int afmItalicAngle(SioInputStream*, int valPos, char* input, AfmFontInfo* afi)
{
    char* past;
    double a;
    if (afmNumber(&a, input + valPos, &past))
    {
        APP_LOG(input + valPos);
        return -1;
    }
    afi->afiItalicAngle = a;
    // The angle is in degrees and tan() wants radians; -12 gives about -0.21.
    afi->afiTanItalicAngle = tan(a * M_PI / 180);
    return 0;
}

int afmIsFixedPitch(SioInputStream*, int valPos, char* input, AfmFontInfo* afi)
{
    if (!strcmp(input + valPos, "true"))
        afi->afiIsFixedPitch = 1;
    else if (!strcmp(input + valPos, "false"))
        afi->afiIsFixedPitch = 0;
    else
    {
        APP_LOG(input, input + valPos);
        return -1;
    }
    return 0;
}

// Skips lines up to one that starts with (or, exact, is) the end word.
int afmSkipTo(SioInputStream* sis, const char* endWord, bool exact)
{
    char input[AFMlenLINE + 1];
    size_t l = strlen(endWord);
    // The end line is consumed, so the section loop goes on behind it. When it never comes, the
    // rest of the input is passed over, and that still counts as success.
    while (afmReadLine(input, sis))
        if (exact ? !strcmp(input, endWord) : !strncmp(input, endWord, l))
            return 0;
    return 0;
}

int afmStartComposites(SioInputStream* sis, int, char*, AfmFontInfo*)
{
    return afmSkipTo(sis, "EndComposites", false);
}

int afmStartTrackKern(SioInputStream* sis, int, char*, AfmFontInfo*)
{
    return afmSkipTo(sis, "EndTrackKern", true);
}

const char* skipSpace(const char* p)
{
    while (afmSpace((*p)))
        p++;
    return p;
}

// Room for one more metric; the array grows by doubling, its capacity
// implied by the count (8, then the powers of two).
bool afmRoomForMetric(AfmFontInfo* afi)
{
    // The array is full exactly at 0, 8, 16, 32 and so on. At 8 the count is a power of two and
    // the array grows to 16; from 9 to 15 the test below returns at once. This holds only while
    // the count goes up by one per call and nothing else changes the allocation.
    int count = afi->afiMetricCount;
    if (count != 0 && (count < 8 || (count & (count - 1)) != 0))
        return true;
    size_t capacity = count == 0 ? 8 : 2 * static_cast<size_t>(count);
    AfmCharMetric* fresh =
        static_cast<AfmCharMetric*>(realloc(afi->afiMetrics, capacity * sizeof(AfmCharMetric)));
    if (!fresh)
    {
        APP_LOG(fresh, 0);
        return false;
    }
    afi->afiMetrics = fresh;
    return true;
}

// One glyph's line of key and value groups, each ended by ";".
int afmCharMetricLine(AfmFontInfo* afi, char* input)
{
    // The glyph is collected in a local record and added to the font only when the whole line has
    // been read, so a bad line leaves no half-filled metric. With "C 65 ; WX 722 ; N A ; B 15 0
    // 706 674 ;" on an empty font, metric 0 gets these values and afiCodeMap[65] becomes 0.
    AfmCharMetric acm;
    afmCharMetricInit(&acm);
    int rval = -1;
    const char* b = skipSpace(input);
    while (*b)
    {
        const char* key = b;
        while (*b && !afmSpace((*b)))
            b++;
        std::string_view k(key, b - key);
        b = skipSpace(b);
        char* past = nullptr;
        if (k == "C" || k == "CX")
        {
            long c;
            int shortCode;
            // Only C can take the short way, as CX is hexadecimal: "CX 41" gives 65. Codes of more
            // than nine digits go to strtol().
            const char* end = k.size() == 1 ? shortDigits(b, &shortCode) : nullptr;
            if (end)
            {
                c = shortCode;
                past = const_cast<char*>(end);
            }
            else
                c = strtol(b, &past, k == "C" ? 10 : 16);
            if (past == b)
            {
                APP_LOG(b);
                goto done;
            }
            // Codes below -1 or too large for an int become -1, so the glyph stays out of the code
            // map.
            acm.acmC = c < -1 || c > INT_MAX ? -1 : static_cast<int>(c);
        }
        else if (k == "WX")
        {
            if (afmInteger(&acm.acmWX, b, &past))
            {
                APP_LOG(b);
                goto done;
            }
        }
        else if (k == "N")
        {
            const char* e = b;
            while (*e && !afmSpace((*e)) && *e != ';')
                e++;
            if (e == b)
            {
                APP_LOG(b);
                goto done;
            }
            free(acm.acmN);
            acm.acmN = static_cast<char*>(malloc(e - b + 1));
            if (!acm.acmN)
            {
                APP_LOG(acm.acmN);
                goto done;
            }
            memcpy(acm.acmN, b, e - b);
            acm.acmN[e - b] = 0;
            past = const_cast<char*>(e);
        }
        else if (k == "L")
        {
            // The two names of a ligature are checked for being there and then dropped.
            const char* e = b;
            for (int w = 0; w < 2; w++)
            {
                const char* s = e;
                while (*e && !afmSpace((*e)) && *e != ';')
                    e++;
                if (e == s)
                {
                    APP_LOG(b);
                    goto done;
                }
                e = skipSpace(e);
            }
            past = const_cast<char*>(e);
        }
        else if (k == "B")
        {
            if (afmFourNumbers(acm.acmBBox, const_cast<char*>(b), 0, &past))
            {
                APP_LOG(b);
                goto done;
            }
        }
        else
        {
            APP_LOG(b, input);
            goto done;
        }
        // Each branch above has set past to the end of its value. A missing semicolon, also behind
        // the last group, fails the line.
        b = skipSpace(past);
        if (*b != ';')
        {
            APP_LOG(b, input);
            goto done;
        }
        b = skipSpace(b + 1);
    }
    {
        if (afi->afiMetricCount >= AFM_MAX_METRICS)
        {
            APP_LOG(afi->afiMetricCount);
            goto done;
        }
        if (!afmRoomForMetric(afi))
            goto done;
        int index = afi->afiMetricCount++;
        afi->afiMetrics[index] = acm;
        // The array now owns the name; the reset keeps the free() below from releasing it.
        afmCharMetricInit(&acm);
        // A later glyph with the same code takes over the entry.
        if (afi->afiMetrics[index].acmC >= 0 && afi->afiMetrics[index].acmC < 256)
            afi->afiCodeMap[afi->afiMetrics[index].acmC] = static_cast<short>(index);
        rval = 0;
    }
done:
    free(acm.acmN);
    return rval;
}

int afmStartCharMetrics(SioInputStream* sis, int, char*, AfmFontInfo* afi)
{
    char input[AFMlenLINE + 1];
    while (afmReadLine(input, sis))
    {
        if (!strncmp(input, "EndCharMetrics", 14))
        {
            if (!onlySpace(input + 14))
            {
                APP_LOG(input);
                return -1;
            }
            return 0;
        }
        if (afmCharMetricLine(afi, input))
            return -1;
    }
    // The end line has to come: input that stops before it is a failure here, unlike in
    // afmReadSection.
    APP_LOG(AFMlenLINE);
    return -1;
}

// The glyphs by name; the files list the pairs of one first glyph together,
// so the last first glyph found is kept to save a lookup per pair.
struct KernGlyphIndex
{
    // The keys point into the acmN strings, so the index is good only while the metrics keep their
    // names.
    std::unordered_map<std::string_view, int> byName;
    std::string_view lastFirst; // a key of byName
    int lastFirstPos = -1;
};

// Reads the KPX groups of one line; the last may lack its semicolon. "KPX A V -80" looks up the
// positions of A and V and appends V's position with -80 to the pairs of A. A name that is not in
// the metrics fails the line, but pairs appended before it stay.
int afmKernPairLine(AfmFontInfo* afi, KernGlyphIndex& index,
                    const char* input)
{
    const char* b = skipSpace(input);
    while (*b)
    {
        if (strncmp(b, "KPX", 3) || !afmSpace((b[3])))
        {
            APP_LOG(b);
            return -1;
        }
        b = skipSpace(b + 3);
        std::string_view names[2];
        for (int w = 0; w < 2; w++)
        {
            const char* s = b;
            while (*b && !afmSpace((*b)) && *b != ';')
                b++;
            if (b == s)
            {
                APP_LOG(input);
                return -1;
            }
            names[w] = std::string_view(s, b - s);
            b = skipSpace(b);
        }
        char* past;
        int value;
        if (afmInteger(&value, b, &past))
        {
            APP_LOG(input);
            return -1;
        }
        b = skipSpace(past);
        if (*b && *b != ';')
        {
            APP_LOG(input);
            return -1;
        }
        if (*b == ';')
            b = skipSpace(b + 1);
        int pos1 = -1;
        if (index.lastFirstPos >= 0 && names[0] == index.lastFirst)
            pos1 = index.lastFirstPos;
        else
        {
            auto f1 = index.byName.find(names[0]);
            if (f1 != index.byName.end())
            {
                pos1 = f1->second;
                // The view has to come from the map's key: names[0] points into the caller's line
                // buffer, which the next line overwrites.
                index.lastFirst = f1->first;
                index.lastFirstPos = pos1;
            }
        }
        auto f2 = index.byName.find(names[1]);
        int pos2 = f2 == index.byName.end() ? -1 : f2->second;
        if (pos1 < 0 || pos2 < 0)
        {
            APP_LOG(pos1, pos2);
            return -1;
        }
        AfmCharMetric* acm = &afi->afiMetrics[pos1];
        if (acm->acmKernPairCount >= AFM_MAX_METRICS)
        {
            APP_LOG(acm->acmKernPairCount);
            return -1;
        }
        // Grown by doubling: a glyph can have hundreds of pairs.
        int count = acm->acmKernPairCount;
        AfmKerningPair* akp = acm->acmKernPairs;
        // As in afmRoomForMetric, the count implies the capacity: 4 from a count of 0, 8 from 4,
        // 16 from 8.
        if (count == 0 || (count >= 4 && (count & (count - 1)) == 0))
        {
            akp = static_cast<AfmKerningPair*>(
                realloc(acm->acmKernPairs, (count == 0 ? 4 : 2 * count) * sizeof(AfmKerningPair)));
            if (!akp)
            {
                APP_LOG(acm->acmKernPairCount, akp);
                return -1;
            }
            acm->acmKernPairs = akp;
        }
        akp[acm->acmKernPairCount].akpSecond = pos2;
        akp[acm->acmKernPairCount].akpXAdjust = value;
        acm->acmKernPairCount++;
    }
    return 0;
}

// 1 at the line that ends a pair section, -1 (logged) when more than white
// space follows its word, else 0.
int afmEndsPairs(const char* input)
{
    if (strncmp(input, "EndKernPairs", 12))
        return 0;
    if (!onlySpace(input + 12))
    {
        APP_LOG(input);
        return -1;
    }
    return 1;
}

// Where the stream is in its input: the bytes taken so far.
long afmStreamOffset(const SioInputStream* sis)
{
    // sisN bytes are in the buffer but not yet taken: 4096 read with 1000 left means offset 3096.
    return sis->sisBytesRead - (sis->sisN > 0 ? sis->sisN : 0);
}

// The glyph metrics must have been read before, because pairs are stored as positions in
// afiMetrics, and the stream has to stand behind the StartKernPairs line.
int afmKernPairsSection(SioInputStream* sis, AfmFontInfo* afi)
{
    KernGlyphIndex index;
    index.byName.reserve(afi->afiMetricCount);
    for (int i = afi->afiMetricCount - 1; i >= 0; i--)
        if (afi->afiMetrics[i].acmN)
            index.byName[afi->afiMetrics[i].acmN] = i; // the first glyph of a name wins
    char input[AFMlenLINE + 1];
    while (afmReadLine(input, sis))
    {
        if (onlySpace(input))
            continue;
        if (int end = afmEndsPairs(input))
            return end < 0 ? -1 : 0;
        if (afmKernPairLine(afi, index, input))
            return -1;
    }
    APP_LOG(AFMlenLINE);
    return -1;
}

// The next byte without taking it, -1 at the end of the input.
int afmPeek(SioInputStream* sis)
{
    if (sis->sisN > 0)
        return *sis->sisCursor;
    int c = sioInputRefill(sis);
    // The refill hands out the first new byte as taken, so it is put back; afmSkipLine counts on
    // finding it in the buffer.
    if (c >= 0)
        sioInputUnget(sis);
    return c;
}

// Passes over what afmReadLine would read as one line (up to AFMlenLINE
// bytes or through the line end) without copying it.
void afmSkipLine(SioInputStream* sis)
{
    // The same limit as in afmReadLine keeps both in step: a line of 300 bytes is passed in pieces
    // of 256 and 44, and the second is looked at as a new line.
    int todo = AFMlenLINE;
    while (todo > 0 && afmPeek(sis) >= 0)
    {
        int n = std::min(sis->sisN, todo);
        const void* end = memchr(sis->sisCursor, '\n', n);
        if (end)
            n = static_cast<int>(static_cast<const unsigned char*>(end) - sis->sisCursor) + 1;
        sis->sisCursor += n;
        sis->sisN -= n;
        todo -= n;
        if (end)
            return;
    }
}

// Passes over a pair section, keeping where it starts, when the pairs are read
// at their first use; else reads it.
int afmStartKernPairs(SioInputStream* sis, int, char*, AfmFontInfo* afi)
{
    // psAfmReadFile sets afiKerningFile, as it has a file that can be opened again; from a bare
    // stream the pairs must be read now.
    if (!afi->afiKerningFile)
        return afmKernPairsSection(sis, afi);
    // The StartKernPairs line has been taken, so this is where the first pair line starts.
    long offset = afmStreamOffset(sis);
    long* offsets = static_cast<long*>(
        realloc(afi->afiKerningOffsets, (afi->afiKerningOffsetCount + 1) * sizeof(long)));
    if (!offsets)
    {
        APP_LOG(afi->afiKerningOffsetCount, offsets);
        return -1;
    }
    afi->afiKerningOffsets = offsets;
    offsets[afi->afiKerningOffsetCount++] = offset;
    char input[AFMlenLINE + 1];
    for (;;)
    {
        int first = afmPeek(sis);
        if (first < 0)
            break;
        // Only a line starting with E can be the end line, so others are not copied. Errors in the
        // pair lines show up only when psAfmLoadKerning reads them.
        if (first != 'E')
        {
            afmSkipLine(sis);
            continue;
        }
        if (!afmReadLine(input, sis))
            break;
        if (int end = afmEndsPairs(input))
            return end < 0 ? -1 : 0;
    }
    APP_LOG(AFMlenLINE);
    return -1;
}

// StartKernPairs is also in the next table, so a pair section is accepted with or without
// StartKernData around it.
const AfmKeyword afmKernKeywords[] = {
    {"Comment", afmIgnore},
    {"StartKernPairs", afmStartKernPairs},
    {"StartTrackKern", afmStartTrackKern},
    {"EndKernData", nullptr},
};

int afmStartKernData(SioInputStream* sis, int, char*, AfmFontInfo* afi)
{
    return afmReadSection(sis, afi, afmKernKeywords, sizeof afmKernKeywords / sizeof afmKernKeywords[0]) < 0
               ? -1
               : 0;
}

const AfmKeyword afmFontMetricsKeywords[] = {
    {"Comment", afmIgnore},
    {"FontName", afmText<&AfmFontInfo::afiFontName>},
    {"FullName", afmText<&AfmFontInfo::afiFullName>},
    {"FamilyName", afmText<&AfmFontInfo::afiFamilyName>},
    {"Weight", afmText<&AfmFontInfo::afiWeight>},
    {"Version", afmText<&AfmFontInfo::afiVersion>},
    {"Notice", afmText<&AfmFontInfo::afiNotice>},
    {"FontBBox", afmFontBBox},
    {"EncodingScheme", afmText<&AfmFontInfo::afiEncodingScheme>},
    {"CharacterSet", afmText<&AfmFontInfo::afiCharacterSet>},
    {"MappingScheme", afmRefuse},
    {"EscChar", afmIgnore},
    {"IsBaseFont", afmIgnore},
    {"VVector", afmIgnore},
    {"StdHW", afmIgnore},
    {"StdVW", afmIgnore},
    {"Characters", afmCharacters},
    {"IsFixedV", afmRefuse},
    {"CapHeight", afmIntField<&AfmFontInfo::afiCapHeight>},
    {"XHeight", afmIntField<&AfmFontInfo::afiXHeight>},
    {"Ascender", afmIntField<&AfmFontInfo::afiAscender>},
    {"Descender", afmIntField<&AfmFontInfo::afiDescender>},
    {"StartDirection", afmRefuse},
    {"UnderlinePosition", afmTruncatedField<&AfmFontInfo::afiUnderlinePosition>},
    {"UnderlineThickness", afmTruncatedField<&AfmFontInfo::afiUnderlineThickness>},
    {"ItalicAngle", afmItalicAngle},
    {"CharWidth", afmRefuse},
    {"IsFixedPitch", afmIsFixedPitch},
    {"StartCharMetrics", afmStartCharMetrics},
    {"StartKernData", afmStartKernData},
    {"StartComposites", afmStartComposites},
    {"StartKernPairs", afmStartKernPairs},
    {"EndFontMetrics", nullptr},
};

int afmStartFontMetrics(SioInputStream* sis, int, char*, AfmFontInfo* afi)
{
    return afmReadSection(sis, afi, afmFontMetricsKeywords,
                          sizeof afmFontMetricsKeywords / sizeof afmFontMetricsKeywords[0]) < 0
               ? -1
               : 0;
}

// No entry ends this section, so a successful read runs to the end of the input and afmReadSection
// returns 1.
const AfmKeyword afmTopKeywords[] = {
    {"Comment", afmIgnore},
    {"StartFontMetrics", afmStartFontMetrics},
};
} // namespace

int psAfmRead(SioInputStream* sis, AfmFontInfo* afi)
{
    int res = afmReadSection(sis, afi, afmTopKeywords, sizeof afmTopKeywords / sizeof afmTopKeywords[0]);
    if (res < 0)
    {
        APP_LOG(res);
        return -1;
    }
    return 0;
}

int psAfmReadFile(const char* fileName, AfmFontInfo* afi)
{
    SioInputStream* sis = sioFileInputCreate(fileName);
    if (!sis)
    {
        APP_LOG(fileName, sis);
        return -1;
    }
    // Setting the name before the read makes afmStartKernPairs note offsets instead of reading
    // pairs. It stays set when there are offsets, since psAfmLoadKerning opens the file again.
    afi->afiKerningFile = strdup(fileName);
    if (!afi->afiKerningFile)
    {
        APP_LOG(fileName, afi->afiKerningFile);
        sioInputClose(sis);
        return -1;
    }
    int res = psAfmRead(sis, afi);
    sioInputClose(sis);
    if (afi->afiKerningOffsetCount == 0)
    {
        free(afi->afiKerningFile);
        afi->afiKerningFile = nullptr;
    }
    return res;
}

namespace
{
void dropKerning(AfmFontInfo* afi)
{
    for (int i = 0; i < afi->afiMetricCount; i++)
    {
        // Pointer and count go back together: with a count of 0 afmKernPairLine calls realloc() on
        // the pointer, which must not be a freed one.
        free(afi->afiMetrics[i].acmKernPairs);
        afi->afiMetrics[i].acmKernPairs = nullptr;
        afi->afiMetrics[i].acmKernPairCount = 0;
    }
}

int readKerning(AfmFontInfo* afi)
{
    SioInputStream* sis = sioFileInputCreate(afi->afiKerningFile);
    if (!sis)
    {
        APP_LOG(afi->afiKerningFile, sis);
        return -1;
    }
    // The offsets were noted in reading order and so rise; one forward pass reaches them without
    // seeking.
    long at = 0;
    int res = 0;
    for (int s = 0; s < afi->afiKerningOffsetCount && !res; s++)
    {
        unsigned char skipped[SIOsizBUF];
        while (at < afi->afiKerningOffsets[s] && !res)
        {
            int todo = static_cast<int>(
                std::min<long>(afi->afiKerningOffsets[s] - at, static_cast<long>(sizeof skipped)));
            int done = sioInputReadBytes(sis, skipped, todo);
            at += done;
            if (done < todo)
            {
                APP_LOG(afi->afiKerningFile, at);
                res = -1;
            }
        }
        if (!res)
            res = afmKernPairsSection(sis, afi);
        // The section has taken bytes too, so the position is worked out again before the next gap
        // is skipped.
        at = afmStreamOffset(sis);
    }
    sioInputClose(sis);
    return res;
}
} // namespace

// Returns 0 at once when there is nothing to load. The file name and offsets are released whatever
// the result, so a later call also returns 0, even after a failure. For a font from psAfmReadFile
// the pair lists stay empty until this has been called.
int psAfmLoadKerning(const AfmFontInfo* font)
{
    if (!font || !font->afiKerningFile)
        return 0;
    // The pairs belong to the font whatever the caller may change: filling
    // them in is no change of the font.
    AfmFontInfo* afi = const_cast<AfmFontInfo*>(font);
    int res = readKerning(afi);
    if (res)
    {
        APP_LOG(afi->afiKerningFile, res);
        // Pairs read before the failure go too, so the font has either all its pairs or none.
        dropKerning(afi);
    }
    free(afi->afiKerningFile);
    free(afi->afiKerningOffsets);
    afi->afiKerningFile = nullptr;
    afi->afiKerningOffsets = nullptr;
    afi->afiKerningOffsetCount = 0;
    return res;
}
