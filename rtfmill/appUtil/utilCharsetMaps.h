// The byte maps between the code pages and the 8-bit PostScript encodings
// (upper halves through the runtime library's converter, a character the
// target lacks replaced by its plain form): generated at build time by
// tools/charsetMapGen.cpp.
#pragma once

extern const unsigned char utilMap1250to2[256], utilMap2from1250[256];
extern const unsigned char utilMap1251to5[256], utilMap5from1251[256];
extern const unsigned char utilMap1253to7[256], utilMap7from1253[256];
extern const unsigned char utilMap1254to9[256], utilMap9from1254[256];
extern const unsigned char utilMap1257to13[256], utilMap13from1257[256];
extern const unsigned char utilMapMacTo15[256], utilMap15FromMac[256];
extern const unsigned char utilMapMacTo1[256], utilMap1FromMac[256];
