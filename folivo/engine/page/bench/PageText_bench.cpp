// The page-text job (job 5) over 1,000 book pages as the catalogue walks run
// it (a page file read from the data folder, decoded, parsed, its body's text
// taken), beside the floor that libxml2's parser alone sets on the same bytes.
#include "folivo/engine/page/HtmlPage.h"
#include "platform/codepage/CodePage.h"

#include <benchmark/benchmark.h>
#include <libxml/HTMLparser.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

namespace fs = std::filesystem;

constexpr int kPages = 1000;

// The page files, written once as the book writes them (UTF-16LE with the
// byte-order mark), and their text as UTF-8 for the parser-only floor.
struct Book
{
    fs::path appDir;
    std::vector<std::string> utf8;

    Book()
    {
        appDir = fs::temp_directory_path() / ("folivo-page-bench-" + std::to_string(getpid()));
        fs::create_directories(appDir / "current_data");
        for (int p = 1; p <= kPages; p++)
        {
            std::wstring page =
                L"<html><head><title>第" + std::to_wstring(p) + L"章</title></head><body>";
            for (int i = 0; i < 40; i++)
                page += L"<p>这是第" + std::to_wstring(i) +
                        L"段正文，含有一些<b>粗体</b>文字和<a href=\"x.htm\">链接</a>。Some "
                        L"words.</p>";
            page += L"</body></html>";
            std::ofstream out(appDir / "current_data" / (std::to_string(p) + ".htm"),
                              std::ios::binary);
            out << "\xFF\xFE" << plat::WideToUtf16Bytes(page);
            utf8.push_back(plat::WideToUtf8(page));
        }
    }
    ~Book()
    {
        std::error_code ec;
        fs::remove_all(appDir, ec);
    }
};

Book& TheBook()
{
    static Book book;
    return book;
}

void ParserFloor(benchmark::State& state)
{
    const Book& book = TheBook();
    for (auto _ : state)
        for (const std::string& page : book.utf8)
        {
            htmlDocPtr doc = htmlReadMemory(page.data(), int(page.size()), nullptr, "UTF-8",
                                            HTML_PARSE_RECOVER | HTML_PARSE_NOERROR |
                                                HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
            xmlFreeDoc(doc);
        }
    state.SetItemsProcessed(state.iterations() * kPages);
}
BENCHMARK(ParserFloor)->Unit(benchmark::kMillisecond);

void PageTextJob(benchmark::State& state)
{
    const Book& book = TheBook();
    CDefaultPageHost host(plat::Utf8ToWide(book.appDir.string()));
    CHtmlPage page(host);
    for (auto _ : state)
    {
        for (int p = 1; p <= kPages; p++)
        {
            page.OpenForJob(5, L"./current_data/" + std::to_wstring(p) + L".htm", L"", L"", 1);
            page.Run();
            benchmark::DoNotOptimize(page.GetResultText());
        }
        page.Close();
    }
    state.SetItemsProcessed(state.iterations() * kPages);
}
BENCHMARK(PageTextJob)->Unit(benchmark::kMillisecond);

} // namespace
