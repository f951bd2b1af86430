// The RTF converter over inputs that used to take quadratic time: 40 KB of
// superscript, thousands of size changes in one paragraph, and a table whose
// columns are merged down every row.
#include "kiln/rtf/Rtf2Rtfmill.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

void Convert(benchmark::State& state, const std::string& rtf)
{
    CRtf2Rtfmill converter;
    std::string html;
    for (auto _ : state)
    {
        converter.RTF2Html(rtf, html);
        benchmark::DoNotOptimize(html);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * rtf.size()));
}

void BM_Superscript(benchmark::State& state)
{
    Convert(state, "\\super " + std::string(40000, 'x') + "\\par");
}
BENCHMARK(BM_Superscript);

void BM_SizeChanges(benchmark::State& state)
{
    std::string rtf;
    for (int i = 1; rtf.size() < 40000; i++)
        rtf += "\\fs" + std::to_string(i) + " x";
    Convert(state, rtf + "\\par");
}
BENCHMARK(BM_SizeChanges);

void BM_MergedRows(benchmark::State& state)
{
    std::string rtf;
    for (int r = 0; rtf.size() < 40000; r++)
    {
        rtf += "\\trowd";
        for (int c = 1; c <= 20; c++)
            rtf += std::string(r == 0 ? "\\clvmgf" : "\\clvmrg") + "\\cellx" + std::to_string(c * 300);
        for (int c = 0; c < 20; c++)
            rtf += " a\\cell";
        rtf += "\\row ";
    }
    Convert(state, rtf + "\\pard\\par");
}
BENCHMARK(BM_MergedRows);

} // namespace
