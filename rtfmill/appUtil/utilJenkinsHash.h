// Bob Jenkins' hash functions and his minimal perfect-hash generator, which
// writes a lookup for a fixed key list as C source.
#pragma once

#include <cstdint>

typedef uint32_t UtilUint32;
typedef uint16_t UtilUint16;

UtilUint32 utilJenkinsHash(const unsigned char* k, UtilUint32 length, UtilUint32 initval);
void utilJenkinsHash2(const unsigned char* k, UtilUint32 length, UtilUint32* state);

// A minimal perfect hash of a key list, as the generated source computes it.
struct UtilPerfectHash
{
    UtilUint32 phInitlev;
    long phSmax;
    long phAlen;
    long phBlen;
    int phKeyCount;
    int phChecksum;         // a and b from the 256-bit checksum hash
    UtilUint32* phTab;      // blen raw tab values (indexes into the scramble table)
    UtilUint32* phScramble; // 65536 entries
    int* phMapBack;         // hash value to key position, -1 none
};

int utilPerfectHashMake(UtilPerfectHash* ph, const char* const* keys, int keyCount);
void utilPerfectHashClean(UtilPerfectHash* ph);
UtilUint32 utilPerfectHashValue(const UtilPerfectHash* ph, const unsigned char* key, int len);
int utilPerfectHashIndex(const UtilPerfectHash* ph, const unsigned char* key, int len);

// Writes the lookup as C source. 0, or -1 (logged) when the keys cannot be
// hashed or the file cannot be written; the process never ends here.
int utilPerfectHashGenerate(const char* const* keys, int keyStringCount, const char* cOutput,
                            const char* extraInclude, const char* hashName,
                            const char* indexName);
