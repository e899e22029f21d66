// Helper programs run from an argument vector: every argument arrives as
// given, the exit code and standard output come back, a missing program is
// -1; private files are new and the user's alone.
#include "host/system/child_process.h"

#include "host/system/ending.h"
#include "host/system/spawn.h"

#include "tests/host/temp_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>

namespace {

TEST(ChildProcessTest, ArgumentsArriveAsGiven)
{
    std::string out;
    const std::string odd = "a; echo no $(id) `id` \"q\" 'x' *";
    EXPECT_EQ(host::runChildProcess({"printf", "[%s]", "one two", odd, "-n"}, &out), 0);
    EXPECT_EQ(out, "[one two][" + odd + "][-n]");
    EXPECT_EQ(host::runChildProcess({"sh", "-c", "exit 7"}), 7);
    EXPECT_EQ(host::runChildProcess({"/bin/sh", "-c", "cat; echo done"}, &out), 0);
    // Standard input is empty.
    EXPECT_EQ(out.substr(out.size() - 5), "done\n");
    EXPECT_EQ(host::runChildProcess({"no-such-program-anywhere"}), -1);
    EXPECT_EQ(host::runChildProcess({"/no/such/program"}), -1);
    EXPECT_EQ(host::runChildProcess({}), -1);
    EXPECT_EQ(host::runChildProcess({"sh", "-c", "kill -9 $$"}), -1);
}

// A helper waited for starts as every child of host/ does: none of this
// process's descriptors above 2, no signal blocked or ignored; its output
// comes back and its error stays this process's.
TEST(ChildProcessTest, AHelperStartsAsEveryChildDoes)
{
    hosttest::TempFolder folder;
    const int inherited = ::open("/dev/null", O_RDONLY);
    ASSERT_GT(inherited, 2);
    sigset_t usr1;
    sigset_t before;
    ::sigemptyset(&usr1);
    ::sigaddset(&usr1, SIGUSR1);
    ::pthread_sigmask(SIG_BLOCK, &usr1, &before);
    const auto ignored = ::signal(SIGUSR2, SIG_IGN);
    const int error = ::dup(2);
    const int errorFile = ::open((folder / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(errorFile, 2);
    std::string out;
    const std::string script = "[ -e /proc/$$/fd/" + std::to_string(inherited) +
                               " ] && echo open; grep -E '^Sig(Blk|Ign)' /proc/$$/status; echo complaint >&2";
    const int code = host::runChildProcess({"sh", "-c", script}, &out);
    ::dup2(error, 2);
    ::close(error);
    ::close(errorFile);
    ::signal(SIGUSR2, ignored);
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    ::close(inherited);
    EXPECT_EQ(code, 0);
    // No standard signal blocked or ignored (the C library keeps two of
    // its own real-time signals as it likes).
    unsigned long long blocked = ~0ull;
    unsigned long long ignoredNow = ~0ull;
    ASSERT_EQ(std::sscanf(out.c_str(), "SigBlk:\t%llx\nSigIgn:\t%llx\n", &blocked, &ignoredNow), 2) << out;
    constexpr unsigned long long kStandard = (1ull << 31) - 1;
    EXPECT_EQ(blocked & kStandard, 0u) << out;
    EXPECT_EQ(ignoredNow & kStandard, 0u) << out;
    EXPECT_EQ(hosttest::readText(folder / "stderr"), "complaint\n");
}

TEST(ChildProcessTest, PrivateFilesAreNewAndTheUsersAlone)
{
    hosttest::TempFolder folder;
    const auto a = host::makePrivateFile(folder.path(), ".wav");
    const auto b = host::makePrivateFile(folder.path(), ".wav");
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    EXPECT_EQ(a->substr(a->size() - 4), ".wav");
    EXPECT_EQ(a->rfind(folder.path(), 0), 0u);
    struct stat st {};
    ASSERT_EQ(::stat(a->c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 0);
    EXPECT_FALSE(host::makePrivateFile(folder / "missing", ".wav"));
}

// A bounded wait for a child: its status once it ended, else it is left
// running, and an end under way is not waited through. Each case in a child
// process of its own, since an end once under way stays.
TEST(ChildProcessTest, AWaitForAChildHasItsBound)
{
    using Outcome = host::ChildWait::Outcome;
    const struct {
        const char* name;
        const char* script;
        bool ending;
        Outcome outcome;
    } rows[] = {
        {"it ends", "exit 3", false, Outcome::Ended},
        {"it runs on", "exec sleep 600", false, Outcome::Running},
        {"an end under way", "exec sleep 600", true, Outcome::NotWaited},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const pid_t tester = ::fork();
        ASSERT_GE(tester, 0);
        if (tester == 0) {
            if (row.ending)
                host::setEndingOnSignal(true);
            const host::SpawnResult started = host::spawnProgram({"sh", "-c", row.script}, true);
            const host::ChildWait wait = host::waitForChild(started.pid, std::chrono::milliseconds(200));
            const bool ended = wait.outcome == Outcome::Ended;
            if (!ended)
                ::kill(started.pid, SIGKILL);
            const bool ok = started.started && wait.outcome == row.outcome &&
                            (!ended || (WIFEXITED(wait.status) && WEXITSTATUS(wait.status) == 3));
            ::_exit(ok ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(tester, &status, 0), tester);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
}

} // namespace
