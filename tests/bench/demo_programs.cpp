/*
 * Builds a throwaway demo install and runs programs in it as child processes, measured from
 * outside. DemoInstall::make fills a temporary folder and collects the environment settings; a
 * ProgramRun forks, applies them in the child and keeps its files in that same folder, so the
 * install has to outlive its runs. The child reports back through its first-frame note, its event
 * log and its exit status, which waitFirstFrame and end poll for. Whichever of the two reaps the
 * child stores the result in ended_, and the pid is not used again after that.
 */
#include "demo_programs.h"

#include "tests/support/shell_output.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace demobench {

namespace fs = std::filesystem;

namespace {

// How long an ending program may take: the host ends it at once 5 s after
// the signal, so a longer wait means it hangs.
constexpr double kEndSeconds = 15;
constexpr int kTermExitCode = 128 + SIGTERM;

// A file that is missing or cannot be opened reads as an empty string, so callers can poll for one
// that is not written yet.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs argv to its end with its output dropped; its exit code (-1: none).
int runTool(const std::vector<std::string>& argv)
{
    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        // execv finds the end of the arguments by this null pointer. The other pointers borrow
        // from argv's strings, which stay alive until the exec replaces the process.
        args.push_back(nullptr);
        execv(args[0], args.data());
        // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied
        // from the parent, which would otherwise run or be written twice.
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Folds both ways of ending into one code: a normal exit keeps its own, a signal N becomes 128 +
// N, so SIGKILL (9) gives 137. Linux counts ru_maxrss in units of 1024 bytes, so 50000 becomes
// 51.2 megabytes.
Ending endingOf(int status, const rusage& usage)
{
    Ending e;
    e.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    e.peakMegabytes = double(usage.ru_maxrss) * 1024.0 / 1e6;
    return e;
}

} // namespace

// The monotonic clock is shared by all processes of the machine and is not moved by setting the
// date, so times taken in parent and child can be subtracted.
double monotonicSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

std::string buildFolder()
{
    std::error_code ec;
    // The link names the running executable: <build>/bench/x gives <build> after two steps up. If
    // it cannot be read, the result is relative to the current folder.
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("..") : self.parent_path().parent_path().string();
}

std::optional<DemoInstall> DemoInstall::make(std::string& error)
{
    std::string pattern = (fs::temp_directory_path() / "qvbench-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real folder name from here on.
    if (!::mkdtemp(pattern.data())) {
        error = "no temporary folder";
        return std::nullopt;
    }
    DemoInstall install;
    // Set before anything else can fail: on each later error return, the destructor of install
    // removes the half-made folder.
    install.temp_ = pattern;
    install.root_ = pattern + "/demo";
    const std::string build = buildFolder();
    if (runTool({build + "/tools/mkdemo", std::string(QV_SOURCE_DIR) + "/demo", install.root_, "--programs",
                 build + "/programs"}) != 0) {
        error = "mkdemo failed";
        return std::nullopt;
    }
    // The settings as demo.env makes them when sourced.
    const std::string command = "bash -c 'source \"$1\" && env' bash '" + install.root_ + "/demo.env'";
    const testsupport::ShellOutput env = testsupport::shellOutput(command);
    if (env.status == -1) {
        error = "cannot read demo.env";
        return std::nullopt;
    }
    std::istringstream lines(env.out);
    for (std::string text; std::getline(lines, text);) {
        const size_t equals = text.find('=');
        // Keeps only names that begin with QVHOST_, and splits at the first equals sign, so a
        // value may contain further ones.
        if (text.rfind("QVHOST_", 0) == 0 && equals != std::string::npos)
            install.settings_.emplace_back(text.substr(0, equals), text.substr(equals + 1));
    }
    if (env.status != 0 || install.settings_.empty()) {
        error = "demo.env gave no settings";
        return std::nullopt;
    }
    // A lock folder of its own: copies run by others are not this run's.
    ::mkdir((install.temp_ + "/run").c_str(), 0700);
    return install;
}

DemoInstall::DemoInstall(DemoInstall&& other) noexcept
    : temp_(std::move(other.temp_)), root_(std::move(other.root_)), settings_(std::move(other.settings_))
{
    // A moved-from string has no guaranteed content. Clearing it keeps the source's destructor
    // from deleting the folder that the new object now owns.
    other.temp_.clear();
}

DemoInstall::~DemoInstall()
{
    std::error_code ec;
    if (!temp_.empty())
        fs::remove_all(temp_, ec);
}

std::string DemoInstall::workFolder(const std::string& program) const
{
    const std::string install = root_ + "/c/install";
    return program == "tallyport" ? install + "/reporter" : install;
}

ProgramRun::ProgramRun(const DemoInstall& install, const std::string& program, const std::string& folder,
                       const std::string& tag)
{
    const std::string files = fs::path(install.root()).parent_path().string() + "/" + tag;
    framePath_ = files + ".frame";
    logPath_ = files + ".log";
    errorPath_ = files + ".err";
    std::error_code ec;
    // A note left by an earlier run with the same tag would be taken for this run's first frame.
    // The error file needs no removal, as the child truncates it on opening.
    fs::remove(framePath_, ec);
    fs::remove(logPath_, ec);
    // Taken before the fork, so the first-frame time includes process creation and program
    // loading.
    startedAt_ = monotonicSeconds();
    pid_ = fork();
    // The parent leaves here, also when fork failed with -1, which started() then reports.
    // Everything below runs in the child, which must never return into the benchmark's code: it
    // ends in execl or _exit.
    if (pid_ != 0)
        return;
    // The install's settings go in first, so that the fixed ones below override them and the
    // unsetenv loop can drop those that a run must not inherit.
    for (const auto& [name, value] : install.settings())
        setenv(name.c_str(), value.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (fs::path(install.root()).parent_path() / "run").c_str(), 1);
    setenv("QVHOST_DISPLAY", "headless", 1);
    setenv("QVHOST_CLOCK", "real", 1);
    setenv("QVHOST_STARTS", "log", 1);
    setenv("QVHOST_TIME_LIMIT", "0", 1);
    setenv("QVHOST_EVENT_LOG", logPath_.c_str(), 1);
    setenv("QVHOST_FIRST_FRAME", framePath_.c_str(), 1);
    for (const char* name : {"QVHOST_TIMELINE", "QVHOST_CAPTURE_DIR", "QVHOST_DIALOG_ANSWERS"})
        unsetenv(name);
    const int null = open("/dev/null", O_WRONLY);
    const int errors = open(errorPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(null, STDOUT_FILENO);
    dup2(errors, STDERR_FILENO);
    // Changing folder comes before execl, so a relative program path would be looked up from
    // folder. Codes 126 and 127 tell a failed chdir from a failed exec.
    if (chdir(folder.c_str()) != 0)
        _exit(126);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
}

ProgramRun::~ProgramRun()
{
    end();
}

// Polls every 2 ms. The timeout counts from the program's start, not from this call, and when it
// passes the program is left running for end() to stop.
std::optional<double> ProgramRun::waitFirstFrame(double timeoutSeconds)
{
    if (!started() || ended_)
        return std::nullopt;
    for (;;) {
        // The note is checked before the child's status, so a program that showed its frame and
        // then quit still gets its time.
        const std::string note = readFile(framePath_);
        // The closing newline marks a complete note; without it the number might be half written.
        // The note's time must come from the same monotonic clock as startedAt_: 105.25 against a
        // start at 105.0 gives 0.25 s.
        if (!note.empty() && note.back() == '\n')
            return std::atof(note.c_str()) - startedAt_;
        int status = 0;
        rusage usage{};
        // A successful wait4 reaps the child and frees its pid for reuse, so the outcome has to be
        // kept in ended_ at once.
        if (wait4(pid_, &status, WNOHANG, &usage) == pid_) {
            ended_ = endingOf(status, usage);
            ended_->problem = "ended before its first frame, code " + std::to_string(ended_->exitCode);
            return std::nullopt;
        }
        if (monotonicSeconds() - startedAt_ > timeoutSeconds)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

double ProgramRun::cpuSeconds() const
{
    clockid_t clock;
    timespec t{};
    // Reads the CPU clock of the other process without its help. Callers take the difference of
    // two readings, and -1 marks one that could not be had.
    if (!started() || ended_ || clock_getcpuclockid(pid_, &clock) != 0 || clock_gettime(clock, &t) != 0)
        return -1;
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Can be called repeatedly: once ended_ is set, the stored result comes back and no signal is
// sent, which lets the destructor call it after an explicit end(). An ending already noted by
// waitFirstFrame keeps its problem text.
Ending ProgramRun::end()
{
    if (!started())
        return Ending{false, -1, 0, "not started"};
    if (ended_)
        return *ended_;
    kill(pid_, SIGTERM);
    const double asked = monotonicSeconds();
    int status = 0;
    rusage usage{};
    for (;;) {
        // wait4 delivers the resource usage of this one child, so peaks of other runs do not mix
        // into its memory figure.
        if (wait4(pid_, &status, WNOHANG, &usage) == pid_) {
            ended_ = endingOf(status, usage);
            break;
        }
        if (monotonicSeconds() - asked > kEndSeconds) {
            // It hangs: nothing is being written any more.
            kill(pid_, SIGKILL);
            // Blocks without a time limit, since SIGKILL cannot be caught or ignored. The result
            // returned from here keeps orderly false.
            wait4(pid_, &status, 0, &usage);
            ended_ = endingOf(status, usage);
            ended_->problem = "did not end within " + std::to_string(int(kEndSeconds)) + " s of SIGTERM";
            return *ended_;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Read only after the child has been reaped, so the log holds all that the program itself
    // wrote. A wrong exit code takes precedence over the log's message as the reported problem.
    const std::string log = eventLog();
    if (ended_->exitCode != kTermExitCode)
        ended_->problem = "ended with code " + std::to_string(ended_->exitCode) + ", not " +
                          std::to_string(kTermExitCode) + " (an orderly end on SIGTERM)";
    else if (log.find("not written back") != std::string::npos)
        ended_->problem = "players' data not written back";
    ended_->orderly = ended_->problem.empty();
    return *ended_;
}

std::string ProgramRun::eventLog() const
{
    return readFile(logPath_);
}

std::string ProgramRun::errorOutput() const
{
    return readFile(errorPath_);
}

} // namespace demobench
