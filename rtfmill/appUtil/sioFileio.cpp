/*
 * Supplies the read, write, seek and close functions that put the buffered streams on top of stdio
 * files or of descriptor 1. A file stream's private data is a BufferedFile, created once the file
 * is open and released by sioFileClose. Standard output needs no private data and bypasses stdio,
 * going straight to write().
 */
#include "appUtil/sioFileio.h"
#include "appUtil/appLog.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace
{
// Fonts and documents are read whole, and PostScript is written in one go: a
// few large reads and writes rather than one per page of the file. stdio
// takes a size only with a buffer of the caller's.
struct BufferedFile
{
    FILE* f;
    char buffer[64 * 1024];
};

// The open file with a large buffer, or nullptr.
BufferedFile* buffered(FILE* f)
{
    // Accepts the result of fopen unchecked, so the create functions test for failure only once.
    if (!f)
        return nullptr;
    BufferedFile* bf = new BufferedFile;
    bf->f = f;
    // setvbuf has to come before any other operation on the file. The buffer must outlive the
    // FILE, which is why both sit in one object.
    setvbuf(f, bf->buffer, _IOFBF, sizeof bf->buffer);
    return bf;
}

int sioInFileRead(void* voidf, unsigned char* buffer, int max)
{
    FILE* f = static_cast<BufferedFile*>(voidf)->f;
    size_t n = fread(buffer, 1, max, f);
    // When an error follows some bytes, those bytes are returned first; -1 is given only when
    // nothing was read.
    if (n == 0 && ferror(f))
        return -1;
    return static_cast<int>(n);
}

int sioFileClose(void* voidf)
{
    BufferedFile* bf = static_cast<BufferedFile*>(voidf);
    // fclose writes out what is still in the buffer, so the delete must come after it, and a
    // failed last write shows up here.
    int res = fclose(bf->f) ? -1 : 0;
    delete bf;
    return res;
}

int sioOutFileWrite(void* voidf, const unsigned char* bytes, int count)
{
    size_t n = fwrite(bytes, 1, count, static_cast<BufferedFile*>(voidf)->f);
    return n == 0 ? -1 : static_cast<int>(n);
}

int sioOutFileSeek(void* voidf, long position)
{
    return fseek(static_cast<BufferedFile*>(voidf)->f, position, SEEK_SET) ? -1 : 0;
}

int sioOutStdoutWrite(void*, const unsigned char* bytes, int count)
{
    for (;;)
    {
        ssize_t n = write(1, bytes, count);
        // A signal arrived before anything was written, so the same bytes are tried again. A
        // partial write returns its count and the stream layer sends the rest.
        if (n < 0 && errno == EINTR)
            continue;
        return n <= 0 ? -1 : static_cast<int>(n);
    }
}

int sioOutStdoutSeek(void*, long pos)
{
    APP_LOG(pos);
    return -1;
}

int sioStdoutClose(void*)
{
    // Descriptor 1 stays open for the rest of the process.
    return 0;
}

SioOutputStream* fileOutputCreate(BufferedFile* bf)
{
    if (!bf)
        return nullptr;
    SioOutputStream* sos = sioOutputCreate(bf, sioOutFileWrite, sioOutFileSeek, sioFileClose);
    // No stream took the file over, so it is closed here.
    if (!sos)
        sioFileClose(bf);
    return sos;
}
} // namespace

SioInputStream* sioFileInputCreate(const char* fileName)
{
    BufferedFile* bf = buffered(fopen(fileName, "rb"));
    if (!bf)
        return nullptr;
    SioInputStream* sis = sioInputCreate(bf, sioInFileRead, sioFileClose);
    if (!sis)
        sioFileClose(bf);
    return sis;
}

SioOutputStream* sioFileOutputCreate(const char* fileName)
{
    return fileOutputCreate(buffered(fopen(fileName, "wb")));
}

SioOutputStream* sioFdOutputCreate(int fd)
{
    FILE* f = fdopen(fd, "wb");
    if (!f)
    {
        close(fd);
        return nullptr;
    }
    return fileOutputCreate(buffered(f));
}

SioOutputStream* sioStdoutCreate()
{
    return sioOutputCreate(nullptr, sioOutStdoutWrite, sioOutStdoutSeek, sioStdoutClose);
}
