// The Word import of a 300-page document through Docpilot, against
// LibreOffice's own conversion of the same document to HTML (soffice
// --convert-to html). Both start their own office, as a user's run does; the
// goal is an import within 1.3 times the plain conversion.
#include "docpilot/office/LibreOffice.h"
#include "platform/codepage/CodePage.h"
#include "platform/process/ConsoleRunner.h"

#include <benchmark/benchmark.h>

#include <sodium.h>

#include <fstream>

namespace
{

namespace fs = std::filesystem;

// The run's own folder, removed when the benchmark program ends.
struct WorkFolder
{
    fs::path dir;
    ~WorkFolder()
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

fs::path Work()
{
    static WorkFolder work{[] {
        fs::path d = fs::temp_directory_path() / ("folivo-import-bench-" + std::to_string(::getpid()));
        fs::create_directories(d / "home");
        ::setenv("FOLIVO_HOME", (d / "home").c_str(), 1);
        return d;
    }()};
    return work.dir;
}

// About 300 pages: 30 chapters of 10 pages, 40 paragraphs of 120 characters each page.
fs::path Document()
{
    static fs::path doc = [] {
        fs::path html = Work() / "book.html";
        {
            std::ofstream out(html);
            out << "<html><head><meta charset=\"utf-8\"></head><body><p>前言。</p>";
            std::string paragraph;
            for (int i = 0; i < 120; ++i)
                paragraph += "字";
            for (int chapter = 1; chapter <= 30; ++chapter)
            {
                out << "<h1>第" << chapter << "章</h1>";
                for (int p = 0; p < 400; ++p)
                    out << "<p>" << paragraph << "</p>";
            }
            out << "</body></html>";
        }
        fs::path d = Work() / "book.doc";
        office::LibreOfficeOptions options;
        options.runParent = Work();
        office::LibreOfficeSuite suite(options);
        auto document = suite.Open(html);
        document->SaveAs(d, office::SaveFormat::Word97);
        document->Close();
        return d;
    }();
    return doc;
}

void BM_LibreOfficeConvertToHtml(benchmark::State& state)
{
    fs::path doc = Document();
    for (auto _ : state)
    {
        fs::path profile = Work() / "convert-profile";
        fs::remove_all(profile);
        plat::ProcessSpec spec;
        spec.program = "soffice";
        spec.args = {"-env:UserInstallation=file://" + profile.string(), "--headless", "--convert-to",
                     "html", "--outdir", (Work() / "converted").string(), doc.string()};
        spec.workDir = Work();
        if (!plat::RunAndCollect(spec).status.Succeeded())
            state.SkipWithError("soffice --convert-to failed");
    }
}

void BM_DocpilotImport(benchmark::State& state)
{
    fs::path doc = Document();
    std::string text = plat::WideToMultiByte(L"1 1\nBench\n" + doc.wstring(), plat::kCodePageAnsi);
    std::string base64(sodium_base64_encoded_len(text.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(base64.data(), base64.size(), reinterpret_cast<const unsigned char*>(text.data()),
                      text.size(), sodium_base64_VARIANT_ORIGINAL);
    base64.resize(base64.size() - 1);
    for (auto _ : state)
    {
        std::ofstream(Work() / "home" / "fromword.txt") << base64;
        plat::ProcessSpec spec;
        spec.program = DOCPILOT_EXE;
        spec.args = {"fromword"};
        spec.workDir = Work() / "home";
        spec.errorOutput = plat::ErrorOutput::Discard;
        plat::ConsoleResult result = plat::RunAndCollect(spec);
        if (!result.status.Succeeded())
            state.SkipWithError("Docpilot fromword failed");
        state.counters["chapters"] = static_cast<double>(result.lines.size() - 1);
    }
}

// A first start with a fresh profile costs more than the runs after it; both
// sides start fresh every time, so the first of each is part of the figure.
BENCHMARK(BM_LibreOfficeConvertToHtml)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_DocpilotImport)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();

} // namespace
