// A stand-in for a program of the suite, for the tests of program starts:
// tests copy it into a program folder under the suite's names. It appends
// what it was started with to the file named by the host setting
// "stand-in-report", each line led by its program name:
//   NAME: arg TEXT              one line per argument of its own
//   NAME: cwd PATH              its current folder
//   NAME: setting QVHOST_X=V    its host settings as it inherited them
//   NAME: timeline-steps N      with --display: the timeline steps waiting
//   NAME: capture-dir PATH      with --display: the capture folder, when it exists
//   NAME: at-exit-result N      what its exit handler's start answered
//   NAME: print-result N        with --print: the hand-over's CupsSubmit
//
//   NAME [--exit N] [--display] [--print QUEUE] [--outlive PID]
//        [--at-exit COMMAND-LINE...]
//
// --print hands /dev/null to the queue through lp (host/print/cups_submit.h).
// --at-exit starts the rest of its arguments, as one command line, from an
// exit handler, "%starter" in it replaced by this program's process number;
// --outlive PID ends only once that process is gone (reaped), so a chain
// ends in a known order. It exits with code N (default 0).
#include "host/print/cups_submit.h"
#include "host/system/program_name.h"
#include "host/system/program_start.h"
#include "host/system/settings.h"
#include "host/ui/display.h"
#include "host/ui/headless/headless_display.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

void report(const std::string& text)
{
    const std::string path = host::settings().get("stand-in-report", "");
    if (path.empty())
        return;
    const std::string line = host::runningProgramName() + ": " + text + "\n";
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    // One write per line keeps the lines of a chain apart.
    if (::write(fd, line.data(), line.size()) < 0) {
    }
    ::close(fd);
}

std::string& atExitCommand()
{
    static std::string& command = *new std::string();
    return command;
}

void startAtExit()
{
    report("at-exit-result " + std::to_string(host::winExec(atExitCommand(), 5)));
}

} // namespace

int main(int argc, char** argv)
{
    host::startProcess(argc, argv);
    const std::vector<std::string> args = host::ownArguments(argc, argv);
    for (const std::string& arg : args)
        report("arg " + arg);
    std::error_code ec;
    report("cwd " + std::filesystem::current_path(ec).string());
    std::vector<std::string> settings;
    for (char** env = environ; *env; ++env) {
        if (std::string(*env).rfind("QVHOST_", 0) == 0)
            settings.emplace_back(*env);
    }
    std::sort(settings.begin(), settings.end());
    for (const std::string& s : settings)
        report("setting " + s);

    int code = 0;
    pid_t outlive = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--exit" && i + 1 < args.size()) {
            code = std::atoi(args[++i].c_str());
        } else if (args[i] == "--print" && i + 1 < args.size()) {
            report("print-result " + std::to_string(int(host::submitToCups(args[++i], "stand-in", "/dev/null"))));
        } else if (args[i] == "--outlive" && i + 1 < args.size()) {
            outlive = pid_t(std::atoi(args[++i].c_str()));
        } else if (args[i] == "--display") {
            auto* headless = dynamic_cast<host::HeadlessDisplay*>(&host::display());
            report("timeline-steps " + std::to_string(headless ? headless->pendingSteps() : 0));
            const std::string folder = host::withProgramName(host::settings().get("capture-dir", ""));
            struct stat st;
            if (!folder.empty() && ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                report("capture-dir " + folder);
        } else if (args[i] == "--at-exit") {
            for (std::size_t j = i + 1; j < args.size(); ++j) {
                std::string arg = args[j];
                if (arg == "%starter")
                    arg = std::to_string(::getpid());
                atExitCommand() += (j > i + 1 ? " " : "") + arg;
            }
            std::atexit(startAtExit);
            break;
        }
    }
    while (outlive > 0 && (::kill(outlive, 0) == 0 || errno != ESRCH))
        ::usleep(1000);
    return code;
}
