// The kinds of fields: their names in instructions, the words that make them,
// and the passes of field recalculation that compute them.
#include "Scrivel/docFieldKind.h"

#include "Scrivel/docFieldCalculate.h"

#include <cctype>
#include <cstdio>
#include <string>

// The passes that refresh each kind, and the function that does it.
#define TEXT docFieldCalculateTextParticules
// Maps each field kind to its instruction word, its RTF word, the passes that recompute it and the
// function doing so. The kind itself is the index, so the rows must stand in the order of the
// DOCfk constants. docFieldKindFromInstruction searches the labels to get from text to a kind, and
// docFieldKindStr reads them the other way. A row with 0 and a null function belongs to no pass.
const FieldKindInformation fieldKindTable[DOCfk_COUNT] = {
    {"-UNKNOWN", nullptr, 0, nullptr},
    {"HYPERLINK", nullptr, FIELDdoDOC_COMPLETE, docHyperlinkFieldAttributes},
    {"-XE", "xe", 0, nullptr},
    {"-TC", "tc", 0, nullptr},
    {"-TCN", "tcn", 0, nullptr},
    {"-BOOKMARK", nullptr, 0, nullptr},
    {"SECTION", nullptr, FIELDdoDOC_FORMATTED, TEXT},
    {"SECTIONPAGES", nullptr, FIELDdoDOC_FORMATTED, TEXT},
    {"PAGE", nullptr, FIELDdoPAGE_NUMBER, TEXT},
    {"PAGEREF", nullptr, FIELDdoDOC_FORMATTED, TEXT},
    {"NUMPAGES", nullptr, FIELDdoDOC_FORMATTED, TEXT},
    {"REF", nullptr, FIELDdoDOC_COMPLETE, TEXT},
    {"CREATEDATE", nullptr, FIELDdoDOC_INFO, TEXT},
    {"SAVEDATE", nullptr, FIELDdoDOC_INFO, TEXT},
    {"PRINTDATE", nullptr, FIELDdoDOC_INFO, TEXT},
    {"DATE", nullptr, FIELDdoDOC_COMPLETE, TEXT},
    {"TIME", nullptr, FIELDdoDOC_COMPLETE, TEXT},
    {"AUTHOR", nullptr, FIELDdoDOC_INFO, TEXT},
    {"COMMENTS", nullptr, FIELDdoDOC_INFO, TEXT},
    {"DOCCOMM", nullptr, FIELDdoDOC_INFO, TEXT},
    {"KEYWORDS", nullptr, FIELDdoDOC_INFO, TEXT},
    {"SUBJECT", nullptr, FIELDdoDOC_INFO, TEXT},
    {"TITLE", nullptr, FIELDdoDOC_INFO, TEXT},
    {"FILENAME", nullptr, FIELDdoDOC_INFO, TEXT},
    {"SYMBOL", nullptr, FIELDdoDOC_COMPLETE, TEXT},
    {"-CHFTN", nullptr, FIELDdoCHFTN | FIELDdoDOC_COMPLETE, TEXT},
    {"-LISTTEXT", nullptr, FIELDdoLISTTEXT | FIELDdoDOC_COMPLETE, TEXT},
    {"INCLUDEPICTURE", nullptr, FIELDdoDOC_COMPLETE, docIncludePictureFieldParticules},
};
#undef TEXT

int docFieldKindFromInstruction(const std::string& instruction)
{
    size_t i = instruction.find_first_not_of(" \t");
    if (i == std::string::npos)
        return DOCfkUNKNOWN;
    // The word also ends at a backslash or quote, so page\* MERGEFORMAT still yields PAGE. The
    // whole word is compared later, so PAGEREF is not taken for PAGE.
    size_t e = instruction.find_first_of(" \t\\\"", i);
    std::string word = instruction.substr(i, e == std::string::npos ? std::string::npos : e - i);
    // toupper is undefined for negative values other than EOF, hence the cast through unsigned
    // char.
    for (char& c : word)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    // Names with a leading "-" are the engine's own: no instruction names them.
    for (int k = 1; k < DOCfk_COUNT; k++)
        if (fieldKindTable[k].fkiLabel[0] != '-' && word == fieldKindTable[k].fkiLabel)
            return k;
    return DOCfkUNKNOWN;
}

const char* docFieldKindStr(int kind)
{
    // Static so that the text outlives the call; the next call with a kind outside the table
    // overwrites it. Twelve bytes hold the longest int, -2147483648, with its terminator.
    static char scratch[12];
    if (kind >= 0 && kind < DOCfk_COUNT)
        return fieldKindTable[kind].fkiLabel;
    snprintf(scratch, sizeof scratch, "%4d", kind);
    return scratch;
}
