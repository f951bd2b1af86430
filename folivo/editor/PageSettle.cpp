// The settle steps of a loaded page.
#include "folivo/editor/PageSettle.h"

#include "folivo/editor/EditCommands.h"

namespace editor
{

bool PageSettle::Tick(bool busy, bool hasBody, const std::function<void()>& clean,
                      std::shared_ptr<const bool> alive)
{
    if (busy || !hasBody)
        return false;
    // Reads the caller's flag and no member, so it still works after this object is destroyed;
    // without `alive` it is always false.
    const auto gone = [&alive] { return alive && !*alive; };
    if (!m_laidOut)
    {
        m_laidOut = true;
        m_owner.NotifyOwner(kNotifyFirstSettled);
        if (gone())
            return true;
        m_owner.NotifyOwner(kNotifyApplyStyle);
        if (gone())
            return true;
    }
    if (m_cleanPending)
    {
        m_cleanPending = false;
        // Cleared first so that a set flag after `clean` means the page was reloaded; the 5003 is
        // then left to a later tick's else branch.
        m_applyPending = false;
        if (clean)
            clean();
        if (gone())
            return true;
        if (!m_applyPending)
            Cleaned();
        if (gone())
            return true;
    }
    else if (m_applyPending)
    {
        m_applyPending = false;
        Cleaned();
        if (gone())
            return true;
    }
    m_owner.NotifyOwner(kNotifySettled);
    return true;
}

} // namespace editor
