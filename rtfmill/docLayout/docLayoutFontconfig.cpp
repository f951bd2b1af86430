/*
 * Opens the system's fontconfig at run time, fills a table with its functions, and lists the paths
 * and environment variables its answers depend on. The first call of docFontconfig does the
 * loading, and later calls get the same result, be it the table or nullptr. docFontconfigSources
 * works through that table, so it loads the library too, and it reports the library path noted
 * while loading. docFontconfigEnvironment reads variables and loads nothing.
 */
#include "docLayout/docLayoutFontconfig.h"

#include "appUtil/appLog.h"

#include <cstdlib>
#include <dlfcn.h>
#include <set>

namespace
{
std::string libraryFile;

const DocFontconfig* loadFontconfig()
{
    // By its name in the system's library folders, as the dynamic linker
    // would have found it when the program started.
    void* lib = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!lib)
    {
        APP_LOG(dlerror());
        return nullptr;
    }
    static DocFontconfig fc;
// One missing function gives up the whole table, so a caller holding the table need not test its
// members.
#define DOC_FONTCONFIG_LOAD(name)                                                                  \
    fc.name = reinterpret_cast<decltype(fc.name)>(dlsym(lib, #name));                              \
    if (!fc.name)                                                                                  \
    {                                                                                              \
        APP_LOG(#name);                                                                            \
        dlclose(lib);                                                                              \
        return nullptr;                                                                            \
    }
    DOC_FONTCONFIG_FUNCTIONS(DOC_FONTCONFIG_LOAD)
#undef DOC_FONTCONFIG_LOAD
    Dl_info info;
    // dlopen got a bare name; the address of a loaded function tells which file the linker really
    // took.
    if (dladdr(reinterpret_cast<void*>(fc.FcInit), &info) && info.dli_fname)
        libraryFile = info.dli_fname;
    if (!fc.FcInit())
    {
        APP_LOG_FAIL();
        dlclose(lib);
        return nullptr;
    }
    return &fc;
}
} // namespace

const DocFontconfig* docFontconfig()
{
    // A static local is initialised once, even with several threads, and a failed load is not
    // tried again.
    static const DocFontconfig* const fc = loadFontconfig();
    return fc;
}

std::vector<std::string> docFontconfigSources()
{
    const DocFontconfig* fc = docFontconfig();
    if (!fc)
        return {};
    // The set drops paths named twice and sorts the rest, so the result does not depend on the
    // order fontconfig lists them in.
    std::set<std::string> paths{libraryFile};
    auto add = [&paths, fc](FcStrList* list, bool withFolder)
    {
        while (FcChar8* s = list ? fc->FcStrListNext(list) : nullptr)
        {
            std::string path = reinterpret_cast<const char*>(s);
            paths.insert(path);
            // "/etc/fonts/fonts.conf" also adds "/etc/fonts".
            if (withFolder && path.rfind('/') != std::string::npos)
                paths.insert(path.substr(0, path.rfind('/')));
        }
        if (list)
            fc->FcStrListDone(list);
    };
    add(fc->FcConfigGetConfigFiles(nullptr), true);
    add(fc->FcConfigGetConfigDirs(nullptr), false);
    add(fc->FcConfigGetFontDirs(nullptr), false);
    // The user's own configuration, read when it is there.
    const char* home = getenv("HOME");
    const char* config = getenv("XDG_CONFIG_HOME");
    std::string userConfig = config && *config ? config : home ? std::string(home) + "/.config" : "";
    if (!userConfig.empty())
        for (const char* rest : {"/fontconfig", "/fontconfig/fonts.conf", "/fontconfig/conf.d"})
            paths.insert(userConfig + rest);
    if (home)
        for (const char* rest : {"/.fonts.conf", "/.fonts.conf.d", "/.fonts"})
            paths.insert(std::string(home) + rest);
    return std::vector<std::string>(paths.begin(), paths.end());
}

std::string docFontconfigEnvironment()
{
    std::string text;
    for (const char* name : {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT", "FC_LANG",
                             "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS",
                             "XDG_CACHE_HOME", "LANG", "LC_ALL", "LC_CTYPE", "LANGUAGE"})
    {
        const char* value = getenv(name);
        text += name;
        // An unset variable gives "LANG" and an empty one "LANG=", so the two make different
        // texts.
        if (value)
        {
            text += '=';
            text += value;
        }
        text += '\n';
    }
    return text;
}
