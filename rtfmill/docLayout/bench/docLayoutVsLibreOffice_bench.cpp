// Laying out and drawing a Chinese document of about 300 pages (the drawing
// through a back end that measures every line as a printer would and counts
// what it was asked to draw), against LibreOffice's own conversion of the same
// RTF to PDF; with the peak memory of this process.
#include "docLayout/docDraw.h"

#include "Scrivel/docRtfReader.h"
#include "appUtil/psFontCatalog.h"
#include "appUtil/sioFileio.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
std::filesystem::path benchFolder()
{
    static std::filesystem::path folder = []
    {
        std::filesystem::path f =
            std::filesystem::temp_directory_path() / ("layout_bench." + std::to_string(getpid()));
        std::filesystem::create_directories(f);
        static char name[4096];
        snprintf(name, sizeof name, "%s", f.c_str());
        std::atexit(
            []
            {
                std::error_code ec;
                std::filesystem::remove_all(name, ec);
            });
        // About 42 lines of 42 characters a page: 300 pages are some 530,000 characters.
        std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}"
                          "{\\f1\\fnil\\fcharset134 SimSun;}}\n";
        const char32_t* sample =
            U"春天来了，山上的桃花开了，一片一片的，像天边的云霞。孩子们在田野里奔跑，笑声传得很远"
            U"很远；"
            U"老人坐在门前，看着远处的青山。他说：「我们明天再去看看那条小河吧！」";
        size_t characters = 0;
        while (characters < 530000)
        {
            rtf += "\\pard\\plain\\f1\\fs24\\fi480 ";
            for (int k = 0; k < 6; k++)
                for (const char32_t* p = sample; *p; p++, characters++)
                    rtf += "\\u" + std::to_string(static_cast<int>(*p)) + "\\'3f";
            rtf += "\\par\n";
        }
        rtf += "}\n";
        std::ofstream(f / "chinese.rtf", std::ios::binary) << rtf;
        return f;
    }();
    return folder;
}

struct Counts
{
    long lines = 0, pages = 0;
};

int countLine(DocTreeItem* para, int line, const ParaGeometry* pg, void* through,
              DrawingContext* dc, int, int)
{
    // What a printer does for each line: lay its particules out again.
    const TextLine* tl = &para->biParaLines[line];
    ParticuleData* pd = docLayoutParticuleData(static_cast<int>(para->biParaParticules.size()));
    TextLine again = *tl;
    docLayoutTextLine(dc->dcDocument, &again, para, tl->tlFirstParticule, dc->dcPostScriptFontList,
                      pd, pg);
    static_cast<Counts*>(through)->lines++;
    return tl->tlParticuleCount;
}

int countPage(void* through, DrawingContext*, DocTreeItem*, int, int)
{
    static_cast<Counts*>(through)->pages++;
    return 0;
}

double layoutSeconds = 0;

void BM_LayOutAndDraw(benchmark::State& state)
{
    std::filesystem::path folder = benchFolder();
    static PostScriptFontList psfl{};
    utilPsFontCatalogLoad(&psfl, PS_AFM_DIRECTORY_DEFAULT);
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        SioInputStream* sis = sioFileInputCreate((folder / "chinese.rtf").c_str());
        DocBuffer* bd = sis ? docRtfReadFile(sis, 0) : nullptr;
        if (sis)
            sioInputClose(sis);
        if (!bd)
        {
            state.SkipWithError("the document was not read");
            return;
        }
        DrawingData dd;
        drawingDataInit(&dd);
        dd.ddFontList = &psfl;
        Counts counts;
        DrawingContext dc;
        docInitDrawingContext(&dc);
        dc.dcPostScriptFontList = &psfl;
        dc.dcDrawingData = &dd;
        dc.dcDrawHeadersFooters = 1;
        dc.dcDrawTextLine = countLine;
        dc.dcFinishPage = countPage;
        if (docLayoutDocument(bd, &dd) || docDrawDocumentPages(bd, &counts, &dc))
            state.SkipWithError("layout failed");
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(s);
        layoutSeconds = s;
        struct rusage ru = {};
        getrusage(RUSAGE_SELF, &ru);
        state.counters["pages"] = static_cast<double>(counts.pages);
        state.counters["lines"] = static_cast<double>(counts.lines);
        state.counters["peak_MB"] = ru.ru_maxrss / 1024.0;
        docDocumentFree(bd);
    }
}

double runIn(const std::vector<std::string>& argv, const std::filesystem::path& cwd, int* status)
{
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0)
    {
        if (chdir(cwd.c_str()) || !freopen("/dev/null", "w", stdout) ||
            !freopen("/dev/null", "w", stderr))
            _exit(127);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    waitpid(pid, status, 0);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_LibreOfficeToPdf(benchmark::State& state)
{
    std::filesystem::path folder = benchFolder();
    std::string profile = "-env:UserInstallation=file://" + (folder / "profile").string();
    int status = 0;
    // A first start makes the profile, which is no part of a conversion.
    runIn({"soffice", profile, "--headless", "--terminate_after_init"}, folder, &status);
    for (auto _ : state)
    {
        double s = runIn({"soffice", profile, "--headless", "--convert-to", "pdf", "chinese.rtf"},
                         folder, &status);
        state.SetIterationTime(s);
        if (layoutSeconds > 0)
            state.counters["times_layout"] = s / layoutSeconds;
        if (status != 0)
            state.SkipWithError("soffice failed");
    }
}
} // namespace

BENCHMARK(BM_LayOutAndDraw)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibreOfficeToPdf)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
