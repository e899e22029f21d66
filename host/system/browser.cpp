#include "host/system/browser.h"

#include "host/system/command_line.h"
#include "host/system/eventlog.h"
#include "host/system/paths.h"
#include "host/system/registry.h"
#include "host/system/settings.h"
#include "host/system/spawn.h"

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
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

    const std::optional<std::string> command = browserCommand();
    std::vector<std::string> args;
    if (command)
        args = splitCommandLine(*command, hostFileExists);
    if (args.empty() || args.front().empty()) {
        logEvent("url-open-failed", target + " no-command");
        return BrowseResult::NoCommand;
    }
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
    const SpawnResult started = spawnProgram(args, true);
    if (!started.started) {
        logEvent("url-open-failed", target + " spawn: " + std::strerror(started.error));
        return BrowseResult::Failed;
    }
    logEvent("url-open", target);
    return BrowseResult::Started;
}

} // namespace host
