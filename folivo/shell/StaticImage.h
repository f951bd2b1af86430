// CStaticImage: the picture of the wizard pages. It holds a strip of equal
// images cut from one bitmap and draws one of them centred in its client
// area, over its background colour or, without one, over its parent's
// background, so that it looks transparent.
//
// Colours are given as Windows colour values (0x00BBGGRR); -1 means none.
//
// Thread rules: UI thread only.
#pragma once

#include <wx/control.h>
#include <wx/imaglist.h>

#include <filesystem>
#include <memory>

namespace folivo
{

// The bitmap resource `id` from `folder`: <id>.png, else <id>.bmp; an invalid
// bitmap when neither loads. The program's bitmaps are in the program
// folder's Resource folder.
wxBitmap LoadBitmapResource(int id, const std::filesystem::path& folder);

class CStaticImage : public wxControl
{
public:
    CStaticImage(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize);

    // Cuts the bitmap resource into images `imageWidth` pixels wide (as many as
    // fit) and the bitmap's height, made transparent where they have
    // `maskColour` unless that is -1, and redraws. false, keeping the images
    // held so far, when `imageWidth` is below 1 or the bitmap cannot be
    // loaded. The fourth value is not used.
    bool SetBitmap(int bitmapId, int imageWidth, long maskColour, int unused = 0);
    // The same with a bitmap already loaded.
    bool SetBitmap(const wxBitmap& bitmap, int imageWidth, long maskColour);

    void SetImageIndex(int index);
    int ImageIndex() const { return m_nImage; }
    // -1: no background colour of its own.
    void SetBkColour(long colour);
    int ImageCount() const;
    wxSize ImageSize() const { return wxSize(m_nImageWidth, m_nImageHeight); }

    // Draws the control's face into `dc` as painting does.
    void Draw(wxDC& dc);

protected:
    wxSize DoGetBestClientSize() const override;

private:
    void OnPaint(wxPaintEvent& event);

    std::unique_ptr<wxImageList> m_images;
    int m_nImageWidth = 0;
    int m_nImageHeight = 0;
    int m_nImage = 0;
    long m_nBkColour = -1;
};

} // namespace folivo
