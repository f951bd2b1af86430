/*
 * Makes WebKit draw without compositing unless the environment already decides it.
 */
#include "folivo/shell/WebDrawing.h"

#include <cstdlib>

namespace folivo
{

void DrawWebViewsWithoutCompositing()
{
    setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0);
}

} // namespace folivo
