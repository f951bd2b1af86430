// Folivo's start and end: the program's main() and the test build's both
// run this. The start-up may end before the main loop (a second instance
// hands over and ends), with its own exit status, so wx's start and end are
// driven here.
//
// Thread rules: the process's main thread.
#pragma once

namespace folivo
{

int FolivoMain(int argc, char** argv);

} // namespace folivo
