// The LibreOffice user profile that Docpilot keeps between runs, so that a run
// does not pay for making a fresh profile (a first start that ends itself and
// starts again). It lives in the program folder ("office_profile", mode 0700),
// private to Folivo and never the user's own LibreOffice profile.
//
// One run at a time uses it: the run holds an flock on "office_profile.lock"
// for its whole life. A run that finds it taken, or a folder that is not a
// plain folder of our own, gets no kept profile (Path() is empty) and starts
// with a fresh private one as before.
//
// Thread rules: one owner thread.
#pragma once

#include <filesystem>

namespace office
{

class KeptProfile
{
public:
    explicit KeptProfile(const std::filesystem::path& programDir);
    ~KeptProfile();
    KeptProfile(const KeptProfile&) = delete;
    KeptProfile& operator=(const KeptProfile&) = delete;

    // The profile folder to run with, or empty.
    const std::filesystem::path& Path() const { return m_path; }
    // Gives the profile up for this run and removes it (it did not start):
    // the next run makes it anew.
    void Discard();

private:
    int m_lock = -1;
    std::filesystem::path m_path;
};

} // namespace office
