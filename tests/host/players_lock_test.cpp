// The players' files' owner: the lock of a users folder (another process
// holding it makes a lock wait and then go without; this process's own
// locks share it; a folder that is not there needs none), and one hold of
// it for one change: what a save comes to, what is on disk, what is said
// and when, and how many waits a change costs.
#include "host/system/players_lock.h"

#include "host/system/paths.h"
#include "host/system/safe_save.h"
#include "host/system/settings.h"
#include "tests/host/temp_folder.h"
#include "tools/lib/variables_writer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

class PlayersLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(folder_ / "users");
        host::paths().mapDrive('D', folder_.path());
        file_ = "D:\\USERS\\USERS.DAT";
        wait_ = host::setPlayersLockWait(100ms);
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

    static void letGo(pid_t child, int (&go)[2])
    {
        (void)!write(go[1], "x", 1);
        int status = 0;
        EXPECT_EQ(waitpid(child, &status, 0), child);
        close(go[0]);
        close(go[1]);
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
    letGo(child, go);
    const host::PlayersLock lock(file_);
    EXPECT_TRUE(lock.held());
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
    // No folder: nothing to guard, and no file is made by the lock; a
    // folder locked holds its lock file alone.
    const host::PlayersLock none("D:\\gone\\USERS.DAT");
    EXPECT_TRUE(none.held());
    EXPECT_FALSE(std::filesystem::exists(folder_ / "gone"));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_ / "users"))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{host::kPlayersLockName});
}

// What the program was told, and whether the lock was free by then.
std::vector<std::string> said;
bool saidWhileHeld = false;
std::string lockFile;

void sayIt(const std::string& path)
{
    said.push_back(path);
    // Another open of the lock file finds it locked while this process
    // holds it.
    const int fd = ::open(lockFile.c_str(), O_RDWR | O_CLOEXEC);
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &whole) != 0)
        saidWhileHeld = true;
    if (fd >= 0)
        ::close(fd);
}

int failWrite(host::SafeSaveStep step, int)
{
    return step == host::SafeSaveStep::Write ? EIO : 0;
}

// One change in one hold: USERS.DAT's currentUser from user1 to user2 (or
// to user1 again: nothing to change), GLOBALS.DAT read in a hold within it.
TEST_F(PlayersLockTest, OneChangeInOneHold)
{
    enum class Change { saved, writeFails, nothing };
    struct Row {
        bool heldElsewhere;
        Change change;
        bool takes;
        host::PlayersSave verdict;
        const char* onDisk;
        bool failed;  // said, or taken
        int waits;
    };
    using host::PlayersSave;
    const Row rows[] = {
        {false, Change::saved, false, PlayersSave::Saved, "user2", false, 0},
        {false, Change::saved, true, PlayersSave::Saved, "user2", false, 0},
        {false, Change::writeFails, false, PlayersSave::NotSaved, "user1", true, 0},
        {false, Change::writeFails, true, PlayersSave::NotSaved, "user1", true, 0},
        {false, Change::nothing, false, PlayersSave::Unchanged, "user1", false, 0},
        {false, Change::nothing, true, PlayersSave::Unchanged, "user1", false, 0},
        // Held past the wait: no save is made, whatever the files hold;
        // the change lost is said, once the lock is let go.
        {true, Change::saved, false, PlayersSave::NotSaved, "user1", true, 1},
        {true, Change::saved, true, PlayersSave::NotSaved, "user1", true, 1},
        {true, Change::writeFails, false, PlayersSave::NotSaved, "user1", true, 1},
        {true, Change::writeFails, true, PlayersSave::NotSaved, "user1", true, 1},
        {true, Change::nothing, false, PlayersSave::NotSaved, "user1", false, 1},
        {true, Change::nothing, true, PlayersSave::NotSaved, "user1", false, 1},
    };
    const std::string users = folder_ / "users/USERS.DAT";
    lockFile = folder_ / "users/" + host::kPlayersLockName;
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.heldElsewhere ? "held elsewhere, " : "free, ") +
                     (row.change == Change::saved        ? "saved"
                      : row.change == Change::writeFails ? "write fails"
                                                         : "nothing") +
                     (row.takes ? ", taken" : ", left"));
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(tools::writeVariables({{"currentUser", "user1"}}, 109, bytes, error)) << error;
        hosttest::writeText(users, std::string(bytes.begin(), bytes.end()));
        said.clear();
        saidWhileHeld = false;
        int go[2];
        const pid_t child = row.heldElsewhere ? holdElsewhere(go) : 0;
        const int waits = host::playersLockWaits();
        host::PlayersSave verdict{};
        std::vector<std::string> taken;
        {
            host::PlayersHold hold(file_, sayIt);
            std::optional<formats::VariablesFile> roster = hold.read(file_, 109);
            ASSERT_TRUE(roster);
            const std::vector<uint8_t> asRead = roster->toBytes();
            std::strcpy(roster->record(roster->scanVariable("currentUser")).data,
                        row.change == Change::nothing ? "user1" : "user2");
            if (row.change == Change::writeFails)
                host::setSafeSaveProbe(&failWrite);
            verdict = hold.save(file_, *roster, asRead);
            host::setSafeSaveProbe(nullptr);
            {
                // A second file in a hold of its own within it: no second wait.
                host::PlayersHold inner("D:\\USERS\\GLOBALS.DAT", sayIt);
                EXPECT_EQ(inner.held(), !row.heldElsewhere);
                // Missing, it is made only under the lock.
                EXPECT_EQ(inner.read("D:\\USERS\\GLOBALS.DAT", 100).has_value(), !row.heldElsewhere);
            }
            if (row.takes)
                taken = hold.takeFailures();
            // Nothing is said while the hold is there.
            EXPECT_TRUE(said.empty());
        }
        if (row.heldElsewhere)
            letGo(child, go);
        EXPECT_EQ(verdict, row.verdict);
        EXPECT_EQ(host::playersLockWaits() - waits, row.waits);
        const std::optional<formats::VariablesFile> after = host::readPlayersFile(file_, 109);
        ASSERT_TRUE(after);
        EXPECT_EQ(after->valueOf("currentUser"), row.onDisk);
        const std::vector<std::string> failure =
            row.failed ? std::vector<std::string>{file_} : std::vector<std::string>{};
        EXPECT_EQ(said, row.takes ? std::vector<std::string>{} : failure);
        EXPECT_EQ(taken, row.takes ? failure : std::vector<std::string>{});
        // Said once this process let the lock go (the other one holds it still).
        EXPECT_TRUE(row.heldElsewhere || !saidWhileHeld);
        std::filesystem::remove(folder_ / "users/GLOBALS.DAT");
    }
}

TEST_F(PlayersLockTest, TheWaitComesFromTheHostSetting)
{
    struct Row {
        const char* value;
        std::chrono::milliseconds wait;
    };
    // A malformed one is reported and the default used.
    const Row rows[] = {{nullptr, 5000ms}, {"250", 250ms}, {"0", 0ms}, {"2s", 5000ms}};
    const host::Settings kept = host::settings();
    host::setPlayersLockWait(std::nullopt);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value ? row.value : "unset");
        std::map<std::string, std::string> pairs;
        if (row.value)
            pairs["players-lock-wait"] = row.value;
        host::useSettings(host::Settings::fromPairs(pairs));
        EXPECT_EQ(host::playersLockWait(), row.wait);
    }
    host::useSettings(kept);
}

} // namespace
