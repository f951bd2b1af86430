// Runs a check as a user whom file modes bind. Root reads and writes every
// file whatever its mode (the capabilities CAP_DAC_OVERRIDE and friends), so
// a test of an unreadable file or an unwritable folder would pass nothing
// when the suite runs as root. The check runs in a child process that has
// given those capabilities up for good; for any other user it changes
// nothing.
//
// Thread rules: call it from the test's own thread while no other thread of
// the test holds a lock that the check takes (the child has only the
// calling thread).
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace testsupport
{

// Gives up, in this process, the capabilities that bypass file modes.
inline bool DropFileOverride()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    for (const unsigned cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
    {
        const unsigned bit = 1u << (cap % 32);
        data[cap / 32].effective &= ~bit;
        data[cap / 32].permitted &= ~bit;
        data[cap / 32].inheritable &= ~bit;
    }
    return ::syscall(SYS_capset, &header, data) == 0;
}

// True when `check` held in a child process bound by file modes; false when
// it did not, or the child could not be made.
inline bool HoldsWithoutFileOverride(const std::function<bool()>& check)
{
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0)
        ::_exit(DropFileOverride() && check() ? 0 : 1);
    int status = 0;
    if (::waitpid(child, &status, 0) != child)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace testsupport
