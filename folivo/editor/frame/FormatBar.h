// CFormatBar: the editor frame's format bar: font name and size (in pixels),
// bold, italic, underline, text and background colour from the 40-colour
// popup, block format, lists, alignment, picture, link, the table menu and
// the horizontal rule. Its clicks and menu choices arrive at the frame as
// menu events with the command ids of FrameCommands.h.
//
// Thread rules: the UI thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <wx/aui/auibar.h>
#include <wx/weakref.h>

#include "folivo/editor/frame/ColourPopup.h"

#include "folivo/editor/frame/FormatTables.h"

class wxComboBox;
class CColourPopup;
class CFloatingBar;

class CFormatBar : public wxAuiToolBar
{
public:
    explicit CFormatBar(wxWindow* parent);
    ~CFormatBar() override;

    wxComboBox* FontNameCombo() const { return m_fontName; }
    wxComboBox* FontSizeCombo() const { return m_fontSize; }
    // The colour a colour button applies (black until one is chosen).
    wxColour ButtonColour(int command) const;
    void SetButtonColour(int command, const wxColour& colour);
    // Opens the colour popup of a colour button (also its drop-down arrow),
    // with the colours of the page that `pageHtml` gives.
    CColourPopup* ShowColourPopup(int command);
    // The torn-off colour menu of a colour button and the torn-off table
    // menu: floating tool windows that stay open until closed, opened (or
    // raised) by the menus' tear-off items.
    static constexpr int kColourBarId = 1294;
    static constexpr int kTableBarId = 1293;
    CFloatingBar* TearOffColours(int command);
    CFloatingBar* TearOffTables();
    void SetPageHtmlSource(std::function<std::wstring()> pageHtml) { m_pageHtml = std::move(pageHtml); }

    // The buttons' tool tips from the language texts: `text` gives the text of
    // a command ("" when the language has none), and a button without one
    // shows its built-in text.
    void ApplyToolTexts(const std::function<std::wstring(int command)>& text);
    // The built-in tool tip of a button's command ("" for none).
    static std::wstring BuiltinToolTip(int command);

    // The idle update: the font name and size at the caret into the combos,
    // leaving a combo the user is typing into alone; an empty name empties it.
    void ShowCaretFont(const std::wstring& fontName, const std::wstring& sizePx);

    // The block-format menu: tried on every update until it could be built;
    // its button is enabled only while the caret can take a block format.
    void UpdateBlockFormats(bool editorPresent, const std::wstring* currentTag);
    bool HasBlockFormats() const { return !m_blockItems.empty(); }
    const std::vector<editor::BlockFormatItem>& BlockFormatItems() const { return m_blockItems; }

    // The table command whose item shows checked (0: none).
    int m_nLastTableCommand = 0;

private:
    void OnDropDown(wxAuiToolBarEvent& event);
    void PopupTableMenu();
    void PopupBlockMenu();
    void ApplyColour(int command, const wxColour& colour);
    std::vector<wxColour> PageColours() const;
    void KeepAbove(const wxWeakRef<CFloatingBar>& bar);

    wxComboBox* m_fontName = nullptr;
    wxComboBox* m_fontSize = nullptr;
    wxColour m_textColour = *wxBLACK;
    wxColour m_backColour = *wxBLACK;
    CColourPopup* m_popup = nullptr;
    wxWeakRef<CFloatingBar> m_textColourBar;
    wxWeakRef<CFloatingBar> m_backColourBar;
    wxWeakRef<CFloatingBar> m_tableBar;
    std::function<std::wstring()> m_pageHtml;
    int m_popupCommand = 0;
    editor::BlockFormatMenu m_blockMenu;
    std::vector<editor::BlockFormatItem> m_blockItems;
};
