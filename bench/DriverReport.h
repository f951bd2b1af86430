// What a bench driver reports to the harness (BenchRun.h): the time of the work
// it was started for, without its own start-up and input preparation.
#pragma once

#include <time.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace bench
{

// The whole file in one read into a buffer of its size, as a floor reads it.
inline std::string ReadAll(const std::filesystem::path& path)
{
    std::string bytes;
    FILE* in = std::fopen(path.c_str(), "rb");
    if (!in)
        return bytes;
    std::error_code ec;
    bytes.resize(static_cast<size_t>(std::filesystem::file_size(path, ec)));
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), in));
    std::fclose(in);
    return bytes;
}

// Started on construction; Report() prints the wall and CPU seconds since.
class CTimed
{
public:
    CTimed() { Start(); }
    void Start()
    {
        clock_gettime(CLOCK_MONOTONIC, &m_wall);
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &m_cpu);
    }
    void Report() const
    {
        std::printf("wall %.6f\ncpu %.6f\n", Since(CLOCK_MONOTONIC, m_wall),
                    Since(CLOCK_PROCESS_CPUTIME_ID, m_cpu));
        std::fflush(stdout);
    }

private:
    static double Since(clockid_t clock, const timespec& then)
    {
        timespec now;
        clock_gettime(clock, &now);
        return static_cast<double>(now.tv_sec - then.tv_sec) +
               static_cast<double>(now.tv_nsec - then.tv_nsec) / 1e9;
    }
    timespec m_wall{};
    timespec m_cpu{};
};

// A note for the table ("1000 pages", "40 chapters").
inline void Check(const std::string& text)
{
    std::printf("check %s\n", text.c_str());
}

// The run failed: the harness shows `reason` and counts the row as missed.
inline int Fail(const std::string& reason)
{
    std::printf("fail %s\n", reason.c_str());
    return 1;
}

} // namespace bench
