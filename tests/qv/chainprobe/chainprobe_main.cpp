// The launcher's end as a process, for the test of its chaining: with the
// descriptor's folder as the resource folder, a returning player's launch
// decision is taken twice, and the program ends as the launcher does.
#include "qvcheck.h"
#include "syspaths.h"

#include "host/system/settings.h"

#include <cstring>

int main(int argc, char** argv)
{
    host::startProcess(argc, argv);
    if (argc < 2 || std::strlen(argv[1]) >= sizeof FullCDPath)
        return 2;
    std::strcpy(FullCDPath, argv[1]);
    launchAfterSignin(0);
    launchAfterSignin(0);
    return 0;
}
