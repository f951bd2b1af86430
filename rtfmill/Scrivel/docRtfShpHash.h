// The shape property lookup that the build generates from the names of
// docRtfShapePropertyWords, in table order: the row number of a name, or a
// number that names no row (the caller compares the row's name).
#pragma once

unsigned long docRtfShapePropHash(const unsigned char* key, int len);
int docRtfShapePropIndex(const unsigned char* key, int len);
