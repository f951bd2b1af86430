// What the converter needs of the system: the working directory, existence
// tests, directory creation and listing, a unique number; and file names.
#pragma once

int appWorkingDirectory(char* buffer, int size);
int appDirectoryExists(const char* dir);
int appFileExists(const char* file);
int appCreateDirectory(const char* dir);
// Makes the folder and every folder above it that is missing: 0, or -1
// when one cannot be made.
int appCreateDirectories(const char* dir);
int appUniqueNumber();
typedef int (*AppListFunction)(const char* name, void* through);
int appListDirectory(const char* dir, const char* extension, void* through, AppListFunction f);

const char* utilFileExtension(const char* fileName);
int utilAbsoluteFileName(char* target, int targetSize, const char* name, int relativeIsFile,
                         const char* base);
