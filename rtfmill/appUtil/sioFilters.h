// Stream filters: each reads from or writes to a lower stream, which it never
// closes. Close the filter first, then the lower stream.
#pragma once

#include "appUtil/sioGeneral.h"

SioInputStream* sioBase64InputCreate(SioInputStream* lower);
SioOutputStream* sioBase64OutputCreate(SioOutputStream* lower);
SioOutputStream* sioBase85OutputCreate(SioOutputStream* lower);
SioInputStream* sioBlockedInputCreate(SioInputStream* lower);
SioOutputStream* sioBlockedOutputCreate(SioOutputStream* lower);
SioInputStream* sioHexInputCreate(SioInputStream* lower);
SioOutputStream* sioHexOutputCreate(SioOutputStream* lower, int wide, int finishLine);
SioOutputStream* sioHexOutputCreatePlain(SioOutputStream* lower);
SioInputStream* sioLzwInputCreate(SioInputStream* lower, int codeSize);
SioOutputStream* sioLzwOutputCreate(SioOutputStream* lower, int codeSize);
SioInputStream* sioPfbInputCreate(SioInputStream* lower);
// Deflate in the zlib format; a stream cut short or corrupt is a read failure.
SioInputStream* sioFlateInputCreate(SioInputStream* lower);
SioOutputStream* sioFlateOutputCreate(SioOutputStream* lower);

const int* utilBase64DecodeTable();
const unsigned char* utilHexDecodeTable();
// Turns 4 bytes into ASCII85 characters; the number produced (1 for z).
int utilBase85EncodeGroup(char out[5], const unsigned char in[4], int force);
