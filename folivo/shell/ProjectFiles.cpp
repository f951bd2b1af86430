/*
 * Chooses project files, detects changes in a working folder and keeps the recent list.
 * WorkFolderDigest reduces the folder to a short text that can be compared later, using
 * IsEmptyPage to leave out blank pages. CRecentFiles wraps a wxFileHistory, with Load and Save
 * moving it from and to the config. An installed answerer replaces the file dialog for the whole
 * process.
 */
#include "folivo/shell/ProjectFiles.h"

#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"
#include "platform/ui/Prompt.h"
#include "platform/fs/RegularFile.h"

#include <wx/config.h>

#include <algorithm>
#include <cwctype>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <wx/filedlg.h>

namespace folivo
{

namespace
{
ProjectFileAnswerer g_answerer;
const wchar_t kFilter[] = L"fvb (*.fvb)|*.fvb";
const wchar_t kRecentGroup[] = L"/Recent File List";
} // namespace

void SetProjectFileAnswerer(ProjectFileAnswerer answerer)
{
    g_answerer = std::move(answerer);
}

bool ChooseProjectFile(wxWindow* parent, bool save, const std::wstring& folder,
                       const std::wstring& name, std::wstring& path)
{
    // The answerer's result is returned as it is, without the check for an empty path made below.
    if (g_answerer)
        return g_answerer(save, name, path);
    // The dialog starts in the folder; the process's current folder stays.
    wxFileDialog dlg(parent, wxEmptyString, folder, save ? name : std::wstring(), kFilter,
                     save ? wxFD_SAVE : (wxFD_OPEN | wxFD_FILE_MUST_EXIST));
    if (plat::ui::ShowModal(dlg) != wxID_OK)
        return false;
    path = dlg.GetPath().ToStdWstring();
    return !path.empty();
}

// "book" becomes "book.fvb" and ".book" becomes ".book.fvb", while "book.txt" stays. Only the file
// name is searched, so a dot in a folder's name does not count.
std::wstring WithProjectExtension(const std::wstring& path)
{
    const std::wstring name = plat::FileName(path);
    const size_t dot = name.rfind(L'.');
    if (dot == std::wstring::npos || dot == 0)
        return path + L".fvb";
    return path;
}

namespace
{
// A page that holds no text and no picture: the editor writes one for an
// entry that had no page when it is left; it is no change of the book.
bool IsEmptyPage(const std::filesystem::path& file)
{
    std::string bytes;
    // Whatever cannot be read or recognised counts as not empty, so it stays in the digest.
    if (file.extension() != ".htm" || !plat::ReadRegularFile(file, 4096, bytes))
        return false;
    // FF FE is the UTF-16 little-endian byte order mark; a page without it is not examined
    // further.
    if (bytes.rfind("\xFF\xFE", 0) != 0)
        return false;
    // Tags in either case: the editor's own blank page is written in capitals.
    std::wstring text = plat::Utf16BytesToWide(std::string_view(bytes).substr(2), false);
    for (wchar_t& c : text)
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    const size_t body = text.find(L"<body");
    if (body == std::wstring::npos || text.find(L"<img", body) != std::wstring::npos)
        return false;
    bool inTag = false;
    // Starts at the ">" that ends the body tag and looks at characters outside tags. "<p> </p>" is
    // empty, also with a no-break space (0xA0) inside, but a written "&nbsp;" counts as text.
    for (size_t i = text.find(L'>', body); i != std::wstring::npos && i < text.size(); ++i)
    {
        const wchar_t c = text[i];
        if (c == L'<')
            inTag = true;
        else if (c == L'>')
            inTag = false;
        else if (!inTag && !std::iswspace(c) && c != 0xA0)
            return false;
    }
    return true;
}
} // namespace

std::string WorkFolderDigest(const std::wstring& folder)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path root = plat::ToFsPath(folder);
    std::vector<fs::path> files;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && !IsEmptyPage(it->path()))
            files.push_back(it->path());
    // An error while walking the tree ends the loop, and no digest is made from a partial list.
    if (ec)
        return std::string();
    // Directory order is unspecified; without sorting, the same files could give different
    // digests.
    std::sort(files.begin(), files.end());
    // 64-bit FNV-1a over every name and content, each closed by a zero byte.
    uint64_t hash = 1469598103934665603ull;
    auto add = [&hash](const char* data, size_t size)
    {
        for (size_t i = 0; i < size; ++i)
            hash = (hash ^ static_cast<unsigned char>(data[i])) * 1099511628211ull;
        hash = (hash ^ 0u) * 1099511628211ull;
    };
    char buffer[65536];
    for (const fs::path& file : files)
    {
        // Names are taken relative to the root, so moving the whole folder does not change the
        // digest.
        const std::string name = file.lexically_relative(root).string();
        add(name.data(), name.size());
        std::ifstream in(file, std::ios::binary);
        if (!in)
            return std::string();
        // The last read usually comes up short and fails, yet gcount still holds its bytes. Each
        // block gets its own closing zero: a file of 70000 bytes is added as 65536 and 4464, so
        // the buffer size affects the digest.
        while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
            add(buffer, static_cast<size_t>(in.gcount()));
        add("", 0);
    }
    // The file count goes in front, so a readable folder without files gives a text starting with
    // "0:", not an empty one.
    return std::to_string(files.size()) + ":" + std::to_string(hash);
}

CRecentFiles::CRecentFiles() : m_history(kMaxFiles) {}

void CRecentFiles::Load(wxConfigBase& config)
{
    const wxString old = config.GetPath();
    // The config's current path is shared state, so it is set back after use, here and in Save.
    config.SetPath(kRecentGroup);
    m_history.Load(config);
    config.SetPath(old);
}

void CRecentFiles::Save(wxConfigBase& config)
{
    const wxString old = config.GetPath();
    config.SetPath(kRecentGroup);
    m_history.Save(config);
    config.SetPath(old);
}

void CRecentFiles::Add(const std::wstring& path)
{
    if (!path.empty())
        m_history.AddFileToHistory(path);
}

void CRecentFiles::Remove(const std::wstring& path)
{
    for (size_t i = 0; i < m_history.GetCount(); ++i)
    {
        // The text must match exactly; a path in another spelling is not found and nothing
        // happens.
        if (m_history.GetHistoryFile(i).ToStdWstring() == path)
        {
            m_history.RemoveFileFromHistory(i);
            return;
        }
    }
}

std::vector<std::wstring> CRecentFiles::Files() const
{
    std::vector<std::wstring> files;
    for (size_t i = 0; i < m_history.GetCount(); ++i)
        files.push_back(m_history.GetHistoryFile(i).ToStdWstring());
    return files;
}

// Index 0 with "/a&b.fvb" gives "&1 /a&&b.fvb": the first "&" makes the digit the access key, and
// the doubled one shows as a plain "&".
std::wstring CRecentFiles::MenuLabel(size_t index, const std::wstring& path)
{
    std::wstring label = L"&" + std::to_wstring(index + 1) + L" ";
    for (wchar_t c : path)
    {
        if (c == L'&')
            label += L'&';
        label += c;
    }
    return label;
}

} // namespace folivo
