/*
 * Converts lengths to twips, 1440 to the inch, and reads paper sizes given as a name or as width x
 * height. A size text is first compared with the table, then tried against four number patterns,
 * from plain numbers to whole numbers with fractions; the first that fits, including its unit,
 * decides.
 */
#include "appUtil/appPaper.h"
#include "appUtil/appLog.h"

#include <cctype>
#include <cstdio>
#include <cstring>

// Sizes are in twips: letter is 8.5 x 1440 = 12240 wide. Names must start with a lower-case
// letter, because the parser lowers the first letter of its input before comparing.
const PaperSize paperSizeTable[PAPER_SIZE_COUNT] = {
    {"a4", "A4: 210 x 297 mm", 11909, 16834},
    {"a5", "A5: 149 x 210 mm", 8417, 11909},
    {"a6", "A6: 105 x 149 mm", 5954, 8417},
    {"letter", "Letter: 8 1/2 x 11 \"", 12240, 15840},
    {"legal", "Legal: 8 1/2 x 14 \"", 12240, 20720},
    {"executive", "Executive: 7 1/4 x 10 1/2 \"", 10440, 15120},
};

// The match is exact and case-sensitive. The unit codes are positive, so -1 can't be mistaken for
// one.
int appUnitFromString(const char* unit)
{
    static const struct
    {
        const char* word;
        int unit;
    } units[] = {{"cm", UNITtyCM},        {"inch", UNITtyINCH}, {"\"", UNITtyINCH},
                 {"points", UNITtyPOINTS}, {"pt", UNITtyPOINTS}, {"picas", UNITtyPICAS},
                 {"pi", UNITtyPICAS},     {"mm", UNITtyMM}};
    for (const auto& u : units)
        if (!strcmp(unit, u.word))
            return u.unit;
    return -1;
}

// The metric factors are inches per unit, so 2.54 cm gives 1440. A point is 1/72 inch and a pica
// 1/6 inch, hence 20 and 240 twips.
double appUnitToTwips(double value, int unitTypeInt)
{
    switch (unitTypeInt)
    {
    case UNITtyCM:
        return value * 1440 * 0.39370078740157477;
    case UNITtyINCH:
        return value * 1440;
    case UNITtyPOINTS:
        return value * 20;
    case UNITtyPICAS:
        return value * 240;
    case UNITtyMM:
        return value * 1440 * 0.03937007874015748;
    default:
        APP_LOG(unitTypeInt);
        return -1;
    }
}

namespace
{
// A unit after the numbers: none means the default; an unknown one rejects the form.
bool unitOf(int* unit, const char* text, int defaultUnit)
{
    while (*text == ' ')
        text++;
    if (!*text)
    {
        *unit = defaultUnit;
        return true;
    }
    *unit = appUnitFromString(text);
    return *unit >= 0;
}
} // namespace

// Returns 0 with the table index, or with index -1 for a size given in numbers; on failure the
// outputs are left alone.
int appPaperSizeFromString(int* sizeIndex, int* wide, int* high, int defaultUnit,
                           const char* paperString)
{
    // The exact pass comes first, then one that ignores the case of the first letter only:
    // "Letter" matches, "LETTER" does not.
    for (int pass = 0; pass < 2; pass++)
    {
        for (int i = 0; i < PAPER_SIZE_COUNT; i++)
        {
            const char* name = paperSizeTable[i].name;
            bool match = pass == 0 ? !strcmp(paperString, name)
                                   : (paperString[0] && tolower(static_cast<unsigned char>(
                                                            paperString[0])) == name[0] &&
                                      !strcmp(paperString + 1, name + 1));
            if (match)
            {
                *sizeIndex = i;
                *wide = paperSizeTable[i].wide;
                *high = paperSizeTable[i].high;
                return 0;
            }
        }
    }
    double w = 0, h = 0;
    int wi, wn, wd, hi, hn, hd;
    char unitText[100] = "";
    int unit = -1;
    bool found = false;
    // Two conversions are enough, as the unit may be missing. "8 x 10 1/2" also gets this far, but
    // its "1/2" is read as the unit and rejected, which leaves the text to the third pattern.
    if (sscanf(paperString, "%lg x %lg%99s", &w, &h, unitText) >= 2 &&
        unitOf(&unit, unitText, defaultUnit))
        found = true;
    if (!found)
    {
        // Clears what an earlier pattern stored; a leftover "1/2" would otherwise be taken for the
        // unit of a text that has none.
        unitText[0] = 0;
        // "7 1/4 x 10 1/2 inch" gives 7.25 and 10.5. The count is tested first, so the
        // denominators are read only once they have been set.
        if (sscanf(paperString, "%d %d/%d x %d %d/%d%99s", &wi, &wn, &wd, &hi, &hn, &hd,
                   unitText) >= 6 &&
            wd != 0 && hd != 0 && unitOf(&unit, unitText, defaultUnit))
        {
            w = wi + static_cast<double>(wn) / wd;
            h = hi + static_cast<double>(hn) / hd;
            found = true;
        }
    }
    if (!found)
    {
        unitText[0] = 0;
        if (sscanf(paperString, "%lg x %d %d/%d%99s", &w, &hi, &hn, &hd, unitText) >= 4 &&
            hd != 0 && unitOf(&unit, unitText, defaultUnit))
        {
            h = hi + static_cast<double>(hn) / hd;
            found = true;
        }
    }
    if (!found)
    {
        unitText[0] = 0;
        // Covers "8 1/2 x 11 inch": 8.5 and 11, or 12240 x 15840 twips.
        if (sscanf(paperString, "%d %d/%d x %lg%99s", &wi, &wn, &wd, &h, unitText) >= 4 &&
            wd != 0 && unitOf(&unit, unitText, defaultUnit))
        {
            w = wi + static_cast<double>(wn) / wd;
            found = true;
        }
    }
    if (!found)
    {
        APP_LOG(paperString);
        return -1;
    }
    *sizeIndex = -1;
    *wide = static_cast<int>(appUnitToTwips(w, unit));
    *high = static_cast<int>(appUnitToTwips(h, unit));
    return 0;
}
