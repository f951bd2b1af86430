// The UMD reader over arbitrary bytes: Read must fail or succeed without
// touching memory outside the file, looping, or allocating without bound.
#include "kiln/umd/MByteInputStream.h"
#include "kiln/umd/UMDFileManager.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{
// Read takes a path: the input goes through one file per fuzzing process.
std::string g_folder;

void RemoveInput()
{
    unlink((g_folder + "/input.umd").c_str());
    rmdir(g_folder.c_str());
}

const std::string& InputPath()
{
    static const std::string path = []
    {
        // Memory-backed when there is /dev/shm: the file is rewritten for
        // every input.
        char folder[] = "/dev/shm/umd_fuzz.XXXXXX";
        const char* made = mkdtemp(folder);
        char fallback[] = "/tmp/umd_fuzz.XXXXXX";
        if (!made)
            made = mkdtemp(fallback);
        if (!made)
            return std::string("/tmp/umd_fuzz.input.umd");
        g_folder = made;
        std::atexit(RemoveInput);
        return g_folder + "/input.umd";
    }();
    return path;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A new file rather than a truncated one: truncation makes ext4 flush.
    unlink(InputPath().c_str());
    FILE* file = std::fopen(InputPath().c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    CUMDFileManager book;
    book.Read(std::wstring(InputPath().begin(), InputPath().end()));

    // The length-prefixed reads of the byte stream over the same bytes.
    CMByteInputStream in(data, static_cast<int>(size));
    while (in.Remaining() > 0)
    {
        const int before = in.Position();
        in.ReadUtf8WithLength();
        in.ReadBytesWithLength();
        in.SkipWithLength();
        if (in.Position() == before)
            in.Skip(1);
    }
    return 0;
}
