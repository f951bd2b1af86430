// Bob Jenkins' minimal perfect hash construction: every key gets (a, b) from
// one hash; tab[b] is chosen per group of keys with equal b so that
// a ^ scramble[tab[b]] is distinct for all keys and below the key count.
#include "appUtil/appLog.h"
#include "appUtil/utilJenkinsHash.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#define SCRAMBLE_LEN 65536
// From this blen on, the tab values stay below 256, so the generated source can hold them in bytes
// and needs just the first 256 scramble entries.
#define USE_SCRAMBLE 4096
// After each run of this many clashing salts, the search widens a or b instead of relying on luck
// alone.
#define RETRY_SALTS 2048

namespace
{
// Rounds up: 5 gives 3 and 8 gives 3, while 0 and 1 both give 0. For a power of two it is the
// exact number of bits.
int log2of(long n)
{
    int l = 0;
    while ((1L << l) < n)
        l++;
    return l;
}

// Each step can be undone within nbits bits, so the numbers below 2^nbits come out as the same
// numbers in another order, and 0 stays 0. Higher bits of x are masked away in the first step, so
// larger inputs repeat the sequence: with nbits 3, x = 9 gives the same result as x = 1.
UtilUint32 permute(UtilUint32 x, int nbits)
{
    UtilUint32 mask = nbits >= 32 ? 0xffffffffu : (1u << nbits) - 1;
    int const2 = 1 + nbits / 2, const3 = 1 + nbits / 3, const4 = 1 + nbits / 4,
              const5 = 1 + nbits / 5;
    for (int i = 0; i < 20; i++)
    {
        x = (x + (x << const2)) & mask;
        x = x ^ (x >> const3);
        x = (x + (x << const4)) & mask;
        x = x ^ (x >> const5);
    }
    return x;
}

// Picks the first table sizes; the caller enlarges them when they prove too small. As smax is a
// power of two, both sizes are too, which the masks in hashKey need. A fuller table gets larger
// sizes: with smax 1024, 530 keys are under 0.52 * 1024 = 532.48 and get 128 for both, while 1000
// keys get 256.
void initialSizes(long n, long smax, long* alen, long* blen)
{
    int L = log2of(smax);
    if (L <= 8)
        *alen = *blen = smax / 2;
    else if (L <= 13)
        *alen = *blen = n <= 0.52 * smax ? smax / 8 : smax / 4;
    else if (L <= 17)
    {
        *alen = n <= 0.625 * smax ? smax / 8 : n <= 0.75 * smax ? smax / 4 : smax / 2;
        *blen = smax / 4;
    }
    else if (L == 18)
    {
        *alen = smax / 8;
        *blen = n <= 0.625 * smax ? smax / 4 : smax / 2;
    }
    else if (L <= 20)
    {
        if (n <= 0.625 * smax)
        {
            *alen = smax / 8;
            *blen = smax / 4;
        }
        else
            *alen = *blen = smax / 2;
    }
    else
        *alen = *blen = smax / 2;
}

// The text belongs to the caller and must outlive the key. It is read by length, so it needs no
// closing zero here.
struct Key
{
    const char* text;
    UtilUint32 length;
    UtilUint32 a, b;
};

// Computes a and b from the salt and the two table sizes in ph, so it must run again for every key
// whenever one of those changes. The generated function repeats the same arithmetic and has to be
// changed along with it.
void hashKey(Key* key, const UtilPerfectHash* ph)
{
    const unsigned char* k = reinterpret_cast<const unsigned char*>(key->text);
    int la = log2of(ph->phAlen), lb = log2of(ph->phBlen);
    if (la + lb <= 32)
    {
        // One 32-bit value serves both: a takes the top bits and b the low ones, and they don't
        // overlap while la + lb is at most 32. With alen and blen 256, a is val >> 24 and b is val
        // & 255.
        UtilUint32 val = utilJenkinsHash(k, key->length, ph->phInitlev);
        // With alen 1 the shift would be by 32, which is undefined, so that case is answered
        // without it.
        key->a = ph->phAlen <= 1 ? 0 : val >> (32 - la);
        key->b = ph->phBlen < 2 ? 0 : val & (ph->phBlen - 1);
    }
    else
    {
        // When a and b need more than 32 bits together, each comes from a state word of its own.
        // All eight words start from the salt, as in the generated code.
        UtilUint32 state[8];
        for (UtilUint32& s : state)
            s = ph->phInitlev;
        utilJenkinsHash2(k, key->length, state);
        key->a = state[0] & (ph->phAlen - 1);
        key->b = state[1] & (ph->phBlen - 1);
    }
}

// Places the groups (keys of equal b) largest first; a group that finds no free
// value displaces other groups along a breadth-first augmenting path.
class TabBuilder
{
public:
    // The builder keeps references only, so keys and ph must outlive it. The groups are fixed here
    // from each key's b; after a change of blen a new builder is needed.
    TabBuilder(const std::vector<Key>& keys, const UtilPerfectHash* ph)
        : keys_(keys), ph_(ph), groups_(ph->phBlen), occupant_(keys.size(), -1),
          value_(ph->phBlen, -1)
    {
        for (size_t i = 0; i < keys.size(); i++)
            groups_[keys[i].b].push_back(static_cast<int>(i));
        // Raw tab values are written as single bytes when the scramble table is used.
        maxValue_ = ph->phBlen >= USE_SCRAMBLE ? 256 : std::min<long>(ph->phSmax, SCRAMBLE_LEN);
    }

    bool build()
    {
        std::vector<int> order;
        // Groups without keys are left out and keep the value -1.
        for (long b = 0; b < ph_->phBlen; b++)
            if (!groups_[b].empty())
                order.push_back(static_cast<int>(b));
        // Large groups are the hardest to fit, so they go first, while most slots are free. The
        // stable sort keeps equal sizes in order of b, so the same keys give the same table with
        // any standard library.
        std::stable_sort(order.begin(), order.end(), [this](int x, int y)
                         { return groups_[x].size() > groups_[y].size(); });
        for (int b : order)
        {
            if (!augment(b))
            {
                appLog("fail to map group of size %ld for tab size %ld\n",
                       static_cast<long>(groups_[b].size()), ph_->phBlen);
                return false;
            }
        }
        return true;
    }

    // An empty group reads as 0, so that a key outside the list, which may hash to it, still finds
    // a valid scramble index.
    long tabValue(long b) const { return value_[b] < 0 ? 0 : value_[b]; }

private:
    // Keys of one group share b and differ in a, so one value sends them to different slots. Both
    // operands are below smax, and so is the result, but it can still reach or pass the key count:
    // with 5 keys and smax 8, a = 1 and a scramble entry of 6 give 7.
    long position(int key, long value) const
    {
        return keys_[key].a ^ ph_->phScramble[value];
    }

    // The one group the placement collides with: -1 none, -2 several or a slot
    // out of range.
    int conflictOf(int b, long value) const
    {
        // A slot the group holds itself counts as free, because the group leaves it when it moves.
        int other = -1;
        std::vector<long> mine;
        for (int key : groups_[b])
        {
            long pos = position(key, value);
            if (pos >= static_cast<long>(keys_.size()))
                return -2;
            if (std::find(mine.begin(), mine.end(), pos) != mine.end())
                return -2;
            mine.push_back(pos);
            int occ = occupant_[pos];
            if (occ < 0 || occ == b)
                continue;
            // One step of the path can push away a single group, so a value that hits two of them
            // is of no use.
            if (other >= 0 && occ != other)
                return -2;
            other = occ;
        }
        return other;
    }

    // The slots are overwritten without a test, so conflictOf must have returned -1 for this value
    // first.
    void place(int b, long value)
    {
        for (int key : groups_[b])
            occupant_[position(key, value)] = b;
        value_[b] = value;
    }

    void unplace(int b)
    {
        if (value_[b] < 0)
            return;
        // The slots are found through the old value, so that is cleared only after them.
        for (int key : groups_[b])
            occupant_[position(key, value_[b])] = -1;
        value_[b] = -1;
    }

    // An entry of the search queue. The parent is an index into the same vector, -1 for the root,
    // so a path can be followed back from any entry.
    struct Node
    {
        int b;
        int parent;
        long parentValue; // the value the parent takes once this group moves away
    };

    // Moves every group on the path at once: the last node's group to value,
    // each parent to the value it wanted. Undone when the new places collide.
    bool apply(const std::vector<Node>& nodes, int last, long value)
    {
        std::vector<std::pair<int, long>> moves; // group, new value
        long v = value;
        // Walks from the last node back to the root. If root R wants value 7, held by B, and B can
        // go to 9, the moves are B to 9 and then R to 7.
        for (int k = last; k >= 0; k = nodes[k].parent)
        {
            moves.push_back({nodes[k].b, v});
            v = nodes[k].parentValue;
        }
        std::vector<long> old;
        // All groups on the path are lifted before any is set down, so that one can take slots
        // another has just left.
        for (auto& m : moves)
        {
            old.push_back(value_[m.first]);
            unplace(m.first);
        }
        size_t placed = 0;
        for (; placed < moves.size(); placed++)
        {
            // The search tested each step against the table as it stood before the moves, so two
            // groups on the path may now want the same slot.
            if (conflictOf(moves[placed].first, moves[placed].second) != -1)
                break;
            place(moves[placed].first, moves[placed].second);
        }
        if (placed == moves.size())
            return true;
        // First the new places are cleared, then the old ones are filled; mixing the two could
        // wipe a slot just given back. A group that had no value before, such as the root, stays
        // unplaced.
        for (size_t i = 0; i < placed; i++)
            unplace(moves[i].first);
        for (size_t i = 0; i < moves.size(); i++)
            if (old[i] >= 0)
                place(moves[i].first, old[i]);
        return false;
    }

    // Each group enters the queue at most once, so the search ends, and shorter chains of moves
    // are tried before longer ones. On false the table is as it was, because a failed apply
    // restores it.
    bool augment(int root)
    {
        std::vector<Node> nodes = {{root, -1, -1}};
        std::vector<char> visited(ph_->phBlen, 0);
        visited[root] = 1;
        for (size_t q = 0; q < nodes.size(); q++)
        {
            int b = nodes[q].b;
            for (long v = 0; v < maxValue_; v++)
            {
                // The present value would leave the group where it is and free nothing for its
                // parent.
                if (v == value_[b])
                    continue;
                int other = conflictOf(b, v);
                if (other == -2)
                    continue;
                if (other == -1)
                {
                    // A failed move does not end the search: the next value, or another path, may
                    // still fit.
                    if (apply(nodes, static_cast<int>(q), v))
                        return true;
                    continue;
                }
                if (visited[other])
                    continue;
                visited[other] = 1;
                nodes.push_back({other, static_cast<int>(q), v});
            }
        }
        return false;
    }

    const std::vector<Key>& keys_;
    const UtilPerfectHash* ph_;
    std::vector<std::vector<int>> groups_;
    // For each slot, the group that holds it, or -1. There are exactly as many slots as keys,
    // which makes the hash minimal.
    std::vector<int> occupant_;
    std::vector<long> value_;
    // Values from 0 up to this limit are tried. The scramble table repeats after smax entries, so
    // going beyond smax would bring no new places.
    long maxValue_;
};
} // namespace

// The struct must come from utilPerfectHashMake or be all zero. It is zeroed again at the end, so
// a second call does no harm.
void utilPerfectHashClean(UtilPerfectHash* ph)
{
    free(ph->phTab);
    free(ph->phScramble);
    free(ph->phMapBack);
    memset(ph, 0, sizeof *ph);
}

// A key outside the list gets a value too. It can be as high as smax - 1 or equal that of a listed
// key, so the value alone does not show that the key is in the list.
UtilUint32 utilPerfectHashValue(const UtilPerfectHash* ph, const unsigned char* key, int len)
{
    if (ph->phSmax <= 1)
        return 0;
    Key k = {reinterpret_cast<const char*>(key), static_cast<UtilUint32>(len), 0, 0};
    hashKey(&k, ph);
    return k.a ^ ph->phScramble[ph->phTab[k.b]];
}

int utilPerfectHashIndex(const UtilPerfectHash* ph, const unsigned char* key, int len)
{
    UtilUint32 rsl = utilPerfectHashValue(ph, key, len);
    // With 5 keys, smax is 8 and a strange key can give 5 to 7, which lie past the end of
    // phMapBack. One that lands below 5 gets a listed position, so the caller must still compare
    // the key itself.
    if (rsl >= static_cast<UtilUint32>(ph->phKeyCount))
        return -1;
    return ph->phMapBack[rsl];
}

// The struct is zeroed without freeing anything, so one that already holds tables must be cleaned
// first. The keys are only read during the call, and the result keeps no pointer to them.
int utilPerfectHashMake(UtilPerfectHash* ph, const char* const* keyStrings, int keyStringCount)
{
    memset(ph, 0, sizeof *ph);
    if (keyStringCount < 1)
    {
        APP_LOG(keyStringCount);
        return -1;
    }
    long n = keyStringCount;
    ph->phKeyCount = keyStringCount;
    ph->phSmax = 1;
    // The smallest power of two that holds all keys: 5 gives 8, and 8 stays 8.
    while (ph->phSmax < n)
        ph->phSmax <<= 1;
    if (n < 2)
        ph->phAlen = ph->phBlen = 0;
    else
        initialSizes(n, ph->phSmax, &ph->phAlen, &ph->phBlen);
    ph->phScramble = static_cast<UtilUint32*>(malloc(SCRAMBLE_LEN * sizeof(UtilUint32)));
    ph->phMapBack = static_cast<int*>(malloc(n * sizeof(int)));
    if (!ph->phScramble || !ph->phMapBack)
    {
        APP_LOG(ph->phScramble, ph->phMapBack);
        utilPerfectHashClean(ph);
        return -1;
    }
    int L = log2of(ph->phSmax);
    for (UtilUint32 i = 0; i < SCRAMBLE_LEN; i++)
        ph->phScramble[i] = permute(i, L);

    std::vector<Key> keys(n);
    for (long i = 0; i < n; i++)
        keys[i] = {keyStrings[i], static_cast<UtilUint32>(strlen(keyStrings[i])), 0, 0};

    // A single key needs no search: its value is always 0 and its position 0.
    if (n < 2)
    {
        ph->phTab = static_cast<UtilUint32*>(calloc(1, sizeof(UtilUint32)));
        ph->phMapBack[0] = 0;
        return ph->phTab ? 0 : -1;
    }

    long rejected = 0;
    // Each salt gives new a and b for all keys. The loop ends by a return: on success, on a
    // duplicate key, or when the tables can grow no further.
    for (UtilUint32 salt = 1;; salt++)
    {
        ph->phInitlev = salt * 0x9e3779b9u;
        ph->phChecksum = log2of(ph->phAlen) + log2of(ph->phBlen) > 32;
        for (Key& k : keys)
            hashKey(&k, ph);
        // Two keys with equal (a, b) reject the salt, or are duplicates.
        std::vector<std::pair<std::pair<UtilUint32, UtilUint32>, long>> pairs;
        // Sorting brings equal pairs next to each other, so comparing neighbours is enough. The
        // index travels along to find the two keys again.
        for (long i = 0; i < n; i++)
            pairs.push_back({{keys[i].a, keys[i].b}, i});
        std::sort(pairs.begin(), pairs.end());
        long clash = -1;
        for (long i = 1; i < n && clash < 0; i++)
            if (pairs[i].first == pairs[i - 1].first)
                clash = i;
        if (clash >= 0)
        {
            const Key& k1 = keys[pairs[clash].second];
            const Key& k2 = keys[pairs[clash - 1].second];
            // Equal strings clash under every salt, so they are told apart here from a clash that
            // another salt can cure.
            if (k1.length == k2.length && !memcmp(k1.text, k2.text, k1.length))
            {
                appLog("fatal error: Duplicates keys!  %.*s\n", static_cast<int>(k1.length),
                       k1.text);
                utilPerfectHashClean(ph);
                return -1;
            }
            // Two keys show why this is needed: they start with alen and blen 1, so a and b are 0
            // for both under any salt. After 2048 salts alen is already at smax / 2 = 1, so blen
            // becomes 2 and the keys can part.
            if (++rejected % RETRY_SALTS == 0)
            {
                if (ph->phAlen < ph->phSmax / 2)
                    ph->phAlen *= 2;
                else if (ph->phBlen < ph->phSmax)
                    ph->phBlen *= 2;
                else
                {
                    appLog("fatal error: Cannot perfect hash: cannot find distinct (A,B)\n");
                    utilPerfectHashClean(ph);
                    return -1;
                }
            }
            continue;
        }
        // Keeps the salt and doubles blen after each failed build, since more groups means smaller
        // ones that are easier to place.
        for (;;)
        {
            for (Key& k : keys)
                hashKey(&k, ph);
            TabBuilder builder(keys, ph);
            if (builder.build())
            {
                free(ph->phTab);
                ph->phTab = static_cast<UtilUint32*>(malloc(ph->phBlen * sizeof(UtilUint32)));
                if (!ph->phTab)
                {
                    utilPerfectHashClean(ph);
                    return -1;
                }
                for (long b = 0; b < ph->phBlen; b++)
                    ph->phTab[b] = static_cast<UtilUint32>(builder.tabValue(b));
                for (long i = 0; i < n; i++)
                    ph->phMapBack[i] = -1;
                // The keys take n different slots below n, so in the end each -1 has been replaced
                // by a key position.
                for (long i = 0; i < n; i++)
                    ph->phMapBack[keys[i].a ^ ph->phScramble[ph->phTab[keys[i].b]]] =
                        static_cast<int>(i);
                return 0;
            }
            if (ph->phBlen >= ph->phSmax)
            {
                // Never ends the process: the caller falls back to a search.
                appLog("fatal error: Cannot perfect hash: cannot build tab[]\n");
                utilPerfectHashClean(ph);
                return -1;
            }
            ph->phBlen *= 2;
            // Doubling blen changes b, which may bring back equal (a, b) pairs.
            bool distinct = true;
            for (Key& k : keys)
                hashKey(&k, ph);
            std::vector<std::pair<UtilUint32, UtilUint32>> ab;
            for (const Key& k : keys)
                ab.push_back({k.a, k.b});
            std::sort(ab.begin(), ab.end());
            for (size_t i = 1; i < ab.size(); i++)
                if (ab[i] == ab[i - 1])
                    distinct = false;
            // Leaves only the inner loop: the next salt is tried, and the larger blen is kept.
            if (!distinct)
                break;
        }
    }
}

// The hash is made before the file is opened, so keys that cannot be hashed leave an existing
// output file untouched.
int utilPerfectHashGenerate(const char* const* keys, int keyStringCount, const char* cOutput,
                            const char* extraInclude, const char* hashName, const char* indexName)
{
    UtilPerfectHash ph;
    if (utilPerfectHashMake(&ph, keys, keyStringCount))
    {
        APP_LOG(keyStringCount, keys);
        return -1;
    }
    FILE* f = fopen(cOutput, "w");
    if (!f)
    {
        APP_LOG(cOutput, f);
        utilPerfectHashClean(&ph);
        return -1;
    }
    long n = keyStringCount;
    fprintf(f, "#   include %s\n\n", "<appUtilConfig.h>");
    fprintf(f, "#   include %s\n\n", "<utilJenkinsHash.h>");
    // The text is written as it stands, so it must bring its own quotes or angle brackets.
    if (extraInclude)
        fprintf(f, "#   include %s\n\n", extraInclude);
    fprintf(f, "#   define ub4 UtilUint32\n#   define ub2 UtilUint16\n#   define ub1 unsigned char\n\n");
    fprintf(f, "#   define CHECKSTATE 8\n\n");
    fprintf(f, "/* smax= %ld, blen= %ld */\n\n", ph.phSmax, ph.phBlen);
    if (ph.phBlen >= USE_SCRAMBLE)
    {
        fprintf(f, "/* A way to make the 1-byte values in tab bigger */\n");
        // Scramble entries are below smax, so up to 65536 they fit in 16 bits.
        if (ph.phSmax < 65537)
        {
            fprintf(f, "static ub2 scramble[] = {\n");
            for (int i = 0; i < 32; i++)
            {
                for (int j = 0; j < 8; j++)
                    fprintf(f, "0x%.4lx, ", static_cast<unsigned long>(ph.phScramble[8 * i + j]));
                fprintf(f, "\n");
            }
        }
        else
        {
            fprintf(f, "static ub4 scramble[] = {\n");
            for (int i = 0; i < 64; i++)
            {
                for (int j = 0; j < 4; j++)
                    fprintf(f, "0x%.8lx, ", static_cast<unsigned long>(ph.phScramble[4 * i + j]));
                fprintf(f, "\n");
            }
        }
        fprintf(f, "};\n\n");
    }
    if (ph.phBlen > 0)
    {
        // Bytes are enough in two cases: the scrambled values themselves are below 256, or tab
        // holds scramble indexes, which are limited to 256 values at this blen.
        bool bytes = ph.phSmax <= 256 || ph.phBlen >= USE_SCRAMBLE;
        unsigned long mask = bytes ? 255 : 65535;
        fprintf(f, "/* small adjustments to _a_ to make values distinct */\n");
        fprintf(f, "static const %s tab[] = {\n", bytes ? "ub1" : "ub2");
        int perLine = ph.phBlen <= 1024 ? 16 : ph.phBlen < USE_SCRAMBLE ? 8 : 16;
        for (long b = 0; b < ph.phBlen; b++)
        {
            // For a small blen the scrambled value itself is written, so the generated function
            // needs no scramble table. From USE_SCRAMBLE on the index is written, and the lookup
            // goes through scramble[].
            unsigned long v = ph.phBlen >= USE_SCRAMBLE ? ph.phTab[b] : ph.phScramble[ph.phTab[b]];
            v &= mask;
            if (ph.phBlen < 16)
                fprintf(f, "%3ld,\n", v);
            else
            {
                fprintf(f, "%ld,", v);
                if ((b + 1) % perLine == 0 || b + 1 == ph.phBlen)
                    fprintf(f, "\n");
            }
        }
        fprintf(f, "};\n\n");
    }
    if (indexName)
    {
        fprintf(f, "/* map back array */\n\n");
        fprintf(f, "static int mapBack[]=\n    {\n");
        // The array has one entry for each hash value, and the generated index function takes its
        // range check from the size of the array.
        for (long h = 0; h < n; h++)
        {
            int k = ph.phMapBack[h];
            if (k >= 0)
                fprintf(f, "    %4ldL,\t/* %5d: \"%s\" */\n", static_cast<long>(k),
                        static_cast<int>(h), keys[k]);
            else
                fprintf(f, "    -1L,\n");
        }
        fprintf(f, "    };\n\n");
    }
    fprintf(f, "/* The hash function */\n\n");
    fprintf(f, "unsigned long %s(const unsigned char * key, int len )\n{\n", hashName);
    fprintf(f, "    const ub4 initlev= 0x%lx;\n", static_cast<unsigned long>(ph.phInitlev));
    fprintf(f, "    ub4 rsl= 0;\n");
    if (ph.phChecksum)
    {
        // 32-bit state words: the hash mixes 32-bit quantities on every platform.
        fprintf(f, "    ub4 state[CHECKSTATE];\n    ub4 i;\n\n");
        fprintf(f, "    for (i=0; i<CHECKSTATE; ++i) state[i]=initlev;\n\n");
        fprintf(f, "    utilJenkinsHash2(key, len, state);\n\n");
        // This form can rely on scramble[] being written: a and b need more than 32 bits together
        // only with tables far beyond USE_SCRAMBLE.
        fprintf(f, "    rsl= ((state[0]&0x%lx)^scramble[tab[state[1]&0x%lx]]);\n",
                static_cast<unsigned long>(ph.phAlen - 1), static_cast<unsigned long>(ph.phBlen - 1));
    }
    else
    {
        fprintf(f, "    ub4 val = utilJenkinsHash( key, len, initlev );\n");
        // For a single key no tab[] has been written, and rsl keeps its 0.
        if (ph.phSmax > 1)
        {
            // The same shift as in hashKey: alen 256 has 8 bits, so a is val >> 24.
            int shift = 32 - log2of(ph.phAlen);
            // With one value of a there is nothing to shift in (a shift by 32 is undefined).
            if (ph.phAlen <= 1)
                fprintf(f, "    rsl = (tab[val&0x%lx]);\n", static_cast<unsigned long>(ph.phBlen - 1));
            else if (ph.phBlen < USE_SCRAMBLE)
                fprintf(f, "    rsl = ((val>>%d)^tab[val&0x%lx]);\n", shift,
                        static_cast<unsigned long>(ph.phBlen - 1));
            else
                fprintf(f, "    rsl = ((val>>%d)^scramble[tab[val&0x%lx]]);\n", shift,
                        static_cast<unsigned long>(ph.phBlen - 1));
        }
    }
    fprintf(f, "    return rsl;\n}\n\n");
    if (indexName)
    {
        fprintf(f, "int %s( const unsigned char * key, int len )\n{\n", indexName);
        fprintf(f, "    ub4 rsl= %s( key, len );\n\n", hashName);
        fprintf(f, "    if  ( rsl >= sizeof(mapBack)/sizeof(int) )\n\t{ return -1;\t}\n\n");
        fprintf(f, "    return mapBack[rsl];\n}\n\n");
    }
    int rval = 0;
    // Output is buffered, so a full disk may show only when the rest is flushed here.
    if (fclose(f))
    {
        APP_LOG(cOutput, f);
        rval = -1;
    }
    utilPerfectHashClean(&ph);
    return rval;
}
