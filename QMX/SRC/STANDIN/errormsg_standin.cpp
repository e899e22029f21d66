// Stand-in for the program's ErrorMsg hook.
#include "standin.h"

#include "host/system/eventlog.h"

#include <cstdio>

void ErrorMsg(const char* text)
{
    standInCall(std::string("ErrorMsg ") + text);
    host::logEvent("message", text);
    std::fprintf(stderr, "%s\n", text);
}
