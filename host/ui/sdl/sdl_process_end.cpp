#include "host/ui/sdl/sdl_process_end.h"

#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "host/system/settings.h"

namespace host {

namespace {

// Set from a signal handler too.
std::atomic<bool> gSkipTeardown{false};

static_assert(std::atomic<bool>::is_always_lock_free, "the fault handler sets it");

void leaveNow(int status, void*)
{
    leaveIfTeardownSkipped(status);
}

} // namespace

void skipLibraryTeardown()
{
    gSkipTeardown = true;
}

void leaveIfTeardownSkipped(int status)
{
    if (!gSkipTeardown)
        return;
    logExitLine(status);
    std::fflush(nullptr);
    ::_exit(status);
}

void leaveFirstIfTeardownSkipped()
{
    // Taken after every other and before any has run: exit() runs it first.
    if (gSkipTeardown)
        ::on_exit(leaveNow, nullptr);
}

} // namespace host
