// When the editor's page has settled after a load or a paste: the order of the
// notifications to its owner and when the page is cleaned. The view feeds it
// its timer ticks; the tests a fake owner.
//
// Thread rules: the UI thread only.
#pragma once

#include "folivo/engine/EditorServices.h"

#include <functional>
#include <memory>

namespace editor
{

class IEditorOwner
{
public:
    virtual ~IEditorOwner() = default;
    // An editor notification (5000 .. 5004) to the frame that owns the editor.
    virtual void NotifyOwner(int code) = 0;
    // The clean-up's 5003 to the main window: the program's style sheet and
    // margins go onto the cleaned page.
    virtual void NotifyMain(int code) = 0;
};

class PageSettle
{
public:
    explicit PageSettle(IEditorOwner& owner) : m_owner(owner) {}

    // A page text was loaded, or content pasted: it is cleaned once settled.
    void MarkCleanPending() { m_cleanPending = true; }
    bool CleanPending() const { return m_cleanPending; }
    // The clean-up reloaded the page: its 5003 waits until the reloaded page
    // has settled, so that the style sheet goes onto the page that stays.
    void MarkApplyPending() { m_applyPending = true; }

    // One tick of the settle timer. While the page is busy or has no body the
    // timer keeps running (false). Otherwise: the first page since the view
    // was made sends 5000 and 5003 to the owner; a pending clean runs `clean`
    // and sends 5003 to the main window (after the next settled load instead
    // when `clean` reloaded the page); 5004 ends every settled load (true:
    // the timer stops). `alive`, when given, is read after every call out:
    // a notification or the clean-up may run a nested event loop in which
    // the view (and this object with it) is destroyed; then Tick returns at
    // once without touching itself again.
    bool Tick(bool busy, bool hasBody, const std::function<void()>& clean,
              std::shared_ptr<const bool> alive = nullptr);

    // 5003 after every clean, whoever asked for it.
    void Cleaned() { m_owner.NotifyMain(kNotifyApplyStyle); }

private:
    IEditorOwner& m_owner;
    bool m_laidOut = false;
    bool m_cleanPending = false;
    bool m_applyPending = false;
};

} // namespace editor
