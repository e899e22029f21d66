#include "host/ui/sdl/sdl_process_end.h"

#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

namespace host {

namespace {

std::atomic<bool> gSkipTeardown{false};

void leaveUnlessTornDown(int status, void*)
{
    if (!gSkipTeardown)
        return;
    std::fflush(nullptr);
    ::_exit(status);
}

// Taken as the process starts, before main: the exit runs it after every
// exit handler taken later (the exit line, the programs' own) and just
// before the libraries' teardown.
const bool gTaken = ::on_exit(leaveUnlessTornDown, nullptr) == 0;

} // namespace

void skipLibraryTeardown()
{
    (void)gTaken;
    gSkipTeardown = true;
}

} // namespace host
