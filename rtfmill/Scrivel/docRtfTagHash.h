// The control-word lookup that the build generates from the words of
// docRtfPropertyWords, in table order: the row number of a word, or a number
// that names no row (the caller compares the row's word).
#pragma once

unsigned long docRtfTagHash(const unsigned char* key, int len);
int docRtfTagIndex(const unsigned char* key, int len);
