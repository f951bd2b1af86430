/*
 * Encodes bytes written to it as base-85 text on a lower stream. Bytes gather in fours, each full
 * group becomes five characters or a single 'z', and the characters pass through a line breaker.
 * Closing flushes a shorter last group, adds the "~>" end marker and frees the filter state,
 * leaving the lower stream open.
 */
#include "appUtil/appLog.h"
#include "appUtil/sioFilters.h"

#include <cstdlib>

// Returns the number of characters stored, 1 or 5, with no terminating zero. A nonzero force
// suppresses the 'z' shortcut for four zero bytes.
int utilBase85EncodeGroup(char out[5], const unsigned char in[4], int force)
{
    // The cast keeps a first byte of 128 or more from shifting into the sign bit of an int.
    unsigned long v = (static_cast<unsigned long>(in[0]) << 24) | (in[1] << 16) | (in[2] << 8) |
                      in[3];
    if (v == 0 && !force)
    {
        out[0] = 'z';
        return 1;
    }
    // Remainders come lowest digit first, so the array is filled from the end: bytes 0, 0, 0, 1
    // give "!!!!" followed by a double quote.
    for (int i = 4; i >= 0; i--)
    {
        out[i] = static_cast<char>('!' + v % 85);
        v /= 85;
    }
    return 5;
}

namespace
{
struct Base85OutputStream
{
    SioOutputStream* bosLower;
    unsigned char bosPending[4];
    int bosCount;
    int bosColumn;
};

// Counts single characters, so a line break may fall inside a group.
void base85Put(Base85OutputStream* bos, const char* chars, int n)
{
    for (int i = 0; i < n; i++)
    {
        if (bos->bosColumn >= 72)
        {
            sioOutputPutCharacter('\n', bos->bosLower);
            bos->bosColumn = 0;
        }
        sioOutputPutCharacter(chars[i], bos->bosLower);
        bos->bosColumn++;
    }
}

int base85Write(void* voidbos, const unsigned char* bytes, int count)
{
    Base85OutputStream* bos = static_cast<Base85OutputStream*>(voidbos);
    for (int i = 0; i < count; i++)
    {
        bos->bosPending[bos->bosCount++] = bytes[i];
        if (bos->bosCount == 4)
        {
            char chars[5];
            base85Put(bos, chars, utilBase85EncodeGroup(chars, bos->bosPending, 0));
            bos->bosCount = 0;
        }
    }
    return bos->bosLower->sosError ? -1 : count;
}

int base85Close(void* voidbos)
{
    Base85OutputStream* bos = static_cast<Base85OutputStream*>(voidbos);
    int rval = 0;
    if (bos->bosCount > 3)
    {
        APP_LOG(bos->bosCount);
        rval = -1;
    }
    else if (bos->bosCount > 0)
    {
        unsigned char group[4] = {0, 0, 0, 0};
        for (int i = 0; i < bos->bosCount; i++)
            group[i] = bos->bosPending[i];
        char chars[5];
        // Force is needed because bosCount + 1 characters are sent, and 'z' would set only the
        // first. A lone byte 65 is padded with zeros and its first two characters, "5l", are
        // written.
        utilBase85EncodeGroup(chars, group, 1);
        base85Put(bos, chars, bos->bosCount + 1);
    }
    sioOutputPutString("~>\n", bos->bosLower);
    if (bos->bosLower->sosError)
        rval = -1;
    free(bos);
    return rval;
}
} // namespace

SioOutputStream* sioBase85OutputCreate(SioOutputStream* lower)
{
    Base85OutputStream* bos =
        static_cast<Base85OutputStream*>(calloc(1, sizeof(Base85OutputStream)));
    if (!bos)
    {
        APP_LOG(bos);
        return nullptr;
    }
    bos->bosLower = lower;
    SioOutputStream* sos = sioOutputCreate(bos, base85Write, nullptr, base85Close);
    if (!sos)
        free(bos);
    return sos;
}
