/*
 * Spreads page jobs over several threads that draw job indexes from one shared counter, so no job
 * runs twice and a slow page holds up just its own thread. Results go into the slot of the drawn
 * index, so the vector has its full size before any thread starts. The caller's thread works too,
 * then joins the helpers.
 */
#include "folivo/engine/page/PageJobsBatch.h"

#include "folivo/engine/page/HtmlPage.h"

#include <libxml/parser.h>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

namespace
{

void RunJobs(CPageHost& host, const plat::html::LoadOptions& options,
             const std::vector<AnyPageJob>& jobs, std::vector<PageJobResult>& results,
             std::atomic<size_t>& next)
{
    CHtmlPage page(host);
    page.SetLoadOptions(options);
    for (size_t i = next++; i < jobs.size(); i = next++)
    {
        results[i] = page.Run(jobs[i]);
        page.Close();
    }
}

} // namespace

unsigned PageJobThreads(size_t jobs)
{
    // hardware_concurrency() may return 0. With 16 hardware threads, 3 jobs give 3 threads and 20
    // give 8.
    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<unsigned>(std::max<size_t>(1, std::min<size_t>({hardware, 8, jobs})));
}

std::vector<PageJobResult> RunPageJobs(CPageHost& host, const plat::html::LoadOptions& options,
                                       const std::vector<AnyPageJob>& jobs)
{
    std::vector<PageJobResult> results(jobs.size());
    // The parser's global tables are made once, here, before any thread of
    // the batch parses.
    xmlInitParser();
    std::atomic<size_t> next{0};
    std::vector<std::thread> helpers;
    const unsigned threads = PageJobThreads(jobs.size());
    for (unsigned t = 1; t < threads; ++t)
    {
        try
        {
            helpers.emplace_back([&] { RunJobs(host, options, jobs, results, next); });
        }
        catch (const std::system_error&)
        {
            break; // fewer threads: the ones there are take the jobs
        }
    }
    RunJobs(host, options, jobs, results, next);
    // The helpers hold references to locals of this function.
    for (std::thread& helper : helpers)
        helper.join();
    return results;
}
