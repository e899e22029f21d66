// qvhost: runs host/'s program start, browser start, wall clock and
// registry from the command line, with the host settings as every program
// reads them.
//
//   qvhost exec [--at-exit] COMMAND-LINE   start a suite program (now, or
//                                          from an exit handler); prints
//                                          "result N"
//   qvhost browse TARGET                   prints started, logged, refused,
//                                          no-command or failed
//   qvhost now [--after MS]                waits MS on the host clock, prints
//                                          the local time
//   qvhost reg KEY [NAME]                  the value (the default value
//                                          without NAME) or "missing"
//
// Bad arguments exit with 2.
#include "host/system/browser.h"
#include "host/system/clock.h"
#include "host/system/paths.h"
#include "host/system/program_start.h"
#include "host/system/registry.h"
#include "host/system/registry_text.h"
#include "host/system/settings.h"
#include "host/system/wall_clock.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: qvhost exec [--at-exit] COMMAND-LINE\n"
                 "       qvhost browse TARGET\n"
                 "       qvhost now [--after MS]\n"
                 "       qvhost reg KEY [NAME]\n");
    return 2;
}

std::string joined(const std::vector<std::string>& args, std::size_t from)
{
    std::string out;
    for (std::size_t i = from; i < args.size(); ++i) {
        if (i > from)
            out += ' ';
        out += args[i];
    }
    return out;
}

// The command line an exit handler starts; leaked on purpose, it is read as
// the process ends.
std::string& atExitCommand()
{
    static std::string& command = *new std::string();
    return command;
}

void execAtExit()
{
    std::printf("result %d\n", host::winExec(atExitCommand(), 5));
    std::fflush(stdout);
}

int exec(const std::vector<std::string>& args)
{
    bool atExit = args.size() > 1 && args[1] == "--at-exit";
    const std::string line = joined(args, atExit ? 2 : 1);
    if (line.empty())
        return usage();
    if (atExit) {
        // Registered after start-up, so it runs before host/'s own "exit" line.
        atExitCommand() = line;
        std::atexit(execAtExit);
        return 0;
    }
    std::printf("result %d\n", host::winExec(line, 5));
    return 0;
}

int browse(const std::vector<std::string>& args)
{
    if (args.size() != 2)
        return usage();
    switch (host::openBrowser(args[1])) {
    case host::BrowseResult::Started: std::printf("started\n"); break;
    case host::BrowseResult::Logged: std::printf("logged\n"); break;
    case host::BrowseResult::Refused: std::printf("refused\n"); break;
    case host::BrowseResult::NoCommand: std::printf("no-command\n"); break;
    case host::BrowseResult::Failed: std::printf("failed\n"); break;
    }
    return 0;
}

std::optional<uint32_t> milliseconds(const std::string& text)
{
    if (text.empty() || text.size() > 10)
        return std::nullopt;
    unsigned long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + unsigned(c - '0');
    }
    if (value > UINT32_MAX)
        return std::nullopt;
    return uint32_t(value);
}

int now(const std::vector<std::string>& args)
{
    uint32_t after = 0;
    if (args.size() == 3 && args[1] == "--after") {
        std::optional<uint32_t> ms = milliseconds(args[2]);
        if (!ms)
            return usage();
        after = *ms;
    } else if (args.size() != 1) {
        return usage();
    }
    if (after > 0)
        host::clock().wait(after);
    const std::tm t = host::localTime(host::wallTime());
    std::printf("%04d-%02d-%02d %02d:%02d:%02d\n", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min,
                t.tm_sec);
    return 0;
}

int reg(const std::vector<std::string>& args)
{
    if (args.size() != 2 && args.size() != 3)
        return usage();
    const std::string& path = args[1];
    const std::size_t cut = path.find('\\');
    const std::string rootName = path.substr(0, cut);
    host::HKEY root = nullptr;
    for (std::size_t i = 0; i < host::kRegistryRootNames.size(); ++i) {
        if (host::equalsNoCase(rootName, host::kRegistryRootNames[i]))
            root = reinterpret_cast<host::HKEY>(uintptr_t{0x80000000} + i);
    }
    if (!root)
        return usage();
    const std::string subKey = cut == std::string::npos ? std::string() : path.substr(cut + 1);
    const char* name = args.size() == 3 ? args[2].c_str() : nullptr;
    host::HKEY key = nullptr;
    std::optional<std::string> value;
    if (host::regOpenKeyEx(root, subKey.c_str(), 0, host::KEY_READ, &key) == host::ERROR_SUCCESS) {
        uint32_t size = 0;
        if (host::regQueryValueEx(key, name, nullptr, nullptr, nullptr, &size) == host::ERROR_SUCCESS) {
            std::string text(size, '\0');
            if (host::regQueryValueEx(key, name, nullptr, nullptr, reinterpret_cast<uint8_t*>(text.data()), &size) ==
                host::ERROR_SUCCESS)
                value = text.substr(0, size > 0 ? size - 1 : 0);
        }
        host::regCloseKey(key);
    }
    std::printf("%s\n", value ? value->c_str() : "missing");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    host::startProcess(argc, argv);
    const std::vector<std::string> args = host::ownArguments(argc, argv);
    if (args.empty())
        return usage();
    int code = 2;
    if (args[0] == "exec")
        code = exec(args);
    else if (args[0] == "browse")
        code = browse(args);
    else if (args[0] == "now")
        code = now(args);
    else if (args[0] == "reg")
        code = reg(args);
    else
        return usage();
    std::fflush(stdout);
    return code;
}
