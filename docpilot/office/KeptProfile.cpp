#include "docpilot/office/KeptProfile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace office
{

namespace
{

// A folder of ours that no one else may read: made when missing; refused
// when it is a link, not a folder, or someone else's.
bool PrivateFolder(const fs::path& folder)
{
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st{};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    return (st.st_mode & 0777) == 0700 || ::chmod(folder.c_str(), 0700) == 0;
}

} // namespace

KeptProfile::KeptProfile(const fs::path& programDir)
{
    if (programDir.empty())
        return;
    const fs::path lock = programDir / "office_profile.lock";
    m_lock = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_lock < 0)
        return;
    if (::flock(m_lock, LOCK_EX | LOCK_NB) != 0)
    {
        ::close(m_lock);
        m_lock = -1;
        return;
    }
    const fs::path folder = programDir / "office_profile";
    if (PrivateFolder(folder))
        m_path = folder;
}

KeptProfile::~KeptProfile()
{
    if (m_lock >= 0)
        ::close(m_lock);
}

void KeptProfile::Discard()
{
    if (m_path.empty())
        return;
    std::error_code ec;
    fs::remove_all(m_path, ec);
    m_path.clear();
}

} // namespace office
