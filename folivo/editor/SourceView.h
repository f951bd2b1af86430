// CSourceView: the page's HTML as plain text, with find and replace. The
// editor moves its page in and out when the tab changes; the engine loads a
// page file into it in source mode.
//
// Thread rules: the UI thread only.
#pragma once

#include <string>

#include <wx/fdrepdlg.h>
#include <wx/textctrl.h>

#include "folivo/engine/EditorServices.h"

class CSourceView : public wxTextCtrl, public ISourceView
{
public:
    explicit CSourceView(wxWindow* parent);

    // ISourceView
    // Another text of the same page file.
    void SetText(const std::wstring& text) override;
    std::wstring GetText() override;
    void SetPageText(const std::wstring& pagePath, const std::wstring& text) override;
    PageText GetShownPage() override;
    // The page file the text belongs to (empty: none).
    const std::wstring& PagePath() const { return m_pagePath; }

    // Selects the first occurrence of `text`, wherever the view breaks its
    // lines; false when it is not there.
    bool SelectText(const std::wstring& text);
    // Selects the editor's selection `selected` at the place the HTML
    // `context` (or its plain text `contextText`) pins down; false when
    // neither it nor the selected text is there.
    bool SelectPlace(const std::wstring& context, const std::wstring& contextText,
                     const std::wstring& selected);
    // Opens the find and replace dialog (one at a time), "HTML" to find.
    void OnEditFindReplace();
    wxFindReplaceDialog* FindReplaceDialog() const { return m_findDialog; }

private:
    void OnKeyDown(wxKeyEvent& event);
    // The editor's context menu, here with the view's own text commands;
    // a table and a picture are not inserted into the source.
    void OnContextMenu(wxContextMenuEvent& event);
    void OnFind(wxFindDialogEvent& event);
    bool FindNext(const wxFindDialogEvent& event);

    std::wstring m_pagePath;
    wxFindReplaceData m_findData;
    wxFindReplaceDialog* m_findDialog = nullptr;
};
