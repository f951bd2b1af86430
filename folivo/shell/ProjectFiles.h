// The project file dialogs (*.fvb) and the list of the five recently used
// project files that the project menu shows.
//
// Thread rules: UI thread only.
#pragma once

#include <wx/filehistory.h>

#include <functional>
#include <string>
#include <vector>

class wxConfigBase;
class wxWindow;

namespace folivo
{

// Asks for a project file: `save` a save dialog proposing `name` (the save
// command asks before an existing file is replaced), otherwise an open dialog for
// an existing file. The dialog starts in `folder` when it is not empty. False
// when the user cancels.
bool ChooseProjectFile(wxWindow* parent, bool save, const std::wstring& folder,
                       const std::wstring& name, std::wstring& path);

// Answers the project file dialogs instead of showing them (tests); an empty
// function restores the dialogs. It receives `save` and the proposed name.
using ProjectFileAnswerer =
    std::function<bool(bool save, const std::wstring& name, std::wstring& path)>;
void SetProjectFileAnswerer(ProjectFileAnswerer answerer);

// The chosen save path with ".fvb" added when its file name has no extension
// (a name whose only "." is its first character has none either).
std::wstring WithProjectExtension(const std::wstring& path);

// A digest of the working folder's files (names and contents): equal digests
// mean nothing of the book changed between them. Empty for a folder that
// cannot be read.
std::string WorkFolderDigest(const std::wstring& folder);

// The recently used project files, newest first, at most kMaxFiles; kept in
// the config's group "Recent File List".
class CRecentFiles
{
public:
    static constexpr size_t kMaxFiles = 5;

    CRecentFiles();
    void Load(wxConfigBase& config);
    void Save(wxConfigBase& config);
    // Puts the file first (once, whatever its place was).
    void Add(const std::wstring& path);
    void Remove(const std::wstring& path);
    std::vector<std::wstring> Files() const;
    // The menu text of file `index` (0 based): "&1 <path>", with the path's
    // own "&" kept as text.
    static std::wstring MenuLabel(size_t index, const std::wstring& path);

private:
    wxFileHistory m_history;
};

} // namespace folivo
