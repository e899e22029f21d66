#include "host/system/program_start.h"

#include "host/system/eventlog.h"
#include "host/system/paths.h"
#include "host/system/program_resources.h"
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

// The items of a command line: blanks separate, double quotes group.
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
        for (; i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t')); ++i) {
            if (line[i] == '"')
                quoted = !quoted;
            else
                item += line[i];
        }
        items.push_back(std::move(item));
    }
    return items;
}

// The suite program's name the item names, or empty.
std::string suiteProgram(const std::string& item)
{
    std::string name = item.substr(item.find_last_of("\\/") + 1);
    if (name.size() > 4 && equalsNoCase(std::string_view(name).substr(name.size() - 4), ".exe"))
        name.resize(name.size() - 4);
    for (const char* program : kSuitePrograms)
        if (equalsNoCase(name, program))
            return program;
    return {};
}

std::string programsFolder()
{
    if (std::optional<std::string> folder = settings().get("programs"))
        return *folder;
    return std::filesystem::path(runningProgramFile()).parent_path().string();
}

int failed(std::string_view commandLine, const std::string& reason, int result)
{
    const std::string detail = std::string(commandLine) + " " + reason;
    logEvent("program-start-failed", detail);
    std::fprintf(stderr, "program start failed: %s\n", detail.c_str());
    return result;
}

} // namespace

int winExec(std::string_view commandLine, int show)
{
    std::vector<std::string> items = splitCommandLine(commandLine);
    const std::string name = items.empty() ? std::string() : suiteProgram(items.front());
    if (name.empty())
        return failed(commandLine, "not-a-suite-program", kNotFound);
    const std::string path = programsFolder() + "/" + name;
    if (::access(path.c_str(), X_OK) != 0)
        return failed(commandLine, "not-found", kNotFound);
    if (settings().get("starts", "run") == "log") {
        logEvent("program-start", std::string(commandLine) + " -> " + path + " (not started)");
        return kStarted;
    }
    items.front() = path;
    std::vector<char*> argv;
    for (std::string& item : items)
        argv.push_back(item.data());
    argv.push_back(nullptr);
    settings().exportToEnvironment();
    pid_t pid = 0;
    const int error = ::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ);
    if (error != 0)
        return failed(commandLine, std::string("spawn: ") + std::strerror(error), kNoResources);
    logEvent("program-start", std::string(commandLine) + " -> " + path);
    return kStarted;
}

} // namespace host
