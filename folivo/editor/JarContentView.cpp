// CJarContentView on the wx clipboard.
#include "folivo/editor/JarContentView.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/imagpng.h>
#include <wx/mstream.h>

#include "platform/fs/Path.h"
#include "platform/fs/WriteAll.h"

namespace
{

// The names rich text goes by on the clipboard, the most common first.
const char* const kRtfFormats[] = {"text/rtf", "text/richtext", "application/rtf"};

} // namespace

CJarContentView::CJarContentView(wxWindow* parent) : wxWindow(parent, wxID_ANY)
{
    Hide();
}

IRichContentView::Content CJarContentView::TakeClipboard()
{
    m_rtf.clear();
    m_picture = wxImage();
    wxClipboardLocker lock;
    if (!lock)
        return Content::None;
    for (const char* name : kRtfFormats)
    {
        const wxDataFormat format(name);
        if (!wxTheClipboard->IsSupported(format))
            continue;
        wxCustomDataObject data(format);
        if (wxTheClipboard->GetData(data) && data.GetSize() > 0)
        {
            m_rtf.assign(static_cast<const char*>(data.GetData()), data.GetSize());
            return Content::Rtf;
        }
    }
    // A picture is converted only when there is nothing else to paste: a
    // picture copied together with text or HTML (from a web page, say) is
    // the page's own paste.
    if (wxTheClipboard->IsSupported(wxDF_BITMAP) && !wxTheClipboard->IsSupported(wxDF_HTML) &&
        !wxTheClipboard->IsSupported(wxDF_UNICODETEXT) && !wxTheClipboard->IsSupported(wxDF_TEXT))
    {
        wxBitmapDataObject data;
        if (wxTheClipboard->GetData(data) && data.GetBitmap().IsOk())
        {
            m_picture = data.GetBitmap().ConvertToImage();
            if (m_picture.IsOk())
                return Content::Picture;
        }
    }
    return Content::None;
}

bool CJarContentView::SaveRtfFile(const std::wstring& path)
{
    return plat::WriteFileBytes(plat::ToFsPath(path), m_rtf);
}

bool CJarContentView::SavePicture(const std::wstring& path)
{
    if (!m_picture.IsOk())
        return false;
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxMemoryOutputStream png;
    if (!m_picture.SaveFile(png, wxBITMAP_TYPE_PNG))
        return false;
    // Created exclusively: a name another paste or the converter took
    // meanwhile is never written over.
    const std::filesystem::path file = plat::ToFsPath(path);
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    std::string bytes(png.GetSize(), '\0');
    png.CopyTo(bytes.data(), bytes.size());
    const bool whole = plat::WriteAll(fd, bytes);
    const bool ok = ::close(fd) == 0 && whole;
    if (!ok)
        std::filesystem::remove(file);
    return ok;
}
