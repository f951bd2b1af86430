// The lookup that the build generates from testdata/hashKeys.txt.
#pragma once

unsigned long testKeyHash(const unsigned char* key, int len);
int testKeyIndex(const unsigned char* key, int len);
