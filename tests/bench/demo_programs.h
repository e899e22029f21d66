#pragma once
// The suite's programs on a demo install, for the benchmarks. mkdemo writes
// a fresh install into a temporary folder; each program starts there
// headless under the real clock with the demo's host settings (demo.env),
// program starts only logged and no input, notes its first frame with a
// picture (host setting first-frame) and ends through the orderly end a
// logout gives it (SIGTERM), which writes the players' data back.
#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace demobench {

// The suite's five programs, as <build>/programs names them.
inline const char* const kPrograms[] = {"QV", "QVPW32", "Creative", "Assessment", "tallyport"};

double monotonicSeconds();

// The build folder: the parent of this benchmark's own folder.
std::string buildFolder();

class DemoInstall {
public:
    // Writes the install; nothing (and the reason in error) when mkdemo or
    // demo.env fails.
    static std::optional<DemoInstall> make(std::string& error);
    DemoInstall(DemoInstall&& other) noexcept;
    DemoInstall(const DemoInstall&) = delete;
    DemoInstall& operator=(const DemoInstall&) = delete;
    DemoInstall& operator=(DemoInstall&&) = delete;
    ~DemoInstall();

    const std::string& root() const { return root_; }
    // The host settings of demo.env, as environment pairs.
    const std::vector<std::pair<std::string, std::string>>& settings() const { return settings_; }
    // A program's working folder: the install folder (the reporter's own).
    std::string workFolder(const std::string& program) const;

private:
    DemoInstall() = default;
    std::string temp_;
    std::string root_;
    std::vector<std::pair<std::string, std::string>> settings_;
};

struct Ending {
    bool orderly = false;     // exited by itself after the signal, 143
    int exitCode = -1;        // 128 + N for a signal
    double peakMegabytes = 0; // the largest resident set, 10^6 bytes
    std::string problem;      // why it was not orderly
};

class ProgramRun {
public:
    // Starts program (a path) in folder with the install's settings. The
    // run's files (event log, first-frame note, error output) lie in the
    // install's temporary folder, named by tag.
    ProgramRun(const DemoInstall& install, const std::string& program, const std::string& folder,
               const std::string& tag);
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;
    // Ends a run still going (end()).
    ~ProgramRun();

    bool started() const { return pid_ > 0; }
    // Seconds from just before the start to the first frame, waiting at
    // most timeout; nothing when the program ended or showed none in time.
    std::optional<double> waitFirstFrame(double timeoutSeconds);
    // The process's CPU time so far, in seconds (negative once it ended).
    double cpuSeconds() const;
    // Asks the program to end (SIGTERM) and waits for it.
    Ending end();
    // The run's event log and error output so far.
    std::string eventLog() const;
    std::string errorOutput() const;

private:
    pid_t pid_ = -1;
    double startedAt_ = 0;
    std::string framePath_;
    std::string logPath_;
    std::string errorPath_;
    std::optional<Ending> ended_;
};

} // namespace demobench
