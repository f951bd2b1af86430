// The make wizard's commands: the new book, the make kinds, make, adding and
// tidying entries, the book settings and the two content sources.
#include "folivo/shell/commands/Commands.h"

#include "folivo/engine/BookEngine.h"
#include "folivo/shell/DlgInfo.h"
#include "folivo/shell/EngineHost.h"
#include "folivo/shell/FolivoAppState.h"
#include "folivo/shell/MainFrm.h"
#include "folivo/shell/Resource.h"
#include "folivo/shell/commands/CommandRules.h"
#include "folivo/shell/wizard/PageSets.h"
#include "folivo/shell/wizard/WizardCommands.h"

namespace folivo
{

namespace
{
// A direct upload that goes at once is shared through the share wizard.
void UploadNow(CMainFrame& frame, CFolivoAppState& app)
{
    // The record is taken as it stands, so the wizard's details page must have filled it before
    // this step runs.
    frame.EngineHost().Engine().ShareBook(app.m_currentRecord);
}
} // namespace

// The handlers run long after this function has returned, so they capture the two pointers and
// copies of the helper lambdas, never its locals by reference. The frame and the state must
// therefore outlive the handlers.
void InstallMakeCommands(CMainFrame& frame, CFolivoAppState& app)
{
    CMainFrame* f = &frame;
    CFolivoAppState* a = &app;
    auto entryCount = [f] { return f->EngineHost().Engine().GetEntryCount(); };
    // `mode` goes by reference because the wizard may end in another mode than it began in; the
    // caller sees the rewritten value.
    auto runWizard = [f, a](int& mode) { return RunMakeWizard(*f, *a, mode); };

    frame.SetCommandHandler(ID_WIZARD,
                            [f, a, entryCount, runWizard]
                            {
                                NewBookSteps steps;
                                steps.entryCount = entryCount;
                                // The rules pick the tip number; this step only adds the state and
                                // the window that the question belongs to.
                                steps.askSave = [f, a](int tip) { AskSaveProject(*a, f, tip); };
                                steps.runWizard = runWizard;
                                steps.uploadNow = [f, a] { UploadNow(*f, *a); };
                                steps.importFiles = [f](std::vector<std::wstring>& files)
                                { f->ImportFiles(files); };
                                RunNewBookCommand(*a, steps);
                            });

    // Each handler keeps its own copy of `command`, and that ID alone tells the rules which kind
    // of book is meant: the handler of ID_MAKE_PDF passes ID_MAKE_PDF on, and nothing else differs
    // between them.
    for (int command : {ID_MAKE_JAR, ID_MAKE_PDF, ID_MAKE_CHM, ID_MAKE_HTML, ID_MAKE_UMD,
                        ID_MAKE_WORD, ID_MAKE_TXT, ID_MAKE_BLOG, ID_DIRECT_UPLOAD})
        frame.SetCommandHandler(command,
                                [f, a, command, entryCount, runWizard]
                                {
                                    MakeKindSteps steps;
                                    steps.entryCount = entryCount;
                                    // Making goes through the frame's own ID_MAKE command, so it
                                    // takes the same path as the plain command set below. The
                                    // handler is looked up when the step runs, so it may be
                                    // installed after this one.
                                    steps.runMake = [f] { f->RunCommand(ID_MAKE); };
                                    steps.runWizard = runWizard;
                                    steps.uploadNow = [f, a] { UploadNow(*f, *a); };
                                    RunMakeKindCommand(*a, command, steps);
                                });

    // The wizard alone in one mode; RunMakeWizard makes the book when the
    // wizard comes back in the make mode.
    const struct
    {
        int command, mode;
    } plain[] = {{ID_MAKE, WIZ_MAKE},
                 {ID_ADD_ENTRIES, WIZ_ADD_ENTRIES},
                 {ID_GET_WEB_BOOK, WIZ_WEB_SOURCE},
                 {ID_GET_LOCAL_CONTENT, WIZ_LOCAL_SOURCE}};
    for (const auto& p : plain)
    {
        // The mode is copied out because the table is a local array: a handler holding a reference
        // to its row would read dead memory.
        const int wizardMode = p.mode;
        frame.SetCommandHandler(p.command,
                                [runWizard, wizardMode]
                                {
                                    // A fresh copy for every run, since the wizard may rewrite it.
                                    // If ID_ADD_ENTRIES ends in WIZ_MAKE, the next one still
                                    // starts in WIZ_ADD_ENTRIES.
                                    int mode = wizardMode;
                                    runWizard(mode);
                                });
    }
    frame.SetCommandHandler(ID_RENAME_ENTRIES,
                            [f, runWizard]
                            {
                                // Expands the tree before the wizard opens; without a catalogue
                                // pane that command does nothing and the wizard opens all the
                                // same.
                                f->RunCommand(ID_EXPAND_CATALOGUE);
                                int mode = WIZ_TIDY_CATALOGUE;
                                runWizard(mode);
                            });
    frame.SetCommandHandler(ID_BOOK_SETTINGS,
                            [a, runWizard]
                            {
                                int mode = WIZ_BOOK_SETTINGS;
                                // On cancel the book keeps its settings, whatever the pages left
                                // in the record.
                                if (!runWizard(mode))
                                    return;
                                // The details page left them in the current record.
                                const CTransferRecord& rec = a->m_currentRecord;
                                a->m_book.m_strBookName = rec.book_name;
                                a->m_book.m_strRemark = rec.remark;
                                a->m_book.m_strAuthor = rec.author;
                                // The kind is the book's own, not the record's. For other kinds
                                // the upload path and format comment keep their earlier values.
                                if (a->m_book.m_nBookKind == BOOK_DIRECT_UPLOAD)
                                {
                                    a->m_book.m_strUploadLocalPath = rec.file_path;
                                    a->m_book.m_strUploadFormatComment = rec.format_comment;
                                }
                            });
}

} // namespace folivo
