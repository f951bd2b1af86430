/*
 * Turns a queue's post into a blocking call by pairing the queued wrapper with a future.
 */
#include "platform/thread/PostAndWait.h"

#include <exception>
#include <future>
#include <memory>

namespace plat
{

bool PostAndWait(std::function<void()> task,
                 const std::function<bool(std::function<void()>)>& post)
{
    // Shared because std::function needs a copyable callable and a promise can only be moved.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> result = done->get_future();
    const bool posted = post(
        [task = std::move(task), done = std::move(done)]
        {
            try
            {
                task();
                done->set_value();
            }
            catch (...)
            {
                done->set_exception(std::current_exception());
            }
        });
    if (!posted)
        return false;
    try
    {
        // Rethrows what the task threw; a promise destroyed unset arrives as a future_error
        // instead.
        result.get();
    }
    catch (const std::future_error&)
    {
        return false;
    }
    return true;
}

} // namespace plat
