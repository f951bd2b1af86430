// The kinds of fields: their names in instructions, the words that make them,
// and the passes of field recalculation that compute them.
#include "Scrivel/docFieldKind.h"

#include <cctype>
#include <cstdio>
#include <string>

const FieldKindInformation fieldKindTable[DOCfk_COUNT] = {
    {"-UNKNOWN", nullptr, 0},
    {"HYPERLINK", nullptr, FIELDdoDOC_FORMATTED},
    {"-XE", "xe", 0},
    {"-TC", "tc", 0},
    {"-TCN", "tcn", 0},
    {"-BOOKMARK", nullptr, 0},
    {"SECTION", nullptr, FIELDdoDOC_FORMATTED},
    {"SECTIONPAGES", nullptr, FIELDdoDOC_FORMATTED},
    {"PAGE", nullptr, FIELDdoPAGE_NUMBER},
    {"PAGEREF", nullptr, FIELDdoDOC_FORMATTED},
    {"NUMPAGES", nullptr, FIELDdoDOC_FORMATTED},
    {"REF", nullptr, FIELDdoDOC_COMPLETE},
    {"CREATEDATE", nullptr, FIELDdoDOC_INFO},
    {"SAVEDATE", nullptr, FIELDdoDOC_INFO},
    {"PRINTDATE", nullptr, FIELDdoDOC_INFO},
    {"DATE", nullptr, FIELDdoDOC_COMPLETE},
    {"TIME", nullptr, FIELDdoDOC_COMPLETE},
    {"AUTHOR", nullptr, FIELDdoDOC_INFO},
    {"COMMENTS", nullptr, FIELDdoDOC_INFO},
    {"DOCCOMM", nullptr, FIELDdoDOC_INFO},
    {"KEYWORDS", nullptr, FIELDdoDOC_INFO},
    {"SUBJECT", nullptr, FIELDdoDOC_INFO},
    {"TITLE", nullptr, FIELDdoDOC_INFO},
    {"FILENAME", nullptr, FIELDdoDOC_INFO},
    {"SYMBOL", nullptr, FIELDdoDOC_COMPLETE},
    {"-CHFTN", nullptr, FIELDdoCHFTN | FIELDdoDOC_COMPLETE},
    {"-LISTTEXT", nullptr, FIELDdoLISTTEXT | FIELDdoDOC_COMPLETE},
    {"INCLUDEPICTURE", nullptr, FIELDdoDOC_COMPLETE},
};

int docFieldKindFromInstruction(const std::string& instruction)
{
    size_t i = instruction.find_first_not_of(" \t");
    if (i == std::string::npos)
        return DOCfkUNKNOWN;
    size_t e = instruction.find_first_of(" \t\\\"", i);
    std::string word = instruction.substr(i, e == std::string::npos ? std::string::npos : e - i);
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
    static char scratch[12];
    if (kind >= 0 && kind < DOCfk_COUNT)
        return fieldKindTable[kind].fkiLabel;
    snprintf(scratch, sizeof scratch, "%4d", kind);
    return scratch;
}
