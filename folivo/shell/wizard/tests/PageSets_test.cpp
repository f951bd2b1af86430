/*
 * Checks the rules that decide which pages a wizard opens with and which buttons those pages
 * offer. SelectPageSet turns a start mode, a book kind and two flags into a page list plus the
 * mode, marker and prompt values that go with it. The later tests feed page counts, modes and
 * markers like those into the button and Finish rules, where the number of pages stands for the
 * way the wizard was started. A page set that grows or shrinks therefore also shifts the results
 * of the functions that take a count.
 */
#include "folivo/shell/FolivoAppState.h"
#include "folivo/shell/wizard/PageSets.h"

#include <gtest/gtest.h>

using namespace folivo;
using P = WizardPage;

namespace
{

// The first four fields are the arguments of SelectPageSet, and the other four are what it must
// return for them.
struct SetRow
{
    int mode;
    int kind;
    bool pending;
    bool shareTipOff;
    std::vector<WizardPage> pages;
    int modeOut;
    int marker;
    std::wstring promptKind;
};

// Also the fallback when adding entries, making or book settings is asked for while there is no
// book (BOOK_NONE).
const std::vector<WizardPage> kNewBook = {P::Type, P::Details, P::AddEntry, P::WebSource, P::LocalSource};
// The new-book pages without the type page, because the command itself already fixes the kind to
// make.
const std::vector<WizardPage> kMakeKindSet = {P::Details, P::AddEntry, P::WebSource, P::LocalSource};

} // namespace

TEST(PageSets, EveryRowOfTheTable)
{
    // A make command for one kind has two outcomes. If the book already has that kind, it acts
    // like WIZ_MAKE: WIZ_MAKE_CHM on BOOK_CHM gives the Make page and mode 2. With another kind or
    // none it gives kMakeKindSet, a mode of its own and a kind name for the prompt: on BOOK_TXT,
    // mode 6 and "CHM".
    const SetRow rows[] = {
        {WIZ_NEW_BOOK, BOOK_NONE, false, false, kNewBook, 0, 0, L""},
        {WIZ_NEW_BOOK, BOOK_TXT, true, false, {P::Type, P::Details}, 0, 0, L""},
        {WIZ_ADD_ENTRIES, BOOK_NONE, false, false, kNewBook, 0, 0, L""},
        {WIZ_ADD_ENTRIES, BOOK_TXT, false, false, {P::AddEntry, P::WebSource, P::LocalSource}, 1, 1, L""},
        {WIZ_MAKE, BOOK_NONE, false, false, kNewBook, 0, 0, L""},
        {WIZ_MAKE, BOOK_UMD, false, false, {P::Make}, 2, 0, L""},
        {WIZ_TIDY_CATALOGUE, BOOK_NONE, false, false, {P::Tidy}, 3, 0, L""},
        {WIZ_SEARCH_REPLACE, BOOK_TXT, true, false, {P::Search}, 4, 0, L""},
        {WIZ_MAKE_CHM, BOOK_CHM, false, false, {P::Make}, 2, 0, L""},
        {WIZ_MAKE_CHM, BOOK_TXT, false, false, kMakeKindSet, 6, 0, L"CHM"},
        {WIZ_MAKE_CHM, BOOK_NONE, false, false, kMakeKindSet, 6, 0, L"CHM"},
        {WIZ_MAKE_JAR, BOOK_NONE, false, false, kMakeKindSet, 8, 0, L"JAR"},
        {WIZ_MAKE_PDF, BOOK_PDF, false, false, {P::Make}, 2, 0, L""},
        {WIZ_MAKE_HTML, BOOK_NONE, false, false, kMakeKindSet, 10, 0, L"HTML"},
        {WIZ_MAKE_UMD, BOOK_JAR, false, false, kMakeKindSet, 11, 0, L"UMD"},
        {WIZ_MAKE_WORD, BOOK_NONE, false, false, kMakeKindSet, 12, 0, L"Word"},
        {WIZ_MAKE_TXT, BOOK_TXT, false, false, {P::Make}, 2, 0, L""},
        {WIZ_MAKE_BLOG, BOOK_NONE, false, false, kMakeKindSet, 14, 0, L"Blog"},
        {WIZ_DIRECT_UPLOAD, BOOK_NONE, false, false, kMakeKindSet, 15, 0, L"直接上传"},
        {WIZ_SHARE, BOOK_TXT, false, false, {P::ShareNotice, P::ShareMode, P::ShareSummary}, 7, 0, L""},
        {WIZ_SHARE, BOOK_TXT, false, true, {P::ShareMode, P::ShareSummary}, 7, 0, L""},
        {WIZ_WEB_SOURCE, BOOK_NONE, false, false, {P::Type, P::Details, P::WebSource}, 0, 20, L""},
        {WIZ_WEB_SOURCE, BOOK_HTML, false, false, {P::WebSource}, 16, 0, L""},
        {WIZ_LOCAL_SOURCE, BOOK_NONE, false, false, {P::Type, P::Details, P::LocalSource}, 0, 20, L""},
        {WIZ_LOCAL_SOURCE, BOOK_HTML, false, false, {P::LocalSource}, 17, 0, L""},
        {WIZ_BOOK_SETTINGS, BOOK_NONE, false, false, kNewBook, 0, 0, L""},
        {WIZ_BOOK_SETTINGS, BOOK_BLOG, false, false, {P::Details}, 18, 0, L""},
    };
    for (const SetRow& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "mode " << row.mode << " kind " << row.kind << " pending "
                                        << row.pending << " tip " << row.shareTipOff);
        const PageSet set = SelectPageSet(row.mode, row.kind, row.pending, row.shareTipOff);
        EXPECT_EQ(set.pages, row.pages);
        EXPECT_EQ(set.mode, row.modeOut);
        EXPECT_EQ(set.marker, row.marker);
        EXPECT_EQ(set.promptKindName, row.promptKind);
        // Pending alone does not hide direct upload: the search row is pending too and still
        // expects true. Only a new book with pending set expects false.
        EXPECT_EQ(set.showDirectUpload, !(row.mode == WIZ_NEW_BOOK && row.pending));
        const bool makeKindSet = !row.promptKind.empty();
        // Three cases: a make-kind set keeps the start mode, a set of the details page alone gives
        // 18, and the rest give 20, even a set without a details page such as {P::Make}.
        EXPECT_EQ(set.detailsMode, makeKindSet ? row.mode : (set.pages == std::vector<P>{P::Details} ? 18 : 20));
        EXPECT_EQ(set.promptFromBookKind, row.mode == WIZ_BOOK_SETTINGS && row.kind != BOOK_NONE);
    }
}

TEST(PageSets, DetailsButtonsAndKind)
{
    struct Row
    {
        int detailsMode, pages, typeKind, bookKind;
        bool pending;
        int uploadType;
        int buttons, kind;
    };
    // In mode 20 the kind comes from the type page, and in a make mode from the mode itself,
    // though both kinds passed in are BOOK_NONE. Back is missing where details is the first page,
    // but a pending make still expects Back and Finish. For direct upload, upload type 0 ends the
    // wizard here and 1 leads on.
    const Row rows[] = {
        {20, 5, BOOK_TXT, BOOK_NONE, false, 1, WIZB_BACK_NEXT, BOOK_TXT},        // new book
        {20, 2, BOOK_CHM, BOOK_NONE, true, 1, WIZB_BACK_FINISH, BOOK_CHM},       // dropped files
        {WIZ_MAKE_CHM, 4, BOOK_NONE, BOOK_NONE, false, 1, WIZB_NEXT, BOOK_CHM},  // make mode
        {WIZ_MAKE_TXT, 4, BOOK_NONE, BOOK_NONE, true, 1, WIZB_BACK_FINISH, BOOK_TXT},
        {18, 1, BOOK_JAR, BOOK_JAR, false, 1, WIZB_FINISH, BOOK_JAR},            // book settings
        {20, 5, BOOK_DIRECT_UPLOAD, BOOK_NONE, false, 0, WIZB_BACK_FINISH, BOOK_DIRECT_UPLOAD},
        {20, 5, BOOK_DIRECT_UPLOAD, BOOK_NONE, false, 1, WIZB_BACK_NEXT, BOOK_DIRECT_UPLOAD},
        {WIZ_DIRECT_UPLOAD, 4, BOOK_NONE, BOOK_NONE, false, 0, WIZB_FINISH, BOOK_DIRECT_UPLOAD},
        {WIZ_DIRECT_UPLOAD, 4, BOOK_NONE, BOOK_NONE, false, 1, WIZB_NEXT, BOOK_DIRECT_UPLOAD},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(testing::Message() << "mode " << r.detailsMode << " pages " << r.pages);
        const DetailsActivation a =
            DetailsButtons(r.detailsMode, r.pages, r.typeKind, r.bookKind, r.pending, r.uploadType);
        EXPECT_EQ(a.buttons, r.buttons);
        EXPECT_EQ(a.kind, r.kind);
    }
    // Mode 20 has the type page before details, hence Back; in mode 15, direct upload, details
    // comes first. The upload type again chooses between Finish (0) and Next (1).
    EXPECT_EQ(DetailsUploadRadioButtons(20, 0), WIZB_BACK_FINISH);
    EXPECT_EQ(DetailsUploadRadioButtons(20, 1), WIZB_BACK_NEXT);
    EXPECT_EQ(DetailsUploadRadioButtons(15, 0), WIZB_FINISH);
    EXPECT_EQ(DetailsUploadRadioButtons(15, 1), WIZB_NEXT);
}

TEST(PageSets, AddEntryAndSourcePages)
{
    for (int pages : {3, 4, 5})
        for (int source : {0, 1, 2})
        {
            SCOPED_TRACE(testing::Message() << pages << " pages, source " << source);
            // With three pages the add-entry page is the first, so there is no Back; four or five
            // pages put others before it. Source 2 needs no source page and finishes here.
            const int expected = pages > 3 ? (source == 2 ? WIZB_BACK_FINISH : WIZB_BACK_NEXT)
                                           : (source == 2 ? WIZB_FINISH : WIZB_NEXT);
            EXPECT_EQ(AddEntryButtons(pages, source), expected);
        }
    // A source page standing alone has nothing to go back to.
    EXPECT_EQ(SourcePageButtons(1), WIZB_FINISH);
    EXPECT_EQ(SourcePageButtons(3), WIZB_BACK_FINISH);

    // Finish of the add-entry and content pages: which wizards start a new book.
    EXPECT_TRUE(StartsNewBook(5, 0));
    EXPECT_TRUE(StartsNewBook(4, 0));
    EXPECT_FALSE(StartsNewBook(3, 1));
    // Three pages alone do not settle it: marker 1 is adding to an existing book, while marker 20
    // is a source command started without a book.
    EXPECT_TRUE(StartsNewBook(3, 20));
    EXPECT_FALSE(StartsNewBook(1, 0));
    // Both conditions count: the direct-upload kind and enough pages. Two pages fail with the
    // right kind, and five fail with BOOK_TXT.
    EXPECT_TRUE(TakesStagedUpload(3, BOOK_DIRECT_UPLOAD));
    EXPECT_FALSE(TakesStagedUpload(2, BOOK_DIRECT_UPLOAD));
    EXPECT_FALSE(TakesStagedUpload(5, BOOK_TXT));
    // With three pages the numbering goes on from the 12 passed in; with five, a new book, it
    // starts from 0.
    EXPECT_EQ(RowNumberBase(3, 12), 12);
    EXPECT_EQ(RowNumberBase(5, 12), 0);
}
