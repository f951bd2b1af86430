// The Rtfmill program: HTML by default, PostScript with "getps".
#include "Scrivel/appMain.h"

#include "docPs/appPrintPs.h"

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    appPrintInstallCallbacks(&appDescriptor);
    appPostScriptCommand = appConvertToPostScript;
    int status = appMain(argc, argv);
#ifdef __SANITIZE_ADDRESS__
    // The leak checker looks at what is left at a normal exit.
    return status;
#else
    // All is written: the program ends here, without the destructors of the
    // caches of faces, glyphs and measured words, which would free them node
    // by node for a process that is gone a moment later.
    fflush(nullptr);
    _exit(status);
#endif
}
