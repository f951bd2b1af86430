// The AFM fonts kept between runs: a header that names the program, the
// directory and its files, then each font's record field by field.
#include "appUtil/psAfmCache.h"

#include "appUtil/appLog.h"
#include "appUtil/appSystem.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Changes whenever what is kept changes.
const char cacheMagic[] = "Rtfmill AFM fonts 1";

long long nanoseconds(const struct timespec& t)
{
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// This program, by its size and time: another build may read AFM files
// otherwise.
AfmCacheSource thisProgram()
{
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    struct stat st;
    if (n <= 0 || (path[n] = 0, stat(path, &st)))
        return {cacheMagic, -1, -1};
    return {cacheMagic, static_cast<long long>(st.st_size), nanoseconds(st.st_mtim)};
}

// Every field of a font record in the order it is kept, for the writer and
// the reader alike.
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
    io.value(afi->afiFontSpecific);
    io.value(afi->afiEncodings);
    io.value(afi->afiCodeMap);
    io.text(&afi->afiKerningFile);
    io.items(&afi->afiKerningOffsets, &afi->afiKerningOffsetCount,
             [&io](long* offset) { io.value(*offset); });
}

template <typename Io> void sourceFields(Io& io, AfmCacheSource* s)
{
    io.string(&s->file);
    io.value(s->size);
    io.value(s->modified);
}

class Writer
{
public:
    std::string bytes;

    template <typename T> void value(const T& v)
    {
        bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
    void text(char* const* s)
    {
        value<int64_t>(*s ? static_cast<int64_t>(strlen(*s)) : -1);
        if (*s)
            bytes.append(*s);
    }
    void string(const std::string* s)
    {
        value<int64_t>(static_cast<int64_t>(s->size()));
        bytes.append(*s);
    }
    template <typename T, typename F> void items(T* const* a, const int* count, F f)
    {
        value<int64_t>(*count);
        for (int i = 0; i < *count; i++)
            f(&(*a)[i]);
    }
};

// Reads what the Writer wrote, allocating as the AFM reader does; a read past
// the end fails the reader.
class Reader
{
public:
    Reader(const char* bytes, size_t length) : m_at(bytes), m_end(bytes + length) {}
    bool failed = false;

    template <typename T> void value(T& v)
    {
        if (!has(sizeof v))
            return;
        memcpy(&v, m_at, sizeof v);
        m_at += sizeof v;
    }
    void text(char** s)
    {
        int64_t n = length();
        if (n < 0)
            return;
        *s = static_cast<char*>(malloc(n + 1));
        if (!*s)
        {
            failed = true;
            return;
        }
        memcpy(*s, m_at, n);
        (*s)[n] = 0;
        m_at += n;
    }
    void string(std::string* s)
    {
        int64_t n = length();
        if (n < 0)
            return;
        s->assign(m_at, n);
        m_at += n;
    }
    template <typename T, typename F> void items(T** a, int* count, F f)
    {
        int64_t n = -1;
        value(n);
        // Each item takes a byte at least.
        if (n < 0 || n > INT32_MAX || !has(n))
        {
            failed = true;
            return;
        }
        if (n == 0)
            return;
        *a = static_cast<T*>(calloc(n, sizeof(T)));
        if (!*a)
        {
            failed = true;
            return;
        }
        *count = static_cast<int>(n);
        for (int i = 0; i < *count && !failed; i++)
            f(&(*a)[i]);
    }
    bool atEnd() const { return m_at == m_end; }

private:
    bool has(size_t n)
    {
        if (failed || n > static_cast<size_t>(m_end - m_at))
            failed = true;
        return !failed;
    }
    // Of a text that follows: -1 for none (or on failure).
    int64_t length()
    {
        int64_t n = -1;
        value(n);
        if (n < -1 || (n >= 0 && !has(n)))
            failed = true;
        return failed ? -1 : n;
    }
    const char* m_at;
    const char* m_end;
};

bool sameSource(const AfmCacheSource& a, const AfmCacheSource& b)
{
    return a.file == b.file && a.size == b.size && a.modified == b.modified;
}

int addSource(const char* name, void* through)
{
    struct stat st;
    if (stat(name, &st))
    {
        APP_LOG(name, errno);
        return -1;
    }
    static_cast<std::vector<AfmCacheSource>*>(through)->push_back(
        {name, static_cast<long long>(st.st_size), nanoseconds(st.st_mtim)});
    return 0;
}
} // namespace

int psAfmCacheSources(std::vector<AfmCacheSource>* sources, const char* afmDirectory)
{
    sources->clear();
    return appListDirectory(afmDirectory, "afm", sources, addSource);
}

std::string psAfmCacheFile()
{
    const char* cache = getenv("XDG_CACHE_HOME");
    const char* home = getenv("HOME");
    if (cache && *cache == '/')
        return std::string(cache) + "/Folivo/rtfmill-afm-fonts";
    if (home && *home == '/')
        return std::string(home) + "/.cache/Folivo/rtfmill-afm-fonts";
    return "";
}

int psAfmCacheRead(std::vector<AfmFontInfo*>* fonts, const char* cacheFile,
                   const char* afmDirectory, const std::vector<AfmCacheSource>& sources)
{
    fonts->clear();
    int fd = open(cacheFile, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st;
    void* mapped = MAP_FAILED;
    if (!fstat(fd, &st) && st.st_size > 0)
        mapped = mmap(nullptr, st.st_size, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (mapped == MAP_FAILED)
        return -1;

    // The header: the program, the directory and its files.
    Reader r(static_cast<const char*>(mapped), static_cast<size_t>(st.st_size));
    AfmCacheSource program{"", -1, -1};
    std::string directory;
    int64_t sourceCount = -1;
    sourceFields(r, &program);
    r.string(&directory);
    r.value(sourceCount);
    bool same = !r.failed && sameSource(program, thisProgram()) && directory == afmDirectory &&
                sourceCount == static_cast<int64_t>(sources.size());
    for (size_t i = 0; same && i < sources.size(); i++)
    {
        AfmCacheSource kept{"", -1, -1};
        sourceFields(r, &kept);
        same = !r.failed && sameSource(kept, sources[i]);
    }
    int64_t count = -1;
    r.value(count);
    for (int64_t i = 0; same && !r.failed && i < count; i++)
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
    }
    munmap(mapped, st.st_size);
    if (same && !r.failed && count >= 0 && r.atEnd())
        return 0;
    for (AfmFontInfo* afi : *fonts)
    {
        afmFontInfoClean(afi);
        free(afi);
    }
    fonts->clear();
    return -1;
}

int psAfmCacheWrite(const char* cacheFile, const char* afmDirectory,
                    const std::vector<AfmCacheSource>& sources,
                    const std::vector<AfmFontInfo*>& fonts)
{
    Writer w;
    AfmCacheSource program = thisProgram();
    std::string directory = afmDirectory;
    sourceFields(w, &program);
    w.string(&directory);
    w.value<int64_t>(static_cast<int64_t>(sources.size()));
    for (AfmCacheSource s : sources)
        sourceFields(w, &s);
    w.value<int64_t>(static_cast<int64_t>(fonts.size()));
    for (AfmFontInfo* afi : fonts)
        fontFields(w, afi);

    // Written beside it and renamed, so that a program starting meanwhile
    // reads the old file or the new one, never half of one.
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(cacheFile).parent_path(), ec);
    std::string temporary = std::string(cacheFile) + ".XXXXXX";
    int fd = mkstemp(temporary.data());
    if (fd < 0)
    {
        APP_LOG(cacheFile, errno);
        return -1;
    }
    size_t done = 0;
    while (done < w.bytes.size())
    {
        ssize_t n = write(fd, w.bytes.data() + done, w.bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    if (close(fd) || done != w.bytes.size() || rename(temporary.c_str(), cacheFile))
    {
        APP_LOG(cacheFile, errno);
        unlink(temporary.c_str());
        return -1;
    }
    return 0;
}
