// Feeds arbitrary bytes to the page processor as a page file of the book and
// runs one page job on it, chosen by the first byte: loading, the text and
// link jobs, search, the editing jobs, the font and the pages written for the
// output targets. Besides memory errors it checks that a job never writes a
// page that does not load again, and that a page that did not load whole is
// left as it was.
#include "folivo/engine/page/HtmlPage.h"
#include "folivo/engine/page/NumberedPageJob.h"
#include "platform/codepage/CodePage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

const int kModes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};

const fs::path& AppDir()
{
    static const fs::path dir = []
    {
        fs::path d = fs::temp_directory_path() / ("folivo-page-fuzz-" + std::to_string(getpid()));
        fs::create_directories(d / "current_data");
        for (const char* sub : {"fvb", "chm", "html_zip/doc", "blog", "chm_temp"})
            fs::create_directories(d / sub);
        return d;
    }();
    return dir;
}

std::string ReadAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int mode = kModes[data[0] % (sizeof kModes / sizeof kModes[0])];
    const std::string page(reinterpret_cast<const char*>(data) + 1, size - 1);
    const fs::path file = AppDir() / "current_data" / "1.htm";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << page;
    }
    CDefaultPageHost host(plat::Utf8ToWide(AppDir().string()));
    CHtmlPage processor(host);
    (void)processor.Run(NumberedPageJob(static_cast<PageJobMode>(mode), L"./current_data/1.htm",
                                        L"a", L"<font style=\"folivo:1\">", 2));
    const std::string after = ReadAll(file);
    if (!processor.LoadedWhole() && after != page)
        std::abort(); // a cut page was written back
    if (after != page)
    {
        // What a job wrote must load again, whole.
        CHtmlPage again(host);
        if (again.LoadToRead(L"./current_data/1.htm") != kPageOk || !again.LoadedWhole())
            std::abort();
    }
    processor.Close();
    // The blog page grows by one chapter per run.
    std::error_code ec;
    fs::remove(AppDir() / "blog" / "2.htm", ec);
    return 0;
}
