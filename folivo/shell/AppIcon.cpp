#include "folivo/shell/AppIcon.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/icon.h>
#include <wx/image.h>

#include <memory>

namespace folivo
{

namespace
{
wxIcon DrawIcon(int size)
{
    wxImage image(size, size);
    image.InitAlpha();
    unsigned char* alpha = image.GetAlpha();
    std::fill(alpha, alpha + size * size, 0);
    wxBitmap bitmap(image);
    {
        wxMemoryDC dc(bitmap);
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
        if (gc)
        {
            const double r = size * 0.18;
            gc->SetBrush(wxBrush(wxColour(46, 139, 87)));
            gc->SetPen(wxPen(wxColour(30, 100, 60), std::max(1, size / 24)));
            gc->DrawRoundedRectangle(0.5, 0.5, size - 1.0, size - 1.0, r);
            wxFont font(wxFontInfo(static_cast<double>(size) * 0.45).Bold());
            gc->SetFont(font, *wxWHITE);
            double w = 0, h = 0;
            gc->GetTextExtent(L"F", &w, &h);
            gc->DrawText(L"F", (size - w) / 2, (size - h) / 2);
        }
    }
    wxIcon icon;
    icon.CopyFromBitmap(bitmap);
    return icon;
}
} // namespace

wxIconBundle AppIcons()
{
    wxIconBundle icons;
    for (int size : {16, 32, 48, 64})
        icons.AddIcon(DrawIcon(size));
    return icons;
}

} // namespace folivo
