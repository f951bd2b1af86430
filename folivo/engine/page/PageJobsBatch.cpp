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
             const std::vector<PageJob>& jobs, std::vector<PageJobOutcome>& outcomes,
             std::atomic<size_t>& next)
{
    CHtmlPage page(host);
    page.SetLoadOptions(options);
    for (size_t i = next++; i < jobs.size(); i = next++)
    {
        const PageJob& job = jobs[i];
        PageJobOutcome& outcome = outcomes[i];
        try
        {
            page.OpenForJob(job.mode, job.path, job.text1, job.text2, job.value);
            page.Run();
            outcome.result = page.GetResultText();
            outcome.downloads = page.GetDownloads();
            outcome.ran = true;
        }
        catch (...)
        {
            outcome = PageJobOutcome();
        }
        page.Close();
    }
}

} // namespace

unsigned PageJobThreads(size_t jobs)
{
    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<unsigned>(std::max<size_t>(1, std::min<size_t>({hardware, 8, jobs})));
}

std::vector<PageJobOutcome> RunPageJobs(CPageHost& host, const plat::html::LoadOptions& options,
                                        const std::vector<PageJob>& jobs)
{
    std::vector<PageJobOutcome> outcomes(jobs.size());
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
            helpers.emplace_back([&] { RunJobs(host, options, jobs, outcomes, next); });
        }
        catch (const std::system_error&)
        {
            break; // fewer threads: the ones there are take the jobs
        }
    }
    RunJobs(host, options, jobs, outcomes, next);
    for (std::thread& helper : helpers)
        helper.join();
    return outcomes;
}
