#include "host/ui/sdl/sdl_process_end.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "host/system/settings.h"

namespace host {

namespace {

// Set from a signal handler too.
std::atomic<bool> gSkipTeardown{false};

static_assert(std::atomic<bool>::is_always_lock_free, "the fault handler sets it");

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

} // namespace host
