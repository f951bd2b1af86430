// The lookup that the build generates from the words of the reader's own
// table (docRtfControlWords.cpp), in table order: the row number of a word, or
// a number that names no row (the caller compares the row's word).
#pragma once

unsigned long docRtfWordHash(const unsigned char* key, int len);
int docRtfWordIndex(const unsigned char* key, int len);
