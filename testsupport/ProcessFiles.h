// The files of /proc read while processes come and go: the read of a process
// that ends meanwhile fails, where a stream iterator would throw.
#pragma once

#include <cstdio>

#include <string>
#include <vector>

#include <dirent.h>

namespace procfiles
{

// The ids of the processes running now.
inline std::vector<std::string> Pids()
{
    std::vector<std::string> pids;
    if (DIR* proc = ::opendir("/proc"))
    {
        while (const dirent* entry = ::readdir(proc))
        {
            const std::string name = entry->d_name;
            if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos)
                pids.push_back(name);
        }
        ::closedir(proc);
    }
    return pids;
}

// /proc/<pid>/<file> ("stat", "cmdline"), or "" once the process has gone.
inline std::string Read(const std::string& pid, const std::string& file)
{
    std::string text;
    if (std::FILE* in = std::fopen(("/proc/" + pid + "/" + file).c_str(), "rb"))
    {
        char buffer[4096];
        size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0)
            text.append(buffer, got);
        std::fclose(in);
    }
    return text;
}

// How many processes have `needle` in their command line.
inline int Mentioning(const std::string& needle)
{
    int count = 0;
    for (const std::string& pid : Pids())
        if (Read(pid, "cmdline").find(needle) != std::string::npos)
            ++count;
    return count;
}

} // namespace procfiles
