/*
 * Turns a Windows command line into the start of one program from a fixed list. winExec splits the
 * line, reduces the first item to a listed name and builds the host path from programsFolder and
 * the list's own spelling, so the item's text never becomes part of the path that runs. Refusals
 * and spawn errors go through failed, which logs them and passes the result code back.
 */
#include "host/system/program_start.h"

#include "host/system/command_line.h"
#include "host/system/ending.h"
#include "host/system/eventlog.h"
#include "host/system/paths.h"
#include "host/system/program_resources.h"
#include "host/system/settings.h"
#include "host/system/spawn.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

namespace host {

namespace {

// Matching ignores case, but the entry itself becomes the file name on the host, so its spelling
// must be that of the executable.
constexpr std::array<std::string_view, 5> kSuitePrograms = {"QV", "QVPW32", "Assessment", "Creative", "tallyport"};

bool hasFolder(std::string_view item)
{
    // A drive prefix counts as a folder even without a slash, as in "C:QV".
    return item.find_first_of("\\/") != std::string_view::npos || (item.size() >= 2 && item[1] == ':');
}

std::string_view fileName(std::string_view item)
{
    const std::size_t cut = item.find_last_of("\\/");
    if (cut != std::string_view::npos)
        return item.substr(cut + 1);
    if (item.size() >= 2 && item[1] == ':')
        return item.substr(2);
    return item;
}

// The suite's program the item names, in its own spelling.
std::optional<std::string_view> suiteProgram(std::string_view item)
{
    std::string_view name = fileName(item);
    // The length must exceed 4, so an item that is just ".exe" is not cut down to an empty name.
    if (name.size() > 4 && equalsNoCase(name.substr(name.size() - 4), ".exe"))
        name.remove_suffix(4);
    for (std::string_view program : kSuitePrograms) {
        if (equalsNoCase(name, program))
            return program;
    }
    return std::nullopt;
}

// Whether a Windows path names an existing file, ".exe" added to a name
// without an extension as Windows adds it.
bool namesFile(const std::string& winPath)
{
    if (fileExists(winPath))
        return true;
    // Any dot in the file name rules out the second try: "C:\A\QV" is also tried as "C:\A\QV.exe",
    // "C:\A\QV.1" is not.
    return fileName(winPath).find('.') == std::string_view::npos && !winPath.empty() && fileExists(winPath + ".exe");
}

bool isExecutableFile(const std::string& hostPath)
{
    struct stat st;
    // The regular-file test is needed because a folder can pass the X_OK check as well.
    return ::stat(hostPath.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(hostPath.c_str(), X_OK) == 0;
}

int failed(const std::string& line, const std::string& reason, int result)
{
    logEvent("program-start-failed", line + " " + reason);
    std::fprintf(stderr, "program start failed: %s: %s\n", line.c_str(), reason.c_str());
    return result;
}

} // namespace

std::string programsFolder()
{
    std::optional<std::string> folder = settings().get("programs");
    if (folder && !folder->empty())
        return *folder;
    const std::string self = runningProgramFile();
    const std::size_t cut = self.find_last_of('/');
    if (cut == std::string::npos)
        return ".";
    // For a program directly under the root the cut is at 0 and substr would give an empty string,
    // hence the explicit "/".
    return cut == 0 ? "/" : self.substr(0, cut);
}

int winExec(std::string_view commandLine, int)
{
    const std::string line(commandLine);
    // A logout, a kill or the time limit must not launch the next program.
    if (endingOnSignal() || endingUnderway()) {
        logEvent("program-start", line + " (not started: ending)");
        return kWinExecStarted;
    }
    const std::vector<std::string> items = splitCommandLine(line, namesFile);
    if (items.empty())
        return failed(line, "not-found", kWinExecNotFound);
    const std::string& first = items.front();
    const std::optional<std::string_view> program = suiteProgram(first);
    if (!program)
        return failed(line, "not-a-suite-program", kWinExecNotFound);
    if (hasFolder(first) && !namesFile(first))
        return failed(line, "not-found", kWinExecNotFound);
    std::string hostPath = programsFolder();
    // The folder may already end in a slash, as "/" does, or come that way from the setting.
    if (hostPath.empty() || hostPath.back() != '/')
        hostPath += '/';
    hostPath += *program;
    if (!isExecutableFile(hostPath))
        return failed(line, "not-found", kWinExecNotFound);

    // Tested after the checks above, so log mode still reports an unknown program or a missing
    // file as a real start would.
    if (equalsNoCase(settings().get("starts", "run"), "log")) {
        logEvent("program-start", line + " -> " + hostPath + " (not started)");
        return kWinExecStarted;
    }
    // The program's host path takes the place of the first item as argument 0; the remaining items
    // follow unchanged.
    std::vector<std::string> args{hostPath};
    args.insert(args.end(), items.begin() + 1, items.end());
    const std::vector<std::string> env = settings().childEnvironment();
    SpawnOptions options;
    options.holdEndingSignals = true;
    const SpawnResult started = spawnProgram(args, false, &env, options);
    if (!started.started) {
        // The file can still vanish between the check above and the spawn, so ENOENT maps to 2
        // here too; other errors give 0.
        const int result = started.error == ENOENT ? kWinExecNotFound : kWinExecNoResources;
        return failed(line, std::string("spawn: ") + std::strerror(started.error), result);
    }
    logEvent("program-start", line + " -> " + hostPath);
    return kWinExecStarted;
}

} // namespace host
