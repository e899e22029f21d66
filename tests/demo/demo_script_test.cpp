// scripts/demo.sh with --no-build over this build: a stand-in program
// started under qvchain reports the folder it runs in and the settings it
// inherited.
#include "tests/host/temp_folder.h"
#include "tests/support/child_status.h"
#include "tests/support/stand_in.h"
#include "tests/support/unprivileged.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using ScriptRun = testsupport::CommandOutput;

std::string joined(const std::set<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

// The names of the .txt files in a folder of the repository's demo/.
std::string demoNames(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(QV_SOURCE_DIR) + "/demo/" + folder))
        if (entry.path().extension() == ".txt")
            names.insert(entry.path().stem().string());
    return joined(names);
}

// The registry files the demo install holds: registry.txt and those the
// layout names.
std::string demoRegistries()
{
    std::set<std::string> names = {"registry.txt"};
    std::ifstream layout(std::string(QV_SOURCE_DIR) + "/demo/layout.txt");
    for (std::string line; std::getline(layout, line);) {
        std::istringstream words(line);
        std::string keyword, file;
        if (words >> keyword >> file && keyword == "registry" && file.size() > 4 &&
            file.compare(file.size() - 4, 4, ".txt") == 0)
            names.insert(file);
    }
    return joined(names);
}

class DemoScriptTest : public ::testing::Test {
protected:
    DemoScriptTest() { testsupport::placeStandIns(temp_ / "programs", {"QV", "tallyport"}); }

    std::string out() const { return temp_ / "out"; }
    std::string report() const { return temp_ / "report"; }

    // environment: words in front of the command, such as a display's.
    ScriptRun runScript(const std::string& options, const std::string& environment = "")
    {
        return runScriptIn(QV_BINARY_DIR, options, environment);
    }
    // The same with another build folder.
    ScriptRun runScriptIn(const std::string& build, const std::string& options, const std::string& environment = "")
    {
        return testsupport::commandOutput(scriptCommand(build, options, environment));
    }
    std::string scriptCommand(const std::string& build, const std::string& options,
                              const std::string& environment = "") const
    {
        return "cd '" + temp_.path() + "' && " + environment + " QV_DEMO_BUILD_DIR='" + build +
               "' QVHOST_STAND_IN_REPORT='" + report() + "' bash '" + QV_SOURCE_DIR +
               "/scripts/demo.sh' --no-build --out out " + options + " 2>&1";
    }

    // A build whose mkdemo makes a bare install, logging its command line
    // to made(), first waiting while OUT.hold is there; its qvchain is this
    // build's.
    std::string standInBuild()
    {
        const std::string build = temp_ / "quick";
        hosttest::writeText(build + "/tools/mkdemo", "#!/bin/sh\necho \"$*\" >>'" + made() + "'\n" +
                                                         "while [ -e \"$2.hold\" ]; do sleep 0.02; done\n" +
                                                         "mkdir -p \"$2/c/install\"\n" +
                                                         "echo '#mkdemo' >\"$2/manifest.tsv\"\n: >\"$2/demo.env\"\n");
        ::chmod((build + "/tools/mkdemo").c_str(), 0755);
        std::filesystem::create_symlink(std::string(QV_BINARY_DIR) + "/tools/qvchain", build + "/tools/qvchain");
        return build;
    }
    std::string made() const { return temp_ / "mkdemo.runs"; }
    // A program that tells it started (NAME.started) and plays until
    // NAME.release is there.
    void placePlaying(const std::string& name)
    {
        const std::string program = temp_ / ("programs/" + name);
        hosttest::writeText(program, "#!/bin/sh\ntouch '" + (temp_ / name) + ".started'\nwhile [ ! -e '" +
                                         (temp_ / name) + ".release' ]; do sleep 0.02; done\n");
        ::chmod(program.c_str(), 0755);
    }
    // Waits until the file is there (or has the text).
    static bool waitFor(const std::string& path, const std::string& text = "")
    {
        for (int wait = 0; wait < 6000; ++wait) {
            if (std::filesystem::exists(path) && hosttest::readText(path).find(text) != std::string::npos)
                return true;
            ::usleep(10000);
        }
        return false;
    }

    // A checkout whose setup and build are stand-ins: each adds
    // "setup start" (or "build BUILD start") to steps() and waits while
    // setup.hold (build.hold) is there before it adds its end; the build
    // shows its progress at 60% meanwhile, as the real one does. The demo
    // sources and the command are the repository's.
    std::string standInCheckout()
    {
        const std::string root = temp_ / "checkout";
        std::filesystem::create_directories(root + "/scripts");
        for (const char* script : {"demo.sh", "walk-options.sh", "build-progress.sh"})
            std::filesystem::create_symlink(std::string(QV_SOURCE_DIR) + "/scripts/" + script,
                                            root + "/scripts/" + script);
        std::filesystem::create_symlink(std::string(QV_SOURCE_DIR) + "/demo", root + "/demo");
        const auto standIn = [&](const std::string& script, const std::string& step, const std::string& hold,
                                 const std::string& progress) {
            const std::string wait = "while [ -e '" + (temp_ / hold) + "' ]; do sleep 0.02; done";
            hosttest::writeText(root + "/scripts/" + script,
                                "echo \"" + step + " start\" >>'" + steps() + "'\n" +
                                    (progress.empty() ? wait
                                                      : "source scripts/build-progress.sh\n{ echo '" + progress +
                                                            "'; " + wait + "; } | compact") +
                                    "\necho \"" + step + " end\" >>'" + steps() + "'\n");
        };
        standIn("setup-debian.sh", "setup", "setup.hold", "");
        standIn("build-demo.sh", "build $1", "build.hold", "[ 60%] Building CXX object");
        return root;
    }
    std::string steps() const { return temp_ / "steps"; }
    // The command of that checkout, building in BUILD, its output in a
    // file; started in a process group of its own, as a terminal starts it,
    // so that a Ctrl+C or a hang-up reaches the command and what it runs.
    pid_t startRun(const std::string& build, const std::string& options, const std::string& output)
    {
        const std::string command = "cd '" + temp_.path() + "' && QV_DEMO_BUILD_DIR='" + build +
                                    "' QVHOST_STAND_IN_REPORT='" + report() + "' exec bash '" + (temp_ / "checkout") +
                                    "/scripts/demo.sh' " + options + " >'" + output + "' 2>&1";
        const pid_t child = ::fork();
        if (child == 0) {
            // As a terminal starts it: the ending signals neither ignored
            // nor held, whatever this process does with them.
            ::setpgid(0, 0);
            sigset_t none;
            ::sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            for (int signal : {SIGINT, SIGHUP, SIGTERM})
                ::signal(signal, SIG_DFL);
            ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        return child;
    }
    static int finished(pid_t run)
    {
        int status = -1;
        if (run <= 0 || ::waitpid(run, &status, 0) != run)
            return -1;
        return testsupport::childExitCode(status, "scripts/demo.sh");
    }

    std::vector<std::string> settingsOf(const std::string& program) const
    {
        return testsupport::linesAfter(testsupport::reportOf(report(), program), "setting ");
    }

    static bool has(const std::vector<std::string>& lines, const std::string& line)
    {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    hosttest::TempFolder temp_;
};

TEST_F(DemoScriptTest, HeadlessRunInTheInstallFolderWithTheDemoSettings)
{
    const ScriptRun r = runScript("--headless --program programs/QV");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const std::string root = std::filesystem::canonical(out()).string();
    const auto lines = testsupport::reportOf(report(), "QV");
    EXPECT_EQ(testsupport::linesAfter(lines, "cwd "), std::vector<std::string>{root + "/c/install"});
    const auto settings = settingsOf("QV");
    // The default registry installs every sibling product.
    for (const std::string& expected :
         {"QVHOST_DRIVE_C=" + root + "/c", "QVHOST_DRIVE_E=" + root + "/e", "QVHOST_INSTALL=" + root + "/c/install",
          "QVHOST_WINDOWS=" + root + "/c/windows", "QVHOST_REGISTRY=" + root + "/registry-all.txt",
          std::string("QVHOST_PROGRAMS=") + QV_BINARY_DIR + "/programs", std::string("QVHOST_DISPLAY=headless"),
          std::string("QVHOST_CLOCK=virtual"), "QVHOST_TIMELINE=" + root + "/timelines/%p/walk.txt",
          "QVHOST_CAPTURE_DIR=" + root + "/captures/%p", "QVHOST_EVENT_LOG=" + root + "/events.log"})
        EXPECT_TRUE(has(settings, expected)) << expected;
    EXPECT_FALSE(has(settings, "QVHOST_STARTS=log"));
    // A line as each phase starts, then the summary; the event log stays in
    // its file.
    const std::string headed = " demo install: " + out() + " ";
    const std::string run = " run: QV (headless, walk walk)\n";
    const std::string summary = " summary: exit code 0\n  QV ended with exit code 0\n  captures: " + out() +
                                "/captures (a folder per program)\n  event log: " + out() + "/events.log\n";
    EXPECT_LT(r.out.find(headed), r.out.find(run)) << r.out;
    EXPECT_NE(r.out.find(run), std::string::npos) << r.out;
    EXPECT_EQ(r.out.size() - r.out.rfind(summary), summary.size()) << r.out;
    EXPECT_EQ(r.out.find(" start QV"), std::string::npos) << r.out;
    EXPECT_NE(hosttest::readText(out() + "/events.log").find(" start QV"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(out() + "/captures"));
    EXPECT_TRUE(std::filesystem::is_regular_file(out() + "/c/install/users/USERS.DAT"));
}

TEST_F(DemoScriptTest, TheReporterRunsInItsFolderAndOptionsReachTheSettings)
{
    // A run leaves players' files behind; the next run starts afresh.
    ASSERT_EQ(runScript("--headless --program programs/QV").exitCode, 0);
    hosttest::writeText(out() + "/c/install/users/user9GP.DAT", "left over");
    const ScriptRun r = runScript(
        "--headless --program programs/tallyport --players empty --walk browse --registry registry.txt --starts=log");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const std::string root = std::filesystem::canonical(out()).string();
    const auto lines = testsupport::reportOf(report(), "tallyport");
    EXPECT_EQ(testsupport::linesAfter(lines, "cwd "), std::vector<std::string>{root + "/c/install/reporter"});
    const auto settings = settingsOf("tallyport");
    EXPECT_TRUE(has(settings, "QVHOST_STARTS=log"));
    EXPECT_TRUE(has(settings, "QVHOST_TIMELINE=" + root + "/timelines/%p/browse.txt"));
    EXPECT_TRUE(has(settings, "QVHOST_REGISTRY=" + root + "/registry.txt"));
    EXPECT_TRUE(std::filesystem::is_empty(out() + "/c/install/users"));
}

TEST_F(DemoScriptTest, WithoutHeadlessNoHeadlessSettingsAndTheProgramsCode)
{
    const std::string display = "DISPLAY=:99 WAYLAND_DISPLAY=";
    testsupport::placeStandIns(temp_ / "programs", {"Creative"});
    // A registry outside the install is refused before anything runs.
    for (const char* registry : {"../registry.txt", "/etc/passwd", "none.txt"})
        EXPECT_EQ(runScript(std::string("--program programs/Creative --registry ") + registry, display).exitCode, 2)
            << registry;
    // A program that is not there: qvchain's failure is the script's.
    const ScriptRun missing = runScript("--program programs/nothing", display);
    EXPECT_NE(missing.exitCode, 0);
    const ScriptRun r = runScript("--program programs/Creative", display);
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find(" run: Creative (in a window)\n"), std::string::npos) << r.out;
    const auto settings = settingsOf("Creative");
    EXPECT_FALSE(settings.empty());
    for (const std::string& s : settings)
        EXPECT_TRUE(s.rfind("QVHOST_DISPLAY", 0) != 0 && s.rfind("QVHOST_TIMELINE", 0) != 0) << s;
}

TEST_F(DemoScriptTest, WithoutADisplayTheHeadlessWalkRunsAndSaysSo)
{
    // hub-product's comment says "starts log" (the preschool program it
    // starts has no walk of that name): its starts are only logged.
    testsupport::placeStandIns(temp_ / "programs", {"Creative"});
    const ScriptRun r = runScript("--program programs/Creative --walk hub-product", "DISPLAY= WAYLAND_DISPLAY=");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(r.out.rfind("demo: no display (neither DISPLAY nor WAYLAND_DISPLAY is set): the headless walk runs "
                          "instead\n",
                          0),
              0u)
        << r.out;
    EXPECT_NE(r.out.find(" run: Creative (headless, walk hub-product, program starts only logged)\n"),
              std::string::npos)
        << r.out;
    const auto settings = settingsOf("Creative");
    EXPECT_TRUE(has(settings, "QVHOST_DISPLAY=headless"));
    EXPECT_TRUE(has(settings, "QVHOST_STARTS=log"));
}

// A name the command does not take, a date that is no date, an --out the
// install may not take or the user cannot write, an option without its
// value and an option it does not have are said with what it takes, the
// usage and the summary, before anything is set up or built. So is an
// --out a run of the command still makes or plays in, however it is
// written, with that run, in place of the usage; the install stays.
TEST_F(DemoScriptTest, AWrongCommandLineIsSaidWithWhatItTakes)
{
    hosttest::writeText(temp_ / "full/photo.jpg", "a photo");
    // The user the refusals without root run as comes in; "locked" is
    // root's. In "mine", that user's, a folder it cannot list (a file in
    // it) and one it cannot write.
    ::chmod(temp_.path().c_str(), 0755);
    std::filesystem::create_directories(temp_ / "locked");
    const std::string mine = temp_ / "mine";
    hosttest::writeText(mine + "/unlisted/photo.jpg", "a photo");
    std::filesystem::create_directories(mine + "/unwritten");
    for (const std::string& folder : {mine, mine + "/unlisted", mine + "/unlisted/photo.jpg", mine + "/unwritten"})
        EXPECT_TRUE(::geteuid() != 0 ||
                    ::chown(folder.c_str(), testsupport::kNobodyId, testsupport::kNobodyId) == 0)
            << folder;
    ::chmod((mine + "/unlisted").c_str(), 0300);
    ::chmod((mine + "/unwritten").c_str(), 0500);
    // The playing run, whose install is made at once, and the making run,
    // whose mkdemo waits before it makes a new install.
    const std::string quick = standInBuild();
    placePlaying("Playing");
    const std::string playing = temp_ / "playing";
    const std::string making = temp_ / "making";
    hosttest::writeText(making + ".hold", "");
    auto playingRun = std::async(std::launch::async, [&] {
        return runScriptIn(quick, "--headless --program programs/Playing --out playing");
    });
    const bool playingStarted = waitFor(temp_ / "Playing.started");
    auto makingRun = std::async(std::launch::async, [&] {
        return runScriptIn(quick, "--headless --program programs/QV --out making");
    });
    const bool makingStarted = waitFor(made(), " " + making + " ");
    if (!playingStarted || !makingStarted) {
        hosttest::writeText(temp_ / "Playing.release", "");
        std::filesystem::remove(making + ".hold");
        FAIL() << "the earlier runs did not start: " << playingRun.get().out << makingRun.get().out;
    }

    const std::string takes = ": --out takes a new or an empty folder, or an earlier demo install";
    const auto inUse = [](const std::string& folder, const std::string& program) {
        return "the demo install " + folder + " is in use by the demo command's run of " + program + " started at ";
    };
    const struct {
        std::string options;
        std::string said;
        // The summary's reason; but for a wrong command line, the usage is
        // not printed.
        std::string notRun = "the command line was wrong";
        bool withoutRoot = false;
    } rows[] = {
        {"--program Creativ", "no program Creativ: --program takes QV, QVPW32, Assessment, Creative, tallyport"},
        {"--program creative", "no program creative: --program takes QV, QVPW32, Assessment, Creative, tallyport"},
        {"--program tallyport --walk brows",
         "no walk brows for tallyport: its walks are " + demoNames("timelines/tallyport") + "\n"},
        {"--registry nosuch.txt",
         "no registry file nosuch.txt in the install: --registry takes " + demoRegistries() + "\n"},
        {"--players famly", "no seed famly in demo/players: --players takes " + demoNames("players") + "\n"},
        {"--date tomorrow",
         "no date tomorrow: --date takes a day YYYY-MM-DD (or YYYY-MM-DDTHH:MM:SS) from 1970 to 2037\n"},
        {"--date 2023-02-29", "no date 2023-02-29: "},
        {"--out full", "--out " + (temp_ / "full") + " is neither empty nor a demo install" + takes + "\n"},
        {"--out full/photo.jpg", "--out " + (temp_ / "full/photo.jpg") + " is not a folder" + takes + "\n"},
        {"--out full/photo.jpg/out",
         "--out " + (temp_ / "full/photo.jpg/out") + " cannot be made: " + (temp_ / "full/photo.jpg") +
             " is not a folder" + takes + "\n"},
        {"--out locked/out",
         "--out " + (temp_ / "locked/out") + " cannot be made: Permission denied" + takes + ", where you can write\n",
         "the command line was wrong", true},
        {"--out mine/unlisted",
         "--out " + mine + "/unlisted cannot be listed: Permission denied" + takes + ", one you can list and write\n",
         "the command line was wrong", true},
        {"--out mine/unwritten",
         "--out " + mine + "/unwritten cannot be written: Permission denied" + takes +
             ", one you can list and write\n",
         "the command line was wrong", true},
        {"--out playing", inUse(playing, "Playing"), playing + " is in use by an earlier run"},
        {"--out playing/", inUse(playing, "Playing"), playing + " is in use by an earlier run"},
        {"--out making", inUse(making, "QV"), making + " is in use by an earlier run"},
        {"--out ./making/", inUse(making, "QV"), making + " is in use by an earlier run"},
        {"--program", "--program needs a value: it takes QV, QVPW32, Assessment, Creative, tallyport (or a path)\n"},
        {"--walk", "--walk needs a value: "},
        {"--registry", "--registry needs a value: it takes " + demoRegistries() + "\n"},
        {"--players", "--players needs a value: it takes " + demoNames("players") + "\n"},
        {"--players --walk walk", "--players needs a value: it takes " + demoNames("players") + "\n"},
        {"--date", "--date needs a value: it takes a day YYYY-MM-DD (or YYYY-MM-DDTHH:MM:SS) from 1970 to 2037\n"},
        {"--no-such-option", "no option --no-such-option: "},
    };
    for (const auto& row : rows) {
        // Refused before the build is looked for: none is there.
        const std::string command = scriptCommand(temp_ / "empty", "--headless " + row.options);
        const ScriptRun r =
            row.withoutRoot ? testsupport::commandOutputWithoutRoot(command) : testsupport::commandOutput(command);
        EXPECT_EQ(r.exitCode, 2) << row.options;
        EXPECT_NE(r.out.find(std::string("scripts/demo.sh: ") + row.said), std::string::npos) << r.out;
        const size_t summary = r.out.find(" summary: exit code 2\n  no program ran: " + row.notRun + "\n");
        EXPECT_NE(summary, std::string::npos) << r.out;
        if (row.notRun == "the command line was wrong")
            EXPECT_LT(r.out.find("usage: scripts/demo.sh"), summary) << r.out;
        else
            EXPECT_EQ(r.out.find("usage: scripts/demo.sh"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("nothing is built"), std::string::npos) << r.out;
        EXPECT_FALSE(std::filesystem::exists(out())) << row.options;
    }
    EXPECT_EQ(hosttest::readText(temp_ / "full/photo.jpg"), "a photo");
    EXPECT_TRUE(std::filesystem::is_empty(temp_ / "locked"));
    // A refused --out leaves no lock file: only the two runs' are there.
    EXPECT_FALSE(std::filesystem::exists(temp_ / "full/.photo.jpg.lock"));
    for (const char* name : {"unlisted", "unwritten"})
        EXPECT_FALSE(std::filesystem::exists(mine + "/." + name + ".lock")) << name;
    ::chmod((mine + "/unlisted").c_str(), 0700);
    ::chmod((mine + "/unwritten").c_str(), 0700);
    EXPECT_EQ(hosttest::readText(mine + "/unlisted/photo.jpg"), "a photo");
    for (const char* name : {"full", "out"})
        EXPECT_FALSE(std::filesystem::exists(temp_ / ("." + std::string(name) + ".lock"))) << name;
    hosttest::writeText(temp_ / "Playing.release", "");
    std::filesystem::remove(making + ".hold");
    const ScriptRun played = playingRun.get();
    EXPECT_EQ(played.exitCode, 0) << played.out;
    const ScriptRun madeAndPlayed = makingRun.get();
    EXPECT_EQ(madeAndPlayed.exitCode, 0) << madeAndPlayed.out;
    EXPECT_EQ(testsupport::linesAfter(testsupport::reportOf(report(), "QV"), "cwd "),
              std::vector<std::string>{making + "/c/install"});
    // Each made once, by the run that played there, its speech kept in the
    // build's folder whatever --out is.
    const std::string options = " --programs " + quick + "/programs --speech=tone --speech-cache " + quick +
                                "/speech-cache\n";
    EXPECT_EQ(hosttest::readText(made()), "demo " + playing + options + "demo " + making + options);
}

// A run killed (kill -9) while its install is made or while its program
// plays leaves the install held by what it started, which goes on: a
// second run is refused, saying so, until that has ended.
TEST_F(DemoScriptTest, AKilledRunsInstallStaysHeldUntilWhatItStartedHasEnded)
{
    const std::string quick = standInBuild();
    placePlaying("Playing");
    const std::string install = temp_ / "install";
    const struct {
        std::string moment;
        std::string held;     // keeps the first run's mkdemo waiting
        std::string started;  // there once the moment has come
        std::string said;     // what is left running, and what to do
    } rows[] = {
        {"making", install + ".hold", made(), "(its install being made): wait for its install to be made,"},
        {"playing", "", temp_ / "Playing.started", "(its programs): close its programs,"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.moment);
        for (const std::string& file : {made(), row.started, temp_ / "Playing.release"})
            std::filesystem::remove(file);
        if (!row.held.empty())
            hosttest::writeText(row.held, "");
        auto first = std::async(std::launch::async, [&] {
            return runScriptIn(quick, "--headless --program programs/Playing --out install");
        });
        const auto release = [&] {
            if (!row.held.empty())
                std::filesystem::remove(row.held);
            hosttest::writeText(temp_ / "Playing.release", "");
            return first.get();
        };
        if (!waitFor(row.started)) {
            ADD_FAILURE() << "the first run did not come to it: " << release().out;
            continue;
        }
        // The run's own process, as the lock file beside the install names
        // it, killed and gone.
        const pid_t run = pid_t(std::atoi(hosttest::readText(temp_ / ".install.lock").c_str()));
        EXPECT_GT(run, 0);
        if (run > 0)
            ::kill(run, SIGKILL);
        for (int wait = 0; wait < 6000 && run > 0 && ::kill(run, 0) == 0; ++wait)
            ::usleep(10000);
        // Refused before the build is looked for: none is there.
        const ScriptRun refused = runScriptIn(temp_ / "empty", "--headless --out install");
        EXPECT_EQ(refused.exitCode, 2) << refused.out;
        EXPECT_NE(refused.out.find("scripts/demo.sh: the demo install " + install +
                                   " is in use by what the demo command's run of Playing started at "),
                  std::string::npos)
            << refused.out;
        EXPECT_NE(refused.out.find(" left running when it ended " + row.said +
                                   " and run the command again, or give another --out\n"),
                  std::string::npos)
            << refused.out;
        release();
        const ScriptRun after = runScriptIn(quick, "--headless --program programs/QV --out install");
        EXPECT_EQ(after.exitCode, 0) << after.out;
    }
}

// One build of a build folder at a time: a run with its own --out that
// comes while another sets up or builds waits for it, saying so, and
// neither sets up nor builds beside it; a run without a build waits before
// it takes the build. A run for the first run's install meanwhile is
// refused with what that run does.
TEST_F(DemoScriptTest, OneBuildOfABuildFolderAtATime)
{
    const std::string quick = standInBuild();
    standInCheckout();
    placePlaying("Playing");
    const std::string first = temp_ / "first";
    const struct {
        std::string hold;       // where the first run waits
        std::string secondOptions;
        std::string waits;      // the second run's line
        std::string refusedAs;  // what the first run does, in a refusal
        std::string steps;      // both runs' setups and builds, in order
    } rows[] = {
        {"setup.hold", "--out second", " sets up the machine for the build " + quick +
             ": this run waits for it to end, then builds what is left (Ctrl+C ends the wait)\n",
         ", which is setting up the machine: wait for it to start its program and play in that run, or end it "
         "(Ctrl+C in its terminal) and run the command again, or give another --out\n",
         "setup start\nsetup end\nbuild " + quick + " start\nbuild " + quick + " end\nsetup start\nsetup end\nbuild " +
             quick + " start\nbuild " + quick + " end\n"},
        {"build.hold", "--no-build --out second", " builds the build " + quick +
             ": this run waits for it to end, then makes its install (Ctrl+C ends the wait)\n",
         ", which is building: wait for it to start its program and play in that run, or end it (Ctrl+C in its "
         "terminal) and run the command again, or give another --out\n",
         "setup start\nsetup end\nbuild " + quick + " start\nbuild " + quick + " end\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.hold);
        for (const std::string& file : {steps(), made(), temp_ / "Playing.started", temp_ / "Playing.release"})
            std::filesystem::remove(file);
        hosttest::writeText(temp_ / row.hold, "");
        const pid_t firstRun = startRun(quick, "--headless --program programs/QV --out first", temp_ / "first.out");
        const std::string holding =
            row.hold == "setup.hold" ? "setup start\n" : "setup start\nsetup end\nbuild " + quick + " start\n";
        const bool firstHolds = waitFor(steps(), holding);
        const pid_t secondRun =
            startRun(quick, "--headless --program programs/QV " + row.secondOptions, temp_ / "second.out");
        const bool secondWaits = firstHolds && waitFor(temp_ / "second.out", row.waits);
        // The second run neither set up nor built meanwhile.
        EXPECT_TRUE(secondWaits) << hosttest::readText(temp_ / "second.out");
        EXPECT_EQ(hosttest::readText(steps()), holding);
        EXPECT_NE(hosttest::readText(temp_ / "second.out")
                      .find("demo: the demo command's run of QV started at "),
                  std::string::npos);
        // Refused before the build is looked for: none is there.
        const ScriptRun refused = runScriptIn(temp_ / "empty", "--headless --out first");
        EXPECT_EQ(refused.exitCode, 2) << refused.out;
        EXPECT_NE(refused.out.find("scripts/demo.sh: the demo install " + first +
                                   " is in use by the demo command's run of QV started at "),
                  std::string::npos)
            << refused.out;
        EXPECT_NE(refused.out.find(row.refusedAs), std::string::npos) << refused.out;
        std::filesystem::remove(temp_ / row.hold);
        EXPECT_EQ(finished(firstRun), 0) << hosttest::readText(temp_ / "first.out");
        EXPECT_EQ(finished(secondRun), 0) << hosttest::readText(temp_ / "second.out");
        EXPECT_EQ(hosttest::readText(steps()), row.steps);
        EXPECT_NE(hosttest::readText(temp_ / "second.out").find("demo: the build " + quick + " is free: this run goes on\n"),
                  std::string::npos);
    }
}

// A run ended by Ctrl+C or a hang-up, whatever it does then, ends with its
// summary: what ran and what was kept. While the program plays, the chain
// ends and the summary names each program's end, a hang-up sent to the
// command's own process alone too.
TEST_F(DemoScriptTest, AnInterruptedRunEndsWithItsSummary)
{
    const std::string quick = standInBuild();
    standInCheckout();
    placePlaying("Playing");
    const std::string install = temp_ / "install";
    const struct {
        std::string step;
        std::string hold;     // keeps the run at that step
        std::string reached;  // has the text once it is there
        std::string text;
        int signal;
        std::string said;
        int code;
        bool alone = false;  // to the command's process, not its group
    } rows[] = {
        {"setup", temp_ / "setup.hold", steps(), "setup start", SIGINT,
         "no program ran: the setup was ended (Ctrl+C); the next run sets up what is missing\n", 130},
        // Ended on its progress line.
        {"build", temp_ / "build.hold", temp_ / "run.out", "build: 60%", SIGINT,
         "no program ran: the build was ended (Ctrl+C); what it built is kept, and the next run builds the rest\n",
         130},
        {"speech", install + ".hold", made(), " " + install + " ", SIGINT,
         "no program ran: the install was not made (Ctrl+C); the speech lines made so far are kept in " + quick +
             "/speech-cache, and the next run makes the rest\n",
         130},
        {"speech", install + ".hold", made(), " " + install + " ", SIGHUP,
         "no program ran: the install was not made (a hang-up); the speech lines made so far are kept in " + quick +
             "/speech-cache, and the next run makes the rest\n",
         129},
        {"play", "", temp_ / "Playing.started", "", SIGINT, "  Playing ended with exit code 130\n", 130},
        {"play", "", temp_ / "Playing.started", "", SIGHUP, "  Playing ended with exit code 129\n", 129},
        {"play", "", temp_ / "Playing.started", "", SIGHUP, "  Playing ended with exit code 129\n", 129, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.step + " " + std::to_string(row.signal) + (row.alone ? " alone" : ""));
        for (const std::string& file : {steps(), made(), temp_ / "Playing.started", temp_ / "Playing.release"})
            std::filesystem::remove(file);
        if (!row.hold.empty())
            hosttest::writeText(row.hold, "");
        const std::string output = temp_ / "run.out";
        const pid_t run = startRun(quick, "--headless --program programs/Playing --out install", output);
        const bool reached = waitFor(row.reached, row.text);
        EXPECT_TRUE(reached) << hosttest::readText(output);
        if (reached)
            ::kill(row.alone ? run : -run, row.signal);
        if (!row.hold.empty())
            std::filesystem::remove(row.hold);
        // The signal, not the release, ends a program that plays.
        if (reached && row.step == "play")
            EXPECT_TRUE(waitFor(output, " summary: ")) << hosttest::readText(output);
        hosttest::writeText(temp_ / "Playing.release", "");
        EXPECT_EQ(finished(run), row.code) << hosttest::readText(output);
        const std::string said = hosttest::readText(output);
        const size_t summary = said.find(" summary: exit code " + std::to_string(row.code) + "\n");
        ASSERT_NE(summary, std::string::npos) << said;
        EXPECT_NE(said.find(row.said, summary), std::string::npos) << said;
        // On a line of its own.
        const size_t line = said.rfind("== ", summary);
        EXPECT_TRUE(line != std::string::npos && (line == 0 || said[line - 1] == '\n')) << said;
        // And the install is free for the next run.
        const ScriptRun after = runScriptIn(quick, "--headless --program programs/QV --out install");
        EXPECT_EQ(after.exitCode, 0) << after.out;
    }
}

TEST_F(DemoScriptTest, NoBuildWithNothingBuiltSaysToBuildFirst)
{
    // Without a display too: only that nothing is built, and how to build.
    std::filesystem::create_directories(temp_ / "empty");
    const ScriptRun r = runScriptIn(temp_ / "empty", "", "DISPLAY= WAYLAND_DISPLAY=");
    EXPECT_EQ(r.exitCode, 127) << r.out;
    // "== HH:MM:SS" and the summary, nothing else.
    EXPECT_EQ(r.out.find(" summary"), 11u) << r.out;
    EXPECT_EQ(r.out.substr(11), " summary: exit code 127\n  no program ran: nothing is built in " + (temp_ / "empty") +
                                    "; build it first: run the command without --no-build\n")
        << r.out;
}

TEST_F(DemoScriptTest, AnXDisplayWithNoServerGetsTheHeadlessWalk)
{
    // The stand-in opens its window, which DISPLAY names no server for.
    testsupport::placeStandIns(temp_ / "programs", {"Creative"});
    const std::string windowed = temp_ / "programs/Windowed";
    hosttest::writeText(windowed, "#!/bin/sh\nexec '" + (temp_ / "programs/Creative") + "' --display\n");
    ::chmod(windowed.c_str(), 0755);
    const ScriptRun r = runScript("--program programs/Windowed", "DISPLAY=:99 WAYLAND_DISPLAY= SDL_VIDEODRIVER=");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const std::string why = "X display :99 cannot be opened: ";
    EXPECT_NE(r.out.find("no display: Creative cannot open its window (" + why), std::string::npos) << r.out;
    // Said once, by the program; the command's line only says what follows.
    EXPECT_NE(r.out.find("; the demo command's --headless runs it without one\ndemo: the headless walk runs instead\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("no display", r.out.find("no display") + 1), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" run: Windowed (headless, walk walk)\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  Creative ended with exit code 0\n"), std::string::npos) << r.out;
    EXPECT_TRUE(has(settingsOf("Creative"), "QVHOST_DISPLAY=headless"));
}

TEST_F(DemoScriptTest, ABrowserLeftOpenDoesNotHoldTheSummary)
{
    // The program starts a browser command that never ends, in a group of
    // its own as host/ starts the browser, and ends once it has.
    const std::string browser = temp_ / "browser.pid";
    const std::string program = temp_ / "programs/Browsing";
    hosttest::writeText(program, "#!/bin/sh\nsetsid sleep 600 </dev/null >/dev/null 2>&1 &\n"
                                 "while [ \"$(cut -d' ' -f5 /proc/$!/stat)\" = $$ ]; do :; done\n"
                                 "echo $! >'" + browser + "'\n");
    ::chmod(program.c_str(), 0755);
    const ScriptRun r = runScript("--headless --program programs/Browsing");
    const pid_t left = pid_t(std::atoi(hosttest::readText(browser).c_str()));
    ASSERT_GT(left, 0);
    // Still running after the summary.
    EXPECT_EQ(::kill(left, 0), 0);
    ::kill(left, SIGKILL);
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find(" summary: exit code 0\n  Browsing ended with exit code 0\n"), std::string::npos) << r.out;
}

// A headless walk run without --players runs on the seed its comment
// names, as it takes its date: the build's own program reaches what only
// that seed gives.
TEST_F(DemoScriptTest, AWalkWithoutPlayersRunsOnItsOwnSeed)
{
    const struct {
        std::string options;
        std::string seed;
        std::vector<std::string> logged;
    } rows[] = {
        // Twenty tickets open the finale: its two closing shows and the
        // credits.
        {"--program QVPW32 --walk finale",
         "alltickets",
         {" background 31000 31000\n", " background 31400 31400\n", " background 32000 32000\n"}},
    };
    for (const auto& row : rows) {
        // The lock folder of its own: a program run elsewhere is no copy.
        const ScriptRun r = runScript("--headless " + row.options, "XDG_RUNTIME_DIR='" + temp_.path() + "'");
        EXPECT_EQ(r.exitCode, 0) << r.out;
        EXPECT_NE(r.out.find(" demo install: " + out() + " (speech: tone, players: " + row.seed + ")\n"),
                  std::string::npos)
            << r.out;
        const std::string log = hosttest::readText(out() + "/events.log");
        for (const std::string& line : row.logged)
            EXPECT_NE(log.find(line), std::string::npos) << row.options << ": " << line << log;
    }
}

// A program that finds a copy of itself already running gives up at once
// with 0, its event log naming the running copy's process when the lock
// file does: the summary says so in place of its exit code, for the
// program the command started and for one started later in the chain.
TEST_F(DemoScriptTest, AProgramThatFindsAnotherCopyRunningIsSaidSo)
{
    const std::string programs = temp_ / "programs";
    const auto script = [&](const std::string& name, const std::string& body) {
        hosttest::writeText(programs + "/" + name,
                            "#!/bin/sh\necho \"0 start " + name + "\" >>\"$QVHOST_EVENT_LOG\"\n" + body);
        ::chmod((programs + "/" + name).c_str(), 0755);
    };
    script("Copy", "echo '0 instance-exists 4242' >>\"$QVHOST_EVENT_LOG\"\n");
    script("Late", "echo '0 instance-exists' >>\"$QVHOST_EVENT_LOG\"\n");
    script("Starter", "'" + programs + "/Late' &\n");
    const std::string advice = "; play in that one, or end it and run the command again\n";
    const struct {
        std::string program;
        std::string gaveUp;
        std::vector<std::string> said;
    } rows[] = {
        {"Copy", "Copy", {"  Copy did not start: another copy of it is already running (process 4242)" + advice}},
        {"Starter", "Late",
         {"  Starter ended with exit code 0\n",
          "  Late did not start: another copy of it is already running" + advice}},
    };
    for (const auto& row : rows) {
        const ScriptRun r = runScript("--headless --program programs/" + row.program);
        EXPECT_EQ(r.exitCode, 0) << r.out;
        const size_t summary = r.out.find(" summary: exit code 0\n");
        ASSERT_NE(summary, std::string::npos) << r.out;
        for (const std::string& line : row.said)
            EXPECT_NE(r.out.find(line, summary), std::string::npos) << line << r.out;
        EXPECT_EQ(r.out.find("  " + row.gaveUp + " ended with"), std::string::npos) << r.out;
    }
}

} // namespace
