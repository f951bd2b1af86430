// Wordhook's button: sends the document open in the word processor to Folivo.
//
// On a click it asks for confirmation, stores a copy of the document as
// user_temp.doc in the per-user program folder (the document itself keeps its
// own name and place) and starts Folivo from its install folder with the one
// argument "office_folivo_new/<path of the copy>", without waiting for it.
// Folivo's install folder is read from $XDG_CONFIG_HOME/Folivo/install_path,
// which the extension's install script writes; while it is unknown nothing is
// stored and the user is told so.
//
// The word processor is reached only through WordhookHost, which the
// extension implements over LibreOffice and the tests with a fake.
//
// Thread rules: the word processor's UI thread only.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace wordhook
{

class WordhookHost
{
public:
    virtual ~WordhookHost() = default;
    // An OK/Cancel question; true for OK.
    virtual bool Confirm(const std::string& text, const std::string& caption) = 0;
    virtual void ShowError(const std::string& text, const std::string& caption) = 0;
    // Stores a copy of the open document in Word 97 format; throws on failure.
    virtual void StoreCopy(const std::filesystem::path& file) = 0;
    // Starts `program` with `args` (never through a shell) and does not wait.
    virtual bool Launch(const std::filesystem::path& program, const std::vector<std::string>& args) = 0;
};

enum class ClickResult
{
    Started,
    Cancelled,
    NoInstallFolder,
    StoreFailed,
    LaunchFailed,
};

// The folder in $XDG_CONFIG_HOME/Folivo/install_path (first line, line end
// dropped); nullopt when the file is missing or does not name an absolute
// folder. `configHome` is $XDG_CONFIG_HOME, or ~/.config when that is unset.
std::optional<std::filesystem::path> ReadInstallPath(const std::filesystem::path& configHome);

// $XDG_CONFIG_HOME when absolute, else $HOME/.config.
std::filesystem::path ConfigHome();

class CWordhook
{
public:
    CWordhook(WordhookHost& host, std::filesystem::path configHome, std::filesystem::path programDir)
        : m_host(host), m_configHome(std::move(configHome)), m_programDir(std::move(programDir))
    {
    }

    // `confirmed`: the user has already agreed (a scripted click); no question.
    ClickResult OnButtonClick(bool confirmed = false);

private:
    WordhookHost& m_host;
    std::filesystem::path m_configHome;
    std::filesystem::path m_programDir;
};

} // namespace wordhook
