// The Rtfmill program: HTML by default, PostScript with "getps".
#include "Scrivel/appMain.h"

#include "docPs/appPrintPs.h"

int main(int argc, char** argv)
{
    appPrintInstallCallbacks(&appDescriptor);
    appPostScriptCommand = appConvertToPostScript;
    return appMain(argc, argv);
}
