#include "host/system/program_start.h"

#include "host/system/eventlog.h"
#include "host/system/paths.h"
#include "host/system/settings.h"

#include <spawn.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace host {

namespace {

constexpr int kStarted = 33;
constexpr int kNotFound = 2;
constexpr int kNoResources = 0;
constexpr const char* kSuitePrograms[] = {"QV", "QVPW32", "Assessment", "Creative", "tallyport"};

// Blanks separate, double quotes group.
std::vector<std::string> splitCommandLine(std::string_view line)
{
    std::vector<std::string> items;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i >= line.size())
            break;
        std::string item;
        bool quoted = false;
        while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
            if (line[i] == '"')
                quoted = !quoted;
            else
                item += line[i];
            ++i;
        }
        items.push_back(item);
    }
    return items;
}

std::string programsFolder()
{
    if (std::optional<std::string> folder = settings().get("programs"))
        return *folder;
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : self.parent_path().string();
}

int failed(std::string_view line, const std::string& reason)
{
    const std::string detail = std::string(line) + " " + reason;
    logEvent("program-start-failed", detail);
    std::fprintf(stderr, "program-start-failed %s\n", detail.c_str());
    return kNotFound;
}

} // namespace

int winExec(std::string_view commandLine, int)
{
    std::vector<std::string> items = splitCommandLine(commandLine);
    if (items.empty())
        return failed(commandLine, "not-found");
    const std::string& first = items[0];
    const size_t slash = first.find_last_of("\\/:");
    std::string name = slash == std::string::npos ? first : first.substr(slash + 1);
    if (name.size() > 4 && equalsNoCase(std::string_view(name).substr(name.size() - 4), ".exe"))
        name.resize(name.size() - 4);
    const char* program = nullptr;
    for (const char* candidate : kSuitePrograms) {
        if (equalsNoCase(name, candidate))
            program = candidate;
    }
    if (!program)
        return failed(commandLine, "not-a-suite-program");
    if (slash != std::string::npos && !fileExists(first))
        return failed(commandLine, "not-found");
    const std::string hostProgram = programsFolder() + "/" + program;
    if (settings().get("starts", "run") == "log") {
        logEvent("program-start", std::string(commandLine) + " -> " + hostProgram + " (not started)");
        return kStarted;
    }
    if (::access(hostProgram.c_str(), X_OK) != 0)
        return failed(commandLine, "not-found");
    settings().exportToEnvironment();
    std::vector<char*> argv;
    std::string programArg = hostProgram;
    argv.push_back(programArg.data());
    for (size_t i = 1; i < items.size(); ++i)
        argv.push_back(items[i].data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int error = ::posix_spawn(&pid, hostProgram.c_str(), nullptr, nullptr, argv.data(), environ);
    if (error != 0) {
        failed(commandLine, std::string("spawn: ") + std::strerror(error));
        return kNoResources;
    }
    logEvent("program-start", std::string(commandLine) + " -> " + hostProgram);
    return kStarted;
}

} // namespace host
