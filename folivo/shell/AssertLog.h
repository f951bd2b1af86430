// The toolkit's own consistency checks in the shipped program: a failed one
// is written to the log (the error output) with where it happened, and the
// program goes on; no toolkit dialog with Stop and Continue reaches the user.
//
// Thread rules: any thread (the log target buffers what other threads write).
#pragma once

namespace folivo
{

void RouteToolkitAssertsToLog();

} // namespace folivo
