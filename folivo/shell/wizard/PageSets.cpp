/*
 * Turns a wizard mode and the open book's state into the pages to show, and answers the pages'
 * questions about buttons, numbering and starting a book. SelectPageSet comes first: the length of
 * its page list, its marker and its details mode are the kind of values the later functions take.
 * Those functions read the length as a sign of how the wizard was opened, so adding a page to a
 * set or removing one can change their answers. Nothing here keeps state between calls.
 */
#include "folivo/shell/wizard/PageSets.h"

#include "folivo/shell/FolivoAppState.h"

namespace folivo
{

namespace
{

struct MakeModeRow
{
    int mode;
    int kind;
    const wchar_t* name;
};

// One row per make mode. A row's kind must not be 0, because DetailsButtons takes 0 from
// KindForMakeMode to mean that the mode is no make mode.
const MakeModeRow kMakeModes[] = {
    {WIZ_MAKE_CHM, BOOK_CHM, L"CHM"},   {WIZ_MAKE_JAR, BOOK_JAR, L"JAR"},
    {WIZ_MAKE_PDF, BOOK_PDF, L"PDF"},   {WIZ_MAKE_HTML, BOOK_HTML, L"HTML"},
    {WIZ_MAKE_UMD, BOOK_UMD, L"UMD"},   {WIZ_MAKE_WORD, BOOK_WORD, L"Word"},
    {WIZ_MAKE_TXT, BOOK_TXT, L"TXT"},   {WIZ_MAKE_BLOG, BOOK_BLOG, L"Blog"},
    {WIZ_DIRECT_UPLOAD, BOOK_DIRECT_UPLOAD, L"直接上传"},
};

const MakeModeRow* FindMakeMode(int mode)
{
    for (const MakeModeRow& row : kMakeModes)
        if (row.mode == mode)
            return &row;
    return nullptr;
}

std::vector<WizardPage> NewBookSet()
{
    return {WizardPage::Type, WizardPage::Details, WizardPage::AddEntry, WizardPage::WebSource,
            WizardPage::LocalSource};
}

} // namespace

int KindForMakeMode(int mode)
{
    const MakeModeRow* row = FindMakeMode(mode);
    return row ? row->kind : 0;
}

std::wstring KindNameForMakeMode(int mode)
{
    const MakeModeRow* row = FindMakeMode(mode);
    return row ? row->name : L"";
}

PageSet SelectPageSet(int mode, int bookKind, bool filesPending, bool shareTipOff)
{
    PageSet set;
    set.mode = mode;
    const bool noKind = bookKind == BOOK_NONE;
    // Falls back to the full new-book set and rewrites the mode to match. The marker stays 0,
    // since five pages are enough for StartsNewBook.
    auto newBook = [&]() {
        set.pages = NewBookSet();
        set.mode = WIZ_NEW_BOOK;
    };

    switch (mode)
    {
    case WIZ_NEW_BOOK:
        if (filesPending)
        {
            // The waiting files supply the entries, so the set ends at the details page and has no
            // content pages.
            set.pages = {WizardPage::Type, WizardPage::Details};
            set.showDirectUpload = false;
        }
        else
            set.pages = NewBookSet();
        break;
    case WIZ_ADD_ENTRIES:
        if (noKind)
            newBook();
        else
        {
            set.pages = {WizardPage::AddEntry, WizardPage::WebSource, WizardPage::LocalSource};
            set.marker = 1;
        }
        break;
    case WIZ_MAKE:
        if (noKind)
            newBook();
        else
            set.pages = {WizardPage::Make};
        break;
    case WIZ_TIDY_CATALOGUE:
        set.pages = {WizardPage::Tidy};
        break;
    case WIZ_SEARCH_REPLACE:
        set.pages = {WizardPage::Search};
        break;
    case WIZ_SHARE:
        if (shareTipOff)
            set.pages = {WizardPage::ShareMode, WizardPage::ShareSummary};
        else
            set.pages = {WizardPage::ShareNotice, WizardPage::ShareMode, WizardPage::ShareSummary};
        break;
    case WIZ_WEB_SOURCE:
    case WIZ_LOCAL_SOURCE: {
        const WizardPage source = mode == WIZ_WEB_SOURCE ? WizardPage::WebSource : WizardPage::LocalSource;
        if (noKind)
        {
            // Three pages alone would look like adding to an open book; marker 20 makes
            // StartsNewBook answer true all the same.
            set.pages = {WizardPage::Type, WizardPage::Details, source};
            set.mode = WIZ_NEW_BOOK;
            set.marker = 20;
        }
        else
            set.pages = {source};
        break;
    }
    case WIZ_BOOK_SETTINGS:
        if (noKind)
            newBook();
        else
        {
            set.pages = {WizardPage::Details};
            set.detailsMode = WIZ_BOOK_SETTINGS;
            set.promptFromBookKind = true;
        }
        break;
    // A mode without a table row, such as 5, comes back with an empty page list.
    default:
        if (const MakeModeRow* row = FindMakeMode(mode))
        {
            // Mode 9 on a PDF book gives the make page alone and becomes mode 2. On a CHM book it
            // stays 9 and gets four pages starting at Details, since the mode already fixes the
            // kind.
            if (bookKind == row->kind)
            {
                set.pages = {WizardPage::Make};
                set.mode = WIZ_MAKE;
            }
            else
            {
                set.pages = {WizardPage::Details, WizardPage::AddEntry, WizardPage::WebSource,
                             WizardPage::LocalSource};
                set.detailsMode = mode;
                set.promptKindName = row->name;
            }
        }
        break;
    }
    return set;
}

DetailsActivation DetailsButtons(int detailsMode, int pageCount, int typeKind, int bookKind,
                                 bool filesPending, int uploadType)
{
    DetailsActivation a;
    // The make mode is tested before the page count: its set has four pages and would otherwise
    // take the type page's kind. Its buttons stay at Next, as Details is its first page.
    const int modeKind = KindForMakeMode(detailsMode);
    if (modeKind != 0)
        a.kind = modeKind;
    else if (pageCount >= 3)
    {
        a.kind = typeKind;
        a.buttons = WIZB_BACK_NEXT;
    }
    else if (detailsMode == WIZ_BOOK_SETTINGS)
    {
        a.kind = bookKind;
        a.buttons = WIZB_FINISH;
    }
    else
    {
        a.kind = typeKind;
        a.buttons = WIZB_BACK_FINISH;
    }
    if (filesPending)
    {
        a.buttons = WIZB_BACK_FINISH;
        // A make mode keeps its own kind: its set holds no type page.
        if (modeKind == 0)
            a.kind = typeKind;
    }
    // Uploading at once ends the wizard here, so this comes last and overrides the choices above.
    // With five pages and the direct upload kind, Back and Next become Back and Finish.
    if (uploadType == 0)
    {
        if (detailsMode == WIZ_DIRECT_UPLOAD)
            a.buttons = WIZB_FINISH;
        else if (a.kind == BOOK_DIRECT_UPLOAD)
            a.buttons = WIZB_BACK_FINISH;
    }
    return a;
}

int DetailsUploadRadioButtons(int detailsMode, int uploadType)
{
    // In SelectPageSet the default details mode goes with sets that open on the type page, so
    // there is a page to go back to.
    const bool withBack = detailsMode == kDetailsModeDefault;
    if (uploadType == 0)
        return withBack ? WIZB_BACK_FINISH : WIZB_FINISH;
    return withBack ? WIZB_BACK_NEXT : WIZB_NEXT;
}

int AddEntryButtons(int pageCount, int source)
{
    // The clipboard needs no source page after this one, so Finish replaces Next. Sets of more
    // than three pages have Details ahead of this page, hence Back.
    const bool clipboard = source == 2;
    if (pageCount > 3)
        return clipboard ? WIZB_BACK_FINISH : WIZB_BACK_NEXT;
    return clipboard ? WIZB_FINISH : WIZB_NEXT;
}

int SourcePageButtons(int pageCount)
{
    return pageCount <= 1 ? WIZB_FINISH : WIZB_BACK_FINISH;
}

bool StartsNewBook(int pageCount, int marker)
{
    return pageCount > 3 || marker == 20;
}

bool TakesStagedUpload(int pageCount, int recordFormat)
{
    return pageCount > 2 && recordFormat == BOOK_DIRECT_UPLOAD;
}

int RowNumberBase(int pageCount, int entryCount)
{
    return pageCount <= 3 ? entryCount : 0;
}

} // namespace folivo
