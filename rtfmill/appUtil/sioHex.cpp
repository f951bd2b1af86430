/*
 * Translates between bytes and hexadecimal text as stream filters. Reading skips blanks and line
 * ends, joins two digits into a byte and stops at the first other character, which stays in the
 * lower stream for its next reader. Writing produces lowercase digits, with optional line breaks
 * tracked by a column that carries over from one write to the next. Neither direction closes the
 * lower stream.
 */
#include "appUtil/appLog.h"
#include "appUtil/sioFilters.h"

#include <cstdlib>

const unsigned char* utilHexDecodeTable()
{
    static unsigned char table[256];
    // Character 0 is not a hex digit, so its entry becomes 255 when the table is filled; a 0 there
    // means that this has not happened yet.
    if (table[0] == 0)
    {
        for (int i = 0; i < 256; i++)
            table[i] = 255;
        for (int i = 0; i < 10; i++)
            table['0' + i] = static_cast<unsigned char>(i);
        for (int i = 0; i < 6; i++)
        {
            table['a' + i] = static_cast<unsigned char>(10 + i);
            table['A' + i] = static_cast<unsigned char>(10 + i);
        }
    }
    return table;
}

namespace
{
// Only space, CR and LF are skipped; a tab is returned like any other character and so ends the
// data.
int hexSkipBlanks(SioInputStream* sis)
{
    int c;
    do
        c = sioInputGetCharacter(sis);
    while (c == ' ' || c == '\r' || c == '\n');
    return c;
}

int hexRead(void* voidsis, unsigned char* buffer, int n)
{
    SioInputStream* lower = static_cast<SioInputStream*>(voidsis);
    const unsigned char* table = utilHexDecodeTable();
    int done = 0;
    while (done < n)
    {
        int c = hexSkipBlanks(lower);
        if (c < 0)
            return done;
        if (table[c] == 255)
        {
            // Put back for whoever reads the lower stream next. A further hexRead meets the same
            // character and again returns 0 bytes, which is end of input.
            sioInputUnget(lower);
            return done;
        }
        int high = table[c];
        c = hexSkipBlanks(lower);
        // A first digit without a second is a failure, even if whole bytes were decoded before it.
        // The test for c < 0 must come first, as c is then no index into the table.
        if (c < 0 || table[c] == 255)
        {
            APP_LOG_CHAR(c);
            return -1;
        }
        // The digits 4 and 1 give 0x41.
        buffer[done++] = static_cast<unsigned char>((high << 4) | table[c]);
    }
    return done;
}

int hexInputClose(void*)
{
    return 0;
}

struct HexOutputStream
{
    SioOutputStream* hosLower;
    int hosWide;
    int hosFinishLine;
    // Digits written on the current line; it advances only when hosWide is above 0.
    int hosColumn;
};

int hexWrite(void* voidhos, const unsigned char* bytes, int count)
{
    static const char digits[] = "0123456789abcdef";
    HexOutputStream* hos = static_cast<HexOutputStream*>(voidhos);
    // The digits and line ends go down in pieces of a buffer's length.
    unsigned char piece[1024];
    int n = 0;
    for (int i = 0; i < count; i++)
    {
        // One byte can add three characters, a line end and two digits. At n = 1021 they still
        // just fit in 1024.
        if (n > static_cast<int>(sizeof piece) - 3)
        {
            sioOutputWriteBytes(hos->hosLower, piece, n);
            n = 0;
        }
        // The break comes before the next byte rather than after a full line, so no line end is
        // left dangling after the last digits. A width of 64 gives 32 bytes a line; an odd width
        // such as 5 breaks after 6 digits.
        if (hos->hosWide > 0 && hos->hosColumn >= hos->hosWide)
        {
            piece[n++] = '\n';
            hos->hosColumn = 0;
        }
        piece[n++] = static_cast<unsigned char>(digits[bytes[i] >> 4]);
        piece[n++] = static_cast<unsigned char>(digits[bytes[i] & 15]);
        if (hos->hosWide > 0)
            hos->hosColumn += 2;
    }
    sioOutputWriteBytes(hos->hosLower, piece, n);
    // The results of the writes above are not tested one by one because a failed one leaves
    // sosError set in the lower stream.
    return hos->hosLower->sosError ? -1 : count;
}

int hexSeek(void* voidhos, long position)
{
    HexOutputStream* hos = static_cast<HexOutputStream*>(voidhos);
    // Line ends would upset the fixed ratio of two characters per byte that the position below
    // relies on.
    if (hos->hosWide > 0)
    {
        APP_LOG(hos->hosWide);
        return -1;
    }
    // Byte 10 is found at character 20, counted from the start of the lower stream.
    return sioOutputSeek(hos->hosLower, 2 * position);
}

int hexOutputClose(void* voidhos)
{
    HexOutputStream* hos = static_cast<HexOutputStream*>(voidhos);
    // A column of 0 means nothing was written, so empty output gets no line end.
    if (hos->hosWide > 0 && hos->hosFinishLine && hos->hosColumn > 0)
        sioOutputPutCharacter('\n', hos->hosLower);
    int rval = hos->hosLower->sosError ? -1 : 0;
    free(hos);
    return rval;
}
} // namespace

SioInputStream* sioHexInputCreate(SioInputStream* lower)
{
    // The lower stream itself serves as the private data, so closing has nothing to release.
    return sioInputCreate(lower, hexRead, hexInputClose);
}

SioOutputStream* sioHexOutputCreate(SioOutputStream* lower, int wide, int finishLine)
{
    HexOutputStream* hos = static_cast<HexOutputStream*>(calloc(1, sizeof(HexOutputStream)));
    if (!hos)
    {
        APP_LOG(hos);
        return nullptr;
    }
    hos->hosLower = lower;
    hos->hosWide = wide;
    hos->hosFinishLine = finishLine;
    SioOutputStream* sos = sioOutputCreate(hos, hexWrite, hexSeek, hexOutputClose);
    if (!sos)
        free(hos);
    return sos;
}

SioOutputStream* sioHexOutputCreatePlain(SioOutputStream* lower)
{
    // Width 0 gives one unbroken run of digits, which also allows seeking if the lower stream
    // does.
    return sioHexOutputCreate(lower, 0, 0);
}
