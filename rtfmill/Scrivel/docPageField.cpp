// Fields that read the laid-out document: the page of a bookmark, the pages
// of a section, and the text a reference to a bookmark shows.
#include "Scrivel/docPageField.h"

#include "Scrivel/docFieldCalculate.h"
#include "Scrivel/docFind.h"
#include "appUtil/appLog.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace
{
// The bookmark name after the field's word (in any letter case): the piece
// that follows it.
int fieldBookmarkName(std::string* name, const DocField* df, const char* word)
{
    FieldComponent fic[FIELD_MAX_COMPONENTS];
    int n = docFieldInstructionComponents(fic, FIELD_MAX_COMPONENTS, df->dfInstruction);
    if (n < 2)
    {
        APP_LOG(n);
        return -1;
    }
    const std::string& bytes = df->dfInstruction;
    if (fic[0].ficSize != static_cast<int>(strlen(word)) ||
        strncasecmp(bytes.data() + fic[0].ficOffset, word, fic[0].ficSize) != 0)
    {
        APP_LOG(bytes.c_str());
        return -1;
    }
    *name = bytes.substr(fic[1].ficOffset, fic[1].ficSize);
    return 0;
}

// The body section of a paragraph, or the one a header, footer or text box
// is laid out for now.
const DocTreeItem* fieldSection(const DocTreeItem* paraBi)
{
    const DocTreeItem* sectBi = docItemSection(const_cast<DocTreeItem*>(paraBi));
    if (!sectBi)
    {
        APP_LOG(sectBi);
        return nullptr;
    }
    if (sectBi->biInExternalItem == DOCinBODY)
        return sectBi;
    if (!sectBi->biSectHeaderFooterUseForSectBi)
        APP_LOG(sectBi->biSectHeaderFooterUseForSectBi);
    return sectBi->biSectHeaderFooterUseForSectBi;
}
} // namespace

int docPagerefFieldBookmark(std::string* name, const DocField* df)
{
    return fieldBookmarkName(name, df, "PAGEREF");
}

int docRefFieldBookmark(std::string* name, const DocField* df)
{
    return fieldBookmarkName(name, df, "REF");
}

int docFindBookmarkField(const DocField** pField, const char* name, int nameLength,
                         const std::vector<DocField>& fields)
{
    if (nameLength < 1 || nameLength > DOC_BOOKMARK_MAX_BYTES)
        return -1;
    for (size_t i = 0; i < fields.size(); i++)
    {
        const DocField* df = &fields[i];
        if (df->dfKind == DOCfkBOOKMARK &&
            static_cast<int>(df->dfInstruction.size()) == nameLength &&
            memcmp(df->dfInstruction.data(), name, nameLength) == 0)
        {
            *pField = df;
            return static_cast<int>(i);
        }
    }
    return -1;
}

int docPagerefFieldString(std::string& out, const DocBuffer* bd, const DocField* df)
{
    std::string markName;
    if (docPagerefFieldBookmark(&markName, df))
        return 0;
    const DocField* mark = nullptr;
    int n = docFindBookmarkField(&mark, markName.data(), static_cast<int>(markName.size()),
                                 bd->bdFields);
    if (n < 0 || mark->dfPage < 0)
    {
        APP_LOG(markName.c_str(), markName.size(), n);
        return 0;
    }
    for (const DocTreeItem* sectBi : bd->bdItem.biChildren)
        if (sectBi->biBelowPosition.lpPage >= mark->dfPage)
            return docFormatPageNumber(out, bd, sectBi, mark->dfPage) ? -1 : 1;
    APP_LOG(mark->dfPage);
    return 0;
}

int docSectionFieldString(std::string& out, const DocTreeItem* paraBi)
{
    const DocTreeItem* sectBi = fieldSection(paraBi);
    if (!sectBi)
        return 0;
    out = std::to_string(sectBi->biNumberInParent + 1);
    return 1;
}

int docSectionPagesFieldString(std::string& out, const DocTreeItem* paraBi)
{
    const DocTreeItem* sectBi = fieldSection(paraBi);
    if (!sectBi)
        return 0;
    out = std::to_string(sectBi->biBelowPosition.lpPage - sectBi->biTopPosition.lpPage + 1);
    return 1;
}

int docRefFieldString(std::string& out, DocBuffer* bd, const DocField* df)
{
    std::string markName;
    if (docRefFieldBookmark(&markName, df))
        return 0;
    DocSelection ds;
    docSelectionInit(&ds);
    int ret = docFindBookmark(&ds, bd, markName.data(), static_cast<int>(markName.size()));
    if (ret < 0)
        return -1;
    if (ret > 0)
    {
        APP_LOG(markName.c_str(), markName.size());
        out = "<<?!?>>";
        return 1;
    }
    int from = ds.dsBegin.dpStroff;
    int upto = ds.dsEnd.dpStroff;
    if (upto <= from)
    {
        APP_LOG(upto, from);
        out.clear();
        return 1;
    }
    out = ds.dsBegin.dpBi->biParaString.substr(from, std::min(upto - from, DOC_FIELD_RESULT_MAX));
    return 1;
}
