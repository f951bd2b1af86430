#include "docpilot/office/SofficeProcess.h"

#include "docpilot/office/Office.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"
#include "platform/process/ProgramLookup.h"
#include "platform/fs/RegularFile.h"
#include "platform/fs/WriteAll.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>
#include <vector>

#ifndef FOLIVO_LO_PROGRAM_DIR
#define FOLIVO_LO_PROGRAM_DIR "/usr/lib/libreoffice/program"
#endif

namespace office
{

namespace fs = std::filesystem;

fs::path SofficeProgram()
{
    if (const char* env = std::getenv("FOLIVO_SOFFICE"); env && *env)
        return env;
    return fs::path(FOLIVO_LO_PROGRAM_DIR) / "soffice.bin";
}

int OfficeTimeoutSeconds(int fallback)
{
    if (const char* env = std::getenv("FOLIVO_OFFICE_TIMEOUT"); env && *env)
    {
        char* end = nullptr;
        long value = std::strtol(env, &end, 10);
        if (end && *end == '\0' && value > 0 && value < 100000)
            return static_cast<int>(value);
    }
    return fallback;
}

namespace
{

std::string RandomTag()
{
    std::random_device rd;
    std::uniform_int_distribution<unsigned> dist(0, 0xFFFFFF);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%ld_%06x", static_cast<long>(::getpid()), dist(rd));
    return buf;
}

// The settings of the private profile, written before its first start.
// Linked pictures and other links of a document are never followed: the
// office would fetch them from wherever the document points while it loads
// or exports it (a document from outside must not make us reach the network).
constexpr char kSettingsHead[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
    "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n";
constexpr char kSettingsEnd[] = "</oor:items>\n";

constexpr char kBlockLinksItem[] =
    "<item oor:path=\"/org.openoffice.Office.Common/Security/Scripting\">"
    "<prop oor:name=\"BlockUntrustedRefererLinks\" oor:op=\"fuse\"><value>true</value></prop>"
    "</item>\n";

// The office version the profile has last seen. A headless office never
// records it, and so takes every start for its first after an upgrade and
// runs its graphics self-test again (seconds, for a log nobody reads).
std::string SeenVersionItem(const std::string& version)
{
    return "<item oor:path=\"/org.openoffice.Setup/Product\">"
           "<prop oor:name=\"ooSetupLastVersion\" oor:op=\"fuse\"><value>" +
           version + "</value></prop></item>\n";
}

// One setting: its whole item line, and the prop it sets as the file names it.
struct Setting
{
    std::string item;
    std::string prop;
    bool replace; // an item of the same prop with another value gives way
};

// Adds `settings` to the profile's settings file where they are missing; the
// office's own settings stay. Throws OfficeError when it cannot be written.
void MergeSettings(const fs::path& profile, const std::vector<Setting>& settings)
{
    const fs::path user = profile / "user";
    const fs::path file = user / "registrymodifications.xcu";
    std::error_code ec;
    fs::create_directories(user, ec);
    std::string text;
    if (!plat::ReadRegularFile(file, plat::kNoSizeLimit, text) ||
        text.rfind("</oor:items>") == std::string::npos)
        text = std::string(kSettingsHead) + kSettingsEnd;
    bool changed = !fs::exists(file, ec);
    for (const Setting& setting : settings)
    {
        if (text.find(setting.item) != std::string::npos)
            continue;
        const size_t at = text.find(setting.prop);
        if (at != std::string::npos)
        {
            if (!setting.replace)
                continue;
            // The office writes one item a line.
            const size_t from = text.rfind('\n', at) + 1;
            const size_t to = text.find('\n', at);
            text.erase(from, to == std::string::npos ? std::string::npos : to + 1 - from);
        }
        text.insert(text.rfind("</oor:items>"), setting.item);
        changed = true;
    }
    if (changed && (ec || !plat::WriteFileBytes(file, text)))
        throw OfficeError("无法写入LibreOffice的设置：" + file.string());
}

} // namespace

std::string InstalledOfficeVersion(const fs::path& programDir)
{
    // "ProductKey=LibreOffice 7.4": the version is its last word.
    std::string rc;
    if (!plat::ReadRegularFile(programDir / "bootstraprc", 64 * 1024, rc))
        return "";
    size_t key = rc.rfind("ProductKey=", 0) == 0 ? 0 : rc.find("\nProductKey=");
    if (key == std::string::npos)
        return "";
    if (rc[key] == '\n')
        ++key;
    const size_t at = key + 11;
    std::string value = rc.substr(at, rc.find('\n', at) - at);
    while (!value.empty() && (value.back() == '\r' || value.back() == ' '))
        value.pop_back();
    value = value.substr(value.rfind(' ') + 1);
    if (value.empty() || value.find_first_not_of("0123456789.") != std::string::npos)
        return "";
    return value;
}

void WriteProfileSettings(const fs::path& profile, const std::string& officeVersion)
{
    std::vector<Setting> settings = {{kBlockLinksItem, "\"BlockUntrustedRefererLinks\"", false}};
    if (!officeVersion.empty())
        settings.push_back({SeenVersionItem(officeVersion), "\"ooSetupLastVersion\"", true});
    MergeSettings(profile, settings);
}

void RecordOfficeVersion(const fs::path& profile, const std::string& officeVersion)
{
    if (!officeVersion.empty())
        MergeSettings(profile, {{SeenVersionItem(officeVersion), "\"ooSetupLastVersion\"", true}});
}

fs::path MakeRunFolder(const fs::path& parent)
{
    std::error_code ec;
    fs::create_directories(parent, ec);
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        fs::path dir = parent / ("office_run_" + RandomTag());
        // mkdir never follows a link at the new name: an existing name fails.
        if (::mkdir(dir.c_str(), 0700) == 0)
            return dir;
        if (errno != EEXIST)
            break;
    }
    throw OfficeError("无法建立办公软件的临时文件夹：" + parent.string());
}

SofficeProcess::SofficeProcess(fs::path program, fs::path runFolder, fs::path profile)
    : m_program(std::move(program)), m_runFolder(std::move(runFolder)),
      m_privateProfile(profile.empty()),
      m_profile(profile.empty() ? m_runFolder / "profile" : std::move(profile)),
      m_pipeName("folivo_docpilot_" + RandomTag())
{
}

SofficeProcess::~SofficeProcess()
{
    Kill();
    std::error_code ec;
    fs::remove_all(m_runFolder, ec);
}

void SofficeProcess::Start()
{
    if (m_program.empty() || plat::FindProgram(m_program.string()).empty())
        throw OfficeError("找不到LibreOffice（" + m_program.string() +
                          "），请安装 libreoffice-writer");
    if (!m_started)
    {
        std::error_code ec;
        const fs::path real = fs::canonical(m_program, ec);
        WriteProfileSettings(m_profile, ec ? std::string() : InstalledOfficeVersion(real.parent_path()));
    }
    plat::ProcessSpec spec;
    spec.program = m_program.string();
    spec.args = {
        // An address: a "%" or "#" in the folder's name must not change it.
        "-env:UserInstallation=" + plat::WideToUtf8(plat::PathToFileUrl(plat::FromFsPath(m_profile))),
        "--headless",
        "--invisible",
        "--norestore",
        "--nologo",
        "--nodefault",
        "--nolockcheck",
        "--nofirststartwizard",
        "--accept=pipe,name=" + m_pipeName + ";urp;",
    };
    spec.workDir = m_runFolder;
    // Whatever locale the caller has (none, "C", a legacy one), the office
    // stores Chinese file names only under a UTF-8 one.
    spec.env = {"LC_ALL=C.UTF-8", "LANG=C.UTF-8"};
    spec.errorOutput = plat::ErrorOutput::Discard;
    // Its output is read and dropped: Docpilot's own output is Folivo's answer.
    plat::ConsoleHandlers handlers;
    handlers.onChunk = [](plat::OutputStream, std::string_view) {};
    if (!m_runner.Start(spec, handlers))
        throw OfficeError("无法启动LibreOffice（" + m_program.string() + "）：" +
                          std::strerror(m_runner.LastStatus().error));
    m_started = true;
}

void SofficeProcess::Restart()
{
    Kill();
    Start();
}

bool SofficeProcess::HasEnded(plat::ExitStatus* status) const
{
    if (m_runner.IsRunning())
        return false;
    if (status)
        *status = m_runner.LastStatus();
    return true;
}

bool SofficeProcess::WaitForEnd(double seconds)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (m_runner.IsRunning())
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    m_runner.Wait();
    return true;
}

void SofficeProcess::Kill()
{
    if (!m_started)
        return;
    m_runner.Stop();
    m_runner.Wait();
}

std::string SofficeProcess::ConnectUrl() const
{
    return "uno:pipe,name=" + m_pipeName + ";urp;StarOffice.ComponentContext";
}

} // namespace office
