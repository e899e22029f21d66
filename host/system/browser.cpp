#include "host/system/browser.h"

#include "host/system/child_process.h"
#include "host/system/command_line.h"
#include "host/system/ending.h"
#include "host/system/eventlog.h"
#include "host/system/paths.h"
#include "host/system/registry.h"
#include "host/system/settings.h"
#include "host/system/spawn.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace host {

namespace {

constexpr const char* kCommandKey = "SOFTWARE\\Classes\\http\\shell\\open\\command";

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && equalsNoCase(text.substr(0, prefix.size()), prefix);
}

bool isWebAddress(std::string_view target)
{
    std::size_t rest = 0;
    if (startsWithNoCase(target, "http://"))
        rest = 7;
    else if (startsWithNoCase(target, "https://"))
        rest = 8;
    else
        return false;
    if (target.size() == rest)
        return false;
    for (char c : target) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F)
            return false;
    }
    return true;
}

bool isRegularFile(const std::string& hostPath)
{
    struct stat st;
    return ::stat(hostPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The host path of an existing regular file named by a host path or a
// Windows path.
std::optional<std::string> pageFile(std::string_view target)
{
    if (target.empty() || target.find('\0') != std::string_view::npos)
        return std::nullopt;
    std::optional<std::string> host;
    if (target.front() == '/')
        host = std::string(target);
    else
        host = paths().toHost(target);
    if (!host || !isRegularFile(*host))
        return std::nullopt;
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(*host, ec);
    if (ec)
        return std::nullopt;
    return absolute.lexically_normal().string();
}

std::optional<std::string> browserCommand()
{
    HKEY key = nullptr;
    if (regOpenKeyEx(HKEY_LOCAL_MACHINE, kCommandKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return std::nullopt;
    uint32_t size = 0;
    std::optional<std::string> command;
    if (regQueryValueEx(key, nullptr, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS && size > 0) {
        std::string text(size, '\0');
        if (regQueryValueEx(key, nullptr, nullptr, nullptr, reinterpret_cast<uint8_t*>(text.data()), &size) ==
            ERROR_SUCCESS) {
            text.resize(std::strlen(text.c_str()));
            command = std::move(text);
        }
    }
    regCloseKey(key);
    return command;
}

bool logOnly()
{
    const Settings& s = settings();
    const std::string fallback = s.display() == DisplayKind::Headless ? "log" : "run";
    return equalsNoCase(s.get("browser", fallback), "log");
}

bool hostFileExists(const std::string& path)
{
    return isRegularFile(path);
}

// A browser command mostly fails at once (xdg-open tries its candidates and
// gives up within a second, ten on a busy machine); one still running after
// this long counts as started and is watched, the program going on.
constexpr auto kStartWait = std::chrono::seconds(2);
// What of the command's output reaches the event log.
constexpr std::size_t kOutputLogged = 16 * 1024;

// A file for the command's output, already unlinked: what the command writes
// once it has been looked at is dropped with it. /dev/null when no file can
// be made.
int outputFile()
{
    int fd = -1;
    if (const std::optional<std::string> path = makePrivateFile("", ".txt", "qvbrowser")) {
        fd = ::open(path->c_str(), O_RDWR | O_CLOEXEC);
        ::unlink(path->c_str());
    }
    return fd >= 0 ? fd : ::open("/dev/null", O_WRONLY | O_CLOEXEC);
}

// The lines the command wrote from byte `from` on, into the event log: while
// it runs only whole lines, once it has ended the rest. Where the next look
// starts.
std::size_t logOutput(int fd, std::size_t from, bool ended)
{
    if (from >= kOutputLogged)
        return from;
    std::string text(kOutputLogged - from, '\0');
    const ssize_t n = ::pread(fd, text.data(), text.size(), off_t(from));
    text.resize(n > 0 ? std::size_t(n) : 0);
    if (!ended) {
        const std::size_t last = text.rfind('\n');
        text.resize(last == std::string::npos ? 0 : last + 1);
    }
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        if (end > at)
            logEvent("url-open-output", std::string_view(text).substr(at, end - at));
        at = end + 1;
    }
    return from + text.size();
}

// "exit N" or "signal N" for a command that failed; nothing for one that
// ended with 0.
std::optional<std::string> failureOf(int status)
{
    if (!WIFEXITED(status))
        return "signal " + std::to_string(WTERMSIG(status));
    if (WEXITSTATUS(status) != 0)
        return "exit " + std::to_string(WEXITSTATUS(status));
    return std::nullopt;
}

// What the wait for the command found.
struct StartOutcome {
    // "exit N" or "signal N" for a command that failed.
    std::optional<std::string> failure;
    // Still running when the wait ended.
    bool running = false;
    // The program's end began while the command still ran: not waited for.
    bool notWaited = false;
};

// Waits a moment for the command (waitForChild): its failure, or nothing
// when it ended well or is still running.
StartOutcome outcomeOf(int pid)
{
    const ChildWait wait = waitForChild(pid, kStartWait);
    switch (wait.outcome) {
    case ChildWait::Outcome::Ended:
        return {failureOf(wait.status)};
    case ChildWait::Outcome::Running:
        return {std::nullopt, true};
    case ChildWait::Outcome::NotWaited:
        return {std::nullopt, true, true};
    case ChildWait::Outcome::Gone:
        break;
    }
    return {};
}

// The platform's failure to open the target: in the event log; the
// program says it in its own words.
BrowseResult failed(BrowseResult result, const std::string& target, const std::string& reason)
{
    logEvent("url-open-failed", target + " " + reason);
    return result;
}

// A command still running after the wait, watched until it ends.
struct Watched {
    pid_t pid;
    std::string target;
    int output;
    // Bytes of its output already in the event log.
    std::size_t logged;
};

struct Watch {
    std::vector<Watched> running;
    // Targets of watched commands that failed, not yet handed out.
    std::vector<std::string> failed;
};

Watch& watch()
{
    static Watch w;
    return w;
}

// Reaps each watched command that has ended: the rest of its output into
// the event log and, when it failed, the failure kept.
void lookAtWatched()
{
    std::vector<Watched>& running = watch().running;
    for (auto it = running.begin(); it != running.end();) {
        int status = 0;
        const pid_t done = ::waitpid(it->pid, &status, WNOHANG);
        if (done == 0 || (done < 0 && errno == EINTR)) {
            ++it;
            continue;
        }
        logOutput(it->output, it->logged, true);
        ::close(it->output);
        // Gone unseen (ECHILD): nothing known of how it ended.
        const std::optional<std::string> failure = done == it->pid ? failureOf(status) : std::nullopt;
        if (failure) {
            failed(BrowseResult::Failed, it->target, *failure);
            watch().failed.push_back(it->target);
        }
        it = running.erase(it);
    }
}

} // namespace

std::vector<std::string> browserCommandsFailed()
{
    lookAtWatched();
    return std::exchange(watch().failed, {});
}

bool browserCommandsWatched()
{
    return !watch().running.empty();
}

BrowseResult openBrowser(std::string_view requested)
{
    std::string target;
    if (isWebAddress(requested)) {
        target = std::string(requested);
    } else if (std::optional<std::string> file = pageFile(requested)) {
        target = std::move(*file);
    } else {
        logEvent("url-refused", requested);
        return BrowseResult::Refused;
    }

    // A logout, a kill or the time limit starts no browser the session's end
    // would leave behind.
    if (endingUnderway()) {
        logEvent("url-open", target + " (not started: ending)");
        return BrowseResult::Logged;
    }
    const std::optional<std::string> command = browserCommand();
    std::vector<std::string> args;
    if (command)
        args = splitCommandLine(*command, hostFileExists);
    if (args.empty() || args.front().empty())
        return failed(BrowseResult::NoCommand, target, "no-command");
    // The program itself is never the target.
    bool placed = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        std::string& item = args[i];
        for (std::size_t at = item.find("%1"); at != std::string::npos; at = item.find("%1", at + target.size())) {
            item.replace(at, 2, target);
            placed = true;
        }
    }
    if (!placed)
        args.push_back(target);

    if (logOnly()) {
        logEvent("url-open", target + " (not started)");
        return BrowseResult::Logged;
    }
    // A watched command that has ended is said before this one starts.
    lookAtWatched();
    SpawnOptions options;
    options.output = outputFile();
    options.helper = true;
    options.waited = true;
    const SpawnResult started = spawnProgram(args, true, nullptr, options);
    if (!started.started) {
        ::close(options.output);
        return failed(BrowseResult::Failed, target, std::string("spawn: ") + std::strerror(started.error));
    }
    const StartOutcome outcome = outcomeOf(started.pid);
    // A command still running may yet fail: it is watched, unless the
    // program is ending.
    const bool watched = outcome.running && !outcome.notWaited;
    const std::size_t logged = logOutput(options.output, 0, !watched);
    if (watched) {
        watch().running.push_back({started.pid, target, options.output, logged});
    } else {
        ::close(options.output);
        if (outcome.running)
            leaveChild(started.pid);
    }
    if (outcome.failure)
        return failed(BrowseResult::Failed, target, *outcome.failure);
    logEvent("url-open", outcome.notWaited ? target + " (not waited: ending)" : target);
    return BrowseResult::Started;
}

} // namespace host
