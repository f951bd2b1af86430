// Folivo's entry point.
#include "folivo/shell/FolivoMain.h"

int main(int argc, char** argv)
{
    return folivo::FolivoMain(argc, argv);
}
