// What switching entries costs in the editor: saving the shown 300 KB page and
// loading another of the same size, against loading that page alone. Needs a
// display; without one it runs itself again under xvfb-run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include "folivo/editor/HtmlEditorView.h"
#include "folivo/editor/TabbedPageView.h"
#include "folivo/engine/BookEngine.h"
#include "folivo/engine/tests/CatalogueTestUtil.h"
#include "folivo/engine/tests/FakeServices.h"
#include "platform/codepage/CodePage.h"

namespace fs = std::filesystem;

namespace
{

// Runs one round of the wx event loop by hand, because main never enters the real one. Queued
// events such as CallAfter calls go first, then idle work, then whatever the toolkit still has
// waiting.
void Pump()
{
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
    wxTheApp->Yield(true);
}

bool WaitSettled(CHtmlEditor& editor)
{
    // A steady clock keeps the 30 second limit right even if the system time is changed during the
    // wait.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end)
    {
        // Events are handled before the first test, so an editor with work still queued gets at
        // least one round before its state is read.
        Pump();
        if (editor.Settled())
            return true;
        wxMilliSleep(2);
    }
    return false;
}

// About 300 KB of UTF-16 page: Chinese paragraphs in DIV blocks.
std::wstring BigPage(wchar_t mark)
{
    std::wstring body;
    // Characters are counted as two bytes each, the size they take in the UTF-16 file, not the
    // size of wchar_t. The loop ends with the first paragraph that reaches 307200 bytes, so a page
    // is slightly larger than that.
    while (body.size() * 2 < 300 * 1024)
        body += L"<DIV>" + std::wstring(1, mark) + L" 第一段正文，用来衡量编辑器切换页面的时间。</DIV>\r\n";
    return L"<HTML><HEAD></HEAD><BODY>" + body + L"</BODY></HTML>";
}

struct Bench
{
    fs::path dir = fs::temp_directory_path() / "folivo_page_switch_bench";
    CAppState app;
    enginetest::FakeShell shell;
    wxFrame* frame;
    CTabbedViewView* tabs;
    std::unique_ptr<CBookEngine> engine;

    Bench()
    {
        // A run that was cut short may have left its pages behind, so the folder starts empty.
        fs::remove_all(dir);
        fs::create_directories(dir / "current_data");
        for (int id : {1, 2})
        {
            std::ofstream out(dir / "current_data" / (std::to_string(id) + ".htm"), std::ios::binary);
            // FF FE is the UTF-16 little-endian byte order mark. The two files differ only in the
            // mark that opens each paragraph.
            out << "\xFF\xFE" << plat::WideToUtf16Bytes(BigPage(id == 1 ? L'甲' : L'乙'), false);
        }
        frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(900, 700));
        tabs = new CTabbedViewView(frame, &app.m_nEditorMode, {});
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(tabs, 1, wxEXPAND);
        frame->SetSizer(sizer);
        // The engine takes a reference to the tabs, so they have to exist before it.
        engine = std::make_unique<CBookEngine>(app, shell, *tabs, dir.wstring());
        cattest::Build(engine->Catalogue(), "1,2");
        frame->Show();
        // The window's first load is finished here, so that start-up work is not counted in the
        // first measured iteration.
        WaitSettled(*tabs->Editor());
    }
    ~Bench()
    {
        // Destroy only queues a top-level window for deletion, so a further round of events is
        // needed to delete it.
        frame->Destroy();
        Pump();
        fs::remove_all(dir);
    }
};

// Made on first use and taken down before wx is.
std::unique_ptr<Bench> g_bench;

Bench& TheBench()
{
    // Built on demand because its windows need wx running, which a global built before main would
    // not have. Both benchmarks then share the one window.
    if (!g_bench)
        g_bench = std::make_unique<Bench>();
    return *g_bench;
}

void BM_SwitchBetweenTwoPages(benchmark::State& state)
{
    Bench& b = TheBench();
    int next = 1;
    for (auto _ : state)
    {
        b.engine->Catalogue().SelectEntryItem(next);
        b.engine->SwitchToSelectedEntry(0);
        if (!WaitSettled(*b.tabs->Editor()))
            state.SkipWithError("the page never settled");
        // Alternates the ids: 3 - 1 gives 2 and 3 - 2 gives 1, so every iteration asks for the
        // page that was not asked for last.
        next = 3 - next;
    }
}
// Real time is reported because WaitSettled sleeps between rounds, and CPU time would leave those
// sleeps out.
BENCHMARK(BM_SwitchBetweenTwoPages)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_LoadOnePageAlone(benchmark::State& state)
{
    Bench& b = TheBench();
    const std::wstring path = (b.dir / "current_data" / "1.htm").wstring();
    std::wstring html;
    // The file is read once outside the timed loop, so only handing the text to the editor and
    // settling is measured.
    b.engine->ReadPageText(&html, path, kEncodingUtf16Le, 0, 0, true);
    for (auto _ : state)
    {
        b.tabs->Editor()->SetPageHtml(path, html);
        if (!WaitSettled(*b.tabs->Editor()))
            state.SkipWithError("the page never settled");
    }
}
BENCHMARK(BM_LoadOnePageAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
    {
        std::vector<char*> args = {const_cast<char*>("xvfb-run"), const_cast<char*>("-a")};
        // Starts at 0 so that the program's own path becomes the command xvfb-run starts, followed
        // by its arguments.
        for (int i = 0; i < argc; ++i)
            args.push_back(argv[i]);
        args.push_back(nullptr);
        // On success execvp replaces this process, so the return after it is reached only when
        // xvfb-run could not be started.
        execvp("xvfb-run", args.data());
        return 1;
    }
    wxApp::SetInstance(new wxApp());
    // wx is given the program name alone, which leaves the benchmark flags in argv for
    // benchmark::Initialize.
    int wxArgc = 1;
    char* wxArgv[] = {argv[0], nullptr};
    if (!wxEntryStart(wxArgc, wxArgv))
        return 1;
    wxTheApp->CallOnInit();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The frame has to go while wx still runs. Left to the global's own destructor, it would be
    // destroyed after wxEntryCleanup.
    g_bench.reset();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
