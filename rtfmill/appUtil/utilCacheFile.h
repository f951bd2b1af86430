// Files kept in the user's cache folder so that a later start can skip work:
// where they lie, the stamps of the files they were made from, their fields
// written and read in one order, and writing them whole or not at all.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

// A file by its size and time; both -1 when there is no such file.
struct UtilFileStamp
{
    std::string path;
    long long size;
    long long modified; // nanoseconds since the epoch
};

UtilFileStamp utilFileStamp(const std::string& path);
// The running program: another build may work otherwise.
UtilFileStamp utilProgramStamp();
bool utilSameStamp(const UtilFileStamp& a, const UtilFileStamp& b);

// The running program's cache file of that name, in $XDG_CACHE_HOME/Folivo or
// ~/.cache/Folivo; empty when the user has neither.
std::string utilCacheFilePath(const char* name);
// Writes the file beside it and renames it into place, so that a program
// starting meanwhile reads the old file or the new one, never half of one;
// makes the folder first. 0 or -1.
int utilCacheFileWrite(const std::string& path, const std::string& bytes);
// The whole of a small cache file, read rather than mapped (a mapping costs a
// fault and an unmap besides); false when there is no such file.
bool utilCacheFileRead(const std::string& path, std::string* bytes);
// A file mapped into memory for reading: only the pages read are read from
// the disk. Empty when there is no such file.
class UtilMappedFile
{
public:
    explicit UtilMappedFile(const std::string& path);
    ~UtilMappedFile();
    UtilMappedFile(const UtilMappedFile&) = delete;
    UtilMappedFile& operator=(const UtilMappedFile&) = delete;
    const char* data() const { return m_data; }
    size_t size() const { return m_size; }

private:
    const char* m_data = nullptr;
    size_t m_size = 0;
};

// The writer and the reader of the fields, which a function template of the
// kept record calls in the same order for both.
class UtilCacheWriter
{
public:
    std::string bytes;

    template <typename T> void value(const T& v)
    {
        bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
    void text(char* const* s);
    void string(const std::string* s);
    void stamp(const UtilFileStamp* s);
    template <typename T, typename F> void items(T* const* a, const int* count, F f)
    {
        value<int64_t>(*count);
        for (int i = 0; i < *count; i++)
            f(&(*a)[i]);
    }
};

// Reads what the writer wrote; malloc's texts and arrays as C records hold
// them. Any read past the end, or a count that cannot be, fails it.
class UtilCacheReader
{
public:
    UtilCacheReader(const char* data, size_t size) : m_at(data), m_end(data + size) {}
    bool failed = false;

    template <typename T> void value(T& v)
    {
        if (!has(sizeof v))
            return;
        memcpy(&v, m_at, sizeof v);
        m_at += sizeof v;
    }
    void text(char** s);
    void string(std::string* s);
    void stamp(UtilFileStamp* s);
    // A stamp that must be the one given.
    bool sameStamp(const UtilFileStamp& s);
    template <typename T, typename F> void items(T** a, int* count, F f)
    {
        int64_t n = count64();
        if (n <= 0)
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
    // A count of items of a byte or more that follow; -1 on failure.
    int64_t count64();
    // The next n bytes as they lie, passed over; NULL on failure.
    const char* bytes(int64_t n)
    {
        if (n < 0 || !has(static_cast<size_t>(n)))
            return nullptr;
        const char* at = m_at;
        m_at += n;
        return at;
    }
    bool atEnd() const { return m_at == m_end; }

private:
    bool has(size_t n)
    {
        if (failed || n > static_cast<size_t>(m_end - m_at))
            failed = true;
        return !failed;
    }
    const char* m_at;
    const char* m_end;
};
