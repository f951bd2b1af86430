// 16- and 32-bit integers in little- and big-endian byte order. Readers do not
// report end of input (a missing byte reads as 0xFF); callers that must notice
// the end test the stream's position or error themselves.
#pragma once

#include "appUtil/sioGeneral.h"
#include <cstdio>

int sioPutInt16LE(int v, SioOutputStream* sos);
int sioPutUint16LE(unsigned v, SioOutputStream* sos);
int sioPutInt16BE(int v, SioOutputStream* sos);
int sioPutInt32LE(long v, SioOutputStream* sos);
int sioPutUint32LE(unsigned long v, SioOutputStream* sos);
int sioPutInt32BE(long v, SioOutputStream* sos);

int sioGetInt16LE(SioInputStream* sis);
int sioGetInt16BE(SioInputStream* sis);
unsigned sioGetUint16LE(SioInputStream* sis);
unsigned sioGetUint16BE(SioInputStream* sis);
long sioGetInt32LE(SioInputStream* sis);
unsigned long sioGetUint32LE(SioInputStream* sis);
long sioGetInt32BE(SioInputStream* sis);

int utilMemGetInt16BE(const unsigned char* p);
unsigned utilMemGetUint16BE(const unsigned char* p);
int utilFileGetInt16LE(FILE* f);
