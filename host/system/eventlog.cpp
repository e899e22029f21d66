#include "host/system/eventlog.h"

#include "host/system/clock.h"
#include "host/system/kept_state.h"
#include "host/system/signal_text.h"
#include "host/system/write_all.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>

namespace host {

namespace {

// The log's descriptor, -1 while none is open: a plain word, so that a
// signal handler reaches it without a lock or a first-use initialiser.
std::atomic<int> gLogFd{-1};

static_assert(std::atomic<int>::is_always_lock_free, "a signal handler reads the descriptor");

// The lines being written, and whether the last one (the exit line) is: one
// word, so that a line that would follow the exit line, from another thread
// or a signal handler, is dropped, and the exit line waits for those under
// way.
std::atomic<uint32_t> gWriting{0};
constexpr uint32_t kLastWritten = 1u << 31;

static_assert(std::atomic<uint32_t>::is_always_lock_free, "a signal handler writes lines");

// How long the last line waits for the lines under way, in milliseconds: a
// line takes microseconds, unless its writer is stopped in the middle.
constexpr int kLastLineWaitMs = 100;

// A line may be written (false once the last one is); endLine follows.
bool beginLine()
{
    if ((gWriting.fetch_add(1) & kLastWritten) == 0)
        return true;
    gWriting.fetch_sub(1);
    return false;
}

void endLine()
{
    gWriting.fetch_sub(1);
}

struct EventLog {
    ~EventLog()
    {
        const int fd = gLogFd.exchange(-1);
        if (fd >= 0)
            ::close(fd);
    }

    // Keeps an opening or a closing from coming between a line's writing.
    std::mutex lock;
};

EventLog& eventLog()
{
    static const KeptState<EventLog> log;
    return *log;
}

// Program text goes in as it can be read: one event, one line (line breaks
// become blanks), and other control characters as "\xHH", so that nothing
// in the log acts on a terminal showing it.
template <typename Line>
void appendPrintable(Line& line, std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n' || c == '\r') {
            line.push_back(' ');
        } else if (byte < 0x20 || byte == 0x7F) {
            line.push_back('\\');
            line.push_back('x');
            line.push_back(kHex[byte >> 4]);
            line.push_back(kHex[byte & 0xF]);
        } else {
            line.push_back(c);
        }
    }
}

// "<milliseconds> <kind> <detail>", without its line break.
template <typename Line>
void formatLine(Line& line, std::string_view kind, std::string_view detail)
{
    appendNumber(line, clock().milliseconds());
    line.push_back(' ');
    appendPrintable(line, kind);
    if (!detail.empty()) {
        line.push_back(' ');
        appendPrintable(line, detail);
    }
}

} // namespace

void openEventLog(std::string_view hostPath)
{
    EventLog& log = eventLog();
    std::lock_guard<std::mutex> guard(log.lock);
    const int before = gLogFd.exchange(-1);
    if (before >= 0)
        ::close(before);
    // A log opened again takes lines again (tests open one per case).
    gWriting.fetch_and(~kLastWritten);
    if (hostPath.empty())
        return;
    // The clock is made now, not first in a signal handler's line.
    clock();
    // O_APPEND: each line lands whole at the end even when several programs
    // of a chain write to the same file. A link in its place is not followed.
    gLogFd = ::open(std::string(hostPath).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
}

void logEvent(std::string_view kind, std::string_view detail)
{
    EventLog& log = eventLog();
    std::lock_guard<std::mutex> guard(log.lock);
    const int fd = gLogFd;
    if (fd < 0 || !beginLine())
        return;
    std::string line;
    formatLine(line, kind, detail);
    line += '\n';
    // Appending each line whole keeps lines from different processes apart.
    // A log that cannot take it (a full disk, a pipe whose reader has gone)
    // loses the line; the program goes on.
    writeAll(fd, line.data(), line.size());
    endLine();
}

void logEventInSignal(std::string_view kind, std::string_view detail)
{
    const int fd = gLogFd;
    if (fd < 0 || !beginLine())
        return;
    SignalText line;
    formatLine(line, kind, detail);
    line.endLine();
    writeAll(fd, line.data(), line.size());
    endLine();
}

void logLastEvent(std::string_view kind, std::string_view detail)
{
    if (gWriting.fetch_or(kLastWritten) & kLastWritten)
        return;
    const timespec step{0, 1000 * 1000};
    for (int waited = 0; (gWriting.load() & ~kLastWritten) != 0 && waited < kLastLineWaitMs; ++waited)
        ::nanosleep(&step, nullptr);
    const int fd = gLogFd;
    if (fd < 0)
        return;
    SignalText line;
    formatLine(line, kind, detail);
    line.endLine();
    writeAll(fd, line.data(), line.size());
}

std::string quotedForLog(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\', out += c;
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out + "\"";
}

} // namespace host
