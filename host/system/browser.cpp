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
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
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

// A browser command that fails does so at once (xdg-open tries its
// candidates and gives up within a second); one that is still running after
// this long has started a browser, or is one.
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

// Each line the command wrote, into the event log.
void logOutput(int fd)
{
    std::string text(kOutputLogged, '\0');
    const ssize_t n = ::pread(fd, text.data(), text.size(), 0);
    text.resize(n > 0 ? std::size_t(n) : 0);
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        if (end == std::string::npos)
            end = text.size();
        if (end > from)
            logEvent("url-open-output", std::string_view(text).substr(from, end - from));
        from = end + 1;
    }
}

// What the wait for the command found.
struct StartOutcome {
    // "exit N" or "signal N" for a command that failed.
    std::optional<std::string> failure;
    // The program's end began while the command still ran: not waited for.
    bool notWaited = false;
};

// Waits a moment for the command: its failure, or nothing when it ended
// well or is still running. An end of the program that begins meanwhile
// stops the wait, which is not taken out of the end's grace; a command
// already ended by then is told as it ended. The end is read before each
// look: the look that follows still finds a command that ended meanwhile.
StartOutcome outcomeOf(int pid)
{
    const auto until = std::chrono::steady_clock::now() + kStartWait;
    for (;;) {
        const bool ending = endingUnderway();
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            if (!WIFEXITED(status))
                return {"signal " + std::to_string(WTERMSIG(status))};
            if (WEXITSTATUS(status) != 0)
                return {"exit " + std::to_string(WEXITSTATUS(status))};
            return {};
        }
        if (ending)
            return {std::nullopt, true};
        if ((done < 0 && errno != EINTR) || std::chrono::steady_clock::now() >= until)
            return {};
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// The platform's failure to open the target: in the event log and on the
// terminal, which names the target (a report's file stays where it is).
BrowseResult failed(BrowseResult result, const std::string& target, const std::string& reason)
{
    logEvent("url-open-failed", target + " " + reason);
    std::fprintf(stderr, "browser start failed: %s: %s\n", target.c_str(), reason.c_str());
    return result;
}

} // namespace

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
    SpawnOptions options;
    options.output = outputFile();
    options.ownGroup = true;
    const SpawnResult started = spawnProgram(args, true, nullptr, options);
    if (!started.started) {
        ::close(options.output);
        return failed(BrowseResult::Failed, target, std::string("spawn: ") + std::strerror(started.error));
    }
    const StartOutcome outcome = outcomeOf(started.pid);
    logOutput(options.output);
    ::close(options.output);
    if (outcome.failure)
        return failed(BrowseResult::Failed, target, *outcome.failure);
    logEvent("url-open", outcome.notWaited ? target + " (not waited: ending)" : target);
    return BrowseResult::Started;
}

} // namespace host
