// The fonts of an AFM directory as the catalog reads them, kept in a file of
// the user's cache folder: a later start takes them from there instead of
// reading every AFM file again, as long as the files are the same ones (by
// name, size and time) and the program is the same.
#pragma once

#include "appUtil/psAfm.h"
#include "appUtil/utilCacheFile.h"

#include <string>
#include <vector>

// The AFM files of the directory and of its subdirectories, in the order
// they are listed; 0 or -1.
int psAfmCacheSources(std::vector<UtilFileStamp>* sources, const char* afmDirectory);
// The file the fonts are kept in; empty when the user has no cache folder.
std::string psAfmCacheFile();
// The fonts kept in the file when it was written for the directory from the
// same sources by this program: malloc'ed records in the order they were
// written. 0, or -1 (and no fonts) when the file is missing, other or damaged.
int psAfmCacheRead(std::vector<AfmFontInfo*>* fonts, const char* cacheFile,
                   const char* afmDirectory, const std::vector<UtilFileStamp>& sources);
// Keeps the fonts read from the sources of the directory; 0 or -1.
int psAfmCacheWrite(const char* cacheFile, const char* afmDirectory,
                    const std::vector<UtilFileStamp>& sources,
                    const std::vector<AfmFontInfo*>& fonts);
