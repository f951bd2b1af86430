// fontconfig, loaded when layout first looks for an installed font: a
// conversion to HTML never lays out, and fontconfig with the libraries it
// brings (FreeType, expat, brotli) would otherwise load at every start.
#pragma once

#include <fontconfig/fontconfig.h>

#include <string>
#include <vector>

// clang-format off
#define DOC_FONTCONFIG_FUNCTIONS(X) \
    X(FcInit) \
    X(FcNameParse) \
    X(FcConfigSubstitute) \
    X(FcDefaultSubstitute) \
    X(FcFontSort) \
    X(FcFontMatch) \
    X(FcFontList) \
    X(FcFontSetDestroy) \
    X(FcPatternCreate) \
    X(FcPatternDestroy) \
    X(FcPatternAddString) \
    X(FcPatternAddInteger) \
    X(FcPatternGetString) \
    X(FcPatternGetInteger) \
    X(FcPatternGetLangSet) \
    X(FcLangSetHasLang) \
    X(FcObjectSetBuild) \
    X(FcObjectSetDestroy) \
    X(FcConfigGetConfigFiles) \
    X(FcConfigGetConfigDirs) \
    X(FcConfigGetFontDirs) \
    X(FcStrListNext) \
    X(FcStrListDone)
// clang-format on

// The fontconfig functions layout calls, typed as the library's header
// declares them.
struct DocFontconfig
{
#define DOC_FONTCONFIG_MEMBER(name) decltype(&::name) name;
    DOC_FONTCONFIG_FUNCTIONS(DOC_FONTCONFIG_MEMBER)
#undef DOC_FONTCONFIG_MEMBER
};

// The system's fontconfig, loaded and initialised once; nullptr when it cannot
// be loaded or initialised (then no installed font is found).
const DocFontconfig* docFontconfig();

// The files and folders whose changes may change what fontconfig answers:
// the library, its configuration files with their folders, the user's
// configuration that would be read if it were there, and the font folders.
std::vector<std::string> docFontconfigSources();
// The environment fontconfig reads, as one text.
std::string docFontconfigEnvironment();
