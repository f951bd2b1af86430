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
        kCannotRead, // a folder, or a read error
    };

    WholeFile() = default;
    ~WholeFile();
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    // The whole of `file` (a regular file as long as it was when opened; any
    // other kind, such as a pipe, up to its end). On a failure nothing is held.
    Result Read(const std::filesystem::path& file);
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
