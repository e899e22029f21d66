/*
 * Writes a buffer through repeated write() calls, each starting where the last one stopped; after
 * a failure, bytes already taken stay written.
 */
#include "host/system/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace host {

bool writeAll(int fd, const char* data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace host
