#include "docLayout/docLayoutFontconfig.h"

#include "appUtil/appLog.h"

#include <dlfcn.h>

namespace
{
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
    static const DocFontconfig* const fc = loadFontconfig();
    return fc;
}
