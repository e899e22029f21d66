// The players' lock of a users folder: another process holding it makes a
// lock wait and then go without; this process's own locks share it; a
// folder that is not there needs none.
#include "host/system/players_lock.h"

#include "host/system/paths.h"
#include "tests/host/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace std::chrono_literals;

class PlayersLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(folder_ / "users");
        host::paths().mapDrive('D', folder_.path());
        file_ = "D:\\USERS\\USERS.DAT";
        wait_ = host::setPlayersLockWait(200ms);
    }
    void TearDown() override
    {
        host::setPlayersLockWait(wait_);
        host::paths().mapDrive('D', "");
    }

    // A child process that holds the lock until told to go; its pid.
    pid_t holdElsewhere(int (&go)[2])
    {
        int ready[2];
        EXPECT_EQ(pipe(ready), 0);
        EXPECT_EQ(pipe(go), 0);
        const pid_t child = fork();
        if (child == 0) {
            const host::PlayersLock lock(file_);
            char c = lock.held() ? 'y' : 'n';
            (void)!write(ready[1], &c, 1);
            (void)!read(go[0], &c, 1);
            std::_Exit(0);
        }
        char c = 0;
        EXPECT_EQ(read(ready[0], &c, 1), 1);
        EXPECT_EQ(c, 'y');
        close(ready[0]);
        close(ready[1]);
        return child;
    }

    hosttest::TempFolder folder_;
    std::string file_;
    std::chrono::milliseconds wait_{};
};

TEST_F(PlayersLockTest, AnotherProgramsLockIsWaitedForThenGoneWithout)
{
    int go[2];
    const pid_t child = holdElsewhere(go);
    {
        const host::PlayersLock lock(file_);
        EXPECT_FALSE(lock.held());
    }
    // Let go: the next one has it.
    (void)!write(go[1], "x", 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const host::PlayersLock lock(file_);
    EXPECT_TRUE(lock.held());
    close(go[0]);
    close(go[1]);
}

TEST_F(PlayersLockTest, ThisProcesssLocksShareTheFolderAndLetItGoWithTheLast)
{
    {
        // Any file of the folder, in any case, names the same lock.
        const host::PlayersLock outer(file_);
        const host::PlayersLock inner("d:\\users\\globals.dat");
        EXPECT_TRUE(outer.held());
        EXPECT_TRUE(inner.held());
    }
    // Let go: another process has it at once.
    const pid_t child = fork();
    if (child == 0) {
        const host::PlayersLock lock(file_);
        std::_Exit(lock.held() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // No folder: nothing to guard, and no file is made by the lock.
    const host::PlayersLock none("D:\\gone\\USERS.DAT");
    EXPECT_TRUE(none.held());
    EXPECT_FALSE(std::filesystem::exists(folder_ / "gone"));
    EXPECT_TRUE(std::filesystem::is_empty(folder_ / "users"));
}

} // namespace
