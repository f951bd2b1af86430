// One private LibreOffice process for one Docpilot run.
//
// The process gets a user profile of its own in a fresh folder below the
// per-user program folder (set to follow no link a document makes: no linked
// picture is fetched), so that it never meets a LibreOffice the user has
// open, and listens on a pipe whose name is unique to this run. It is ended
// by its own process id only (through the console runner, which signals only
// its own unreaped child), and its folder is removed when it has ended.
//
// A fresh profile makes LibreOffice end once with exit code 81 ("start me
// again") after creating it; Restart() is for that.
//
// Thread rules: Start, Restart and the destructor on the owning thread; Kill
// and HasEnded from any thread (the job time-out kills from a watchdog).
#pragma once

#include "platform/process/ConsoleRunner.h"

#include <filesystem>
#include <string>

namespace office
{

// The soffice.bin to start: $FOLIVO_SOFFICE when set (tests point it at
// stand-ins), else the one of the installed LibreOffice.
std::filesystem::path SofficeProgram();

// Seconds the office may take to start and, apart from that, to do one job:
// $FOLIVO_OFFICE_TIMEOUT when it holds a positive number, else `fallback`.
int OfficeTimeoutSeconds(int fallback);

// A folder for the private run below `parent`, made fresh with mode 0700.
// Throws OfficeError when it cannot be made.
std::filesystem::path MakeRunFolder(const std::filesystem::path& parent);

// The version of the office installed in `programDir` as its settings name
// it ("7.4"), or "" when it cannot be read there.
std::string InstalledOfficeVersion(const std::filesystem::path& programDir);

// Writes the settings every profile of ours starts with into `profile`: links
// a document makes are never followed, and `officeVersion` (when not empty)
// counts as seen, so that the office does not take each start for its first
// after an upgrade. A profile the office has kept since gets them added where
// they are missing, its own settings kept.
void WriteProfileSettings(const std::filesystem::path& profile, const std::string& officeVersion);
// The seen version alone, for a profile that is not ours otherwise.
void RecordOfficeVersion(const std::filesystem::path& profile, const std::string& officeVersion);

class SofficeProcess
{
public:
    // `runFolder` must exist and belong to this run alone; it is removed with
    // everything in it by the destructor.
    // `profile`: the user profile to use; empty: a fresh one in `runFolder`.
    SofficeProcess(std::filesystem::path program, std::filesystem::path runFolder,
                   std::filesystem::path profile = {});
    ~SofficeProcess();
    SofficeProcess(const SofficeProcess&) = delete;
    SofficeProcess& operator=(const SofficeProcess&) = delete;

    // Starts the process. Throws OfficeError when the program is missing or
    // cannot be started.
    void Start();
    // Starts it again after it ended (exit code 81 after a first start).
    void Restart();

    // True once the process has ended; `status` (optional) tells how.
    bool HasEnded(plat::ExitStatus* status = nullptr) const;
    // Waits up to `seconds` for the process to end by itself.
    bool WaitForEnd(double seconds);
    // Kills the process if it still runs and waits until it is reaped.
    void Kill();

    // The address to connect to with the UNO URL resolver.
    std::string ConnectUrl() const;
    std::string PipeName() const { return m_pipeName; }
    long ProcessId() const { return m_runner.ProcessId(); }

private:
    std::filesystem::path m_program;
    std::filesystem::path m_runFolder;
    bool m_privateProfile = false;
    std::filesystem::path m_profile;
    std::string m_pipeName;
    plat::ConsoleRunner m_runner;
    bool m_started = false;
};

} // namespace office
