// The share wizard's pages: the site's upload rules (a notice the user may
// switch off), the way the book is shared with the consent to the user
// agreement, and a summary of the book whose Finish registers the upload.
//
// Thread rules: UI thread.
#pragma once

#include "folivo/shell/wizard/MakeWizard.h"

#include <string>

class wxCheckBox;
class wxRadioButton;

namespace folivo
{

// Tip bit of the share notice in the tips mask.
constexpr int kShareNoticeTipMask = 1 << kShareNoticeTip;

// The notice text: the site's five upload rules.
std::wstring ShareNoticeText();
// The share mode (ShareMode) of a choice on the share mode page.
int ShareModeOfChoice(int choice);

class CBookSharePage0 : public CWizardPage
{
public:
    CBookSharePage0(CMakeWizard& wizard, wxWindow* parent);
    void OnSetActive() override;
    int OnWizardNext() override;
    wxString Title() const override;

    wxCheckBox* m_dontRemind = nullptr;
};

class CBookSharePage1 : public CWizardPage
{
public:
    CBookSharePage1(CMakeWizard& wizard, wxWindow* parent);
    void OnSetActive() override;
    int OnWizardNext() override;
    bool OnWizardFinish() override;
    wxString Title() const override;
    int TitleId() const override { return 1320; }
    int ShareChoice() const;

    wxRadioButton* m_choices[3] = {};
    wxCheckBox* m_agree = nullptr;
    wxWindow* m_agreementLink = nullptr;

private:
    // The buttons for the chosen way: Finish for sharing with friends now.
    void SetChoiceButtons(bool shareNow);
    // The login (and blog) precondition and the consent; false: stay.
    bool MayGoOn();
};

class CBookSharePage2 : public CWizardPage
{
public:
    CBookSharePage2(CMakeWizard& wizard, wxWindow* parent);
    void OnSetActive() override;
    bool OnWizardFinish() override;
    wxString Title() const override;
    int TitleId() const override { return 1351; }
    // The shown value of a value field (1071 .. 1078).
    std::wstring Value(int id) const;
};

} // namespace folivo
