// The variable-length-code LZW of the GIF format: codes of code size + 1 up to
// 12 bits, packed least significant bit first, with clear and end codes.
#include "appUtil/appLog.h"
#include "appUtil/sioFilters.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#define LZ_MAX_CODE 4095
#define LZ_BITS 12
// Both markers lie above LZ_MAX_CODE, so neither can be mistaken for a 12-bit code. A walk along
// the prefixes that meets NO_SUCH_CODE fails instead of ending as if it had reached a plain byte.
#define NO_SUCH_CODE 4098
#define FIRST_CODE 4097
// The encoder clears before it holds 4096 entries, so at least half of the slots stay empty and
// the search in lzwWrite ends. The size must stay a power of two, as HT_KEY_MASK wraps the slot
// number.
#define HT_SIZE 8192
#define HT_KEY_MASK 0x1FFF

namespace
{
// Decoder state kept between calls of lzwRead. A code above lisEOFCode stands for the string of
// lisPrefix[code] followed by the byte lisSuffix[code]. Following the prefixes yields that string
// backwards, so it is pushed on lisStack and popped; bytes that do not fit the caller's buffer
// wait there for the next call.
struct LzwInputStream
{
    SioInputStream* lisLower;
    int lisCodeSize;
    int lisClearCode;
    int lisEOFCode;
    // Goes up by one for each code read, and the entry being completed lies two behind it. With
    // code size 2 it starts at 6: the first code makes it 7 and completes nothing, the second
    // makes it 8 and completes entry 6.
    int lisRunningCode;
    int lisRunningBits;
    int lisMaxCode1;
    int lisBitCount;
    uint32_t lisBitBuffer;
    int lisExhausted;
    int lisLastCode;
    int lisStackCount;
    unsigned char lisStack[LZ_MAX_CODE + 1];
    unsigned char lisSuffix[LZ_MAX_CODE + 1];
    int lisPrefix[LZ_MAX_CODE + 1];
};

// Needs lisCodeSize and lisEOFCode to be set. Old suffixes may stay, since an entry counts as
// defined by its prefix alone.
void lzwResetTable(LzwInputStream* lis)
{
    for (int i = 0; i <= LZ_MAX_CODE; i++)
        lis->lisPrefix[i] = NO_SUCH_CODE;
    lis->lisRunningCode = lis->lisEOFCode + 1;
    lis->lisRunningBits = lis->lisCodeSize + 1;
    lis->lisMaxCode1 = 1 << lis->lisRunningBits;
    lis->lisLastCode = NO_SUCH_CODE;
}

// At most 11 bits are held when a byte is added, so the buffer never needs more than 19. Running
// out of input gives -1: the data has to finish with its end code.
int lzwReadCode(LzwInputStream* lis, int* code)
{
    while (lis->lisBitCount < lis->lisRunningBits)
    {
        int byte = sioInputGetCharacter(lis->lisLower);
        if (byte < 0)
        {
            APP_LOG(byte);
            return -1;
        }
        lis->lisBitBuffer |= static_cast<uint32_t>(byte) << lis->lisBitCount;
        lis->lisBitCount += 8;
    }
    *code = static_cast<int>(lis->lisBitBuffer & ((1u << lis->lisRunningBits) - 1));
    lis->lisBitBuffer >>= lis->lisRunningBits;
    lis->lisBitCount -= lis->lisRunningBits;
    // With code size 2 the width starts at 3 and the limit at 8. The third code after a clear
    // takes the running code to 9, so the fourth is read with 4 bits. At 12 bits the width stays
    // as it is.
    if (++lis->lisRunningCode > lis->lisMaxCode1 && lis->lisRunningBits < LZ_BITS)
    {
        lis->lisMaxCode1 <<= 1;
        lis->lisRunningBits++;
    }
    return 0;
}

// The first byte of the string of a code.
int lzwPrefixChar(const LzwInputStream* lis, int code)
{
    int i = 0;
    while (code > lis->lisClearCode && i++ <= LZ_MAX_CODE)
    {
        if (code > LZ_MAX_CODE)
            return NO_SUCH_CODE;
        code = lis->lisPrefix[code];
    }
    return code;
}

// A code is read only when the stack is empty, so no bytes are waiting when the end code sets
// lisExhausted. A result below n, other than -1, means that the end was reached.
int lzwRead(void* voidlis, unsigned char* buffer, int n)
{
    LzwInputStream* lis = static_cast<LzwInputStream*>(voidlis);
    int done = 0;
    if (lis->lisExhausted)
    {
        APP_LOG(lis->lisExhausted);
        return 0;
    }
    while (done < n && lis->lisStackCount > 0)
        buffer[done++] = lis->lisStack[--lis->lisStackCount];

    while (done < n)
    {
        int code;
        if (lzwReadCode(lis, &code))
        {
            APP_LOG_FAIL();
            return -1;
        }
        if (code == lis->lisEOFCode)
        {
            lis->lisExhausted = 1;
            return done;
        }
        if (code == lis->lisClearCode)
        {
            lzwResetTable(lis);
            continue;
        }
        if (code < lis->lisClearCode)
            buffer[done++] = static_cast<unsigned char>(code);
        else
        {
            int crntPrefix;
            if (code > LZ_MAX_CODE)
            {
                APP_LOG(code, LZ_MAX_CODE);
                return -1;
            }
            if (lis->lisPrefix[code] == NO_SUCH_CODE)
            {
                // Only the code being defined may be used before it exists.
                if (code != lis->lisRunningCode - 2 || lis->lisLastCode == NO_SUCH_CODE)
                {
                    APP_LOG_FAIL();
                    return -1;
                }
                // The encoder used the entry it had only just made: the last string plus that
                // string's own first byte. That byte comes out last, so it is pushed first. With
                // code size 2, the codes 4, 1, 6 show it: 6 is not defined yet, the last code is
                // 1, and 6 yields 1 1.
                crntPrefix = lis->lisLastCode;
                int c = lzwPrefixChar(lis, lis->lisLastCode);
                if (c == NO_SUCH_CODE)
                {
                    APP_LOG_FAIL();
                    return -1;
                }
                lis->lisSuffix[lis->lisRunningCode - 2] = static_cast<unsigned char>(c);
                lis->lisStack[lis->lisStackCount++] = static_cast<unsigned char>(c);
            }
            else
                crntPrefix = code;

            int j = 0;
            while (j++ <= LZ_MAX_CODE && crntPrefix > lis->lisClearCode &&
                   crntPrefix <= LZ_MAX_CODE)
            {
                if (lis->lisStackCount >= LZ_MAX_CODE)
                    break;
                lis->lisStack[lis->lisStackCount++] = lis->lisSuffix[crntPrefix];
                crntPrefix = lis->lisPrefix[crntPrefix];
            }
            // Leaving here on a full stack or an overlong chain keeps the push below inside
            // lisStack.
            if (j >= LZ_MAX_CODE - 1 || crntPrefix > LZ_MAX_CODE ||
                lis->lisStackCount >= LZ_MAX_CODE)
            {
                APP_LOG(j, crntPrefix, LZ_MAX_CODE);
                return -1;
            }
            lis->lisStack[lis->lisStackCount++] = static_cast<unsigned char>(crntPrefix);
            while (done < n && lis->lisStackCount > 0)
                buffer[done++] = lis->lisStack[--lis->lisStackCount];
        }
        // The new entry is the last string plus the first byte of the current one: codes 1 and 2
        // at code size 2 give entry 6 the prefix 1 and the suffix 2. Once 4095 is taken nothing is
        // added, and decoding goes on with the full table until a clear code.
        if (lis->lisLastCode != NO_SUCH_CODE && lis->lisRunningCode - 2 <= LZ_MAX_CODE &&
            lis->lisPrefix[lis->lisRunningCode - 2] == NO_SUCH_CODE)
        {
            int slot = lis->lisRunningCode - 2;
            lis->lisPrefix[slot] = lis->lisLastCode;
            int c = lzwPrefixChar(lis, code == slot ? lis->lisLastCode : code);
            if (c == NO_SUCH_CODE)
            {
                APP_LOG_FAIL();
                return -1;
            }
            lis->lisSuffix[slot] = static_cast<unsigned char>(c);
        }
        lis->lisLastCode = code;
    }
    return done;
}

// Decodes and drops what was not read, so that the lower stream is left just behind the end code.
// The lower stream itself is not closed.
int lzwInputClose(void* voidlis)
{
    LzwInputStream* lis = static_cast<LzwInputStream*>(voidlis);
    int rval = 0;
    unsigned char scratch[1024];
    while (!lis->lisExhausted)
    {
        int n = lzwRead(lis, scratch, sizeof scratch);
        if (n < 0)
        {
            APP_LOG_FAIL();
            rval = -1;
            break;
        }
    }
    free(lis);
    return rval;
}

// Encoder state. lsCurrentCode is the code of the longest known string matched so far and is not
// written yet. A used hash slot has the 20-bit key (prefix code and byte) above the 12-bit code of
// that string.
struct LzwOutputStream
{
    uint32_t lsHashTable[HT_SIZE];
    int lsCurrentCode;
    int lsRunningCode;
    int lsRunningBits;
    int lsMaxCode1;
    int lsCodeSize;
    int lsClearCode;
    int lsEOFCode;
    int lsShiftState;
    uint32_t lsShiftBits;
    SioOutputStream* lsLower;
};

void lzwClearHash(LzwOutputStream* ls)
{
    memset(ls->lsHashTable, 0xff, sizeof ls->lsHashTable);
}

// Folds the high bits of the prefix code into the slot number: key 0x12345 gives 0x12345 ^ 0x12 =
// 0x12357, masked to 0x0357.
int lzwHashKey(uint32_t key)
{
    return static_cast<int>(((key >> 12) ^ key) & HT_KEY_MASK);
}

// Up to 7 bits stay behind for the next call. With a code of at most 12 bits on top, lsShiftBits
// holds no more than 19.
int lzwWriteCode(LzwOutputStream* ls, int code)
{
    ls->lsShiftBits |= static_cast<uint32_t>(code) << ls->lsShiftState;
    ls->lsShiftState += ls->lsRunningBits;
    while (ls->lsShiftState >= 8)
    {
        if (sioOutputPutCharacter(ls->lsShiftBits & 0xff, ls->lsLower))
            return -1;
        ls->lsShiftBits >>= 8;
        ls->lsShiftState -= 8;
    }
    return 0;
}

// Extends the current string while the table knows it, and otherwise writes its code and enters
// the longer string. At code size 2, the bytes 1 1 1 write code 1 and make entry 6 for 1 1; the
// third byte then finds 6, which waits in lsCurrentCode for more input or the close.
int lzwWrite(void* voidls, const unsigned char* bytes, int count)
{
    static const int masks[] = {0, 1, 3, 7, 15, 31, 63, 127, 255};
    LzwOutputStream* ls = static_cast<LzwOutputStream*>(voidls);
    int mask = masks[ls->lsCodeSize];
    for (int i = 0; i < count; i++)
    {
        int byte = bytes[i] & mask;
        if (ls->lsCurrentCode == FIRST_CODE)
        {
            ls->lsCurrentCode = byte;
            continue;
        }
        uint32_t key = (static_cast<uint32_t>(ls->lsCurrentCode) << 8) + byte;
        int slot = lzwHashKey(key);
        int found = -1;
        // Linear probing; a miss leaves slot at the free place that the insertion below uses. The
        // empty mark cannot be a real entry, as that would take 4095 both as prefix and as new
        // code.
        while (ls->lsHashTable[slot] != 0xFFFFFFFFu)
        {
            if ((ls->lsHashTable[slot] >> 12) == key)
            {
                found = static_cast<int>(ls->lsHashTable[slot] & 0x0FFF);
                break;
            }
            slot = (slot + 1) & HT_KEY_MASK;
        }
        if (found >= 0)
        {
            ls->lsCurrentCode = found;
            continue;
        }
        if (lzwWriteCode(ls, ls->lsCurrentCode))
        {
            APP_LOG(ls->lsCurrentCode);
            return -1;
        }
        ls->lsCurrentCode = byte;
        if (ls->lsRunningCode >= ls->lsMaxCode1)
        {
            ls->lsRunningBits++;
            ls->lsMaxCode1 = 1 << ls->lsRunningBits;
        }
        // The table is full. The clear code still goes out in 12 bits, and the pair just missed is
        // not entered because both sides start again. The byte in lsCurrentCode survives the clear
        // and begins the next string.
        if (ls->lsRunningBits > LZ_BITS)
        {
            ls->lsRunningBits = LZ_BITS;
            if (lzwWriteCode(ls, ls->lsClearCode))
            {
                APP_LOG(ls->lsCurrentCode);
                return -1;
            }
            ls->lsRunningCode = ls->lsEOFCode + 1;
            ls->lsRunningBits = ls->lsCodeSize + 1;
            ls->lsMaxCode1 = 1 << ls->lsRunningBits;
            lzwClearHash(ls);
        }
        else
        {
            ls->lsHashTable[slot] = (key << 12) | (ls->lsRunningCode & 0x0FFF);
            ls->lsRunningCode++;
        }
    }
    return count;
}

// Without input only the end code follows the clear code. The last byte is filled up with zero
// bits: 1 1 1 at code size 2 gives the codes 4, 1, 6, 5 and the bytes 0x8C 0x0B. The state is
// freed even after a failure.
int lzwOutputClose(void* voidls)
{
    LzwOutputStream* ls = static_cast<LzwOutputStream*>(voidls);
    int rval = 0;
    if (ls->lsCurrentCode != FIRST_CODE && lzwWriteCode(ls, ls->lsCurrentCode))
    {
        APP_LOG(ls->lsCurrentCode);
        rval = -1;
    }
    if (lzwWriteCode(ls, ls->lsEOFCode))
    {
        APP_LOG(ls->lsEOFCode);
        rval = -1;
    }
    while (ls->lsShiftState > 0)
    {
        if (sioOutputPutCharacter(ls->lsShiftBits & 0xff, ls->lsLower))
        {
            APP_LOG_FAIL();
            rval = -1;
            break;
        }
        ls->lsShiftBits >>= 8;
        ls->lsShiftState -= 8;
    }
    free(ls);
    return rval;
}
} // namespace

SioInputStream* sioLzwInputCreate(SioInputStream* lower, int codeSize)
{
    // The first codes are one bit wider than the code size, so 11 is the most that stays within
    // LZ_BITS.
    if (codeSize < 1 || codeSize > 11)
    {
        APP_LOG(codeSize);
        return nullptr;
    }
    LzwInputStream* lis = static_cast<LzwInputStream*>(calloc(1, sizeof(LzwInputStream)));
    if (!lis)
    {
        APP_LOG(lis);
        return nullptr;
    }
    lis->lisLower = lower;
    lis->lisCodeSize = codeSize;
    lis->lisClearCode = 1 << codeSize;
    lis->lisEOFCode = lis->lisClearCode + 1;
    lzwResetTable(lis);
    SioInputStream* sis = sioInputCreate(lis, lzwRead, lzwInputClose);
    if (!sis)
        free(lis);
    return sis;
}

SioOutputStream* sioLzwOutputCreate(SioOutputStream* lower, int codeSize)
{
    // The input consists of bytes, and the masks in lzwWrite go no further than 8 bits.
    if (codeSize < 1 || codeSize > 8)
    {
        APP_LOG(codeSize);
        return nullptr;
    }
    LzwOutputStream* ls = static_cast<LzwOutputStream*>(calloc(1, sizeof(LzwOutputStream)));
    if (!ls)
    {
        APP_LOG(ls);
        return nullptr;
    }
    lzwClearHash(ls);
    ls->lsLower = lower;
    ls->lsCodeSize = codeSize;
    ls->lsClearCode = 1 << codeSize;
    ls->lsEOFCode = ls->lsClearCode + 1;
    ls->lsRunningCode = ls->lsEOFCode + 1;
    ls->lsRunningBits = codeSize + 1;
    ls->lsMaxCode1 = 1 << ls->lsRunningBits;
    ls->lsCurrentCode = FIRST_CODE;
    SioOutputStream* sos = sioOutputCreate(ls, lzwWrite, nullptr, lzwOutputClose);
    if (!sos)
    {
        free(ls);
        return nullptr;
    }
    // The state now belongs to sos, so a failure closes the stream instead of freeing ls directly.
    if (lzwWriteCode(ls, ls->lsClearCode))
    {
        APP_LOG_FAIL();
        sioOutputClose(sos);
        return nullptr;
    }
    return sos;
}
