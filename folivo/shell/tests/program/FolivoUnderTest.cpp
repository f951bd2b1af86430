// Folivo as the GUI tests start it: the program itself with the test hooks
// (FOLIVO_TEST_* variables, see TestHooks.h) installed. It finds the shipped
// data in the build's install folder.
#include "folivo/shell/FolivoMain.h"
#include "folivo/shell/tests/program/TestHooks.h"

#include <cstdlib>

int main(int argc, char** argv)
{
    setenv("FOLIVO_INSTALL_DIR", FOLIVO_INSTALL_DIR, 0);
    folivo::SetStartWatcher(&folivo::CTestHooks::Get());
    return folivo::FolivoMain(argc, argv);
}
