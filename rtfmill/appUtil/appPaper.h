// Named paper sizes, a parser for size texts, and length units in twips.
#pragma once

#define UNITtyCM 1
#define UNITtyINCH 2
#define UNITtyPOINTS 3
#define UNITtyPICAS 4
#define UNITtyMM 5

struct PaperSize
{
    const char* name;
    const char* label;
    int wide;
    int high;
};

#define PAPER_SIZE_COUNT 6
extern const PaperSize paperSizeTable[PAPER_SIZE_COUNT];

int appPaperSizeFromString(int* sizeIndex, int* wide, int* high, int defaultUnit, const char* text);
int appUnitFromString(const char* unit);
double appUnitToTwips(double value, int unitInt);
