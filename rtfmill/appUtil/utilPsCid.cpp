// Placeholder until the CID font writer lands: no font can be noted, so
// callers fall back to the faces' own encodings.
#include "appUtil/utilPsCid.h"

struct PsCidFontSet
{
    int unused;
};

PsCidFontSet* psCidFontSetCreate()
{
    return new PsCidFontSet{0};
}

void psCidFontSetFree(PsCidFontSet* set)
{
    delete set;
}

int psCidNoteText(PsCidFontSet*, const char*, int, const char*, int)
{
    return -1;
}

int psCidDefineFonts(PrintingState*, PsCidFontSet*)
{
    return 0;
}

void psCidSelectFont(PrintingState*, const PsCidFontSet*, int, int)
{
}

void psCidShowAt(PrintingState*, PsCidFontSet*, int, const char*, int, int, int)
{
}
