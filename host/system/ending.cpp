#include "host/system/ending.h"

#include <atomic>

namespace host {

namespace {

// Set from a signal handler, read at exit.
std::atomic<bool> gEndingOnSignal{false};

} // namespace

bool endingOnSignal()
{
    return gEndingOnSignal.load();
}

void setEndingOnSignal(bool ending)
{
    gEndingOnSignal.store(ending);
}

} // namespace host
