// Type 1 fonts in PFB files (segments: 0x80, type, 32-bit little-endian length,
// data) read as PostScript text: binary segments become hexadecimal lines.
#include "appUtil/appLog.h"
#include "appUtil/sioEndian.h"
#include "appUtil/sioFilters.h"

#include <cstdlib>

namespace
{
// bfsKindOfBlock is 0 before the first segment, 1 in text, 2 in binary data and 3 after the end
// mark. bfsColumn counts the hexadecimal digits on the current line, and bfsPending keeps a second
// digit that found no room in the caller's buffer.
struct PfbInputStream
{
    SioInputStream* bfsLower;
    int bfsKindOfBlock;
    unsigned long bfsBytesLeft;
    int bfsColumn;
    int bfsPending;
    int bfsHasPending;
};

int pfbRead(void* voidbfs, unsigned char* buffer, int n)
{
    static const char digits[] = "0123456789ABCDEF";
    PfbInputStream* bfs = static_cast<PfbInputStream*>(voidbfs);
    int done = 0;
    if (bfs->bfsKindOfBlock == 3)
        return 0;
    if (bfs->bfsHasPending && done < n)
    {
        buffer[done++] = static_cast<unsigned char>(bfs->bfsPending);
        bfs->bfsHasPending = 0;
    }
    while (done < n)
    {
        // An empty segment comes straight back here through the continue. Before the first header
        // the end of input is an error, as is a byte other than 0x80.
        if (bfs->bfsKindOfBlock == 0 || bfs->bfsBytesLeft == 0)
        {
            int c = sioInputGetCharacter(bfs->bfsLower);
            if (c < 0 && bfs->bfsKindOfBlock != 0)
                return done; // a file that stops after a segment
            if (c != 0x80)
            {
                APP_LOG_CHAR(c);
                return -1;
            }
            bfs->bfsKindOfBlock = sioInputGetCharacter(bfs->bfsLower);
            if (bfs->bfsKindOfBlock == 1)
            {
                // Text must not continue a line of digits. The loop condition guarantees room for
                // this newline.
                if (bfs->bfsColumn > 0)
                    buffer[done++] = '\n';
                bfs->bfsColumn = 0;
            }
            else if (bfs->bfsKindOfBlock == 2)
                bfs->bfsColumn = 0;
            else if (bfs->bfsKindOfBlock == 3)
                return done;
            else
            {
                APP_LOG(bfs->bfsKindOfBlock);
                return -1;
            }
            bfs->bfsBytesLeft = sioGetUint32LE(bfs->bfsLower);
            continue;
        }
        if (bfs->bfsKindOfBlock == 1)
        {
            int c = sioInputGetCharacter(bfs->bfsLower);
            if (c < 0)
            {
                int todo = c;
                APP_LOG(todo);
                return done;
            }
            bfs->bfsBytesLeft--;
            // Carriage returns are replaced one for one, so a CR LF pair becomes two newlines.
            buffer[done++] = static_cast<unsigned char>(c == '\r' ? '\n' : c);
            continue;
        }
        int c = sioInputGetCharacter(bfs->bfsLower);
        if (c < 0)
            return done;
        bfs->bfsBytesLeft--;
        // The newline is written before the 33rd byte of a run, not after the 32nd, so data that
        // stops at 64 digits gets no break here.
        if (bfs->bfsColumn >= 64)
        {
            buffer[done++] = '\n';
            bfs->bfsColumn = 0;
            // Only the newline fitted. The byte goes back to the lower stream and into the count;
            // with the column already 0, the next call writes it without a second newline.
            if (done >= n)
            {
                bfs->bfsPending = digits[c >> 4];
                bfs->bfsHasPending = 1;
                // the second digit is lost otherwise: keep it by reading again
                sioInputUnget(bfs->bfsLower);
                bfs->bfsBytesLeft++;
                bfs->bfsHasPending = 0;
                return done;
            }
        }
        // The byte 0xA7 becomes A and 7. If only A fits, 7 is delivered first by the next call,
        // yet both digits are counted in the column now.
        buffer[done++] = static_cast<unsigned char>(digits[c >> 4]);
        if (done < n)
            buffer[done++] = static_cast<unsigned char>(digits[c & 15]);
        else
        {
            bfs->bfsPending = digits[c & 15];
            bfs->bfsHasPending = 1;
        }
        bfs->bfsColumn += 2;
    }
    return done;
}

int pfbClose(void* voidbfs)
{
    free(voidbfs);
    return 0;
}
} // namespace

// Nothing is read yet: the zeroed state makes the first pfbRead look for a segment header. The
// lower stream is not closed with this one.
SioInputStream* sioPfbInputCreate(SioInputStream* lower)
{
    PfbInputStream* bfs = static_cast<PfbInputStream*>(calloc(1, sizeof(PfbInputStream)));
    if (!bfs)
    {
        APP_LOG(bfs);
        return nullptr;
    }
    bfs->bfsLower = lower;
    SioInputStream* sis = sioInputCreate(bfs, pfbRead, pfbClose);
    if (!sis)
        free(bfs);
    return sis;
}
