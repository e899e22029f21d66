#include "host/system/eventlog.h"

#include "host/system/clock.h"
#include "host/system/kept_state.h"
#include "host/system/write_all.h"

#include <fcntl.h>
#include <unistd.h>

#include <mutex>
#include <string>

namespace host {

namespace {

struct EventLog {
    ~EventLog()
    {
        if (fd >= 0)
            ::close(fd);
    }

    std::mutex lock;
    int fd = -1;
};

EventLog& eventLog()
{
    static const KeptState<EventLog> log;
    return *log;
}

// Program text goes in as it can be read: one event, one line (line breaks
// become blanks), and other control characters as "\xHH", so that nothing
// in the log acts on a terminal showing it.
void appendPrintable(std::string& line, std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n' || c == '\r') {
            line += ' ';
        } else if (byte < 0x20 || byte == 0x7F) {
            line += "\\x";
            line += kHex[byte >> 4];
            line += kHex[byte & 0xF];
        } else {
            line += c;
        }
    }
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
    // of a chain write to the same file. A link in its place is not followed.
    log.fd = ::open(std::string(hostPath).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
}

void logEvent(std::string_view kind, std::string_view detail)
{
    EventLog& log = eventLog();
    std::lock_guard<std::mutex> guard(log.lock);
    if (log.fd < 0)
        return;
    std::string line = std::to_string(clock().milliseconds());
    line += ' ';
    appendPrintable(line, kind);
    if (!detail.empty()) {
        line += ' ';
        appendPrintable(line, detail);
    }
    line += '\n';
    // Appending each line whole keeps lines from different processes apart.
    writeAll(log.fd, line.data(), line.size());
}

} // namespace host
