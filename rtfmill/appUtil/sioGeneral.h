// Buffered byte streams. Each stream has a 1024-byte buffer and functions that a
// layer (file, memory buffer, standard output or a filter over another stream)
// supplies. Getting and putting one byte are inline; a function is called only
// when the buffer runs empty or full.
#pragma once

#include <cstdarg>

#define SIOsizBUF 1024

// A read function delivers up to max bytes; 0 means end of input, below 0 a
// failure (which sets the stream's sticky error flag).
typedef int (*SIOinReadBytes)(void* privateData, unsigned char* buffer, int max);
typedef int (*SIOinClosePrivate)(void* privateData);
// A write function writes some of the bytes and returns how many (> 0), or 0
// or less on failure.
typedef int (*SIOoutWriteBytes)(void* privateData, const unsigned char* bytes, int count);
typedef int (*SIOoutSeekPrivate)(void* privateData, long position);
typedef int (*SIOoutClosePrivate)(void* privateData);

struct SioInputStream
{
    unsigned char sisBytes[SIOsizBUF];
    unsigned char* sisCursor;
    int sisN;
    void* sisPrivate;
    int sisBytesRead;
    SIOinReadBytes sisReadBytes;
    SIOinClosePrivate sisClosePrivate;
    int sisError; // set once a read failed; end of input does not set it
};

struct SioOutputStream
{
    unsigned char sosBytes[SIOsizBUF];
    unsigned char* sosCursor;
    int sosN;
    void* sosPrivate;
    SIOoutWriteBytes sosWriteBytes;
    SIOoutSeekPrivate sosSeekPrivate;
    SIOoutClosePrivate sosClosePrivate;
    int sosError; // set once bytes were lost through a failed flush
};

SioInputStream* sioInputCreate(void* privateData, SIOinReadBytes readBytes,
                               SIOinClosePrivate closePrivate);
int sioInputRefill(SioInputStream* sis);
int sioInputUnget(SioInputStream* sis);
char* sioInputReadLine(char* buffer, int size, SioInputStream* sis);
int sioInputReadBytes(SioInputStream* sis, unsigned char* buffer, int count);
int sioInputClose(SioInputStream* sis);

inline int sioInputGetCharacter(SioInputStream* sis)
{
    if (--sis->sisN < 0)
        return sioInputRefill(sis);
    return *sis->sisCursor++;
}

// The bytes read ahead and not taken yet (none when the buffer is empty), for
// a reader that takes a run of them at once with sioInputTake.
inline int sioInputBuffered(const SioInputStream* sis, const unsigned char** bytes)
{
    *bytes = sis->sisCursor;
    return sis->sisN > 0 ? sis->sisN : 0;
}

inline void sioInputTake(SioInputStream* sis, int count)
{
    sis->sisCursor += count;
    sis->sisN -= count;
}

SioOutputStream* sioOutputCreate(void* privateData, SIOoutWriteBytes writeBytes,
                                 SIOoutSeekPrivate seekPrivate, SIOoutClosePrivate closePrivate);
int sioOutputFlush(SioOutputStream* sos);
int sioOutputSeek(SioOutputStream* sos, long position);
int sioOutputPutString(const char* s, SioOutputStream* sos);
// The number in decimal, as %d prints it; the count of characters, or -1 when
// they were lost.
int sioOutputPutInteger(int v, SioOutputStream* sos);
int sioOutputWriteBytes(SioOutputStream* sos, const unsigned char* bytes, int count);
int sioOutputClose(SioOutputStream* sos);
// printf-style formatting; %ld reads a long, %P a pointer. The number of
// characters written, or -1 when a conversion failed or bytes were lost.
int sioOutputPrintf(SioOutputStream* sos, const char* format, ...);
int sioOutputVPrintf(SioOutputStream* sos, const char* format, va_list ap);

// Stores the byte; when the buffer is full it is flushed first, and when that
// fails the byte is lost and the stream's error flag set. 0, or -1 when lost.
inline int sioOutputPutCharacter(int c, SioOutputStream* sos)
{
    if (sos->sosN >= SIOsizBUF && sioOutputFlush(sos))
    {
        sos->sosError = 1;
        return -1;
    }
    *sos->sosCursor++ = static_cast<unsigned char>(c);
    sos->sosN++;
    return 0;
}
