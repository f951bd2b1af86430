/*
 * Wraps the system calls for folders and files, logging failures and reporting them as -1. Listing
 * is the one involved part: it walks a folder, descends into subfolders when an extension is asked
 * for, and hands each accepted path to a callback that can stop the walk.
 */
#include "appUtil/appSystem.h"
#include "appUtil/appLog.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

int appWorkingDirectory(char* buffer, int size)
{
    if (!getcwd(buffer, size))
    {
        int len = size;
        APP_LOG(len, strerror(errno));
        return -1;
    }
    return static_cast<int>(strlen(buffer));
}

int appDirectoryExists(const char* dir)
{
    struct stat st;
    if (stat(dir, &st))
    {
        // A missing path is an ordinary answer and gives -1 without a log line; only other errors
        // are logged.
        if (errno != ENOENT)
            APP_LOG(dir, strerror(errno));
        return -1;
    }
    return 0;
}

int appFileExists(const char* file)
{
    struct stat st;
    if (stat(file, &st))
    {
        if (errno != ENOENT)
            APP_LOG(file, strerror(errno));
        return -1;
    }
    return 0;
}

int appCreateDirectory(const char* dir)
{
    // An existing folder is a failure here, unlike in appCreateDirectories. The process's umask
    // narrows the mode.
    if (mkdir(dir, 0777))
    {
        APP_LOG(dir, strerror(errno));
        return -1;
    }
    return 0;
}

int appCreateDirectories(const char* dir)
{
    // Each folder on the way down, made when it is not there (or when
    // another process made it meanwhile).
    const std::string path = dir;
    // Starts at 1 so that a leading slash yields no empty part: "/a/b" makes "/a", then "/a/b".
    // The last round finds no slash, takes the whole path and returns.
    for (size_t end = path.find('/', 1);; end = path.find('/', end + 1))
    {
        const std::string part = path.substr(0, end);
        if (!part.empty() && mkdir(part.c_str(), 0777) && errno != EEXIST)
        {
            APP_LOG(part.c_str(), strerror(errno));
            return -1;
        }
        if (end == std::string::npos)
            return 0;
    }
}

int appUniqueNumber()
{
    static int counter = 0;
    // The counter keeps numbers apart that are asked for within the same second of one process.
    return static_cast<int>(time(nullptr)) + counter++;
}

namespace
{
bool endsWith(std::string_view s, std::string_view tail)
{
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// Without an extension there is no descent: subfolders go to the callback like other entries.
int listDirectory(const std::string& dir, const char* extension, void* through, AppListFunction f)
{
    DIR* d = opendir(dir.c_str());
    if (!d)
    {
        const char* scratch = dir.c_str();
        const char* names = strerror(errno);
        APP_LOG(scratch, names);
        return -1;
    }
    int rval = 0;
    const std::string tail = extension ? std::string(".") + extension : "";
    while (struct dirent* e = readdir(d))
    {
        // Following these entries would make the recursion endless.
        if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, ".."))
            continue;
        // A plain file of another kind is passed over by its entry alone:
        // only what may be a folder (a link, an entry of no known type)
        // needs a stat.
        const bool plainFile = e->d_type == DT_REG;
        if (extension && plainFile && !endsWith(e->d_name, tail))
            continue;
        std::string name = dir + "/" + e->d_name;
        // An overlong path is logged and passed over; the listing goes on.
        if (name.size() > 999)
        {
            const char* scratch = name.c_str();
            long len = static_cast<long>(name.size());
            APP_LOG(scratch, len);
            continue;
        }
        if (extension && !plainFile)
        {
            struct stat st;
            // stat follows links, so a link to a folder is entered, and one with no target is
            // passed over.
            if (stat(name.c_str(), &st))
                continue;
            if (S_ISDIR(st.st_mode))
            {
                // A failure further down ends the whole walk, not just that subfolder.
                if (listDirectory(name, extension, through, f))
                {
                    rval = -1;
                    break;
                }
                continue;
            }
            if (!endsWith(name, tail))
                continue;
        }
        // The name is valid only during the call. A nonzero result stops the listing; the break,
        // rather than a return, lets the directory be closed.
        if (f(name.c_str(), through))
        {
            const char* scratch = name.c_str();
            APP_LOG(scratch);
            rval = -1;
            break;
        }
    }
    closedir(d);
    return rval;
}
} // namespace

int appListDirectory(const char* dir, const char* extension, void* through, AppListFunction f)
{
    // Must come before the call below, which builds a std::string from the pointer.
    if (!dir)
    {
        APP_LOG(dir);
        return -1;
    }
    return listDirectory(dir, extension, through, f);
}
