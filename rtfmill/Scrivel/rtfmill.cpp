// The Rtfmill program.
#include "Scrivel/appMain.h"

int main(int argc, char** argv)
{
    return appMain(argc, argv);
}
