// A folder of one fuzzing process in the system's temporary folder, made
// empty when the process starts and removed when it ends.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

struct ScratchFolder
{
    std::filesystem::path dir;

    explicit ScratchFolder(const std::string& name)
        : dir(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid())))
    {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        std::filesystem::create_directories(dir, ec);
    }
    ~ScratchFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
};
