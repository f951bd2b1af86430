/*
 * Installs one wxWidgets assert handler that writes each failed toolkit check as a single warning
 * line and returns, so execution goes on.
 */
#include "folivo/shell/AssertLog.h"

#include <wx/debug.h>
#include <wx/log.h>

namespace folivo
{

namespace
{
void LogAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
               const wxString& msg)
{
    wxLogWarning("toolkit check failed at %s:%d in %s: %s%s%s", file, line, func, cond,
                 msg.empty() ? "" : " - ", msg);
}
} // namespace

void RouteToolkitAssertsToLog()
{
    wxSetAssertHandler(LogAssert);
}

} // namespace folivo
