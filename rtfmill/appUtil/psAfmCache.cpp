// The AFM fonts kept between runs: a header that names the program, the
// directory and its files, then each font's record field by field, then the
// glyphs of each font in the same order. The records lie together, so that
// a start reads them from a few pages of the file and the glyphs only of
// the fonts it uses.
#include "appUtil/psAfmCache.h"

#include "appUtil/appLog.h"
#include "appUtil/appSystem.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{
// Changes whenever what is kept changes.
const char cacheMagic[] = "Rtfmill AFM fonts 3";

// The fields of a font record but its glyphs, in the order they are kept,
// for the writer and the reader alike.
template <typename Io> void fontFields(Io& io, AfmFontInfo* afi)
{
    for (char** t : {&afi->afiFontName, &afi->afiFullName, &afi->afiNotice, &afi->afiVersion,
                     &afi->afiFamilyName, &afi->afiWeight, &afi->afiWidth,
                     &afi->afiEncodingScheme, &afi->afiCharacterSet, &afi->afiVendor,
                     &afi->afiSpare})
        io.text(t);
    io.value(afi->afiItalicAngle);
    io.value(afi->afiTanItalicAngle);
    io.value(afi->afiIsFixedPitch);
    io.value(afi->afiFontBBox);
    io.value(afi->afiUnderlinePosition);
    io.value(afi->afiUnderlineThickness);
    io.value(afi->afiCapHeight);
    io.value(afi->afiXHeight);
    io.value(afi->afiAscender);
    io.value(afi->afiDescender);
    io.value(afi->afiFontSpecific);
    io.value(afi->afiEncodings);
    io.value(afi->afiCodeMap);
    io.text(&afi->afiKerningFile);
    io.items(&afi->afiKerningOffsets, &afi->afiKerningOffsetCount,
             [&io](long* offset) { io.value(*offset); });
}

// The glyphs of a font, kept after all the records (which give their size in
// bytes), so that a font is read whole only when it is used.
template <typename Io> void glyphFields(Io& io, AfmFontInfo* afi)
{
    io.items(&afi->afiMetrics, &afi->afiMetricCount,
             [&io](AfmCharMetric* acm)
             {
                 io.value(acm->acmC);
                 io.value(acm->acmWX);
                 io.value(acm->acmBBox);
                 io.text(&acm->acmN);
                 io.items(&acm->acmKernPairs, &acm->acmKernPairCount,
                          [&io](AfmKerningPair* akp) { io.value(*akp); });
             });
}

// The kept files that fonts still read their glyphs from: mapped for the
// rest of the process, as the catalog's fonts live as long.
std::vector<std::unique_ptr<UtilMappedFile>>& keptFiles()
{
    static auto* files = new std::vector<std::unique_ptr<UtilMappedFile>>;
    return *files;
}

// What the fonts were read by and from.
template <typename Io> void headerFields(Io& io, std::string* magic, UtilFileStamp* program,
                                         std::string* directory)
{
    io.string(magic);
    io.stamp(program);
    io.string(directory);
}

int addSource(const char* name, void* through)
{
    static_cast<std::vector<UtilFileStamp>*>(through)->push_back(utilFileStamp(name));
    return 0;
}
} // namespace

int psAfmCacheSources(std::vector<UtilFileStamp>* sources, const char* afmDirectory)
{
    sources->clear();
    return appListDirectory(afmDirectory, "afm", sources, addSource);
}

std::string psAfmCacheFile()
{
    return utilCacheFilePath("rtfmill-afm-fonts");
}

int psAfmCacheRead(std::vector<AfmFontInfo*>* fonts, const char* cacheFile,
                   const char* afmDirectory, const std::vector<UtilFileStamp>& sources)
{
    fonts->clear();
    auto file = std::make_unique<UtilMappedFile>(cacheFile);
    if (!file->data())
        return -1;
    UtilCacheReader r(file->data(), file->size());
    std::string magic, directory;
    UtilFileStamp program{"", -1, -1};
    headerFields(r, &magic, &program, &directory);
    bool same = !r.failed && magic == cacheMagic && utilSameStamp(program, utilProgramStamp()) &&
                directory == afmDirectory &&
                r.count64() == static_cast<int64_t>(sources.size());
    for (size_t i = 0; same && i < sources.size(); i++)
        same = r.sameStamp(sources[i]);
    int64_t count = same ? r.count64() : -1;
    for (int64_t i = 0; !r.failed && i < count; i++)
    {
        AfmFontInfo* afi = static_cast<AfmFontInfo*>(malloc(sizeof(AfmFontInfo)));
        if (!afi)
        {
            r.failed = true;
            break;
        }
        afmFontInfoInit(afi);
        fonts->push_back(afi);
        fontFields(r, afi);
        r.value(afi->afiKeptGlyphsSize);
    }
    for (AfmFontInfo* afi : *fonts)
        if (!r.failed)
            afi->afiKeptGlyphs = r.bytes(afi->afiKeptGlyphsSize);
    if (same && !r.failed && r.atEnd())
    {
        if (!fonts->empty())
            keptFiles().push_back(std::move(file));
        return 0;
    }
    for (AfmFontInfo* afi : *fonts)
    {
        afmFontInfoClean(afi);
        free(afi);
    }
    fonts->clear();
    return -1;
}

int psAfmCacheWrite(const char* cacheFile, const char* afmDirectory,
                    const std::vector<UtilFileStamp>& sources,
                    const std::vector<AfmFontInfo*>& fonts)
{
    UtilCacheWriter w;
    std::string magic = cacheMagic, directory = afmDirectory;
    UtilFileStamp program = utilProgramStamp();
    headerFields(w, &magic, &program, &directory);
    w.value<int64_t>(static_cast<int64_t>(sources.size()));
    for (const UtilFileStamp& source : sources)
        w.stamp(&source);
    w.value<int64_t>(static_cast<int64_t>(fonts.size()));
    UtilCacheWriter glyphs;
    for (AfmFontInfo* afi : fonts)
    {
        // The kerning goes with the glyphs, read once here rather than
        // from the AFM file in every run that uses the font.
        psAfmLoadKerning(afi);
        fontFields(w, afi);
        const size_t glyphsAt = glyphs.bytes.size();
        glyphFields(glyphs, afi);
        w.value<int64_t>(static_cast<int64_t>(glyphs.bytes.size() - glyphsAt));
    }
    w.bytes += glyphs.bytes;
    return utilCacheFileWrite(cacheFile, w.bytes);
}

int psAfmLoadGlyphs(const AfmFontInfo* font)
{
    if (!font->afiKeptGlyphs)
        return 0;
    // Filled in place as the kerning is: the record is the font's one copy.
    AfmFontInfo* afi = const_cast<AfmFontInfo*>(font);
    UtilCacheReader r(afi->afiKeptGlyphs, afi->afiKeptGlyphsSize);
    afi->afiKeptGlyphs = nullptr;
    afi->afiKeptGlyphsSize = 0;
    glyphFields(r, afi);
    if (!r.failed && r.atEnd())
        return 0;
    APP_LOG(afi->afiFontName, afi->afiMetricCount);
    afmFontInfoDropGlyphs(afi);
    return -1;
}
