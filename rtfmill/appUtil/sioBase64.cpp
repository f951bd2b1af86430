/*
 * Converts between raw bytes and base64 text through filters layered on another stream. The
 * reading side pulls letters from the lower stream four at a time, turns them into up to three
 * bytes and keeps whatever the caller's buffer cannot take yet. The writing side collects bytes in
 * threes and emits four letters per group, so the last one or two bytes appear only at close. Each
 * close callback frees its own state but leaves the lower stream open for its owner.
 */
#include "appUtil/appLog.h"
#include "appUtil/sioFilters.h"

#include <cstdlib>
#include <cstring>

static const char base64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Maps a character code to its 6-bit value, or to 255 outside the alphabet. The table is filled on
// the first call; code 0 is no base64 letter, so table[0] then holds 255 and later calls skip the
// fill.
const int* utilBase64DecodeTable()
{
    static int table[256];
    if (table[0] == 0)
    {
        for (int i = 0; i < 256; i++)
            table[i] = 255;
        for (int i = 0; i < 64; i++)
            table[static_cast<unsigned char>(base64Alphabet[i])] = i;
    }
    return table;
}

namespace
{
struct Base64InputStream
{
    SioInputStream* bisLower;
    // Decoded bytes not yet handed out; the first bisKeptCount entries are valid.
    unsigned char bisKept[3];
    int bisKeptCount;
    int bisEnded;
};

// Fills the buffer from kept bytes, decoding another group while they cannot satisfy n. Returns
// fewer than n bytes once the data ends, and -1 for a character outside the alphabet.
int base64Read(void* voidbis, unsigned char* buffer, int n)
{
    Base64InputStream* bis = static_cast<Base64InputStream*>(voidbis);
    const int* table = utilBase64DecodeTable();
    int done = 0;
    while (!bis->bisEnded && bis->bisKeptCount + done < n)
    {
        memcpy(buffer + done, bis->bisKept, bis->bisKeptCount);
        done += bis->bisKeptCount;
        bis->bisKeptCount = 0;

        int letters[4];
        int count = 0;
        while (count < 4)
        {
            int c = sioInputGetCharacter(bis->bisLower);
            if (c < 0 || c == '=')
                break;
            if (c == '-')
            {
                // A '-' marks the start of whatever follows the data, so it goes back for the next
                // reader of the lower stream.
                if (count < 4)
                    sioInputUnget(bis->bisLower);
                break;
            }
            // Line ends and blanks between groups are skipped.
            if (count == 0 && (c == '\r' || c == '\n' || c == ' ' || c == '\t'))
                continue;
            letters[count++] = c;
        }
        if (count == 0)
        {
            bis->bisEnded = 1;
            break;
        }
        // One letter carries 6 bits, too few for a byte, so decoding stops and only the earlier
        // bytes are returned.
        if (count == 1)
        {
            APP_LOG(count);
            bis->bisEnded = 1;
            break;
        }
        int d[4] = {0, 0, 0, 0};
        for (int i = 0; i < count; i++)
        {
            d[i] = table[letters[i]];
            if (d[i] > 63)
            {
                APP_LOG(d[i]);
                bis->bisEnded = 1;
                return -1;
            }
        }
        // For "TWFu" the values 19, 22, 5, 46 give the bytes 77, 97, 110.
        bis->bisKept[0] = static_cast<unsigned char>((d[0] << 2) | (d[1] >> 4));
        bis->bisKept[1] = static_cast<unsigned char>((d[1] << 4) | (d[2] >> 2));
        bis->bisKept[2] = static_cast<unsigned char>((d[2] << 6) | d[3]);
        // A short group yields one byte fewer than its letters: "QUI=" has three letters, hence
        // two bytes.
        bis->bisKeptCount = count - 1;
        if (count < 4)
            bis->bisEnded = 1;
    }
    // With n = 4 and two full groups, three bytes are already copied, one is given here and two
    // move to the front for the next call.
    int give = bis->bisKeptCount < n - done ? bis->bisKeptCount : n - done;
    memcpy(buffer + done, bis->bisKept, give);
    done += give;
    memmove(bis->bisKept, bis->bisKept + give, bis->bisKeptCount - give);
    bis->bisKeptCount -= give;
    return done;
}

// Drains the rest of the encoded text, such as a second '=' or bytes never asked for, stopping
// before a '-' or at the end.
int base64InputClose(void* voidbis)
{
    Base64InputStream* bis = static_cast<Base64InputStream*>(voidbis);
    for (;;)
    {
        int c = sioInputGetCharacter(bis->bisLower);
        if (c < 0)
            break;
        if (c == '-')
        {
            sioInputUnget(bis->bisLower);
            break;
        }
    }
    free(bis);
    return 0;
}

struct Base64OutputStream
{
    SioOutputStream* bosLower;
    unsigned char bosPending[3];
    int bosCount;
    int bosColumn;
};

// Reads three bytes from in whatever the value of letters, so a partial group must come
// zero-filled. Breaking before a group, after 18 of them, avoids an empty line when the data ends
// at column 72.
void base64PutGroup(Base64OutputStream* bos, const unsigned char* in, int letters)
{
    if (bos->bosColumn >= 72)
    {
        sioOutputPutCharacter('\r', bos->bosLower);
        sioOutputPutCharacter('\n', bos->bosLower);
        bos->bosColumn = 0;
    }
    unsigned v = (in[0] << 16) | (in[1] << 8) | in[2];
    for (int i = 0; i < letters; i++)
        sioOutputPutCharacter(base64Alphabet[(v >> (18 - 6 * i)) & 63], bos->bosLower);
    for (int i = letters; i < 4; i++)
        sioOutputPutCharacter('=', bos->bosLower);
    bos->bosColumn += 4;
}

int base64Write(void* voidbos, const unsigned char* bytes, int count)
{
    Base64OutputStream* bos = static_cast<Base64OutputStream*>(voidbos);
    for (int i = 0; i < count; i++)
    {
        bos->bosPending[bos->bosCount++] = bytes[i];
        if (bos->bosCount == 3)
        {
            base64PutGroup(bos, bos->bosPending, 4);
            bos->bosCount = 0;
        }
    }
    return bos->bosLower->sosError ? -1 : count;
}

int base64OutputClose(void* voidbos)
{
    Base64OutputStream* bos = static_cast<Base64OutputStream*>(voidbos);
    int rval = 0;
    if (bos->bosCount > 2)
    {
        APP_LOG(bos->bosCount);
        rval = -1;
    }
    else if (bos->bosCount > 0)
    {
        unsigned char group[3] = {0, 0, 0};
        memcpy(group, bos->bosPending, bos->bosCount);
        // One leftover byte needs two letters and two '='; two bytes need three letters and one
        // '='.
        base64PutGroup(bos, group, bos->bosCount + 1);
    }
    sioOutputPutCharacter('\r', bos->bosLower);
    sioOutputPutCharacter('\n', bos->bosLower);
    if (bos->bosLower->sosError)
        rval = -1;
    free(bos);
    return rval;
}
} // namespace

SioInputStream* sioBase64InputCreate(SioInputStream* lower)
{
    Base64InputStream* bis = static_cast<Base64InputStream*>(calloc(1, sizeof(Base64InputStream)));
    if (!bis)
    {
        APP_LOG(bis);
        return nullptr;
    }
    // calloc has already zeroed the counters, so reading starts with nothing kept and not ended.
    bis->bisLower = lower;
    SioInputStream* sis = sioInputCreate(bis, base64Read, base64InputClose);
    if (!sis)
        free(bis);
    return sis;
}

SioOutputStream* sioBase64OutputCreate(SioOutputStream* lower)
{
    Base64OutputStream* bos =
        static_cast<Base64OutputStream*>(calloc(1, sizeof(Base64OutputStream)));
    if (!bos)
    {
        APP_LOG(bos);
        return nullptr;
    }
    bos->bosLower = lower;
    // From here base64OutputClose frees bos; only a failed create leaves that to this function.
    SioOutputStream* sos = sioOutputCreate(bos, base64Write, nullptr, base64OutputClose);
    if (!sos)
        free(bos);
    return sos;
}
