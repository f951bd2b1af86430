// An ordered map from byte strings (compared as unsigned bytes) to pointers,
// with a position that get, first and next move. Values are never freed by
// the tree.
#pragma once

struct UtilTree;

UtilTree* utilTreeMake(int ownKeys);
int utilTreeStore(UtilTree* tree, void** previous, const char** storedKey, const char* key,
                  void* value);
void* utilTreeGet(UtilTree* tree, const char** foundKey, const char* key);
void* utilTreeFirst(UtilTree* tree, const char** key);
void* utilTreeNext(UtilTree* tree, const char** key);
typedef void (*UtilTreeFunction)(const char* key, void* value, void* through);
int utilTreeFree(UtilTree* tree, UtilTreeFunction f, void* through);
