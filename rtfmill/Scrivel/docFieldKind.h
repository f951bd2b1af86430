// The kinds of fields and the recalculation passes that compute them.
#pragma once

#include "Scrivel/docBuf.h"

#include <string>

// Which recalculation pass computes a kind: the bits of a field-kind mask.
#define FIELDdoDOC_FORMATTED 0x01 // after layout: section, page references
#define FIELDdoPAGE_NUMBER 0x02 // while drawing a page: PAGE
#define FIELDdoDOC_INFO 0x04 // from the document information
#define FIELDdoDOC_COMPLETE 0x08 // once the document is complete
#define FIELDdoCHFTN 0x10 // note numbers
#define FIELDdoLISTTEXT 0x20 // list labels

// Refreshes the result of the field that starts at particule fls; *pChanged
// becomes 1 when the result changed. page: the page being laid out or
// drawn. 0 or -1.
typedef int (*FieldParticulesFunction)(int* pChanged, DocBuffer* bd, DocTreeItem* paraBi, int fls,
                                       DocField* df, int page);

struct FieldKindInformation
{
    const char* fkiLabel; // the instruction's word; "-..." for the engine's own
    const char* fkiRtfWord; // the RTF word that makes the field, or NULL
    int fkiCalculateWhen; // FIELDdo... bits
    FieldParticulesFunction fkiCalculateTextParticules; // NULL: never recalculated
};

extern const FieldKindInformation fieldKindTable[DOCfk_COUNT];

// The kind an instruction's first word names; DOCfkUNKNOWN for others.
int docFieldKindFromInstruction(const std::string& instruction);
// The label of a kind, or the number.
const char* docFieldKindStr(int kind);
