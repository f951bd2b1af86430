// The table of picture file formats with their readers and writers, and
// reading a picture file by its extension.
#pragma once

#include "bitmap/bitmap.h"

typedef int (*BmWriteFunction)(const char* filename, const unsigned char* buffer,
                               const BitmapLayout* bd, int privateFormat);
// Returns 0 if the layout can be written and nonzero if not.
typedef int (*BmCanWriteFunction)(const BitmapLayout* bd, int privateFormat);
// The reader allocates the buffer, which must suit free(), and reports a private type that has to
// occur in bitmapFileTypeTable for the read to count.
typedef int (*BmReadFunction)(const char* filename, unsigned char** pBuffer, BitmapLayout* bd,
                              int* privateFormat);

// Any of the three functions can be null, so test before calling.
struct BitmapFormat
{
    BmWriteFunction bmfWrite;
    BmCanWriteFunction bmfCanWrite;
    BmReadFunction bmfRead;
    const char* bmfExtension;
    const char* bmfFilePattern;
    const char* bmfIdentifier;
    const char* bmfDescription;
};

struct BitmapFileType
{
    const char* bftDescription;
    const char* bftIdentifier;
    int bftPrivateType;
    int bftFormat;
};

// Both counts must follow the tables: too small does not compile, too large leaves zeroed rows at
// the end.
#define BITMAP_FORMAT_COUNT 18
#define BITMAP_FILE_TYPE_COUNT 31
extern const BitmapFormat bitmapFormatTable[BITMAP_FORMAT_COUNT];
extern const BitmapFileType bitmapFileTypeTable[BITMAP_FILE_TYPE_COUNT];

int bmReadFileByExtension(const char* filename, unsigned char** pBuffer, BitmapLayout* bd,
                          int* fileType);
