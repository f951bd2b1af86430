// A batch of page jobs over many pages, several at a time: each thread of the
// batch has a page processor (CHtmlPage) of its own, and the outcomes come back
// in the order of the jobs, whatever order they ended in.
//
// A job is what CHtmlPage::Run does for one page. Nothing is fetched here:
// the caller fetches each outcome's downloads afterwards, in order, on its own
// thread, as after a single job.
//
// Thread rules: call from one thread at a time; the jobs run on the caller's
// thread and on up to PageJobThreads() - 1 threads of the batch, and call the
// host from all of them (the host's writers and NextUniqueNumber must take
// that). Web pages are loaded too, so a batch of web pages belongs on a thread
// that may wait.
#pragma once

#include "folivo/engine/page/Download.h"
#include "folivo/engine/page/PageHost.h"
#include "folivo/engine/page/PageJob.h"
#include "platform/html/HtmlDocument.h"

#include <string>
#include <vector>

// How many threads a batch of `jobs` jobs uses: the hardware's threads, at
// most 8, never more than the jobs, at least 1.
unsigned PageJobThreads(size_t jobs);

// Runs `jobs` with `options` as every processor's load options; a result for
// each job, in their order.
std::vector<PageJobResult> RunPageJobs(CPageHost& host, const plat::html::LoadOptions& options,
                                       const std::vector<AnyPageJob>& jobs);
