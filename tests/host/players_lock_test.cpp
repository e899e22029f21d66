// The players' files' owner: the lock of a users folder (another process
// holding it makes a lock wait and then go without; this process's own
// locks share it; a folder that is not there needs none and saves nothing;
// one holder at a time whatever account made the lock file and whatever
// happens to it, and whatever the file system answers to a lock or a look;
// two takers stopped at every step, and more at every later one; lock
// files that are no lock files), and one hold of it for one change: what a
// save comes to, what is on disk, what is said and when, and how many
// waits a change costs. The lock's rules name these tests' rows
// (host/system/users_folder_lock.h). The tests that run parts as other
// accounts (PlayersLockAccountsTest) need root, and are skipped without.
#include "host/system/players_lock.h"

#include "host/system/eventlog.h"
#include "host/system/paths.h"
#include "host/system/safe_save.h"
#include "host/system/settings.h"
#include "tests/host/accounts.h"
#include "tests/host/temp_folder.h"
#include "tools/lib/variables_writer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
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
        if (wait_)
            host::setPlayersLockWait(*wait_);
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
    std::optional<std::chrono::milliseconds> wait_;
};

// Root's alone: every test of the suite skipped otherwise, so that the test
// command reports the suite skipped, not passed.
class PlayersLockAccountsTest : public PlayersLockTest {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root, to run as other accounts";
        PlayersLockTest::SetUp();
    }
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
    // No folder: nothing to guard, and no file is made by the lock, nor
    // saved in the folder when it is made meanwhile; a folder locked holds
    // its lock file alone.
    host::PlayersLock none("D:\\gone\\USERS.DAT");
    EXPECT_TRUE(none.held());
    EXPECT_FALSE(std::filesystem::exists(folder_ / "gone"));
    std::filesystem::create_directories(folder_ / "gone");
    EXPECT_FALSE(none.save("D:\\gone\\USERS.DAT", "new", 3));
    EXPECT_TRUE(std::filesystem::is_empty(folder_ / "gone"));
    std::filesystem::remove(folder_ / "gone");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_ / "users"))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{host::kPlayersLockName});
}

// The errno every byte-range lock of a process is refused with (0: none).
int refusedWith = 0;
int refuseLocks(int)
{
    return refusedWith;
}

// Whether a descriptor is a save's new file: its temporary (".NAME.XXXXXX"
// of a players' file), before it takes its name.
bool isNewFile(int fd)
{
    char target[4096];
    const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
    const std::string name = n > 0 ? std::filesystem::path(std::string(target, size_t(n))).filename().string() : "";
    return name.rfind(".USERS.DAT.", 0) == 0 || name.rfind(".GLOBALS.DAT.", 0) == 0;
}

// A folder that takes no hidden new file (a share that vetoes dot-files):
// every temporary refused, a save's and a lock file's, the players' files
// made at their names.
int refuseHidden(host::SafeSaveStep step, int)
{
    return step == host::SafeSaveStep::CreateTemp ? EACCES : 0;
}
int refuseHiddenLockFile()
{
    return EACCES;
}

// Whether this process has the lock (refused: its locks are refused so).
std::string takes(const std::string& file, int refused)
{
    refusedWith = refused;
    host::setPlayersLockProbe(refused ? &refuseLocks : nullptr);
    const host::PlayersLock lock(file);
    return lock.held() ? "held" : "not held";
}

// A users folder as a family may have it (tests/host/accounts.h), with
// its players' files.
void prepareFolder(const std::string& root, hosttest::FamilyFolder kind)
{
    const std::string users = root + "/users";
    std::filesystem::remove_all(users);
    std::filesystem::create_directories(users);
    for (const char* name : {"USERS.DAT", "GLOBALS.DAT"}) {
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(tools::writeVariables({{"currentUser", "user1"}}, 100, bytes, error)) << error;
        hosttest::writeText(users + "/" + name, std::string(bytes.begin(), bytes.end()));
    }
    hosttest::makeFamilyFolder(root, users, kind);
}

// At most one process of a users folder has its lock, whoever made the
// lock file, with whatever mode, whatever happens to it while held, and
// whatever the file system answers to a lock; and every account that may
// change the players' files has it once the holder let go. A lock alone
// changes nothing: a lock file it made, or put in place of one it could
// not use, and locked goes with it.
TEST_F(PlayersLockAccountsTest, OneHolderWhateverAccountMadeTheLockFileAndWhateverHappensToIt)
{
    using hosttest::Account;
    using hosttest::kChild;
    using hosttest::kParent;
    using hosttest::kRoot;
    using Folder = hosttest::FamilyFolder;
    enum class Before { None, RootsOld, ParentsOld };
    enum class Event { None, Removed, Replaced };
    enum class Refused { None, Once, NewFile };
    struct Row {
        const char* what;
        Folder folder;
        Before lockFile;
        const Account& holder;
        Event event;
        const Account& taker;
        // The taker's locks are refused with this errno.
        int refused;
        bool lockFileAfter;
    };
    const Row rows[] = {
        // An older program's lock file, root's, in the child's install.
        {"root's lock file, the child", Folder::Childs, Before::RootsOld, kChild, Event::None, kChild, 0, false},
        {"root holds, the child", Folder::Childs, Before::None, kRoot, Event::None, kChild, 0, false},
        {"the child holds, root", Folder::Childs, Before::None, kChild, Event::None, kRoot, 0, false},
        // The child saves in place and read-locks the parent's lock file.
        {"the parent's lock file, the child holds", Folder::Parents, Before::ParentsOld, kChild, Event::None, kParent,
         0, true},
        {"the parent's lock file, the parent holds", Folder::Parents, Before::ParentsOld, kParent, Event::None, kChild,
         0, true},
        // The roster held in the lock file's stead while the parent makes
        // the lock file and gives up, twice.
        {"the child holds the roster", Folder::Parents, Before::None, kChild, Event::None, kParent, 0, false},
        {"the parent holds, the child in place", Folder::Parents, Before::None, kParent, Event::None, kChild, 0, false},
        {"removed while held", Folder::Childs, Before::None, kChild, Event::Removed, kChild, 0, false},
        {"replaced while held", Folder::Childs, Before::None, kChild, Event::Replaced, kChild, 0, false},
        {"removed while the roster is held", Folder::Parents, Before::ParentsOld, kChild, Event::Removed, kParent, 0,
         false},
        {"a set-group-id folder", Folder::SharedSetGroup, Before::None, kChild, Event::None, kParent, 0, false},
        {"a group's folder", Folder::SharedGroup, Before::None, kParent, Event::None, kChild, 0, false},
        // Refused, a lock file made is not the taker's to remove (another
        // machine's program may hold it): it stays, as the folder shares it.
        {"locks refused with ENOLCK", Folder::Childs, Before::None, kChild, Event::None, kChild, ENOLCK, true},
        {"locks refused with EINVAL", Folder::Childs, Before::None, kChild, Event::None, kChild, EINVAL, true},
    };
    const std::string users = folder_ / "users";
    const std::string lockFile = users + "/" + host::kPlayersLockName;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        prepareFolder(folder_.path(), row.folder);
        if (row.lockFile != Before::None) {
            hosttest::writeText(lockFile, "");
            const uid_t owner = row.lockFile == Before::RootsOld ? 0 : kParent.uid;
            ::chown(lockFile.c_str(), owner, owner);
            ::chmod(lockFile.c_str(), 0644);
        }
        hosttest::AccountProcess holder(row.holder, [this](hosttest::AccountProcess::Link& link) {
            const host::PlayersLock lock(file_);
            link.tell(lock.held() ? "held" : "not held");
            link.awaitGoOn();
        });
        if (holder.heard() != "held") {
            ADD_FAILURE() << "the holder has no lock";
            continue;
        }
        if (row.event == Event::Removed) {
            std::filesystem::remove(lockFile);
        } else if (row.event == Event::Replaced) {
            hosttest::writeText(users + "/new", "");
            std::filesystem::rename(users + "/new", lockFile);
        }
        const auto take = [this, &row] { return takes(file_, row.refused); };
        // Twice: one that made the lock file and gave up leaves nothing that
        // lets the next in.
        EXPECT_EQ(hosttest::runAs(row.taker, take), "not held");
        EXPECT_EQ(hosttest::runAs(row.taker, take), "not held");
        holder.end();
        EXPECT_EQ(hosttest::runAs(row.taker, take), row.refused ? "not held" : "held");
        EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(lockFile)), row.lockFileAfter);
    }
}

// Writers each counting up a file under the lock while a clean-up removes
// or replaces the lock file again and again: no count is lost, and a
// writer whose locks are refused counts nothing. A count kept in the
// roster replaces it at each save, the moment a process that took a new
// lock file looks for the roster's holder.
TEST_F(PlayersLockTest, NoCountIsLostWhileTheLockFileIsRemovedOrReplaced)
{
    struct Row {
        const char* what;
        bool replace;
        // The first writer's locks are refused with this errno.
        int refused;
        // The count is the roster, saved through the safe save.
        bool inRoster;
    };
    const Row rows[] = {
        {"removed", false, 0, false},
        {"replaced", true, 0, false},
        {"removed, one writer refused with ENOLCK", false, ENOLCK, false},
        {"replaced, one writer refused with EINVAL", true, EINVAL, false},
        {"removed, the count in the roster", false, 0, true},
        {"replaced, the count in the roster", true, 0, true},
    };
    constexpr int kWriters = 3;
    constexpr int kCounts = 25;
    const std::string users = folder_ / "users";
    const std::string roster = users + "/USERS.DAT";
    const std::string lockFile = users + "/" + host::kPlayersLockName;
    host::setPlayersLockWait(2000ms);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string counter = row.inRoster ? roster : users + "/count";
        hosttest::writeText(roster, "roster");
        hosttest::writeText(counter, "0");
        hosttest::writeText(users + "/after", "0");
        std::vector<pid_t> writers;
        int told[2];
        ASSERT_EQ(::pipe(told), 0);
        for (int w = 0; w < kWriters; ++w) {
            const pid_t child = ::fork();
            if (child == 0) {
                refusedWith = w == 0 ? row.refused : 0;
                host::setPlayersLockProbe(refusedWith ? &refuseLocks : nullptr);
                // A refused lock is asked again for the whole wait.
                if (refusedWith)
                    host::setPlayersLockWait(20ms);
                int counted = 0;
                for (int i = 0; i < kCounts; ++i) {
                    host::PlayersHold lock(file_, nullptr);
                    if (!lock.held())
                        continue;
                    // Read while another writes it, it may be empty.
                    const int count = std::atoi(hosttest::readText(counter).c_str());
                    ::usleep(200);
                    const std::string next = std::to_string(count + 1);
                    if (row.inRoster) {
                        // A change goes on after the roster's save (a new
                        // player's GLOBALS.DAT): counted again beside it.
                        EXPECT_TRUE(lock.saveBytes(file_, next.data(), next.size()));
                        const int after = std::atoi(hosttest::readText(users + "/after").c_str());
                        ::usleep(2000);
                        hosttest::writeText(users + "/after", std::to_string(after + 1));
                    } else {
                        hosttest::writeText(counter, next);
                    }
                    ++counted;
                }
                const std::string line = std::to_string(w) + " " + std::to_string(counted) + "\n";
                (void)!::write(told[1], line.data(), line.size());
                std::_Exit(0);
            }
            writers.push_back(child);
        }
        const pid_t cleanUp = ::fork();
        if (cleanUp == 0) {
            for (;;) {
                if (row.replace) {
                    hosttest::writeText(users + "/new", "");
                    ::rename((users + "/new").c_str(), lockFile.c_str());
                } else {
                    ::unlink(lockFile.c_str());
                }
                ::usleep(300);
            }
        }
        for (const pid_t writer : writers)
            ::waitpid(writer, nullptr, 0);
        ::kill(cleanUp, SIGKILL);
        ::waitpid(cleanUp, nullptr, 0);
        ::close(told[1]);
        std::map<int, int> counted;
        int total = 0;
        for (const std::string& line : hosttest::splitLines([&] {
                 std::string text;
                 char buffer[256];
                 for (ssize_t n; (n = ::read(told[0], buffer, sizeof buffer)) > 0;)
                     text.append(buffer, size_t(n));
                 return text;
             }())) {
            const size_t space = line.find(' ');
            counted[std::stoi(line.substr(0, space))] = std::stoi(line.substr(space + 1));
            total += std::stoi(line.substr(space + 1));
        }
        ::close(told[0]);
        ASSERT_EQ(counted.size(), size_t(kWriters));
        EXPECT_GT(total, 0);
        EXPECT_EQ(std::stoi(hosttest::readText(counter)), total);
        if (row.inRoster)
            EXPECT_EQ(std::stoi(hosttest::readText(users + "/after")), total);
        if (row.refused)
            EXPECT_EQ(counted[0], 0);
    }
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

// A taker's steps: each probe it passes (an open of the lock file for
// writing, a byte-range lock asked, a step of a save), counted; at the one
// to stop at (and, with later, at every one after it while its change is
// under way) it tells the test and waits for it to go on.
struct Steps {
    int count = 0;
    int stopAt = 0;
    bool later = false;
    // Its hold is had: the change is under way.
    bool inside = false;
    // The lock asked there is refused once (ENOLCK, as a lock service that
    // answers now and then); or every lock of the save's new file.
    bool refuseThere = false;
    bool refuseNewFile = false;
    hosttest::AccountProcess::Link* link = nullptr;
    // The folder takes no hidden new file.
    bool hiddenRefused = false;
};
Steps steps;

bool atStep()
{
    ++steps.count;
    if (steps.count != steps.stopAt && !(steps.later && steps.inside && steps.count > steps.stopAt))
        return false;
    steps.link->tell("stopped");
    steps.link->awaitGoOn();
    return steps.count == steps.stopAt;
}
int lockStep(int fd)
{
    const bool there = atStep();
    return (there && steps.refuseThere) || (steps.refuseNewFile && isNewFile(fd)) ? ENOLCK : 0;
}
int saveStep(host::SafeSaveStep step, int fd)
{
    atStep();
    return steps.hiddenRefused ? refuseHidden(step, fd) : 0;
}
int openStep()
{
    atStep();
    return 0;
}

// One change in one hold: a line naming the taker added to a players' file
// (its Windows and host paths). What it came to, and whether another taker
// was inside a change meanwhile.
std::string addLine(const std::string& file, const std::string& hostFile, const std::string& inside,
                    const std::string& who)
{
    host::PlayersHold hold(file, nullptr);
    if (!hold.held())
        return "not held";
    steps.inside = true;
    const int in = ::open(inside.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    const std::string text = hosttest::readText(hostFile) + who + "\n";
    const bool saved = hold.saveBytes(file, text.data(), text.size());
    if (in >= 0) {
        ::close(in);
        ::unlink(inside.c_str());
    }
    return std::string(saved ? "saved" : "not saved") + (in < 0 ? ", both inside" : "");
}

// Two takers of one users folder, the first stopped at each of its steps in
// turn while the second makes its change whole (and, in rule 1's rows, a
// further taker at each later step once the first one's hold is had): never
// are two inside a change, and every change reported saved is on disk,
// whoever made the lock file, which players' files are there, whatever
// happens to the lock file at that step, and when a lock asked there is
// refused once.
TEST_F(PlayersLockAccountsTest, TwoTakersAtEveryStep)
{
    using hosttest::Account;
    using hosttest::kChild;
    using hosttest::kParent;
    using Folder = hosttest::FamilyFolder;
    // The folder's owner, whose session is not in the folder's group: its
    // files keep its own group, which the child cannot open.
    const Account outside{"the parent out of the group", kParent.uid, kParent.gid, {}};
    enum class Files { None, GlobalsOnly, Both };
    // What happens to the lock file at the first stop, before the second
    // taker (or after it).
    enum class Event { None, Removed, Replaced, RemovedAfter };
    enum class Refused { None, Once, NewFile };
    struct Row {
        const char* what;
        Folder folder;
        Files files;
        const Account& first;
        const Account& second;
        Event event;
        Refused refused;
        // The first taker's lock file is refused the folder's group.
        bool notShared;
        // Alone, the first one's save is made (the parent may not write the
        // child's files in the parent's folder, nor the child make one).
        bool firstSaves = true;
        // A taker, as the second, at every later step of the first.
        bool later = false;
        // The first one's change is to GLOBALS.DAT (its own file, where it
        // saves in place), the others' to the roster.
        bool firstGlobals = false;
        // The folder takes no hidden new file from any taker: every save in
        // place, no lock file made.
        bool hiddenRefused = false;
        // A lock file is there before the first taker (an older one).
        bool lockFileBefore = false;
    };
    const Row rows[] = {
        {"own folder", Folder::Childs, Files::Both, kChild, kChild, Event::None, Refused::None, false},
        {"in place", Folder::Parents, Files::Both, kChild, kParent, Event::None, Refused::None, false},
        {"in place, the writer first", Folder::Parents, Files::Both, kParent, kChild, Event::None, Refused::None,
         false, false},
        {"a group folder, the lock file not to be opened", Folder::SharedGroup, Files::None, outside, kChild,
         Event::None, Refused::None, true},
        {"a group folder, the other's lock file not to be opened", Folder::SharedGroup, Files::None, kChild, outside,
         Event::None, Refused::None, false},
        {"a group folder with a roster, the lock file not to be opened", Folder::SharedGroup, Files::Both, outside,
         kChild, Event::None, Refused::None, true},
        {"no roster yet", Folder::Childs, Files::None, kChild, kChild, Event::None, Refused::None, false, true, true},
        // The second makes the first roster while the first has picked the
        // folder as its mark: the roster is the mark from then on.
        {"no roster yet, the lock file removed", Folder::Childs, Files::None, kChild, kChild, Event::Removed,
         Refused::None, false, true, true},
        {"GLOBALS.DAT alone, the lock file replaced", Folder::Childs, Files::GlobalsOnly, kChild, kChild,
         Event::Replaced, Refused::None, false, true, true},
        {"GLOBALS.DAT alone, in place, the lock file removed after", Folder::Parents, Files::GlobalsOnly, kChild,
         kParent, Event::RemovedAfter, Refused::None, false, true, true, true},
        {"the lock file removed", Folder::Childs, Files::Both, kChild, kChild, Event::Removed, Refused::None, false,
         true, true},
        {"the lock file replaced", Folder::Childs, Files::Both, kChild, kChild, Event::Replaced, Refused::None, false},
        {"the lock file replaced, in place", Folder::Parents, Files::Both, kChild, kParent, Event::Replaced,
         Refused::None, false},
        {"a mark refused once", Folder::Childs, Files::Both, kChild, kChild, Event::None, Refused::Once, false},
        // The first one's save's new file cannot be locked: not put in
        // place, so the roster it holds keeps the second one out.
        {"a mark refused, the lock file removed", Folder::Childs, Files::Both, kChild, kChild, Event::Removed,
         Refused::NewFile, false, false},
        // The first roster, made at its name by the first one, which marks
        // GLOBALS.DAT: the others find it, before its maker's lock of it
        // too.
        {"the first roster made in place", Folder::Childs, Files::GlobalsOnly, kChild, kChild, Event::None,
         Refused::None, false, true, true, false, true},
        // GLOBALS.DAT made first, under an older lock file that goes: the
        // first one marks the folder.
        {"the first GLOBALS.DAT made in place", Folder::Childs, Files::None, kChild, kChild, Event::Removed,
         Refused::None, false, true, true, true, true, true},
    };
    const std::string users = folder_ / "users";
    const std::string roster = users + "/USERS.DAT";
    const std::string globalsFile = "D:\\USERS\\GLOBALS.DAT";
    const std::string lockFile = users + "/" + host::kPlayersLockName;
    const std::string shared = folder_ / "shared";
    const std::string inside = shared + "/inside";
    const std::string events = shared + "/events.log";
    const std::string errors = shared + "/stderr.txt";
    std::filesystem::create_directories(shared);
    ::chmod(shared.c_str(), 0777);
    for (const Row& row : rows) {
        // The first taker is one process, which makes its change each time
        // it is told to, stopped at the step told (1 to 100), until it is
        // let go.
        hosttest::AccountProcess first(row.first, [&](hosttest::AccountProcess::Link& link) {
            host::setPlayersLockProbe(&lockStep);
            host::setPlayersLockOpenProbe(&openStep);
            host::setSafeSaveProbe(&saveStep);
            host::setPlayersLockMakeProbe(row.hiddenRefused ? &refuseHiddenLockFile : nullptr);
            for (int stopAt = 0; (stopAt = link.awaitWord()) >= 1 && stopAt <= 100;) {
                steps = Steps{0, stopAt, row.later, false, row.refused == Refused::Once,
                              row.refused == Refused::NewFile, &link, row.hiddenRefused};
                host::openEventLog(events);
                const int said = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
                ::dup2(said, STDERR_FILENO);
                ::close(said);
                // Refused for good, a lock is asked for the whole wait.
                host::setPlayersLockWait(row.refused == Refused::NewFile ? 100ms : 3000ms);
                link.tell(row.firstGlobals ? addLine(globalsFile, users + "/GLOBALS.DAT", inside, "<first>")
                                           : addLine(file_, roster, inside, "<first>"));
            }
        });
        // The other takers are one process too, which makes a change each
        // time it is told to ('s' as the second, 'l' as a later one), each
        // its own line, until it is let go.
        int taken = 0;
        hosttest::AccountProcess others(row.second, [&](hosttest::AccountProcess::Link& link) {
            host::setSafeSaveProbe(row.hiddenRefused ? &refuseHidden : nullptr);
            host::setPlayersLockMakeProbe(row.hiddenRefused ? &refuseHiddenLockFile : nullptr);
            for (int word = 0, n = 1; (word = link.awaitWord()) == 's' || word == 'l'; ++n) {
                // Those after the second find the first inside; the second
                // may replace a lock file first.
                host::setPlayersLockWait(word == 'l' ? 10ms : row.event == Event::Replaced ? 150ms : 30ms);
                link.tell(addLine(file_, roster, inside, "<taker " + std::to_string(n) + ">"));
            }
        });
        for (int stopAt = 1;; ++stopAt) {
            SCOPED_TRACE(std::string(row.what) + ", stopped at step " + std::to_string(stopAt));
            prepareFolder(folder_.path(), row.folder);
            if (row.files != Files::Both)
                std::filesystem::remove(users + "/USERS.DAT");
            if (row.files == Files::None)
                std::filesystem::remove(users + "/GLOBALS.DAT");
            if (row.lockFileBefore) {
                hosttest::writeText(lockFile, "");
                ::chown(lockFile.c_str(), row.first.uid, row.first.gid);
            }
            std::filesystem::remove(events);
            std::filesystem::remove(errors);
            ASSERT_LE(stopAt, 100);
            first.proceed(char(stopAt));
            std::string firstSaid = first.heard();
            const bool stopped = firstSaid == "stopped";
            // Who took part, and what each one's change came to.
            std::vector<std::pair<std::string, std::string>> takers;
            const auto takeAs = [&](char word) {
                others.proceed(word);
                takers.emplace_back("<taker " + std::to_string(++taken) + ">", others.heard());
            };
            if (stopped) {
                if (row.event == Event::Removed) {
                    std::filesystem::remove(lockFile);
                } else if (row.event == Event::Replaced) {
                    hosttest::writeText(users + "/new", "");
                    std::filesystem::rename(users + "/new", lockFile);
                }
                takeAs('s');
                if (row.event == Event::RemovedAfter)
                    std::filesystem::remove(lockFile);
                first.proceed();
                while ((firstSaid = first.heard()) == "stopped") {
                    takeAs('l');
                    first.proceed();
                }
            }
            takers.emplace_back("<first>", firstSaid);
            for (const auto& [who, said] : takers) {
                EXPECT_EQ(said.find("both"), std::string::npos) << who << " " << said;
                const bool globals = row.firstGlobals && who == "<first>";
                if (said.rfind("saved", 0) == 0)
                    EXPECT_NE(hosttest::readText(globals ? users + "/GLOBALS.DAT" : roster).find(who + "\n"),
                              std::string::npos)
                        << who << " lost";
            }
            // Past its last step the first one's change is whole, and its
            // lock file, which the child cannot open, is logged and said.
            if (!stopped) {
                EXPECT_EQ(firstSaid, row.firstSaves ? "saved" : "not saved");
                const std::string notShared = lockFile + ": not shared with the folder's other accounts: ";
                EXPECT_EQ(hosttest::readText(events).find("variables-file not shared: " + lockFile) !=
                              std::string::npos,
                          row.notShared);
                EXPECT_EQ(hosttest::readText(errors).find(notShared) != std::string::npos, row.notShared)
                    << hosttest::readText(errors);
                break;
            }
        }
    }
}

// A lock file that is another file's name too, made by an account that may
// write the folder (a hard link of a file of the same file system it may
// write through its group, or of its own private file), is no lock file:
// root's change, and its owner's, put a lock file in its place and give
// that file no owner, group or mode, and change nothing in it.
TEST_F(PlayersLockAccountsTest, AFileLinkedAsTheLockFileIsNeverTakenForOne)
{
    using Folder = hosttest::FamilyFolder;
    const hosttest::Account another{"another parent", 4343, 4343, {hosttest::kFamilyGroup}};
    struct Row {
        const char* what;
        Folder folder;
        const hosttest::Account& taker;
        // The linked file's owner, group and mode.
        uid_t owner;
        gid_t group;
        mode_t mode;
    };
    const Row rows[] = {
        {"root's file of another group, root takes it", Folder::Childs, hosttest::kRoot, 0, 4500, 0660},
        {"a private file, its owner takes it", Folder::SharedSetGroup, another, 4343, 4343, 0600},
    };
    const std::string users = folder_ / "users";
    const std::string lockFile = users + "/" + host::kPlayersLockName;
    const std::string linked = folder_ / "elsewhere/file";
    // Nobody else holds it: a wait that a busy machine does not use up
    // while the link is replaced and the lock taken again.
    host::setPlayersLockWait(2000ms);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        prepareFolder(folder_.path(), row.folder);
        std::filesystem::remove(lockFile);
        hosttest::writeText(linked, "not the lock's");
        ASSERT_EQ(::chown(linked.c_str(), row.owner, row.group), 0);
        ASSERT_EQ(::chmod(linked.c_str(), row.mode), 0);
        ASSERT_EQ(::link(linked.c_str(), lockFile.c_str()), 0);
        const std::string said = hosttest::runAs(row.taker, [this] {
            host::PlayersHold hold(file_, nullptr);
            return hold.held() && hold.saveBytes(file_, "new", 3) ? "saved" : "not saved";
        });
        EXPECT_EQ(said, "saved");
        struct stat st {};
        ASSERT_EQ(::stat(linked.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, row.owner);
        EXPECT_EQ(st.st_gid, row.group);
        EXPECT_EQ(st.st_mode & 07777, row.mode);
        // Its other name is now a lock file of its own.
        EXPECT_EQ(st.st_nlink, 1u);
        EXPECT_EQ(hosttest::readText(linked), "not the lock's");
        EXPECT_TRUE(std::filesystem::is_regular_file(lockFile));
    }
}

int refuseEveryOpen()
{
    return EACCES;
}
// The locks of a save's new file are refused (ENOLCK): every one, or the
// first alone (a lock service that answers now and then).
bool refuseEveryNewFile = false;
int newFileLocks = 0;
int refuseNewFiles(int fd)
{
    return isNewFile(fd) && (refuseEveryNewFile || ++newFileLocks == 1) ? ENOLCK : 0;
}

// A lock file that is no lock file or cannot be used, and a hold whose
// save was not made: nothing spins, nothing waits for itself, nothing is
// saved unmarked, nothing not the lock's is changed, and nothing stays
// behind. A remedy said runs as printed, whatever the install's path holds.
TEST_F(PlayersLockTest, LockFilesThatAreNoLockFiles)
{
    enum class Case {
        NoWritableOpen,
        LinkOfRoster,
        LinkOfRecord,
        LinkOutsideNoRoster,
        Fifo,
        InTheMaking,
        MakersLeftover,
        FailedSave,
        NewFileNotLocked,
        LateSave,
        Folder,
        FolderNoRoster,
    };
    struct Row {
        const char* what;
        Case kind;
        // Else a look: a hold that saves nothing.
        bool saves;
        bool held;
        bool saved;
        bool lockFileAfter;
        // Said with this remedy, which runs as printed and removes it.
        const char* remedy = nullptr;
    };
    const Row rows[] = {
        {"a link of USERS.DAT", Case::LinkOfRoster, true, true, true, true},
        {"a link of a child's record", Case::LinkOfRecord, true, true, true, true},
        // Put in place of one that could not be used, and nothing saved.
        {"a link of a child's record, a look", Case::LinkOfRecord, false, true, false, false},
        {"a FIFO", Case::Fifo, true, true, true, true},
        // Its maker is about to remove its temporary name: waited for.
        {"a lock file in the making", Case::InTheMaking, true, false, false, true},
        {"a maker's leftover name", Case::MakersLeftover, true, true, true, true},
        {"a failed save's lock file", Case::FailedSave, true, true, false, false},
        {"a new file that cannot be locked", Case::NewFileNotLocked, true, true, false, false},
        // Past the take's wait, the save's own short wait asks again.
        {"a save late in its hold, its new file refused once", Case::LateSave, true, true, true, true},
        // Said with the remedy, which removes it, at a terminal too without
        // a question.
        {"a link of a file outside, no players' file yet", Case::LinkOutsideNoRoster, true, false, false, false,
         "rm -f"},
        // No rename replaces a folder: the remedy removes it whole.
        {"a folder, no players' file yet", Case::FolderNoRoster, true, false, false, false, "rm -rf"},
        {"a folder, a roster", Case::Folder, true, false, false, false, "rm -rf"},
        // A FAT or SMB mount whose new files keep no owner's write bit:
        // replaced until the wait is over, and no longer.
        {"a mount that opens no lock file for writing", Case::NoWritableOpen, true, false, false, true},
    };
    // An install whose path holds a quote.
    const std::string install = folder_ / "Kids'games";
    host::paths().mapDrive('D', install);
    const std::string users = install + "/users";
    const std::string roster = users + "/USERS.DAT";
    const std::string record = users + "/user1GP.DAT";
    const std::string outside = install + "/elsewhere";
    const std::string lockFile = users + "/" + host::kPlayersLockName;
    const std::string temp = users + "/." + host::kPlayersLockName + ".aB12cD";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::filesystem::remove_all(users);
        std::filesystem::create_directories(users);
        hosttest::writeText(roster, "old");
        hosttest::writeText(record, "record");
        hosttest::writeText(outside, "outside");
        ::chmod(record.c_str(), 0640);
        if (row.kind == Case::LinkOfRoster)
            ASSERT_EQ(::link(roster.c_str(), lockFile.c_str()), 0);
        if (row.kind == Case::LinkOfRecord)
            ASSERT_EQ(::link(record.c_str(), lockFile.c_str()), 0);
        const bool noRoster = row.kind == Case::LinkOutsideNoRoster || row.kind == Case::FolderNoRoster;
        if (noRoster)
            std::filesystem::remove(roster);
        if (row.kind == Case::LinkOutsideNoRoster)
            ASSERT_EQ(::link(outside.c_str(), lockFile.c_str()), 0);
        if (row.kind == Case::Folder || row.kind == Case::FolderNoRoster) {
            std::filesystem::create_directory(lockFile);
            hosttest::writeText(lockFile + "/left", "");
        }
        if (row.kind == Case::Fifo)
            ASSERT_EQ(::mkfifo(lockFile.c_str(), 0600), 0);
        if (row.kind == Case::InTheMaking || row.kind == Case::MakersLeftover) {
            hosttest::writeText(temp, "");
            ASSERT_EQ(::link(temp.c_str(), lockFile.c_str()), 0);
            const struct timespec hourAgo[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
            if (row.kind == Case::MakersLeftover)
                ASSERT_EQ(::utimensat(AT_FDCWD, temp.c_str(), hourAgo, 0), 0);
        }
        if (row.kind == Case::NoWritableOpen)
            hosttest::writeText(lockFile, "");
        host::setPlayersLockOpenProbe(row.kind == Case::NoWritableOpen ? &refuseEveryOpen : nullptr);
        refuseEveryNewFile = row.kind == Case::NewFileNotLocked;
        newFileLocks = 0;
        const bool newFileRefused = row.kind == Case::NewFileNotLocked || row.kind == Case::LateSave;
        host::setPlayersLockProbe(newFileRefused ? &refuseNewFiles : nullptr);
        host::setSafeSaveProbe(row.kind == Case::FailedSave ? &failWrite : nullptr);
        const int waits = host::playersLockWaits();
        bool held = false;
        bool saved = false;
        testing::internal::CaptureStderr();
        const auto start = std::chrono::steady_clock::now();
        std::chrono::steady_clock::duration taking{};
        {
            host::PlayersHold hold(file_, nullptr);
            taking = std::chrono::steady_clock::now() - start;
            held = hold.held();
            // As a program's exit saves, long after its take.
            if (row.kind == Case::LateSave)
                std::this_thread::sleep_for(150ms);
            saved = row.saves && hold.saveBytes(file_, "new", 3);
            hold.takeFailures();
        }
        const std::string said = testing::internal::GetCapturedStderr();
        host::setPlayersLockOpenProbe(nullptr);
        host::setPlayersLockProbe(nullptr);
        host::setSafeSaveProbe(nullptr);
        EXPECT_EQ(held, row.held);
        EXPECT_EQ(saved, row.saved);
        if (!noRoster)
            EXPECT_EQ(hosttest::readText(roster), row.saved ? "new" : "old");
        // Nothing not the lock's is changed, nor taken for the lock file.
        EXPECT_EQ(hosttest::readText(record), "record");
        EXPECT_EQ(hosttest::readText(outside), "outside");
        struct stat st {};
        ASSERT_EQ(::stat(record.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        if (row.kind == Case::LinkOfRoster || row.kind == Case::LinkOfRecord || row.kind == Case::Fifo ||
            row.kind == Case::MakersLeftover) {
            // Nothing else holds it: no wait.
            EXPECT_EQ(host::playersLockWaits(), waits);
            EXPECT_EQ(::stat(record.c_str(), &st) == 0 ? st.st_nlink : 0, 1u);
            EXPECT_EQ(::stat(roster.c_str(), &st) == 0 ? st.st_nlink : 0, 1u);
        }
        if (row.kind == Case::InTheMaking) {
            // Left to its maker.
            struct stat made {};
            ASSERT_EQ(::stat(lockFile.c_str(), &st), 0);
            ASSERT_EQ(::stat(temp.c_str(), &made), 0);
            EXPECT_EQ(st.st_ino, made.st_ino);
        }
        if (row.remedy) {
            // Said with its remedy, a line a shell runs as printed.
            const std::string remedy = "remove it: ";
            const size_t at = said.find(remedy);
            ASSERT_NE(at, std::string::npos) << said;
            const std::string command = said.substr(at + remedy.size(), said.find('\n', at) - at - remedy.size());
            EXPECT_EQ(command,
                      std::string(row.remedy) + " '" + folder_.path() + "/Kids'\\''games/users/.players.lock'");
            EXPECT_EQ(std::system(command.c_str()), 0) << command;
        }
        if (row.kind == Case::NoWritableOpen) {
            // Every retry counts against the one wait: refused at its end.
            EXPECT_GE(taking, 100ms);
            EXPECT_LT(taking, 100ms + 5s);
        }
        EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(lockFile)), row.lockFileAfter);
    }
}

// The errno this process's look at USERS.DAT is answered with, and the one
// a lock of a folder is.
int rosterLook = 0;
int lookAtRoster(const std::string& path)
{
    return path.size() >= 10 && path.substr(path.size() - 10) == "/USERS.DAT" ? rosterLook : 0;
}
int folderLock = 0;
int lockFolder(int fd)
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) ? folderLock : 0;
}

// Whether another open file description holds a lock of the file.
bool lockedElsewhere(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    const bool locked = fd >= 0 && ::fcntl(fd, F_OFD_GETLK, &whole) == 0 && whole.l_type != F_UNLCK;
    if (fd >= 0)
        ::close(fd);
    return locked;
}

// Only a players' file that is not there is passed over as the mark: one
// that cannot be looked at may be there for another process, so a hold
// may look and saves nothing; nor is a link at its name followed to a
// file to lock. The folder's mark is gone without only where its file
// system says it locks no folder (said once); any other answer is a lock
// not had. A look, then a change, in each case; a lock file made by a hold
// that saved nothing goes only with a hold that keeps every replacer out
// (one without its mark leaves it).
TEST_F(PlayersLockTest, OnlyAPlayersFileThatIsNotThereIsPassedOver)
{
    struct Row {
        const char* what;
        bool roster;
        bool globals;
        int look;
        int locked;
        bool held;
        bool saved;
        // Logged, once.
        const char* logged;
        bool lockFileAfter = true;
        // The roster a symbolic link to a file beside it.
        bool rosterLink = false;
    };
    const Row rows[] = {
        {"USERS.DAT answers EIO", true, true, EIO, 0, true, false, "not locked: FOLDER: USERS.DAT: Input/output error"},
        {"USERS.DAT answers ESTALE", true, true, ESTALE, 0, true, false,
         "not locked: FOLDER: USERS.DAT: Stale file handle"},
        {"USERS.DAT not there", false, true, 0, 0, true, true, nullptr},
        {"a file system that locks no folder", false, false, 0, EINVAL, true, true,
         "not marked: FOLDER: Invalid argument (its file system locks no folder)"},
        {"a folder's lock answers EIO", false, false, 0, EIO, false, false,
         "not locked: FOLDER: the folder: Input/output error", false},
        {"USERS.DAT a symbolic link", true, true, 0, 0, true, false, "not locked: FOLDER: USERS.DAT: a symbolic link",
         true, true},
    };
    const std::string users = folder_ / "users";
    const std::string events = folder_ / "events.log";
    host::setPlayersMarkProbe(&lookAtRoster);
    host::setPlayersLockProbe(&lockFolder);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::filesystem::remove_all(users);
        std::filesystem::create_directories(users);
        if (row.roster)
            hosttest::writeText(users + (row.rosterLink ? "/users.bak" : "/USERS.DAT"), "old");
        if (row.rosterLink)
            std::filesystem::create_symlink("users.bak", users + "/USERS.DAT");
        if (row.globals)
            hosttest::writeText(users + "/GLOBALS.DAT", "old");
        rosterLook = row.look;
        folderLock = row.locked;
        std::filesystem::remove(events);
        host::openEventLog(events);
        bool held = false;
        bool saved = false;
        {
            const host::PlayersHold look(file_, nullptr);
        }
        {
            host::PlayersHold hold(file_, nullptr);
            held = hold.held();
            // What a link leads to is never locked as the mark.
            if (row.rosterLink)
                EXPECT_FALSE(lockedElsewhere(users + "/users.bak"));
            saved = hold.saveBytes(file_, "new", 3);
            hold.takeFailures();
        }
        host::openEventLog("");
        EXPECT_EQ(std::filesystem::exists(users + "/" + host::kPlayersLockName), row.lockFileAfter);
        EXPECT_EQ(held, row.held);
        EXPECT_EQ(saved, row.saved);
        EXPECT_EQ(hosttest::readText(users + "/USERS.DAT"), row.saved ? "new" : row.roster ? "old" : "");
        const std::string log = hosttest::readText(events);
        if (row.logged) {
            std::string line = row.logged;
            line.replace(line.find("FOLDER"), 6, users);
            const size_t at = log.find(line);
            EXPECT_NE(at, std::string::npos) << log;
            // The folder's mark gone without is said once.
            if (row.locked == EINVAL)
                EXPECT_EQ(log.find(line, at + 1), std::string::npos) << log;
        }
    }
    host::setPlayersMarkProbe(nullptr);
    host::setPlayersLockProbe(nullptr);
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
