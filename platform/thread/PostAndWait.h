// A send built on a post: the task goes into a queue wrapped with a promise,
// and the sender waits on it. The promise lives only in the queued wrapper, so
// a queue that drops the task unrun (shut down, program ending) releases the
// sender too.
//
// Thread rules: any thread; `post` runs on the calling thread and returns
// before the wait begins, so a lock it takes is not held while waiting.
#pragma once

#include <functional>

namespace plat
{

// Hands a wrapper of `task` to `post` and waits until the wrapper has run.
// True when the task ran; false when `post` refused the wrapper or it was
// destroyed unrun. An exception that the task throws comes out here, on the
// waiting thread.
bool PostAndWait(std::function<void()> task,
                 const std::function<bool(std::function<void()>)>& post);

} // namespace plat
