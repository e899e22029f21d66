// Reports of programming errors on stderr; a fatal one ends the program.
#include "omdebug.h"

#include <cstdio>
#include <cstdlib>

void OMDebugError(const char* text)
{
    std::fprintf(stderr, "OMDebug Error: %s\n", text ? text : "");
    std::fflush(stderr);
}

void OMDebugFatal(const char* text)
{
    std::fprintf(stderr, "OMDebug Fatal Error! %s\n", text ? text : "");
    std::fflush(stderr);
    std::abort();
}
