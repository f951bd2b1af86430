// The map is a balanced tree from the standard library; keys compare bytewise as
// unsigned bytes, which std::string's ordering gives through char_traits.
#include "appUtil/utilTree.h"
#include "appUtil/appLog.h"

#include <map>
#include <new>
#include <string>

namespace
{
struct Entry
{
    const char* key; // the tree's copy or the caller's string
    void* value;
};
} // namespace

struct UtilTree
{
    std::map<std::string, Entry> entries;
    // The tree's one cursor, moved by store, get, first and next. The end iterator stands for no
    // current entry. Inserting into a std::map leaves iterators valid, so a store cannot break it.
    std::map<std::string, Entry>::iterator position;
    // Nonzero makes store, get and free log and refuse.
    int trStatusFlag = 0;
    int ownKeys = 0;
};

UtilTree* utilTreeMake(int ownKeys)
{
    UtilTree* tm = new (std::nothrow) UtilTree;
    if (!tm)
    {
        APP_LOG(tm);
        return nullptr;
    }
    tm->ownKeys = ownKeys;
    tm->position = tm->entries.end();
    return tm;
}

int utilTreeStore(UtilTree* tm, void** previous, const char** storedKey, const char* key,
                  void* value)
{
    if (tm->trStatusFlag != 0)
    {
        APP_LOG(tm->trStatusFlag);
        return -1;
    }
    auto found = tm->entries.find(key);
    if (found != tm->entries.end())
    {
        if (previous)
            *previous = found->second.value;
        found->second.value = value;
    }
    else
    {
        // Copying the key and making the node can both throw; the exception becomes -1 here,
        // before previous, storedKey or the position has been touched.
        try
        {
            found = tm->entries.emplace(key, Entry{key, value}).first;
        }
        catch (const std::bad_alloc&)
        {
            const char* savedKey = nullptr;
            APP_LOG(savedKey);
            return -1;
        }
        // Points the entry at the key inside the map node, which stays at the same address as long
        // as the entry exists. Without ownKeys the caller's string must outlive the tree.
        if (tm->ownKeys)
            found->second.key = found->first.c_str();
        if (previous)
            *previous = nullptr;
    }
    if (storedKey)
        *storedKey = found->second.key;
    tm->position = found;
    return 0;
}

void* utilTreeGet(UtilTree* tm, const char** foundKey, const char* key)
{
    // Cleared first, so a miss, a null tree and a refused call leave no stale key behind.
    if (foundKey)
        *foundKey = nullptr;
    if (!tm)
        return nullptr;
    if (tm->trStatusFlag != 0)
    {
        APP_LOG(tm->trStatusFlag);
        return nullptr;
    }
    auto found = tm->entries.find(key);
    if (found == tm->entries.end())
        return nullptr;
    tm->position = found;
    if (foundKey)
        *foundKey = found->second.key;
    return found->second.value;
}

static void* utilTreeAtPosition(UtilTree* tm, const char** key)
{
    if (tm->position == tm->entries.end())
    {
        if (key)
            *key = nullptr;
        return nullptr;
    }
    if (key)
        *key = tm->position->second.key;
    return tm->position->second.value;
}

void* utilTreeFirst(UtilTree* tm, const char** key)
{
    tm->position = tm->entries.begin();
    return utilTreeAtPosition(tm, key);
}

void* utilTreeNext(UtilTree* tm, const char** key)
{
    // Incrementing the end iterator is undefined, so repeated calls after the last entry stay at
    // the end and return null.
    if (tm->position != tm->entries.end())
        ++tm->position;
    return utilTreeAtPosition(tm, key);
}

int utilTreeFree(UtilTree* tm, UtilTreeFunction f, void* through)
{
    if (!tm)
        return 0;
    if (tm->trStatusFlag != 0)
    {
        APP_LOG(tm->trStatusFlag);
        return -1;
    }
    // Set before the callbacks run, so that a callback which stores, gets or frees on this tree is
    // refused while the loop walks the entries.
    tm->trStatusFlag = 2;
    if (f)
        for (auto& [name, entry] : tm->entries)
            f(entry.key, entry.value, through);
    delete tm;
    return 0;
}
