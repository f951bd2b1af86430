#include "appUtil/sioFileio.h"
#include "appUtil/appLog.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace
{
int sioInFileRead(void* voidf, unsigned char* buffer, int max)
{
    FILE* f = static_cast<FILE*>(voidf);
    size_t n = fread(buffer, 1, max, f);
    if (n == 0 && ferror(f))
        return -1;
    return static_cast<int>(n);
}

int sioFileClose(void* voidf)
{
    return fclose(static_cast<FILE*>(voidf)) ? -1 : 0;
}

int sioOutFileWrite(void* voidf, const unsigned char* bytes, int count)
{
    size_t n = fwrite(bytes, 1, count, static_cast<FILE*>(voidf));
    return n == 0 ? -1 : static_cast<int>(n);
}

int sioOutFileSeek(void* voidf, long position)
{
    return fseek(static_cast<FILE*>(voidf), position, SEEK_SET) ? -1 : 0;
}

int sioOutStdoutWrite(void*, const unsigned char* bytes, int count)
{
    for (;;)
    {
        ssize_t n = write(1, bytes, count);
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
    return 0;
}
} // namespace

SioInputStream* sioFileInputCreate(const char* fileName)
{
    FILE* f = fopen(fileName, "rb");
    if (!f)
        return nullptr;
    // Fonts and documents are read whole: a few large reads rather than one
    // per page of the file.
    setvbuf(f, nullptr, _IOFBF, 64 * 1024);
    SioInputStream* sis = sioInputCreate(f, sioInFileRead, sioFileClose);
    if (!sis)
        fclose(f);
    return sis;
}

SioOutputStream* sioFileOutputCreate(const char* fileName)
{
    FILE* f = fopen(fileName, "wb");
    if (!f)
        return nullptr;
    SioOutputStream* sos = sioOutputCreate(f, sioOutFileWrite, sioOutFileSeek, sioFileClose);
    if (!sos)
        fclose(f);
    return sos;
}

SioOutputStream* sioStdoutCreate()
{
    return sioOutputCreate(nullptr, sioOutStdoutWrite, sioOutStdoutSeek, sioStdoutClose);
}
