// The page jobs by the numbers the engine's entry (CBookEngine::RunPageJob)
// takes: what the two texts and the value mean for each number. Only that
// entry (and the tests that drive the processor by number) come through here;
// the program's own callers name their jobs.
#pragma once

#include "folivo/engine/page/PageJob.h"
#include "folivo/engine/page/PageJobMode.h"

#include <string>

// The job `mode` names. Any number that is no job of its own (12, kJobNone)
// writes a data page again as the parser writes it out.
AnyPageJob NumberedPageJob(PageJobMode mode, const std::wstring& path, const std::wstring& text1,
                           const std::wstring& text2, int value);
