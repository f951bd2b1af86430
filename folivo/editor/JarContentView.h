// CJarContentView: the hidden view that takes pasted Word content off the
// clipboard. It keeps the clipboard's rich text exactly as the clipboard
// holds it (text/rtf and the other names office programs offer it under), so
// the converter reads what the copying program wrote, or a picture that is
// alone on the clipboard.
//
// Thread rules: the UI thread only.
#pragma once

#include <string>

#include <wx/image.h>
#include <wx/window.h>

#include "folivo/engine/EditorServices.h"

class CJarContentView : public wxWindow, public IRichContentView
{
public:
    // Made hidden, as a child of `parent`.
    explicit CJarContentView(wxWindow* parent);

    // IRichContentView
    Content TakeClipboard() override;
    bool SaveRtfFile(const std::wstring& path) override;
    bool SavePicture(const std::wstring& path) override;

    // The rich text taken last (empty when none).
    const std::string& Rtf() const { return m_rtf; }

private:
    std::string m_rtf;
    wxImage m_picture;
};
