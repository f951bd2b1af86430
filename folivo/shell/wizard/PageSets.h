// Which pages the make wizard shows for a mode, and the button states the
// pages ask for. Plain rules without wx, so they are tested as tables; the
// wizard dialog and its pages only follow them.
#pragma once

#include <string>
#include <vector>

namespace folivo
{

// The mode a caller passes to the make wizard; the wizard may rewrite it to
// WIZ_NEW_BOOK (no kind chosen yet: nothing is made) or keep WIZ_MAKE.
enum MakeWizardMode
{
    WIZ_NEW_BOOK = 0,
    WIZ_ADD_ENTRIES = 1,
    WIZ_MAKE = 2,
    WIZ_TIDY_CATALOGUE = 3,
    WIZ_SEARCH_REPLACE = 4,
    WIZ_MAKE_CHM = 6,
    WIZ_SHARE = 7,
    WIZ_MAKE_JAR = 8,
    WIZ_MAKE_PDF = 9,
    WIZ_MAKE_HTML = 10,
    WIZ_MAKE_UMD = 11,
    WIZ_MAKE_WORD = 12,
    WIZ_MAKE_TXT = 13,
    WIZ_MAKE_BLOG = 14,
    WIZ_DIRECT_UPLOAD = 15,
    WIZ_WEB_SOURCE = 16,
    WIZ_LOCAL_SOURCE = 17,
    WIZ_BOOK_SETTINGS = 18,
};

enum class WizardPage
{
    Type,
    Details,
    AddEntry,
    WebSource,
    LocalSource,
    Make,
    Tidy,
    Search,
    ShareNotice,
    ShareMode,
    ShareSummary,
};

// Button states as the pages ask for them.
enum WizardButtons
{
    WIZB_NEXT = 2,
    WIZB_BACK_NEXT = 3,
    WIZB_FINISH = 4,
    WIZB_BACK_FINISH = 5,
};

constexpr int kShareNoticeTip = 14;
constexpr int kDetailsModeDefault = 20;

struct PageSet
{
    std::vector<WizardPage> pages;
    int mode = 0;             // what the caller's mode variable holds afterwards
    int marker = 0;           // 0; 1 adding to a book with a kind; 20 content without a kind
    bool showDirectUpload = true;
    int detailsMode = kDetailsModeDefault;
    // The kind name for the details prompt; empty: the page keeps its own.
    std::wstring promptKindName;
    // True when the details prompt names the open book's kind (book settings).
    bool promptFromBookKind = false;
};

// The book kind a make mode (6, 8 to 15) stands for, or 0 for other modes.
int KindForMakeMode(int mode);
// The name the details prompt gives a make mode's kind ("CHM", "Blog", ...).
std::wstring KindNameForMakeMode(int mode);

// bookKind: the open book's kind (21 none); filesPending: dropped files wait
// to become entries; shareTipOff: tip 14 (the share notice) is switched off.
PageSet SelectPageSet(int mode, int bookKind, bool filesPending, bool shareTipOff);

// Details page on activation: the buttons and the kind the page works with;
// typeKind: the kind chosen on the type page (0 none), or the open book's
// kind when the set has no type page.
struct DetailsActivation
{
    int buttons = WIZB_NEXT;
    int kind = 0;
};
DetailsActivation DetailsButtons(int detailsMode, int pageCount, int typeKind, int bookKind,
                                 bool filesPending, int uploadType);
// The direct-upload radios of the details page: 0 upload at once, 1 make an
// online introduction first.
int DetailsUploadRadioButtons(int detailsMode, int uploadType);

// Add-entry page: source 0 web, 1 local files, 2 clipboard.
int AddEntryButtons(int pageCount, int source);
// The content source pages: Finish alone when they are the only page.
int SourcePageButtons(int pageCount);

// Whether a content page's Finish starts the book afresh from the staged
// details (more than three pages, or a content wizard opened without a kind).
bool StartsNewBook(int pageCount, int marker);
// Whether the direct upload's values are copied from the current record on
// Finish (more than two pages and a staged direct upload).
bool TakesStagedUpload(int pageCount, int recordFormat);
// The numbering base of the content source pages: the entry count when the
// wizard adds to the open book (three pages or fewer), else 0.
int RowNumberBase(int pageCount, int entryCount);

} // namespace folivo
