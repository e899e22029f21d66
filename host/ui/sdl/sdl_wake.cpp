/*
 * Wraps an eventfd counter as a wake-up: give adds one to it, wait polls it and then reads it back
 * to zero, so wake-ups given between two waits merge into one.
 */
#include "host/ui/sdl/sdl_wake.h"

#include <errno.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace host {

Wake::Wake() : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    static std::atomic<bool> said{false};
    if (fd_ < 0 && !said.exchange(true)) {
        std::fprintf(stderr, "%s: no event descriptor for the window's threads (%s): they look for work every %d ms\n",
                     program_invocation_short_name, std::strerror(errno), kFallbackMs);
    }
}

Wake::~Wake()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void Wake::give() const
{
    const uint64_t one = 1;
    if (fd_ >= 0)
        (void)!::write(fd_, &one, sizeof one);
}

void Wake::wait(int ms, int alsoFd) const
{
    pollfd waits[2] = {{fd_, POLLIN, 0}, {alsoFd, POLLIN, 0}};
    // A negative descriptor is not waited on.
    ::poll(waits, 2, fd_ >= 0 ? std::max(ms, 0) : std::clamp(ms, 0, kFallbackMs));
    // Reading resets the counter whatever ended the poll; the descriptor is non-blocking, so with
    // no wake-up pending the read returns at once.
    uint64_t count = 0;
    if (fd_ >= 0)
        (void)!::read(fd_, &count, sizeof count);
}

} // namespace host
