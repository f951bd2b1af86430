// A file read whole into memory of its own, for files of tens of megabytes
// that are read once from start to end (text books). The memory is not
// cleared before the read, and a large file's is asked for in huge pages: on
// a virtual machine the first touch of each fresh small page costs more than
// copying the bytes into it.
//
// Thread rules: one object is used by one thread at a time.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <string_view>

#include "platform/memory/PageBlock.h"

namespace plat
{

class WholeFile
{
public:
    enum class Result
    {
        kRead,
        kCannotOpen,
        kCannotRead, // a read error
        kNotAFile,   // a folder, a pipe, a device: nothing to read whole
        kTooLarge,   // more than the limit the caller gave
        kRefused,    // the caller's look at its first bytes said no
    };
    // Sees the file's first bytes (all of a shorter file) before the rest is read.
    using HeadCheck = std::function<bool(std::string_view head)>;

    WholeFile() = default;
    ~WholeFile();
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    // The whole of `file`, a regular file (a link is followed) of at most
    // `maxBytes`; a file without a size (the kernel's) is read to its end up
    // to that limit. The kind and size are known before anything is read, and
    // `acceptHead`, when given, sees the first `headBytes` before the rest is
    // read: a file that is not what the caller wants costs no more than that.
    // A pipe is never waited on. On a failure nothing is held.
    Result Read(const std::filesystem::path& file,
                size_t maxBytes = std::numeric_limits<size_t>::max(), size_t headBytes = 0,
                const HeadCheck& acceptHead = {});
    std::string_view Bytes() const { return {m_data, m_size}; }
    // Gives the memory back.
    void Release();

private:
    bool Allocate(size_t size);

    char* m_data = nullptr;
    size_t m_size = 0;
    CPageBlock m_block; // a large file's memory
    std::string m_small; // a small or unsized file's bytes
};

} // namespace plat
