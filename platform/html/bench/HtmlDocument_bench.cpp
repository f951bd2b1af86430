// Reading the text of 1,000 book pages (the page-text job) against the floor
// that libxml2's parser alone sets.
#include "platform/html/HtmlDocument.h"

#include <benchmark/benchmark.h>
#include <libxml/HTMLparser.h>

#include <string>
#include <vector>

namespace
{

// Built on the first call and kept, so both benchmarks read the same bytes and their times can be
// compared.
const std::vector<std::string>& Pages()
{
    static const std::vector<std::string> pages = []
    {
        std::vector<std::string> out;
        for (int p = 0; p < 1000; p++)
        {
            std::string page = "<html><head><meta charset=\"utf-8\"><title>第" + std::to_string(p) +
                               "章</title></head><body>";
            for (int i = 0; i < 40; i++)
                page +=
                    "<p>这是第" + std::to_string(i) +
                    "段正文，含有一些<b>粗体</b>文字和<a href=\"x.htm\">链接</a>。Some words.</p>";
            page += "</body></html>";
            out.push_back(page);
        }
        return out;
    }();
    return pages;
}

// Parses and frees, nothing more, so the time PageText takes beyond this is the cost of the
// document class and its text walk.
void ParseOnly(benchmark::State& state)
{
    for (auto _ : state)
        for (const std::string& page : Pages())
        {
            htmlDocPtr doc = htmlReadMemory(page.data(), int(page.size()), nullptr, "UTF-8",
                                            HTML_PARSE_RECOVER | HTML_PARSE_NOERROR |
                                                HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
            // Freed in each round; otherwise a thousand trees would pile up per iteration.
            xmlFreeDoc(doc);
        }
}
BENCHMARK(ParseOnly)->Unit(benchmark::kMillisecond);

void PageText(benchmark::State& state)
{
    for (auto _ : state)
        for (const std::string& page : Pages())
        {
            auto doc = plat::html::Document::FromBytes(page, L"file:///page.htm");
            // The text is not used otherwise, so this keeps the compiler from dropping the work.
            // The document is parsed anew for each page and freed at the end of the round, as in
            // ParseOnly.
            benchmark::DoNotOptimize(doc->Body().InnerText());
        }
}
BENCHMARK(PageText)->Unit(benchmark::kMillisecond);

} // namespace
