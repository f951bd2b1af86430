// Included pictures: the field's result becomes the picture file its
// instruction names. A document is outside input, so its name is only ever
// a local file in the document's own folder or a folder below it (links
// followed), read when it is a regular file; nothing is fetched. The
// pictures one document includes take a bounded number of bytes together.
#include "Scrivel/docFieldCalculate.h"

#include "Scrivel/docObject.h"
#include "appUtil/appLog.h"
#include "platform/fs/PathGuard.h"

#include <cstring>
#include <filesystem>
#include <sys/stat.h>

// Names longer than this are not looked for.
#define INCLUDEPICTURE_MAX_NAME 1000
// The bytes of all the picture files one document tries to include.
#define INCLUDEPICTURE_MAX_TOTAL_BYTES (256ull * 1024 * 1024)

// The picture's name made absolute against the document's own, and the
// document's folder; 0 or -1.
static int docIncludePictureFullName(std::string* fullName, std::string* folder,
                                     const std::string& name, const std::string& documentName)
{
    size_t slash = documentName.rfind('/');
    *folder = slash == std::string::npos ? "." : documentName.substr(0, slash + 1);
    if (name[0] == '/' || slash == std::string::npos)
        *fullName = name;
    else
        *fullName = *folder + name;
    if (fullName->size() > INCLUDEPICTURE_MAX_NAME)
    {
        APP_LOG(fullName->size());
        return -1;
    }
    return 0;
}

// Whether the file may be included: it lies in the document's folder or
// below, and the document's pictures stay within their bytes with it. The
// size of a file that is there comes back in *size.
static bool docIncludePictureAllowed(unsigned long long* size, const DocBuffer* bd,
                                     const std::string& fullName, const std::string& folder)
{
    // A name relative to the working folder is compared as its absolute
    // form: a missing file's path cannot be resolved as it stands.
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(fullName, ec);
    if (ec || !plat::IsInsideResolved(absolute, folder))
    {
        APP_LOG(fullName.c_str(), folder.c_str());
        return false;
    }
    struct stat st;
    *size = stat(fullName.c_str(), &st) == 0 ? static_cast<unsigned long long>(st.st_size) : 0;
    if (bd->bdIncludedPictureBytes + *size > INCLUDEPICTURE_MAX_TOTAL_BYTES)
    {
        APP_LOG(fullName.c_str(), bd->bdIncludedPictureBytes);
        return false;
    }
    return true;
}

static int hasExtension(const std::string& name, const char* lower, const char* upper)
{
    size_t dot = name.rfind('.');
    if (dot == std::string::npos || name.find('/', dot) != std::string::npos)
        return 0;
    const char* extension = name.c_str() + dot + 1;
    return !strcmp(extension, lower) || !strcmp(extension, upper);
}

int docIncludePictureFieldParticules(int* pChanged, DocBuffer* bd, DocTreeItem* paraBi, int fls,
                                     DocField* df, int)
{
    std::vector<ParaParticule>& parts = paraBi->biParaParticules;
    int fle = fls + 1;
    while (fle < static_cast<int>(parts.size()) &&
           !(parts[fle].tpKind == DOCkindFIELDEND &&
             parts[fle].tpObjectNumber == parts[fls].tpObjectNumber))
        fle++;
    if (fle >= static_cast<int>(parts.size()))
        return -1;
    // A picture already in place stays.
    if (fle == fls + 2 && parts[fls + 1].tpKind == DOCkindOBJECT)
        return 0;
    // A malformed instruction is the document's: the field keeps its result.
    std::string name, fullName;
    if (docIncludePictureFieldFile(&name, df))
        return 0;
    if (name.empty())
    {
        APP_LOG(name.size());
        return 0;
    }
    if (name.find("://") != std::string::npos)
    {
        APP_LOG(name.c_str());
        return 0;
    }
    std::string folder;
    if (docIncludePictureFullName(&fullName, &folder, name, bd->bdProperties.dpFileName))
        return 0;
    unsigned long long size = 0;
    if (!docIncludePictureAllowed(&size, bd, fullName, folder))
        return 0;

    int objectNumber = -1;
    InsertedObject* io = docParaMakeObject(&objectNumber, paraBi);
    if (!io)
        return -1;
    // A file counts whether it turns out a picture or not: it was read.
    bd->bdIncludedPictureBytes += size;
    int res;
    if (hasExtension(fullName, "wmf", "WMF"))
        res = docReadWmfFile(io, fullName.c_str());
    else if (hasExtension(fullName, "eps", "EPS") || hasExtension(fullName, "ps", "PS"))
        res = docIncludeEpsFile(io, fullName.c_str());
    else
        res = docReadBitmapFile(io, fullName.c_str());
    if (res)
    {
        APP_LOG(fullName.c_str());
        docObjectClean(&paraBi->biParaObjects.back());
        paraBi->biParaObjects.pop_back();
        std::string old = paraBi->biParaString.substr(parts[fls].tpStroff,
                                                      parts[fle].tpStroff - parts[fls].tpStroff);
        if (old == fullName)
            return 0;
        if (docFieldReplaceContents(bd, paraBi, fls, fullName))
            return -1;
        *pChanged = 1;
        return 0;
    }
    // The picture takes one byte of the text.
    if (docFieldReplaceContents(bd, paraBi, fls, " "))
        return -1;
    ParaParticule* tp = &paraBi->biParaParticules[fls + 1];
    tp->tpKind = DOCkindOBJECT;
    tp->tpObjectNumber = objectNumber;
    *pChanged = 1;
    return 0;
}
