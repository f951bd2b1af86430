// The settle steps of a loaded page.
#include "folivo/editor/PageSettle.h"

#include "folivo/editor/EditCommands.h"

namespace editor
{

bool PageSettle::Tick(bool busy, bool hasBody, const std::function<void()>& clean)
{
    if (busy || !hasBody)
        return false;
    if (!m_laidOut)
    {
        m_laidOut = true;
        m_owner.NotifyOwner(kNotifyFirstSettled);
        m_owner.NotifyOwner(kNotifyApplyStyle);
    }
    if (m_cleanPending)
    {
        m_cleanPending = false;
        m_applyPending = false;
        if (clean)
            clean();
        if (!m_applyPending)
            Cleaned();
    }
    else if (m_applyPending)
    {
        m_applyPending = false;
        Cleaned();
    }
    m_owner.NotifyOwner(kNotifySettled);
    return true;
}

} // namespace editor
