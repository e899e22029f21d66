// The suite's programs told to end from outside, on the build's demo install:
// - each one, sent SIGTERM the moment its process exists, ends in order:
//   exit code 143 and its event log's signal and exit lines. The program
//   starts as qvchain starts it, with the ending signals held over the exec,
//   so the signal is waiting when the program's first instruction runs and
//   arrives as soon as it takes it;
// - Ctrl+C is a close the program's quit question may turn down: answered
//   "stay" it leaves nothing behind, and left unanswered it still lets a
//   SIGTERM or the time limit end the session in order;
// - a service outside the program that never answers (a sound server, a
//   sound device, the print command) holds it only for a while: it goes on
//   without, and a SIGTERM, while it waits or after, ends it in order;
// - a CD dialog answered Exit gives up with 255, and an end that comes
//   while it asks, or before it shows, is no answer: the program ends in
//   order with the end's code;
// - without a display a program says so and exits with 3;
// - in a window, the display server's end (a logout's) ends the program as a
//   hang-up does, alone or with a SIGTERM, and the record is written back.
// The programs run headless on the virtual clock unless a window is asked
// for; the test sends its signals when the event log shows the screen they
// are meant for, and the timeline's answers come minutes of program time
// later.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/host/temp_folder.h"
#include "tests/support/built_demo.h"
#include "tests/support/child_status.h"
#include "tests/support/xvfb.h"

extern char** environ;

namespace {

// How long a run may take before the test gives up on it: far beyond what
// any run here needs, so only a program that never ends reaches it.
constexpr auto kHangLimit = std::chrono::seconds(120);

class ProgramSignalTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        demo_ = new hosttest::TempFolder;
        std::string error;
        ASSERT_TRUE(testsupport::copyBuiltDemo(std::string(QV_BINARY_DIR) + "/demo", *demo_ / "demo", "returning",
                                               error))
            << error;
    }
    static void TearDownTestSuite()
    {
        delete demo_;
        demo_ = nullptr;
    }

    std::string root() const { return *demo_ / "demo"; }
    std::string log() const { return folder_ / "events.log"; }
    std::string errors() const { return folder_ / "stderr.txt"; }
    std::string captures() const { return folder_ / "captures"; }

    // Starts the program in its install folder, headless unless the
    // arguments say otherwise, with the ending signals held over the exec;
    // its standard error goes to errors(). environment: variables to drop,
    // NAME=VALUE ones to set. With chained, under qvchain, its lines in
    // chained(). The process number, -1 when it could not start.
    pid_t start(const std::string& program, const std::string& folder, const std::vector<std::string>& more = {},
                const std::vector<std::string>& environment = {})
    {
        std::vector<std::string> args = {std::string(QV_BINARY_DIR) + "/programs/" + program,
                                         "--host-display=headless",
                                         "--host-clock=virtual",
                                         "--host-starts=log",
                                         "--host-drive-c=" + root() + "/c",
                                         "--host-drive-e=" + root() + "/e",
                                         "--host-install=" + root() + "/c/install",
                                         "--host-windows=" + root() + "/c/windows",
                                         "--host-registry=" + root() + "/registry-all.txt",
                                         "--host-event-log=" + log(),
                                         "--host-time-limit=60000"};
        // A setting given again replaces the one above.
        for (const std::string& setting : more) {
            const std::string name = setting.substr(0, setting.find('=') + 1);
            auto same = std::find_if(args.begin(), args.end(),
                                     [&](const std::string& a) { return a.rfind(name, 0) == 0; });
            if (same != args.end())
                *same = setting;
            else
                args.push_back(setting);
        }
        // The instance lock in the test's own folder.
        std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + folder_.path()};
        for (char** e = environ; *e; ++e) {
            const std::string entry(*e);
            bool dropped = entry.rfind("XDG_RUNTIME_DIR=", 0) == 0;
            for (const std::string& name : environment)
                dropped = dropped || entry.rfind(name.substr(0, name.find('=')) + "=", 0) == 0;
            if (!dropped)
                env.push_back(entry);
        }
        for (const std::string& set : environment) {
            if (set.find('=') != std::string::npos)
                env.push_back(set);
        }
        if (chained)
            args.insert(args.begin(), {std::string(QV_BINARY_DIR) + "/tools/qvchain", "--"});
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_addchdir_np(&actions, (root() + "/" + folder).c_str());
        ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors().c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                           0644);
        if (chained)
            ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, chainLines().c_str(),
                                               O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawnattr_t attributes;
        ::posix_spawnattr_init(&attributes);
        sigset_t held;
        ::sigemptyset(&held);
        for (const int signal : {SIGTERM, SIGHUP, SIGINT})
            ::sigaddset(&held, signal);
        ::posix_spawnattr_setsigmask(&attributes, &held);
        ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
        pid_t pid = 0;
        const int e = ::posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
        ::posix_spawnattr_destroy(&attributes);
        ::posix_spawn_file_actions_destroy(&actions);
        return e == 0 ? pid : -1;
    }

    // Waits until what is looked for is there, while the program runs;
    // true when it came.
    static bool waitFor(pid_t pid, const std::function<bool()>& there)
    {
        const auto end = std::chrono::steady_clock::now() + kHangLimit;
        while (std::chrono::steady_clock::now() < end) {
            if (there())
                return true;
            siginfo_t info{};
            if (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == pid)
                return there();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    bool waitForLog(pid_t pid, const std::string& text)
    {
        return waitFor(pid, [&] { return hosttest::readText(log()).find(text) != std::string::npos; });
    }

    // Waits for the program's end: its wait status, the one of a process
    // killed when it runs on past kHangLimit.
    int finish(pid_t pid)
    {
        const auto end = std::chrono::steady_clock::now() + kHangLimit;
        int status = 0;
        for (;;) {
            const pid_t ended = ::waitpid(pid, &status, WNOHANG);
            if (ended == pid)
                return status;
            if (ended < 0 && errno != EINTR)
                return -1;
            if (std::chrono::steady_clock::now() >= end) {
                ADD_FAILURE() << "still running after " << kHangLimit.count() << " s: killed";
                ::kill(pid, SIGKILL);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // The exit code of an orderly end (-1 for one by a plain signal), and a
    // sanitizer's report fails the test.
    static int exitCode(int status) { return testsupport::childExitCode(status, "the program"); }

    // The program-clock time of the event log's first line holding the
    // text, -1 when none does.
    long timeOf(const std::string& text)
    {
        for (const std::string& line : hosttest::splitLines(hosttest::readText(log()))) {
            if ((" " + line + "\n").find(text) != std::string::npos)
                return std::stol(line);
        }
        return -1;
    }

    std::string timeline(const std::string& steps)
    {
        const std::string path = folder_ / "timeline.txt";
        hosttest::writeText(path, steps);
        return "--host-timeline=" + path;
    }

    // qvchain's first program (once it runs), -1 when none.
    static pid_t chainChild(pid_t chain)
    {
        pid_t child = -1;
        waitFor(chain, [&] {
            const std::string children =
                hosttest::readText("/proc/" + std::to_string(chain) + "/task/" + std::to_string(chain) + "/children");
            child = children.empty() ? -1 : pid_t(std::stol(children));
            return child > 0;
        });
        return child;
    }
    std::string chainLines() const { return folder_ / "chain.txt"; }

    // Waits until the process is stopped; false when it, or the test's
    // child it runs under (the chain), ended first.
    static bool stopped(pid_t pid, pid_t child)
    {
        return waitFor(child, [&] {
            const std::string stat = hosttest::readText("/proc/" + std::to_string(pid) + "/stat");
            const size_t name = stat.rfind(')');
            return name != std::string::npos && stat.compare(name, 3, ") T") == 0;
        });
    }
    // Stops the process and waits until it is stopped.
    static bool stop(pid_t pid, pid_t child)
    {
        ::kill(pid, SIGSTOP);
        return stopped(pid, child);
    }

    static inline hosttest::TempFolder* demo_ = nullptr;
    hosttest::TempFolder folder_;
    bool chained = false;
};

TEST_F(ProgramSignalTest, ATermAtTheFirstMomentEndsEachProgramInOrder)
{
    const struct {
        const char* program;
        const char* folder;  // where the demo command runs it
    } rows[] = {
        {"QV", "c/install"},       {"QVPW32", "c/install"},           {"Assessment", "c/install"},
        {"Creative", "c/install"}, {"tallyport", "c/install/reporter"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.program);
        std::remove(log().c_str());
        const pid_t pid = start(row.program, row.folder);
        ASSERT_GT(pid, 0);
        ::kill(pid, SIGTERM);
        const int status = finish(pid);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by the plain signal: " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(exitCode(status), 128 + SIGTERM);
        const std::string events = hosttest::readText(log());
        EXPECT_NE(events.find(std::string(" start ") + row.program), std::string::npos) << events;
        EXPECT_NE(events.find(" signal SIGTERM\n"), std::string::npos) << events;
        EXPECT_NE(events.find(" exit 143\n"), std::string::npos) << events;
    }
}

// The launcher's sign-in and question, the preschool program's map and
// question, as the event log shows them.
constexpr const char* kSignInGreeting = " sound 23001\n";
constexpr const char* kLauncherQuestion = " sound 21024\n";
constexpr const char* kMap = " background 10000 ";
constexpr const char* kPreschoolQuestion = " sound 21135\n";
// When the timeline answers: long after the signal, in program time.
constexpr long kAnswerAt = 90000;

class ProgramCloseTest : public ProgramSignalTest {};

TEST_F(ProgramCloseTest, AStayLeavesTheLauncherWhole)
{
    // Ctrl+C at the sign-in, "n", then Enter signs the returning child in.
    const pid_t pid = start("QV", "c/install",
                            {timeline("at " + std::to_string(kAnswerAt) + " key n\nafter 1000 key Enter\n"),
                             "--host-time-limit=3600000"});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(waitForLog(pid, kSignInGreeting));
    ::kill(pid, SIGINT);
    EXPECT_EQ(exitCode(finish(pid)), 0);
    const std::string events = hosttest::readText(log());
    EXPECT_GE(timeOf(kLauncherQuestion), 0) << events;
    EXPECT_LT(timeOf(kLauncherQuestion), kAnswerAt) << events;
    EXPECT_NE(events.find(" program-start QVPW32.exe -> "), std::string::npos) << events;
    EXPECT_EQ(events.find("not started: ending"), std::string::npos) << events;
}

TEST_F(ProgramCloseTest, ATermAfterAStayEndsInOrderAndWritesTheRecord)
{
    const std::string record = root() + "/c/install/users/user1GP.DAT";
    namespace fs = std::filesystem;
    fs::last_write_time(record, fs::file_time_type::clock::now() - std::chrono::hours(24));
    fs::create_directories(captures());
    // Ctrl+C at the map, "n", then a capture: after it, SIGTERM.
    const pid_t pid =
        start("QVPW32", "c/install",
              {timeline("at " + std::to_string(kAnswerAt) + " key n\nafter 1000 capture stayed\n"),
               "--host-capture-dir=" + captures(), "--host-time-limit=3600000"});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(waitForLog(pid, kMap));
    ::kill(pid, SIGINT);
    const std::string stayed = captures() + "/stayed.png";
    EXPECT_TRUE(waitFor(pid, [&] { return fs::exists(stayed); }));
    ::kill(pid, SIGTERM);
    const int status = finish(pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the plain signal: " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(exitCode(status), 128 + SIGTERM);
    const std::string events = hosttest::readText(log());
    EXPECT_LT(timeOf(kPreschoolQuestion), kAnswerAt) << events;
    EXPECT_GE(timeOf(kPreschoolQuestion), 0) << events;
    EXPECT_NE(events.find(" signal SIGTERM\n"), std::string::npos) << events;
    EXPECT_NE(events.find(" exit 143\n"), std::string::npos) << events;
    EXPECT_EQ(events.find("not written back"), std::string::npos) << events;
    // Written back at the end, after the capture that followed the answer.
    EXPECT_GE(fs::last_write_time(record), fs::last_write_time(stayed));
}

// A logout signals every process of the session: the program and qvchain
// each get a SIGTERM (and qvchain passes its own on), a desktop adds a
// hang-up. The end goes on and writes back, with the first signal's code.
TEST_F(ProgramCloseTest, ALogoutsSignalsAllEndInOrderAndWriteTheRecord)
{
    const std::string record = root() + "/c/install/users/user1GP.DAT";
    namespace fs = std::filesystem;
    const struct {
        const char* name;
        // Who gets which signal, in turn, a millisecond apart.
        std::vector<std::pair<bool, int>> toChain;  // true: to qvchain, false: to the program
        int exitCode;
        // The program stopped while they are sent, so that they are pending
        // together, and let go after them.
        bool stopped = false;
    } rows[] = {
        {"the program and qvchain at once", {{false, SIGTERM}, {true, SIGTERM}}, 128 + SIGTERM},
        {"a hang-up after the termination", {{false, SIGTERM}, {false, SIGHUP}}, 128 + SIGTERM},
        {"qvchain twice", {{true, SIGTERM}, {true, SIGTERM}}, 128 + SIGTERM},
        {"a termination and a hang-up pending together", {{false, SIGTERM}, {false, SIGHUP}}, 128 + SIGTERM, true},
    };
    chained = true;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::remove(log().c_str());
        const auto before = fs::file_time_type::clock::now() - std::chrono::hours(24);
        fs::last_write_time(record, before);
        const pid_t chain = start("QVPW32", "c/install", {"--host-time-limit=3600000"});
        ASSERT_GT(chain, 0);
        const pid_t program = chainChild(chain);
        ASSERT_GT(program, 0);
        ASSERT_TRUE(waitForLog(chain, kMap));
        if (row.stopped)
            ASSERT_TRUE(stop(program, chain));
        for (const auto& [toChain, signal] : row.toChain) {
            ::kill(toChain ? chain : program, signal);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (row.stopped)
            ::kill(program, SIGCONT);
        const int status = finish(chain);
        EXPECT_EQ(exitCode(status), row.exitCode);
        const std::string events = hosttest::readText(log());
        EXPECT_NE(events.find(" signal SIGTERM\n"), std::string::npos) << events;
        EXPECT_EQ(events.find(" signal SIGHUP\n"), std::string::npos) << events;
        EXPECT_NE(events.find(" exit " + std::to_string(row.exitCode) + "\n"), std::string::npos) << events;
        EXPECT_EQ(events.find("not written back"), std::string::npos) << events;
        EXPECT_GT(fs::last_write_time(record), before);
        EXPECT_NE(hosttest::readText(chainLines()).find(" QVPW32 " + std::to_string(row.exitCode) + "\n"),
                  std::string::npos);
    }
}

TEST_F(ProgramCloseTest, AQuestionLeftUnansweredEndsAtTheTimeLimit)
{
    const pid_t pid = start("QV", "c/install", {"--host-time-limit=" + std::to_string(kAnswerAt)});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(waitForLog(pid, kSignInGreeting));
    ::kill(pid, SIGINT);
    const int status = finish(pid);
    EXPECT_EQ(exitCode(status), 124);
    const std::string events = hosttest::readText(log());
    EXPECT_GE(timeOf(kLauncherQuestion), 0) << events;
    EXPECT_NE(events.find(" time-limit "), std::string::npos) << events;
    EXPECT_NE(events.find(" exit 124\n"), std::string::npos) << events;
}

// A logout ends the display server with the session; on a desktop that
// signals no program it is the only news a program gets, and where the
// desktop signals them the server may go in the same instant. A busy machine
// lets the program meet the end anywhere: in the middle of drawing a screen,
// or inside a display call. The display thread's test hook
// (host/ui/sdl/sdl_video.h) stops the program just before the call, the
// server ends, and the program goes on into the call.
class LostDisplayTest : public ProgramSignalTest {
protected:
    // Starts the program in a window on that X display, on the real clock;
    // environment: as start's, the renderer and the test hooks among them.
    pid_t startInWindow(const std::string& program, const std::string& folder, const testsupport::Xvfb& server,
                        std::vector<std::string> environment)
    {
        environment.insert(environment.begin(),
                           {"DISPLAY=" + server.display(), "WAYLAND_DISPLAY", "SDL_VIDEODRIVER=x11"});
        return start(program, folder, {"--host-display=window", "--host-clock=real", "--host-time-limit=3600000"},
                     environment);
    }
    // Dates the players' file of the install (when there) a day back, so
    // that its write-back shows; the date it was given.
    static std::filesystem::file_time_type dateBack(const std::string& record)
    {
        namespace fs = std::filesystem;
        const auto before = fs::file_time_type::clock::now() - std::chrono::hours(24);
        if (!record.empty() && fs::exists(record))
            fs::last_write_time(record, before);
        return before;
    }
};

TEST_F(LostDisplayTest, TheXServersEndMetAtAnyMomentEndsTheProgramInOrder)
{
    const std::string armed = folder_ / "armed";
    namespace fs = std::filesystem;
    const struct {
        const char* name;
        // The program, the event log's line of the screen the test waits
        // for (null: none), and the players' file its end writes back.
        const char* program;
        const char* screen;
        const char* record;
        // The display thread's call the program is stopped before (empty:
        // stopped from outside at the screen).
        std::string stopAt;
        // A SIGTERM at the screen: with a stop, the one that brings the
        // call; without, taken before the program runs again.
        bool withTerm;
        int exitCode;
        // The install's file taken away (null: none), so that the program
        // meets the end at its CD dialog.
        const char* missing = nullptr;
    } rows[] = {
        {"in the middle of drawing, the X server alone", "QVPW32", kMap, "users/user1GP.DAT", "", false, 129},
        {"in the middle of drawing, the X server and a SIGTERM at once", "QVPW32", kMap, "users/user1GP.DAT", "",
         true, 128 + SIGTERM},
        {"inside a present", "QVPW32", kMap, "users/user1GP.DAT", "present:" + armed, false, 129},
        // The creative program hides its window as it ends; the SIGTERM comes
        // as its clubhouse begins to load, which gives way between its steps.
        {"inside the end's window work", "Creative", " activity 0\n", "users/user1.dat", "hide", true,
         128 + SIGTERM},
        {"inside the window's opening", "QVPW32", nullptr, nullptr, "renderer", false, 129},
        // The CD dialog (4011) of the creative program's start is drawn on
        // a window of its own: the end closes it, and that is no answer.
        {"at the CD dialog of the start", "Creative", nullptr, nullptr, "present", false, 129, "e/data/Cursors.rsc"},
    };
    // The renderer SDL picks (GL) and its software one.
    for (const char* renderer : {"", "software"}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(row.name) + ", renderer " + (*renderer ? renderer : "SDL's choice"));
            std::unique_ptr<testsupport::Xvfb> server = testsupport::Xvfb::start("1024x768x24");
            if (!server)
                GTEST_SKIP() << "no Xvfb";
            std::remove(log().c_str());
            std::remove(armed.c_str());
            const std::string record = row.record ? root() + "/c/install/" + row.record : "";
            const std::string missing = row.missing ? root() + "/" + row.missing : "";
            if (row.missing)
                fs::rename(missing, missing + ".away");
            // The creative program's file is made at its first end.
            const auto before = dateBack(record);
            const pid_t pid =
                startInWindow(row.program, "c/install", *server,
                              {*renderer ? std::string("SDL_RENDER_DRIVER=") + renderer : "SDL_RENDER_DRIVER",
                               row.stopAt.empty() ? "QV_TEST_DISPLAY_STOP" : "QV_TEST_DISPLAY_STOP=" + row.stopAt});
            ASSERT_GT(pid, 0);
            if (row.screen) {
                ASSERT_TRUE(waitForLog(pid, row.screen)) << hosttest::readText(errors());
                if (row.stopAt.empty()) {
                    // Stopped meanwhile, the program finds both at once as
                    // it goes on.
                    ASSERT_TRUE(stop(pid, pid));
                    if (row.withTerm)
                        ::kill(pid, SIGTERM);
                } else if (row.withTerm) {
                    ::kill(pid, SIGTERM);
                } else {
                    hosttest::writeText(armed, "");
                }
            }
            if (!row.stopAt.empty()) {
                ASSERT_TRUE(stopped(pid, pid)) << hosttest::readText(errors());
            }
            server.reset();
            ::kill(pid, SIGCONT);
            const int status = finish(pid);
            if (row.missing)
                fs::rename(missing + ".away", missing);
            ASSERT_TRUE(WIFEXITED(status))
                << "ended by the plain signal: " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
            EXPECT_EQ(exitCode(status), row.exitCode) << hosttest::readText(errors());
            const std::string events = hosttest::readText(log());
            const std::vector<std::string> lines = hosttest::splitLines(events);
            ASSERT_FALSE(lines.empty());
            EXPECT_NE(lines.back().find(" exit " + std::to_string(row.exitCode)), std::string::npos) << events;
            EXPECT_EQ(events.find(" signal SIGTERM\n") != std::string::npos, row.withTerm) << events;
            // The loss is logged whenever the program meets it; alone, or
            // inside a call, it is always met.
            if (!row.withTerm || !row.stopAt.empty()) {
                EXPECT_NE(events.find(" display-lost :"), std::string::npos) << events;
            }
            EXPECT_NE(events.find(" exit " + std::to_string(row.exitCode) + "\n"), std::string::npos) << events;
            EXPECT_EQ(events.find("not written back"), std::string::npos) << events;
            EXPECT_EQ(events.find("save-failed"), std::string::npos) << events;
            EXPECT_EQ(events.find(" grace-over "), std::string::npos) << events;
            if (row.record) {
                ASSERT_TRUE(fs::exists(record));
                EXPECT_GT(fs::last_write_time(record), before);
            }
        }
    }
}

// A request the X server refuses on a live display (SDL asks where a window
// is that a window manager has just destroyed) ends nothing: it is logged
// once, however many come, and the program plays on until it is told to end.
// The display thread's test hook (host/ui/sdl/sdl_video.h) makes three.
TEST_F(LostDisplayTest, ARefusedRequestOnALiveDisplayIsLoggedAndThePlayGoesOn)
{
    namespace fs = std::filesystem;
    std::unique_ptr<testsupport::Xvfb> server = testsupport::Xvfb::start("1024x768x24");
    if (!server)
        GTEST_SKIP() << "no Xvfb";
    const std::string refuse = folder_ / "refuse";
    const std::string record = root() + "/c/install/users/user1GP.DAT";
    const auto before = dateBack(record);
    const pid_t pid = startInWindow("QVPW32", "c/install", *server,
                                    {"SDL_RENDER_DRIVER", "QV_TEST_DISPLAY_STOP", "QV_TEST_DISPLAY_REFUSE=" + refuse});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(waitForLog(pid, kMap)) << hosttest::readText(errors());
    hosttest::writeText(refuse, "");
    const std::string refused = " x-error BadWindow X_TranslateCoords\n";
    ASSERT_TRUE(waitForLog(pid, refused)) << hosttest::readText(errors());
    ::kill(pid, SIGTERM);
    const int status = finish(pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the plain signal: " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(exitCode(status), 128 + SIGTERM) << hosttest::readText(errors());
    const std::string events = hosttest::readText(log());
    const size_t first = events.find(refused);
    EXPECT_EQ(events.find(refused, first + 1), std::string::npos) << events;
    EXPECT_NE(events.find(" signal SIGTERM\n"), std::string::npos) << events;
    EXPECT_NE(events.find(" exit 143\n"), std::string::npos) << events;
    EXPECT_EQ(events.find(" display-lost "), std::string::npos) << events;
    EXPECT_EQ(events.find("not written back"), std::string::npos) << events;
    EXPECT_EQ(events.find(" grace-over "), std::string::npos) << events;
    EXPECT_GT(fs::last_write_time(record), before);
    EXPECT_EQ(hosttest::readText(errors()).find("X Error"), std::string::npos) << hosttest::readText(errors());
}

// A library loaded during play takes its exit handler after the display's
// window was opened (the GL driver's shader compiler does, at its first
// compile), so exit() runs it before any handler the display took at the
// opening. The display is at rest before it runs, whatever ends the program:
// a library preloaded for the test takes such a handler at the first present
// and counts the display calls made while it runs. A lost display leaves
// before any library's exit work.
TEST_F(LostDisplayTest, ALibrarysExitWorkTakenDuringPlayFindsTheDisplayAtRest)
{
    namespace fs = std::filesystem;
    enum class End { Term, Close, ServerEnd };
    const struct {
        const char* name;
        const char* program;
        const char* folder;
        // The event log's line the end waits for, and the players' file
        // the end writes back (null: none).
        const char* screen;
        const char* record;
        End end;
        int exitCode;
        // The handler's count; -1: it never ran.
        int calls;
    } rows[] = {
        {"the preschool program, SIGTERM", "QVPW32", "c/install", kMap, "users/user1GP.DAT", End::Term, 128 + SIGTERM,
         0},
        {"the creative program, SIGTERM", "Creative", "c/install", " sound 29000\n", "users/user1.dat", End::Term,
         128 + SIGTERM, 0},
        {"the reporter, its close", "tallyport", "c/install/reporter", " sound 10002\n", nullptr, End::Close,
         128 + SIGINT, 0},
        {"the preschool program, the X server's end", "QVPW32", "c/install", kMap, "users/user1GP.DAT",
         End::ServerEnd, 129, -1},
    };
    const std::string counted = folder_ / "counted";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<testsupport::Xvfb> server = testsupport::Xvfb::start("1024x768x24");
        if (!server)
            GTEST_SKIP() << "no Xvfb";
        std::remove(log().c_str());
        std::remove(counted.c_str());
        const std::string record = row.record ? root() + "/c/install/" + row.record : "";
        const auto before = dateBack(record);
        const pid_t pid = startInWindow(row.program, row.folder, *server,
                                        {"SDL_RENDER_DRIVER", "QV_TEST_DISPLAY_STOP",
                                         std::string("LD_PRELOAD=") + QV_EXIT_WORK_PROBE,
                                         "QV_TEST_EXIT_WORK_PROBE=" + counted});
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(waitForLog(pid, row.screen)) << hosttest::readText(errors());
        if (row.end == End::ServerEnd)
            server.reset();
        else
            ::kill(pid, row.end == End::Term ? SIGTERM : SIGINT);
        const int status = finish(pid);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by the plain signal: " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(exitCode(status), row.exitCode) << hosttest::readText(errors());
        const std::vector<std::string> lines = hosttest::splitLines(hosttest::readText(log()));
        ASSERT_FALSE(lines.empty());
        const std::string exitLine = " exit " + std::to_string(row.exitCode);
        EXPECT_TRUE(lines.back().size() > exitLine.size() &&
                    lines.back().compare(lines.back().size() - exitLine.size(), exitLine.size(), exitLine) == 0)
            << hosttest::readText(log());
        if (row.record) {
            EXPECT_GT(fs::last_write_time(record), before);
        }
        if (row.calls < 0)
            EXPECT_FALSE(fs::exists(counted)) << hosttest::readText(counted);
        else
            EXPECT_EQ(hosttest::readText(counted), std::to_string(row.calls) + "\n");
    }
}

// A sound server that takes the connection and never answers: a Unix
// socket in the folder whose connections are accepted and left unread.
class SilentSoundServer {
public:
    explicit SilentSoundServer(const std::string& path) : path_(path)
    {
        listening_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (listening_ < 0 || path.size() >= sizeof address.sun_path)
            return;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        if (::bind(listening_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listening_, 16) != 0)
            return;
        thread_ = std::thread([this] { serve(); });
    }
    ~SilentSoundServer()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        for (const int fd : accepted_)
            ::close(fd);
        if (listening_ >= 0)
            ::close(listening_);
        std::remove(path_.c_str());
    }
    bool listening() const { return thread_.joinable(); }
    int connections() const { return connections_; }

private:
    void serve()
    {
        while (!stop_) {
            pollfd p{listening_, POLLIN, 0};
            if (::poll(&p, 1, 10) <= 0)
                continue;
            const int fd = ::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                accepted_.push_back(fd);
                ++connections_;
            }
        }
    }
    std::string path_;
    int listening_ = -1;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::vector<int> accepted_;
};

// The calendar's print, answered OK, then the way back to the clubhouse.
constexpr const char* kCalendarPrint =
    "at 3000 click 340 80\nafter 4000 click 550 462\nafter 1500 key o\nafter 3000 click 586 462\n";

TEST_F(ProgramSignalTest, AServiceThatNeverAnswersHoldsNoProgram)
{
    namespace fs = std::filesystem;
    enum class Service {
        SilentSoundServer,  // PulseAudio clients pointed at SilentSoundServer
        UnreadDevice,       // SDL's disk driver on a FIFO nobody opens
        FullDevice,         // the same FIFO opened by a reader that never reads
        StuckPrint,         // a stand-in lp that never returns
    };
    const struct {
        const char* name;
        const char* program;
        Service service;
        const char* timeline;
        // The SIGTERM comes while the program waits on the service, or
        // once the event log says it gave the wait up (said) and then
        // shows it went on (wentOn).
        bool termWhileWaiting;
        const char* said;
        const char* wentOn;
        const char* record;
    } rows[] = {
        {"the preschool program's system check, a silent sound server, a SIGTERM meanwhile", "QVPW32",
         Service::SilentSoundServer, nullptr, true, nullptr, nullptr, nullptr},
        {"the preschool program, a silent sound server", "QVPW32", Service::SilentSoundServer, nullptr, false,
         " audio no sound output (the sound system did not answer within ", kMap, "users/user1GP.DAT"},
        {"the creative program's first sound, a silent sound server", "Creative", Service::SilentSoundServer,
         nullptr, false, " audio no sound output (the sound system did not answer within ", " sound 29000\n",
         "users/user1.dat"},
        {"the preschool program, a sound device nobody reads", "QVPW32", Service::UnreadDevice, nullptr, false,
         " audio no sound output (the sound system did not answer within ", kMap, "users/user1GP.DAT"},
        {"the preschool program, a sound device that stops taking data", "QVPW32", Service::FullDevice, nullptr,
         false, " audio no sound output (the sound device took no data for ", " lips 10020\n",
         "users/user1GP.DAT"},
        {"the creative program's calendar print, lp stuck, a SIGTERM meanwhile", "Creative", Service::StuckPrint,
         kCalendarPrint, true, nullptr, nullptr, "users/user1.dat"},
        {"the creative program's calendar print, lp stuck", "Creative", Service::StuckPrint, kCalendarPrint, false,
         " did not take ", " activity 0\n", "users/user1.dat"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::remove(log().c_str());
        const std::string socket = folder_ / "silent";
        const std::string fifo = folder_ / "device";
        const std::string lpStarted = folder_ / "lp-started";
        std::remove(fifo.c_str());
        std::remove(lpStarted.c_str());
        std::unique_ptr<SilentSoundServer> server;
        int reader = -1;
        std::vector<std::string> settings = {"--host-audio=sdl", "--host-clock=real", "--host-time-limit=3600000"};
        std::vector<std::string> environment;
        switch (row.service) {
        case Service::SilentSoundServer:
            server = std::make_unique<SilentSoundServer>(socket);
            ASSERT_TRUE(server->listening());
            environment = {"SDL_AUDIODRIVER=pulseaudio", "PULSE_SERVER=unix:" + socket};
            break;
        case Service::UnreadDevice:
        case Service::FullDevice:
            ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
            if (row.service == Service::FullDevice)
                reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            environment = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + fifo};
            break;
        case Service::StuckPrint: {
            const std::string bin = folder_ / "bin";
            fs::create_directories(bin);
            // Its number in the file, so that the test ends it; off the
            // test's output, which it would hold open.
            hosttest::writeText(bin + "/lp", "#!/bin/sh\necho $$ > '" + lpStarted +
                                                 "'\nexec sleep 3600 < /dev/null > /dev/null 2>&1\n");
            fs::permissions(bin + "/lp", fs::perms::owner_all);
            const char* path = std::getenv("PATH");
            environment = {"PATH=" + bin + ":" + (path ? path : "/usr/bin:/bin")};
            settings.push_back("--host-printer=cups:Office");
            settings.push_back("--host-print-dir=" + folder_ / "print");
            break;
        }
        }
        if (row.timeline)
            settings.push_back(timeline(row.timeline));
        const std::string record = row.record ? root() + "/c/install/" + row.record : "";
        const auto before = fs::file_time_type::clock::now() - std::chrono::hours(24);
        if (!record.empty() && fs::exists(record))
            fs::last_write_time(record, before);

        const pid_t pid = start(row.program, "c/install", settings, environment);
        ASSERT_GT(pid, 0);
        if (row.termWhileWaiting) {
            if (row.service == Service::SilentSoundServer)
                ASSERT_TRUE(waitFor(pid, [&] { return server->connections() > 0; }));
            else
                ASSERT_TRUE(waitFor(pid, [&] { return !hosttest::readText(lpStarted).empty(); }));
        } else {
            ASSERT_TRUE(waitForLog(pid, row.said)) << hosttest::readText(errors());
            ASSERT_TRUE(waitFor(pid, [&] {
                const std::string events = hosttest::readText(log());
                const size_t said = events.find(row.said);
                return said != std::string::npos && events.find(row.wentOn, said) != std::string::npos;
            })) << hosttest::readText(log());
        }
        ::kill(pid, SIGTERM);
        const int status = finish(pid);
        if (reader >= 0)
            ::close(reader);
        // The stand-in lp, left running by the program.
        if (const std::string lp = hosttest::readText(lpStarted); !lp.empty())
            ::kill(pid_t(std::stol(lp)), SIGKILL);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by the plain signal: " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(exitCode(status), 128 + SIGTERM) << hosttest::readText(errors());
        const std::string events = hosttest::readText(log());
        const std::vector<std::string> lines = hosttest::splitLines(events);
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines.back().find(" exit 143"), std::string::npos) << events;
        EXPECT_EQ(events.find(" grace-over "), std::string::npos) << events;
        EXPECT_EQ(events.find("not written back"), std::string::npos) << events;
        if (!record.empty()) {
            ASSERT_TRUE(fs::exists(record));
            EXPECT_GT(fs::last_write_time(record), before);
        }
    }
}

// Ctrl+C that come while the program's loop cannot take them (the
// creative program waiting on a print's lp that never returns) are told
// apart by when they came: its panel takes a close a second or more after
// the first as its yes, the goodbye, and the program ends with 130. None is
// lost however many wait: three typed together and a fourth 2 s later end
// it as two 2 s apart do.
TEST_F(ProgramSignalTest, CtrlCWhileTheProgramWaitsAreToldApartByWhenTheyCame)
{
    namespace fs = std::filesystem;
    const std::vector<int> gapsMs[] = {{2000}, {20, 20, 2000}};
    for (const std::vector<int>& gaps : gapsMs) {
        SCOPED_TRACE(std::to_string(gaps.size() + 1) + " presses");
        const std::string bin = folder_ / "bin";
        const std::string lpStarted = folder_ / "lp-started";
        fs::remove(lpStarted);
        fs::remove(log());
        fs::create_directories(bin);
        hosttest::writeText(bin + "/lp", "#!/bin/sh\necho $$ > '" + lpStarted + "'\nexec sleep 3600\n");
        fs::permissions(bin + "/lp", fs::perms::owner_all);
        const char* path = std::getenv("PATH");
        const pid_t pid = start("Creative", "c/install",
                                {"--host-time-limit=120000", "--host-printer=cups:Office",
                                 "--host-print-dir=" + folder_ / "print", timeline(kCalendarPrint)},
                                {"PATH=" + bin + ":" + (path ? path : "/usr/bin:/bin")});
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(waitFor(pid, [&] { return !hosttest::readText(lpStarted).empty(); }));
        ::kill(pid, SIGINT);
        for (const int gap : gaps) {
            std::this_thread::sleep_for(std::chrono::milliseconds(gap));
            ::kill(pid, SIGINT);
        }
        const int status = finish(pid);
        // The stand-in lp, left running by the program in a group of its own
        // (still there: it sleeps for an hour).
        if (const std::string lp = hosttest::readText(lpStarted); !lp.empty())
            ::kill(-pid_t(std::stol(lp)), SIGKILL);
        EXPECT_EQ(exitCode(status), 128 + SIGINT) << hosttest::readText(errors());
        const std::string events = hosttest::readText(log());
        EXPECT_GE(timeOf(" sound 29100\n"), 0) << events;
        EXPECT_GE(timeOf(" sound 29101\n"), timeOf(" sound 29100\n")) << events;
    }
}

// The CD dialogs, as the demo install lacks a file. Answered Exit, the
// program gives up with 255 (a parent's summary tells it from an end asked
// for). An end that meets one, at the program's start or during its play,
// is no answer: asked again and again (its Retry or Continue pressed each
// time) when a SIGTERM, a hang-up or a Ctrl+C comes, the program neither
// asks again nor gives up, and ends in order with the end's code, its
// signal line in the event log. (A Ctrl+C is no close box there: the
// dialog's close is one of its answers, and the program cannot ask its own
// question over it.)
TEST_F(ProgramSignalTest, TheCDDialogsExitGivesUpAndAnEndThatMeetsOneIsNoAnswer)
{
    namespace fs = std::filesystem;
    const struct {
        const char* name;
        const char* program;
        const char* missing;    // the install's file taken away
        const char* standIn;    // a file put in its place (a container without
                                // its resources), or null
        const char* walk;       // the program's walk, or null
        const char* answers;    // dialog-answers that lead to the dialog
        const char* dialog;     // the CD dialog
        const char* again;      // its button that asks again, pressed each
                                // time until a SIGTERM, a hang-up or a
                                // Ctrl+C comes; null: Exit pressed
    } rows[] = {
        {"the launcher's 3099 and 4011 answered Exit", "QV", "e/SGRSC/qvsignin.RSC", nullptr, nullptr, "", "4011",
         nullptr},
        {"the preschool program's 3099 answered Exit", "QVPW32", "e/DATAPW/MUSIC.DAT", nullptr, nullptr, "", "3099",
         nullptr},
        {"the creative program's 4011 answered Exit", "Creative", "e/data/Cursors.rsc", nullptr, nullptr, "", "4011",
         nullptr},
        {"the creative program's 5000 answered Exit", "Creative", "e/HDInstall/QVPW32.exe", nullptr, "hub-product", "",
         "5000", nullptr},
        {"the launcher's 3099 at its start", "QV", "e/SGRSC/qvsignin.RSC", nullptr, nullptr, "", "3099", "2"},
        {"the launcher's 4011 at its start", "QV", "e/SGRSC/qvsignin.RSC", nullptr, nullptr, "3099:1;", "4011",
         "1001"},
        {"the launcher's 3099 on the new player's screen", "QV", "e/SGRSC/birthday.RSC", nullptr, "birthday", "",
         "3099", "2"},
        {"the launcher's 4011 on the new player's screen", "QV", "e/SGRSC/birthday.RSC", nullptr, "birthday",
         "3099:1;", "4011", "1001"},
        {"the preschool program's 3099 at its start", "QVPW32", "e/DATAPW/MUSIC.DAT", nullptr, nullptr, "", "3099",
         "2"},
        {"the preschool program's 4011 in its play", "QVPW32", "e/DATAPW/GRAPHIC.DAT", "e/DATAPW/MOVIES.DAT",
         nullptr, "", "4011", "1"},
        {"the creative program's 4011 at its start", "Creative", "e/data/Cursors.rsc", nullptr, nullptr, "", "4011",
         "1001"},
        {"the creative program's 4011 at an activity's door", "Creative", "e/data/CALENDAR.rsc", nullptr,
         "calendar-enter", "", "4011", "1001"},
        {"the creative program's 5000 as it ends", "Creative", "e/HDInstall/QVPW32.exe", nullptr, "hub-product", "",
         "5000", "1002"},
    };
    for (const auto& row : rows) {
        const std::vector<int> ends = row.again ? std::vector<int>{SIGTERM, SIGHUP, SIGINT} : std::vector<int>{0};
        for (const int signal : ends) {
            SCOPED_TRACE(std::string(row.name) + (signal == SIGTERM  ? ", a SIGTERM"
                                                  : signal == SIGHUP ? ", a hang-up"
                                                  : signal           ? ", a Ctrl+C"
                                                                     : ""));
            std::remove(log().c_str());
            // The players as they were: a walk's new player is not there
            // for the next run.
            const std::string users = root() + "/c/install/users";
            const std::string kept = folder_ / "users";
            fs::remove_all(kept);
            fs::copy(users, kept, fs::copy_options::recursive);
            const std::string missing = root() + "/" + row.missing;
            fs::rename(missing, missing + ".away");
            if (row.standIn)
                fs::copy_file(root() + "/" + row.standIn, missing);
            std::vector<std::string> settings;
            if (row.walk)
                settings.push_back("--host-timeline=" + root() + "/timelines/" + row.program + "/" + row.walk +
                                   ".txt");
            if (row.again) {
                // Asked again far more times than the signal takes to come.
                std::string answers =
                    std::string("--host-dialog-answers=") + row.answers + row.dialog + ":" + row.again;
                for (int i = 0; i < 20000; ++i)
                    answers += std::string(",") + row.again;
                settings.push_back(answers);
            }
            const pid_t pid = start(row.program, "c/install", settings);
            ASSERT_GT(pid, 0);
            const std::string dialog = std::string(" dialog ") + row.dialog + " ";
            const bool asked = waitForLog(pid, dialog);
            if (signal)
                ::kill(pid, signal);
            const int status = finish(pid);
            if (row.standIn)
                fs::remove(missing);
            fs::rename(missing + ".away", missing);
            fs::remove_all(users);
            fs::copy(kept, users, fs::copy_options::recursive);
            ASSERT_TRUE(asked) << hosttest::readText(log());
            ASSERT_TRUE(WIFEXITED(status))
                << "ended by the plain signal: " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
            const int code = signal ? 128 + signal : 255;
            EXPECT_EQ(exitCode(status), code) << hosttest::readText(errors());
            const std::string events = hosttest::readText(log());
            EXPECT_EQ(events.find(" grace-over "), std::string::npos) << events;
            // Nothing is started: a program's next one is only said.
            for (const std::string& line : hosttest::splitLines(events)) {
                if (line.find(" program-start ") != std::string::npos)
                    EXPECT_NE(line.find("(not started"), std::string::npos) << line;
            }
            // Once the loop has taken the end the dialog asks no more: at most
            // the one the end closed says its answer after the signal's line.
            const char* name = signal == SIGTERM ? "SIGTERM" : signal == SIGHUP ? "SIGHUP" : "SIGINT";
            const size_t signalLine = signal ? events.find(std::string(" signal ") + name + "\n") : std::string::npos;
            if (signal)
                EXPECT_NE(signalLine, std::string::npos) << events.substr(events.size() > 3000 ? events.size() - 3000 : 0);
            int after = 0;
            if (signal && signalLine != std::string::npos) {
                for (size_t at = events.find(dialog, signalLine); at != std::string::npos;
                     at = events.find(dialog, at + 1))
                    ++after;
            }
            EXPECT_LE(after, 1) << events.substr(std::min(signalLine, events.size()), 2000);
            const std::vector<std::string> lines = hosttest::splitLines(events);
            ASSERT_FALSE(lines.empty());
            EXPECT_NE(lines.back().find(" exit " + std::to_string(code)), std::string::npos)
                << events.substr(events.size() > 3000 ? events.size() - 3000 : 0);
        }
    }
}

class NoDisplayTest : public ProgramSignalTest {};

TEST_F(NoDisplayTest, EachProgramSaysSoAndExitsWithThree)
{
    const struct {
        const char* program;
        const char* folder;
    } rows[] = {
        {"QV", "c/install"},       {"QVPW32", "c/install"},           {"Assessment", "c/install"},
        {"Creative", "c/install"}, {"tallyport", "c/install/reporter"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.program);
        const pid_t pid = start(row.program, row.folder, {"--host-display=window", "--host-clock=real"},
                                {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
        ASSERT_GT(pid, 0);
        EXPECT_EQ(exitCode(finish(pid)), 3);
        const std::string said = "\n" + hosttest::readText(errors());
        EXPECT_NE(said.find("\nno display: "), std::string::npos) << said;
    }
}

TEST_F(NoDisplayTest, AnXDisplayWithNoServerIsNamed)
{
    const pid_t pid = start("QV", "c/install", {"--host-display=window", "--host-clock=real"},
                            {"DISPLAY=:99", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "QV_DEMO_COMMAND"});
    ASSERT_GT(pid, 0);
    EXPECT_EQ(exitCode(finish(pid)), 3) << hosttest::readText(errors());
    const std::string said = hosttest::readText(errors());
    EXPECT_NE(said.find("no display: QV cannot open its window (X display :99 cannot be opened: "), std::string::npos)
        << said;
    EXPECT_NE(said.find("; --host-display=headless runs it without one\n"), std::string::npos) << said;
    EXPECT_EQ(said.find("wayland"), std::string::npos) << said;
}

} // namespace
