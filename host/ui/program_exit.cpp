#include "host/ui/program_exit.h"

#include <atomic>
#include <cstdlib>

#include "host/ui/display.h"
#include "host/ui/sdl/sdl_process_end.h"

namespace host {

namespace {

// The program's exit work in the order taken; a slot is emptied as its work
// starts, so that each runs once whichever way the exit comes.
std::atomic<void (*)()> gWorks[kMostExitWorks];
std::atomic<int> gTaken{0};

void runExitWork()
{
    for (int i = gTaken.load(); i-- > 0;) {
        if (void (*work)() = gWorks[i].exchange(nullptr))
            work();
    }
}

struct ExitOrder {
    ExitOrder() = default;
    ExitOrder(const ExitOrder&) = delete;
    ExitOrder& operator=(const ExitOrder&) = delete;
    ~ExitOrder()
    {
        runExitWork();
        if (Display* shown = displayIfMade())
            shown->restForExit();
        leaveFirstIfTeardownSkipped();
    }
};

} // namespace

bool atProgramExit(void (*work)())
{
    keepProgramExitOrder();
    const int slot = gTaken.load();
    if (!work || slot >= kMostExitWorks)
        return false;
    gWorks[slot] = work;
    gTaken = slot + 1;
    // The last net, for an exit on another thread.
    static const bool netTaken = std::atexit(runExitWork) == 0;
    (void)netTaken;
    return true;
}

void keepProgramExitOrder()
{
    // Destroyed first thing in exit() on this thread.
    thread_local ExitOrder order;
    (void)order;
}

} // namespace host
