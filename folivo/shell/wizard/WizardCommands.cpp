#include "folivo/shell/wizard/WizardCommands.h"
#include "platform/fs/Path.h"

#include "folivo/engine/BookEngine.h"
#include "folivo/shell/EngineHost.h"
#include "folivo/shell/FolivoAppState.h"
#include "folivo/shell/MainFrm.h"
#include "folivo/shell/Resource.h"
#include "folivo/shell/wizard/MakeWizard.h"
#include "folivo/shell/wizard/OptionsDialog.h"
#include "platform/ui/Prompt.h"

namespace folivo
{

bool RunMakeWizard(CMainFrame& frame, CFolivoAppState& app, int& mode)
{
    CBookEngine& engine = frame.EngineHost().Engine();
    CMakeWizard wizard(&frame, WizardContext{app, engine}, &mode);
    if (plat::ui::ShowModal(wizard) == wxID_CANCEL)
        return false;
    if (mode == WIZ_MAKE)
        engine.MakeBook();
    return true;
}

void InstallWizardCommands(CMainFrame& frame, CFolivoAppState& app)
{
    CMainFrame* f = &frame;
    CFolivoAppState* a = &app;
    auto simple = [f, a](int command, int wizardMode) {
        f->SetCommandHandler(command, [f, a, wizardMode] {
            int mode = wizardMode;
            RunMakeWizard(*f, *a, mode);
        });
    };
    simple(ID_WIZARD, WIZ_NEW_BOOK);
    simple(ID_ADD_ENTRIES, WIZ_ADD_ENTRIES);
    simple(ID_MAKE, WIZ_MAKE);
    simple(ID_FIND_REPLACE, WIZ_SEARCH_REPLACE);
    simple(ID_GET_WEB_BOOK, WIZ_WEB_SOURCE);
    simple(ID_GET_LOCAL_CONTENT, WIZ_LOCAL_SOURCE);
    frame.SetCommandHandler(ID_RENAME_ENTRIES, [f, a] {
        f->RunCommand(ID_EXPAND_CATALOGUE);
        int mode = WIZ_TIDY_CATALOGUE;
        RunMakeWizard(*f, *a, mode);
    });
    frame.SetCommandHandler(ID_BOOK_SETTINGS, [f, a] {
        int mode = WIZ_BOOK_SETTINGS;
        if (!RunMakeWizard(*f, *a, mode))
            return;
        // The details were staged in the current record.
        const CTransferRecord& rec = a->m_currentRecord;
        a->m_book.m_strBookName = rec.book_name;
        a->m_book.m_strRemark = rec.remark;
        a->m_book.m_strAuthor = rec.author;
        if (a->m_book.m_nBookKind == BOOK_DIRECT_UPLOAD)
        {
            a->m_book.m_strUploadLocalPath = rec.file_path;
            a->m_book.m_strUploadFormatComment = rec.format_comment;
        }
    });
    const struct
    {
        int command, mode;
    } kinds[] = {{ID_MAKE_CHM, WIZ_MAKE_CHM},   {ID_MAKE_JAR, WIZ_MAKE_JAR},   {ID_MAKE_PDF, WIZ_MAKE_PDF},
                 {ID_MAKE_HTML, WIZ_MAKE_HTML}, {ID_MAKE_UMD, WIZ_MAKE_UMD},   {ID_MAKE_WORD, WIZ_MAKE_WORD},
                 {ID_MAKE_TXT, WIZ_MAKE_TXT},   {ID_MAKE_BLOG, WIZ_MAKE_BLOG}, {ID_DIRECT_UPLOAD, WIZ_DIRECT_UPLOAD}};
    for (const auto& k : kinds)
    {
        const int wizardMode = k.mode;
        frame.SetCommandHandler(k.command, [f, a, wizardMode] {
            const int kind = KindForMakeMode(wizardMode);
            if (f->EngineHost().Engine().GetEntryCount() > 0)
            {
                a->m_book.m_nBookKind = kind;
                f->RunCommand(ID_MAKE);
                return;
            }
            int mode = wizardMode;
            if (RunMakeWizard(*f, *a, mode))
                a->m_book.m_nBookKind = kind;
        });
    }
    frame.SetCommandHandler(ID_OPTIONS, [f, a] {
        COptionsDialog dlg(f, *a, plat::ToFsPath(a->m_strAppDir),
                           [f] { f->RunCommand(ID_BOOK_SETTINGS); });
        if (plat::ui::ShowModal(dlg) != wxID_OK)
            return;
        // The status bar's adverts follow the advert setting just saved.
        f->EngineHost().Shell().SendMainMessage(WM_REFRESH_AD, a->HideAdverts() ? 0 : 1, 0);
        f->ApplyLanguage();
    });
}

} // namespace folivo
