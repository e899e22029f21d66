// Each of the suite's programs, sent SIGTERM the moment its process exists,
// ends in order: exit code 143 and its event log's signal and exit lines.
// The program starts as qvchain starts it, with the ending signals held over
// the exec, so the signal is waiting when the program's first instruction
// runs and arrives as soon as it takes it.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/host/temp_folder.h"
#include "tests/support/built_demo.h"
#include "tests/support/child_status.h"

extern char** environ;

namespace {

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

    // Starts the program in its install folder, sends SIGTERM at once and
    // waits: the wait status, -1 when it could not start.
    int startAndTerminate(const std::string& program, const std::string& folder)
    {
        const std::string root = *demo_ / "demo";
        std::vector<std::string> args = {std::string(QV_BINARY_DIR) + "/programs/" + program,
                                         "--host-display=headless",
                                         "--host-clock=virtual",
                                         "--host-drive-c=" + root + "/c",
                                         "--host-drive-e=" + root + "/e",
                                         "--host-install=" + root + "/c/install",
                                         "--host-windows=" + root + "/c/windows",
                                         "--host-registry=" + root + "/registry-all.txt",
                                         "--host-event-log=" + log(),
                                         "--host-time-limit=60000"};
        // The instance lock in the test's own folder.
        std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + folder_.path()};
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "XDG_RUNTIME_DIR=", 16) != 0)
                env.emplace_back(*e);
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
        ::posix_spawn_file_actions_addchdir_np(&actions, (root + "/" + folder).c_str());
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
        if (e != 0)
            return -1;
        ::kill(pid, SIGTERM);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return status;
    }

    std::string log() const { return folder_ / "events.log"; }

    static inline hosttest::TempFolder* demo_ = nullptr;
    hosttest::TempFolder folder_;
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
        const int status = startAndTerminate(row.program, row.folder);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by the plain signal: " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_NE(WEXITSTATUS(status), testsupport::kSanitizerExitCode);
        EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
        const std::string events = hosttest::readText(log());
        EXPECT_NE(events.find(std::string(" start ") + row.program), std::string::npos) << events;
        EXPECT_NE(events.find(" signal SIGTERM\n"), std::string::npos) << events;
        EXPECT_NE(events.find(" exit 143\n"), std::string::npos) << events;
    }
}

} // namespace
