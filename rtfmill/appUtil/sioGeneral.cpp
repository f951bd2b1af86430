/*
 * Implements the buffering between callers, who take or put bytes in any amounts, and a layer's
 * functions, which see larger pieces. On input, sisCursor and sisN describe the unread part of the
 * buffer, which the layer fills again when it is empty. On output, sosCursor and sosN describe the
 * filled part, which goes down when there is no more room, on a flush or seek, and on close. Each
 * change must move cursor and count together. Closing a stream also closes the layer's private
 * data and frees the stream.
 */
#include "appUtil/sioGeneral.h"
#include "appUtil/appLog.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>

SioInputStream* sioInputCreate(void* privateData, SIOinReadBytes readBytes,
                               SIOinClosePrivate closePrivate)
{
    SioInputStream* sis = static_cast<SioInputStream*>(malloc(sizeof(SioInputStream)));
    if (!sis)
    {
        // On failure privateData is still the caller's to release.
        APP_LOG(sis);
        return nullptr;
    }
    sis->sisCursor = sis->sisBytes;
    sis->sisN = 0;
    sis->sisPrivate = privateData;
    // Counts what the layer has delivered, including bytes still waiting in the buffer.
    sis->sisBytesRead = 0;
    sis->sisReadBytes = readBytes;
    sis->sisClosePrivate = closePrivate;
    sis->sisError = 0;
    return sis;
}

int sioInputRefill(SioInputStream* sis)
{
    // The inline getter comes here with sisN already at -1; this branch serves a direct call made
    // while bytes are still buffered.
    if (sis->sisN > 0)
    {
        sis->sisN--;
        return *sis->sisCursor++;
    }
    int n = sis->sisReadBytes(sis->sisPrivate, sis->sisBytes, SIOsizBUF);
    if (n <= 0)
    {
        if (n < 0)
            sis->sisError = 1;
        // Undoes the getter's decrement to -1. The end is not remembered, so the next get asks the
        // layer again.
        sis->sisN = 0;
        return -1;
    }
    if (n > SIOsizBUF)
        n = SIOsizBUF;
    sis->sisBytesRead += n;
    sis->sisCursor = sis->sisBytes;
    // One of the n bytes is returned right away, leaving n - 1.
    sis->sisN = n - 1;
    return *sis->sisCursor++;
}

int sioInputUnget(SioInputStream* sis)
{
    // Stepping back works only within the current buffer: at its start there is no earlier byte to
    // return to.
    if (sis->sisN >= SIOsizBUF || sis->sisCursor <= sis->sisBytes)
    {
        APP_LOG(sis->sisN, SIOsizBUF);
        return -1;
    }
    sis->sisN++;
    sis->sisCursor--;
    return 0;
}

// Keeps the newline and always ends the text with a 0 when it returns the buffer. A longer line
// comes in pieces: with size 10, at most 9 characters per call. nullptr means that the input
// ended, or failed, before a first character.
char* sioInputReadLine(char* buffer, int size, SioInputStream* sis)
{
    if (size <= 0)
    {
        APP_LOG(size);
        return nullptr;
    }
    if (size == 1)
    {
        APP_LOG(size);
        buffer[0] = 0;
        return buffer;
    }
    int done = 0;
    while (done < size - 1)
    {
        // Whole runs of the buffered bytes at a time: line readers go through
        // font metrics files of thousands of lines at every start.
        if (sis->sisN > 0)
        {
            int todo = std::min(sis->sisN, size - 1 - done);
            const void* end = memchr(sis->sisCursor, '\n', todo);
            // The 1 added takes the newline along with the line.
            if (end)
                todo = static_cast<int>(static_cast<const unsigned char*>(end) - sis->sisCursor) + 1;
            memcpy(buffer + done, sis->sisCursor, todo);
            sis->sisCursor += todo;
            sis->sisN -= todo;
            done += todo;
            if (end)
                break;
            continue;
        }
        // The buffer is empty: getting one character refills it, and the next round copies from it
        // in bulk.
        int c = sioInputGetCharacter(sis);
        if (c < 0)
        {
            if (done == 0)
                return nullptr;
            break;
        }
        buffer[done++] = static_cast<char>(c);
        if (c == '\n')
            break;
    }
    buffer[done] = 0;
    return buffer;
}

// Gets one character, which refills an empty buffer, then copies whatever else is buffered, and
// repeats. A count below the one asked for means end of input or failure; sisError tells which.
int sioInputReadBytes(SioInputStream* sis, unsigned char* buffer, int count)
{
    int done = 0;
    while (done < count)
    {
        int c = sioInputGetCharacter(sis);
        if (c < 0)
            break;
        buffer[done++] = static_cast<unsigned char>(c);
        int todo = count - done;
        if (todo > sis->sisN)
            todo = sis->sisN;
        if (todo > 0)
        {
            memcpy(buffer + done, sis->sisCursor, todo);
            sis->sisCursor += todo;
            sis->sisN -= todo;
            done += todo;
        }
    }
    return done;
}

int sioInputClose(SioInputStream* sis)
{
    // Only the layer's close decides the result; an earlier read failure has to be looked up in
    // sisError before the stream is freed.
    int rval = sis->sisClosePrivate ? sis->sisClosePrivate(sis->sisPrivate) : 0;
    free(sis);
    return rval;
}

SioOutputStream* sioOutputCreate(void* privateData, SIOoutWriteBytes writeBytes,
                                 SIOoutSeekPrivate seekPrivate, SIOoutClosePrivate closePrivate)
{
    SioOutputStream* sos = static_cast<SioOutputStream*>(malloc(sizeof(SioOutputStream)));
    if (!sos)
    {
        APP_LOG(sos);
        return nullptr;
    }
    sos->sosCursor = sos->sosBytes;
    sos->sosN = 0;
    sos->sosPrivate = privateData;
    sos->sosWriteBytes = writeBytes;
    sos->sosSeekPrivate = seekPrivate;
    sos->sosClosePrivate = closePrivate;
    sos->sosError = 0;
    return sos;
}

// Hands count bytes to the layer, repeating on partial writes.
static int sioWriteAll(SioOutputStream* sos, const unsigned char* bytes, int count)
{
    int done = 0;
    while (done < count)
    {
        // If the layer takes 600 of 1000 bytes, the next call offers the remaining 400. A result
        // of 0 counts as failure, since repeating it might never end.
        int n = sos->sosWriteBytes(sos->sosPrivate, bytes + done, count - done);
        if (n <= 0)
        {
            APP_LOG(n, done);
            APP_LOG(sos->sosN);
            return -1;
        }
        done += n;
    }
    return 0;
}

int sioOutputFlush(SioOutputStream* sos)
{
    if (sos->sosN > 0 && sioWriteAll(sos, sos->sosBytes, sos->sosN))
        return -1;
    // The buffer is marked empty only after all of it has gone down.
    sos->sosN = 0;
    sos->sosCursor = sos->sosBytes;
    return 0;
}

int sioOutputSeek(SioOutputStream* sos, long pos)
{
    // Buffered bytes belong at the old position, so they must go down before the layer moves.
    if (sioOutputFlush(sos))
    {
        APP_LOG(pos);
        return -1;
    }
    if (!sos->sosSeekPrivate || sos->sosSeekPrivate(sos->sosPrivate, pos))
    {
        APP_LOG(sos->sosPrivate, pos);
        return -1;
    }
    return 0;
}

int sioOutputPutString(const char* s, SioOutputStream* sos)
{
    // The short pieces of a page's text byte by byte into the buffer, while
    // it has room for them.
    int put = 0;
    // With 1020 bytes buffered, room is 4 and the rest of a longer string takes the general path
    // below. The limit also keeps the loop within the buffer.
    const int room = std::min(SIOsizBUF - sos->sosN, 16);
    while (s[put] && put < room)
    {
        sos->sosCursor[put] = static_cast<unsigned char>(s[put]);
        put++;
    }
    sos->sosCursor += put;
    sos->sosN += put;
    s += put;
    if (!*s)
        return 0;
    int length = static_cast<int>(strlen(s));
    if (sioOutputWriteBytes(sos, reinterpret_cast<const unsigned char*>(s), length) != length)
    {
        APP_LOG(sos->sosN);
        return -1;
    }
    return 0;
}

int sioOutputPutInteger(int v, SioOutputStream* sos)
{
    // An int takes at most 11 characters: written in place when they fit.
    const int most = 11;
    // The longest case is -2147483648, 11 characters. to_chars adds no terminating 0, so no
    // twelfth byte is needed.
    if (SIOsizBUF - sos->sosN >= most)
    {
        char* at = reinterpret_cast<char*>(sos->sosCursor);
        const int n = static_cast<int>(std::to_chars(at, at + most, v).ptr - at);
        sos->sosCursor += n;
        sos->sosN += n;
        return n;
    }
    char digits[most];
    const int n = static_cast<int>(std::to_chars(digits, digits + most, v).ptr - digits);
    return sioOutputWriteBytes(sos, reinterpret_cast<const unsigned char*>(digits), n) == n ? n
                                                                                          : -1;
}

int sioOutputWriteBytes(SioOutputStream* sos, const unsigned char* bytes, int count)
{
    if (count <= 0)
        return count < 0 ? -1 : 0;
    int room = SIOsizBUF - sos->sosN;
    // What does not fit goes to the lower level in one call once the buffer
    // is full, or at once when it is empty and the block larger than it.
    int first = sos->sosN == 0 && count > SIOsizBUF ? 0 : count < room ? count : room;
    memcpy(sos->sosCursor, bytes, first);
    sos->sosCursor += first;
    sos->sosN += first;
    if (first == count)
        return count;
    if (sioOutputFlush(sos))
    {
        APP_LOG(sos->sosN);
        sos->sosError = 1;
        return -1;
    }
    int done = first;
    // The buffer has just been flushed, so sending a large remainder past it keeps the bytes in
    // order.
    if (count - done >= SIOsizBUF)
    {
        if (sioWriteAll(sos, bytes + done, count - done))
        {
            sos->sosError = 1;
            return -1;
        }
        return count;
    }
    memcpy(sos->sosCursor, bytes + done, count - done);
    sos->sosCursor += count - done;
    sos->sosN += count - done;
    return count;
}

int sioOutputClose(SioOutputStream* sos)
{
    // A loss recorded earlier makes the close fail even if everything now succeeds, so a caller
    // may put bytes unchecked and test only here.
    int rval = sos->sosError ? -1 : 0;
    if (sioOutputFlush(sos))
    {
        APP_LOG(sos->sosN);
        rval = -1;
    }
    // Runs even after a failed flush, because the layer's resources have to be released in either
    // case.
    if (sos->sosClosePrivate && sos->sosClosePrivate(sos->sosPrivate))
    {
        APP_LOG(sos->sosPrivate);
        rval = -1;
    }
    free(sos);
    return rval;
}
