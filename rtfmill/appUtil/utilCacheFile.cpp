/*
 * Keeps derived data in files under the user's cache folder and reads it back on a later start. A
 * caller gets a path for the running program, fills a writer's byte string and hands that to the
 * file writer; later the bytes, read or mapped, go to a reader that takes the fields in the same
 * order. Stamps stored among the fields let the caller tell whether a source file has changed. The
 * reader's failure flag stays set once raised, so a run of reads can be checked at its end.
 */
#include "appUtil/utilCacheFile.h"

#include "appUtil/appLog.h"
#include "appUtil/appSystem.h"
#include "appUtil/utilJenkinsHash.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

// A stat that fails for whatever reason gives -1 for both numbers, which no existing file's size
// can equal.
UtilFileStamp utilFileStamp(const std::string& path)
{
    struct stat st;
    if (stat(path.c_str(), &st))
        return {path, -1, -1};
    // Seconds and nanoseconds join into one number: 2 s and 5 ns give 2000000005.
    return {path, static_cast<long long>(st.st_size),
            static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
}

namespace
{
UtilFileStamp readProgramStamp()
{
    // By the file's name: a program run under a tool that stands in for the
    // kernel (valgrind) still finds its own file.
    char path[4096];
    // readlink writes no terminating zero, so one byte of the buffer is held back for it.
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return {"", -1, -1};
    path[n] = 0;
    return utilFileStamp(path);
}
} // namespace

UtilFileStamp utilProgramStamp()
{
    // Taken once: every cache of a run asks, and the program that runs is
    // the one that started, whatever replaces its file meanwhile.
    static const UtilFileStamp stamp = readProgramStamp();
    return stamp;
}

// Two stamps of the same missing path count as equal.
bool utilSameStamp(const UtilFileStamp& a, const UtilFileStamp& b)
{
    return a.path == b.path && a.size == b.size && a.modified == b.modified;
}

std::string utilCacheFilePath(const char* name)
{
    const char* cache = getenv("XDG_CACHE_HOME");
    const char* home = getenv("HOME");
    // A value that is unset, empty or relative is passed over, so the folder never depends on the
    // working directory.
    std::string folder = cache && *cache == '/'  ? std::string(cache) + "/Folivo/"
                         : home && *home == '/' ? std::string(home) + "/.cache/Folivo/"
                                                : "";
    if (folder.empty())
        return "";
    // One file for each installed program, so that two installs do not
    // replace each other's.
    const std::string program = utilProgramStamp().path;
    char tag[16];
    snprintf(tag, sizeof tag, "-%08x",
             utilJenkinsHash(reinterpret_cast<const unsigned char*>(program.data()),
                             static_cast<UtilUint32>(program.size()), 0));
    return folder + name + tag;
}

int utilCacheFileWrite(const std::string& path, const std::string& bytes)
{
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0)
        appCreateDirectories(path.substr(0, slash).c_str());
    // The temporary file lies in the target's own folder because rename cannot cross file systems;
    // mkstemp puts the real name into this string.
    std::string temporary = path + ".XXXXXX";
    int fd = mkstemp(temporary.data());
    if (fd < 0)
    {
        APP_LOG(path.c_str(), errno);
        return -1;
    }
    size_t done = 0;
    while (done < bytes.size())
    {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    // The order matters: close runs in every case and may report a late write error, and rename is
    // reached only when every byte was written. Otherwise the old file stays as it was.
    if (close(fd) || done != bytes.size() || rename(temporary.c_str(), path.c_str()))
    {
        APP_LOG(path.c_str(), errno);
        unlink(temporary.c_str());
        return -1;
    }
    return 0;
}

bool utilCacheFileRead(const std::string& path, std::string* bytes)
{
    bytes->clear();
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    bool read = !fstat(fd, &st) && S_ISREG(st.st_mode);
    if (read)
        bytes->resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (read && done < bytes->size())
    {
        ssize_t n = ::read(fd, bytes->data() + done, bytes->size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero here means the file ended before the size fstat gave, which fails the read; an
        // empty file skips the loop and succeeds.
        read = n > 0;
        if (read)
            done += static_cast<size_t>(n);
    }
    close(fd);
    if (!read)
        bytes->clear();
    return read;
}

UtilMappedFile::UtilMappedFile(const std::string& path)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st;
    // mmap refuses a length of zero, so an empty file looks the same as a missing one.
    if (!fstat(fd, &st) && st.st_size > 0)
    {
        void* at = mmap(nullptr, st.st_size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (at != MAP_FAILED)
        {
            m_data = static_cast<const char*>(at);
            m_size = static_cast<size_t>(st.st_size);
        }
    }
    // The mapping outlives the descriptor.
    close(fd);
}

UtilMappedFile::~UtilMappedFile()
{
    if (m_data)
        munmap(const_cast<char*>(m_data), m_size);
}

// A length of -1 marks a null pointer and keeps it apart from an empty text, whose length is 0.
void UtilCacheWriter::text(char* const* s)
{
    value<int64_t>(*s ? static_cast<int64_t>(strlen(*s)) : -1);
    if (*s)
        bytes.append(*s);
}

void UtilCacheWriter::string(const std::string* s)
{
    value<int64_t>(static_cast<int64_t>(s->size()));
    bytes.append(*s);
}

void UtilCacheWriter::stamp(const UtilFileStamp* s)
{
    string(&s->path);
    value(s->size);
    value(s->modified);
}

int64_t UtilCacheReader::count64()
{
    int64_t n = -1;
    value(n);
    // Each item takes at least a byte, so a count of 5 with 3 bytes left is refused before
    // anything is allocated for it.
    if (n < 0 || n > INT32_MAX || !has(static_cast<size_t>(n)))
        failed = true;
    return failed ? -1 : n;
}

// For a stored null, or on a failed read, *s is left untouched, so the caller sets it to null
// first. Otherwise the caller owns the malloc'd copy.
void UtilCacheReader::text(char** s)
{
    int64_t n = -2;
    value(n);
    if (n == -1 || failed)
        return;
    if (n < 0 || !has(static_cast<size_t>(n)))
    {
        failed = true;
        return;
    }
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

void UtilCacheReader::string(std::string* s)
{
    int64_t n = count64();
    if (n < 0)
        return;
    s->assign(m_at, n);
    m_at += n;
}

void UtilCacheReader::stamp(UtilFileStamp* s)
{
    string(&s->path);
    value(s->size);
    value(s->modified);
}

// The stored stamp is consumed even when it differs, and a difference alone does not set the
// failure flag.
bool UtilCacheReader::sameStamp(const UtilFileStamp& s)
{
    UtilFileStamp kept{"", -1, -1};
    stamp(&kept);
    return !failed && utilSameStamp(kept, s);
}
