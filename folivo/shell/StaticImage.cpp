#include "folivo/shell/StaticImage.h"

#include "platform/fs/AppDir.h"

#include <wx/dcbuffer.h>
#include <wx/image.h>
#include <wx/log.h>

namespace folivo
{

namespace
{
wxColour FromColourRef(long colour)
{
    return wxColour(static_cast<unsigned char>(colour & 0xFF),
                    static_cast<unsigned char>((colour >> 8) & 0xFF),
                    static_cast<unsigned char>((colour >> 16) & 0xFF));
}
} // namespace

wxBitmap LoadBitmapResource(int id, const std::filesystem::path& folder)
{
    static const bool handlers = []
    {
        wxInitAllImageHandlers();
        return true;
    }();
    (void)handlers;
    for (const char* ext : {".png", ".bmp"})
    {
        const std::filesystem::path path = folder / (std::to_string(id) + ext);
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec))
            continue;
        wxImage image;
        // LoadFile complains through wxLog on a broken file; the caller only
        // needs to know that nothing loaded.
        wxLogNull quiet;
        if (image.LoadFile(path.wstring(), wxBITMAP_TYPE_ANY) && image.IsOk())
            return wxBitmap(image);
    }
    return wxBitmap();
}

CStaticImage::CStaticImage(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxControl(parent, id, pos, size, wxBORDER_NONE)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CStaticImage::OnPaint, this);
}

bool CStaticImage::SetBitmap(int bitmapId, int imageWidth, long maskColour, int)
{
    if (imageWidth < 1)
        return false;
    return SetBitmap(LoadBitmapResource(bitmapId, plat::InProgramDir(L"Resource")), imageWidth,
                     maskColour);
}

bool CStaticImage::SetBitmap(const wxBitmap& bitmap, int imageWidth, long maskColour)
{
    if (imageWidth < 1 || !bitmap.IsOk())
        return false;
    const int height = bitmap.GetHeight();
    auto images = std::make_unique<wxImageList>(imageWidth, height, maskColour != -1, 1);
    // A strip narrower than one image gives no image.
    for (int x = 0; x + imageWidth <= bitmap.GetWidth(); x += imageWidth)
    {
        const wxBitmap part = bitmap.GetSubBitmap(wxRect(x, 0, imageWidth, height));
        if (maskColour != -1)
            images->Add(part, FromColourRef(maskColour));
        else
            images->Add(part);
    }
    m_images = std::move(images);
    m_nImageWidth = imageWidth;
    m_nImageHeight = height;
    InvalidateBestSize();
    Refresh();
    return true;
}

void CStaticImage::SetImageIndex(int index)
{
    m_nImage = index;
    Refresh();
}

void CStaticImage::SetBkColour(long colour)
{
    m_nBkColour = colour;
    Refresh();
}

int CStaticImage::ImageCount() const
{
    return m_images ? m_images->GetImageCount() : 0;
}

wxSize CStaticImage::DoGetBestClientSize() const
{
    if (m_nImageWidth > 0 && m_nImageHeight > 0)
        return wxSize(m_nImageWidth, m_nImageHeight);
    return wxSize(16, 16);
}

void CStaticImage::Draw(wxDC& dc)
{
    const wxSize client = GetClientSize();
    wxColour background;
    if (m_nBkColour != -1)
        background = FromColourRef(m_nBkColour);
    else
        background = GetParent() ? GetParent()->GetBackgroundColour() : GetBackgroundColour();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(background));
    dc.DrawRectangle(0, 0, client.x, client.y);
    if (!m_images || m_nImage < 0 || m_nImage >= m_images->GetImageCount())
        return;
    const int x = (client.x - m_nImageWidth) / 2;
    const int y = (client.y - m_nImageHeight) / 2;
    m_images->Draw(m_nImage, dc, x, y, wxIMAGELIST_DRAW_TRANSPARENT);
}

void CStaticImage::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    Draw(dc);
}

} // namespace folivo
