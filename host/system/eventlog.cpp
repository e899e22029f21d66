#include "host/system/eventlog.h"

#include "host/system/clock.h"
#include "host/system/write_all.h"

#include <fcntl.h>
#include <unistd.h>

#include <mutex>
#include <string>

namespace host {

namespace {

struct EventLog {
    std::mutex lock;
    int fd = -1;
};

EventLog& eventLog()
{
    // Leaked on purpose: exit handlers and static destructors may still log.
    static EventLog& log = *new EventLog();
    return log;
}

} // namespace

void openEventLog(std::string_view hostPath)
{
    EventLog& log = eventLog();
    std::lock_guard<std::mutex> guard(log.lock);
    if (log.fd >= 0) {
        ::close(log.fd);
        log.fd = -1;
    }
    if (hostPath.empty())
        return;
    // O_APPEND: each line lands whole at the end even when several programs
    // of a chain write to the same file.
    log.fd = ::open(std::string(hostPath).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
}

void logEvent(std::string_view kind, std::string_view detail)
{
    EventLog& log = eventLog();
    std::lock_guard<std::mutex> guard(log.lock);
    if (log.fd < 0)
        return;
    std::string line = std::to_string(clock().milliseconds());
    line += ' ';
    line += kind;
    if (!detail.empty()) {
        line += ' ';
        line += detail;
    }
    // One event, one line: line breaks inside an event become blanks.
    for (char& c : line) {
        if (c == '\n' || c == '\r')
            c = ' ';
    }
    line += '\n';
    // Appending each line whole keeps lines from different processes apart.
    writeAll(log.fd, line.data(), line.size());
}

} // namespace host
