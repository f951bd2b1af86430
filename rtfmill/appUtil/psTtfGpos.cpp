// The pair kerning of an OpenType font's GPOS table: the pair adjustment
// lookups of its "kern" feature, as text shapers apply them. Many fonts carry
// their kerning only there (no kern table).
#include "appUtil/psTtf.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace
{
// Bounds-checked big-endian reads in one table; 0 past its end.
struct TableBytes
{
    const unsigned char* b;
    unsigned long n;
    // Both bytes must lie inside the table. A count read past the end is therefore 0, and the loop
    // over it does not run.
    unsigned u16(unsigned long at) const { return at + 2 <= n ? (b[at] << 8) | b[at + 1] : 0; }
    int s16(unsigned long at) const { return static_cast<short>(u16(at)); }
    unsigned long u32(unsigned long at) const
    {
        return (static_cast<unsigned long>(u16(at)) << 16) | u16(at + 2);
    }
};

// Each glyph of a coverage table with its coverage index.
template <typename F> void forEachCovered(const TableBytes& t, unsigned long at, F f)
{
    // In format 1 the coverage index is the glyph's place in the list. In format 2 each range
    // carries the index of its first glyph: start 10, end 12, index 5 gives (10, 5), (11, 6) and
    // (12, 7). With another format f is not called.
    unsigned format = t.u16(at);
    unsigned count = t.u16(at + 2);
    if (format == 1)
        for (unsigned i = 0; i < count; i++)
            f(t.u16(at + 4 + 2 * i), i);
    else if (format == 2)
        for (unsigned r = 0; r < count; r++)
        {
            unsigned long rec = at + 4 + 6 * r;
            unsigned start = t.u16(rec), end = t.u16(rec + 2), index = t.u16(rec + 4);
            for (unsigned g = start; g <= end && g < 65536; g++)
                f(g, index + (g - start));
        }
}

// The class of each glyph (below count) in a class definition table.
std::vector<unsigned> classesOf(const TableBytes& t, unsigned long at, unsigned count)
{
    // Glyphs that the table does not mention stay in class 0, which is a real class with a row and
    // a column of its own in the class-pair matrix.
    std::vector<unsigned> classes(count, 0);
    unsigned format = t.u16(at);
    if (format == 1)
    {
        unsigned first = t.u16(at + 2), n = t.u16(at + 4);
        for (unsigned i = 0; i < n && first + i < count; i++)
            classes[first + i] = t.u16(at + 6 + 2 * i);
    }
    else if (format == 2)
    {
        unsigned n = t.u16(at + 2);
        for (unsigned r = 0; r < n; r++)
        {
            unsigned long rec = at + 4 + 6 * r;
            unsigned end = t.u16(rec + 2), cls = t.u16(rec + 4);
            for (unsigned g = t.u16(rec); g <= end && g < count; g++)
                classes[g] = cls;
        }
    }
    return classes;
}

// The size of a value record, and the horizontal advance adjustment in it.
unsigned valueSize(unsigned format)
{
    unsigned n = 0;
    // Each of the low eight format bits stands for one two-byte field, so format 0x5 gives 4 bytes
    // and format 0 gives none.
    for (unsigned bit = 1; bit < 0x100; bit <<= 1)
        n += (format & bit) ? 2 : 0;
    return n;
}
int xAdvance(const TableBytes& t, unsigned long at, unsigned format)
{
    if (!(format & 0x4))
        return 0;
    // Fields that are absent take no room, so the place of the advance depends on the two bits
    // below its own: offset 0 for format 0x4, 2 for 0x5 and 4 for 0x7.
    return t.s16(at + ((format & 0x1) ? 2 : 0) + ((format & 0x2) ? 2 : 0));
}

// One lookup: the first subtable that takes a pair decides it.
struct LookupPairs
{
    const std::vector<char>& wanted;
    const std::vector<unsigned>& wantedList;
    // The sums are shared by all lookups while the two tables below start empty for each one.
    // Within a lookup the first match wins, but lookups add up: -20 from one and -5 from another
    // make -25.
    std::unordered_map<unsigned long, int>& sums;
    std::vector<char> firstTaken;                  // a class-pair subtable took every pair of it
    std::vector<std::vector<unsigned>> rightTaken; // pairs a glyph-pair subtable took

    static unsigned long key(unsigned left, unsigned right)
    {
        // Left 3 and right 5 give 0x30005. This can be undone only because glyph numbers stay
        // below 65536, which psTtfGposKerning checks first.
        return (static_cast<unsigned long>(left) << 16) | right;
    }
    bool taken(unsigned left, unsigned right) const
    {
        const std::vector<unsigned>& r = rightTaken[left];
        return std::find(r.begin(), r.end(), right) != r.end();
    }

    void subtable(const TableBytes& t, unsigned long at)
    {
        unsigned format = t.u16(at);
        unsigned long coverage = at + t.u16(at + 2);
        unsigned vf1 = t.u16(at + 4), vf2 = t.u16(at + 6);
        // A glyph-pair record is the right glyph (2 bytes) followed by both value records. With
        // vf1 = 4 and vf2 = 0 that is 4 bytes. The second value must be counted although it is
        // never read, or the step to the next record would be wrong.
        unsigned record = 2 + valueSize(vf1) + valueSize(vf2);
        unsigned count = static_cast<unsigned>(wanted.size());
        if (format == 1)
        {
            forEachCovered(t, coverage,
                           [&](unsigned left, unsigned index)
                           {
                               // An earlier class-pair subtable that covered this left glyph has
                               // settled all its pairs, so nothing here may change them.
                               if (left >= count || !wanted[left] || firstTaken[left])
                                   return;
                               unsigned long set = at + t.u16(at + 10 + 2 * index);
                               unsigned pairs = t.u16(set);
                               for (unsigned p = 0; p < pairs; p++)
                               {
                                   unsigned long rec = set + 2 + record * p;
                                   unsigned right = t.u16(rec);
                                   if (right >= count || !wanted[right] || taken(left, right))
                                       continue;
                                   // The pair is noted before its value is looked at. A listed
                                   // pair with value 0 thus still keeps a later class-pair
                                   // subtable from kerning it, which is how a font makes an
                                   // exception.
                                   rightTaken[left].push_back(right);
                                   if (int value = xAdvance(t, rec + 2, vf1))
                                       sums[key(left, right)] += value;
                               }
                           });
        }
        else if (format == 2)
        {
            std::vector<unsigned> class1 = classesOf(t, at + t.u16(at + 8), count);
            std::vector<unsigned> class2 = classesOf(t, at + t.u16(at + 10), count);
            unsigned class1Count = t.u16(at + 12), class2Count = t.u16(at + 14);
            unsigned long size = record - 2;
            forEachCovered(t, coverage,
                           [&](unsigned left, unsigned)
                           {
                               // A left glyph whose class is out of range is not marked as taken,
                               // so a later subtable can still decide its pairs.
                               if (left >= count || !wanted[left] || firstTaken[left] ||
                                   class1[left] >= class1Count)
                                   return;
                               // Being covered is enough: later subtables are shut out for this
                               // glyph even where the matrix holds 0.
                               firstTaken[left] = 1;
                               // The matrix follows the 16-byte header, one row for each first
                               // class. With 2-byte cells, 5 second classes and class 3 the row
                               // starts at 16 + 2 * 5 * 3 = 46, and the cell of second class 4
                               // lies at 54.
                               unsigned long row = at + 16 + size * class2Count * class1[left];
                               for (unsigned right : wantedList)
                                   if (class2[right] < class2Count && !taken(left, right))
                                       if (int value = xAdvance(t, row + size * class2[right], vf1))
                                           sums[key(left, right)] += value;
                           });
        }
    }
};
} // namespace

std::vector<TrueTypeKernPair> psTtfGposKerning(const TrueTypeFont* ttf,
                                               const std::vector<char>& wanted)
{
    std::vector<TrueTypeKernPair> pairs;
    const TrueTypeTableEntry* gpos = psTtfTable(ttf, "GPOS");
    // A font read only in part has no GPOS bytes, since tableWanted does not list that table, and
    // gives no pairs.
    if (!gpos || !gpos->ttteBytes || wanted.size() > 65536)
        return pairs;
    const TableBytes t{gpos->ttteBytes, gpos->ttteLength};
    if (t.u16(0) != 1)
        return pairs;
    unsigned long scripts = t.u16(4), features = t.u16(6), lookups = t.u16(8);
    // The features of Latin text: those of the default language of the
    // Latin script, else of the default script; every feature without either.
    std::vector<char> latin(t.u16(features), 0);
    // Once set it ends both loops, so "DFLT" is tried only when "latn" gave no default language.
    bool found = false;
    for (const char* tag : {"latn", "DFLT"})
        for (unsigned r = 0, n = t.u16(scripts); !found && r < n; r++)
        {
            unsigned long rec = scripts + 2 + 6 * r;
            // memcmp reads the raw bytes without the checks of u16, so the whole record must be
            // inside the table first.
            if (rec + 6 > t.n || memcmp(t.b + rec, tag, 4))
                continue;
            unsigned long script = scripts + t.u16(rec + 4);
            if (!t.u16(script))
                continue;
            unsigned long langSys = script + t.u16(script);
            found = true;
            // The format writes 0xFFFF for no required feature. That fails the size test, as the
            // size is itself a 16-bit count and at most 65535.
            unsigned required = t.u16(langSys + 2);
            if (required < latin.size())
                latin[required] = 1;
            for (unsigned i = 0, m = t.u16(langSys + 4); i < m; i++)
                if (t.u16(langSys + 6 + 2 * i) < latin.size())
                    latin[t.u16(langSys + 6 + 2 * i)] = 1;
        }
    // The lookups of those "kern" features, each once, in lookup order.
    std::vector<char> kernLookup(t.u16(lookups), 0);
    for (unsigned f = 0, n = t.u16(features); f < n; f++)
    {
        unsigned long rec = features + 2 + 6 * f;
        if (rec + 6 > t.n || memcmp(t.b + rec, "kern", 4) || (found && !latin[f]))
            continue;
        unsigned long feature = features + t.u16(rec + 4);
        for (unsigned i = 0, m = t.u16(feature + 2); i < m; i++)
        {
            unsigned index = t.u16(feature + 4 + 2 * i);
            // Marking instead of listing keeps a lookup named by two features from being added
            // twice.
            if (index < kernLookup.size())
                kernLookup[index] = 1;
        }
    }
    std::unordered_map<unsigned long, int> sums;
    std::vector<unsigned> wantedList;
    for (unsigned g = 0; g < wanted.size(); g++)
        if (wanted[g])
            wantedList.push_back(g);
    for (unsigned l = 0; l < kernLookup.size(); l++)
    {
        if (!kernLookup[l])
            continue;
        unsigned long lookup = lookups + t.u16(lookups + 2 + 2 * l);
        unsigned type = t.u16(lookup);
        // A new object for each lookup clears what was taken, while sums carries on.
        LookupPairs lp{wanted, wantedList, sums, std::vector<char>(wanted.size(), 0),
                       std::vector<std::vector<unsigned>>(wanted.size())};
        for (unsigned s = 0, n = t.u16(lookup + 4); s < n; s++)
        {
            unsigned long sub = lookup + t.u16(lookup + 6 + 2 * s);
            // An extension subtable points at the real one, 32 bits away.
            if (type == 9 && t.u16(sub) == 1 && t.u16(sub + 2) == 2)
                lp.subtable(t, sub + t.u32(sub + 4));
            else if (type == 2)
                lp.subtable(t, sub);
        }
    }
    for (const auto& [glyphs, value] : sums)
        if (value)
            pairs.push_back({static_cast<unsigned>(glyphs >> 16),
                             static_cast<unsigned>(glyphs & 0xFFFF), value});
    // The map has no useful order. Each pair occurs once in it, so sorting by left and then right
    // glyph gives the same result on every run.
    std::sort(pairs.begin(), pairs.end(),
              [](const TrueTypeKernPair& a, const TrueTypeKernPair& b) {
                  return a.ttkpLeft != b.ttkpLeft ? a.ttkpLeft < b.ttkpLeft
                                                  : a.ttkpRight < b.ttkpRight;
              });
    return pairs;
}
