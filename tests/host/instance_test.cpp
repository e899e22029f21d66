#include "host/system/instance.h"

#include "host/system/eventlog.h"

#include "temp_folder.h"
#include "tests/support/child_status.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace {

using hosttest::readText;
using hosttest::ScopedEnv;
using hosttest::TempFolder;

constexpr const char* kClass = "QMX: Artlumen 1.0";

// Runs body in a forked child and returns its exit code (-1 when it died).
int inChild(const std::function<int()>& body)
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(body());
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
        return -1;
    return testsupport::childExitCode(status, "a forked child");
}

int childAcquires(const char* className)
{
    return inChild([className] { return host::InstanceLock::acquire(className) ? 1 : 0; });
}

// Locks live in a private runtime folder per test.
class InstanceTest : public ::testing::Test {
protected:
    TempFolder runtime;
    ScopedEnv env{"XDG_RUNTIME_DIR", runtime.path().c_str()};
};

TEST_F(InstanceTest, OneHolderPerClassAcrossProcesses)
{
    EXPECT_FALSE(host::classWindowExists(kClass));
    EXPECT_EQ(childAcquires(kClass), 1);  // released when the child ended

    auto held = host::InstanceLock::acquire(kClass);
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(host::classWindowExists(kClass));
    EXPECT_EQ(readText(host::instanceLockPath(kClass)), std::to_string(::getpid()) + "\n");

    EXPECT_EQ(childAcquires(kClass), 0);
    EXPECT_EQ(host::InstanceLock::acquire(kClass), nullptr);
    // Another product, or another version of it, runs side by side.
    EXPECT_EQ(childAcquires("QMX: Artlumen 1.1"), 1);
    EXPECT_EQ(childAcquires("QMX:  "), 1);
    EXPECT_EQ(inChild([] { return host::classWindowExists(kClass) ? 1 : 0; }), 1);

    held.reset();
    EXPECT_FALSE(host::classWindowExists(kClass));
    EXPECT_EQ(childAcquires(kClass), 1);
}

TEST_F(InstanceTest, LockPathIsPrivateStableAndPerClass)
{
    const std::string path = host::instanceLockPath(kClass);
    EXPECT_EQ(path.rfind(runtime.path() + "/", 0), 0u);
    EXPECT_EQ(path, host::instanceLockPath(kClass));
    EXPECT_NE(path, host::instanceLockPath("QMX: Artlumen 1.1"));
    EXPECT_NE(path, host::instanceLockPath("qmx: artlumen 1.0"));
}

TEST_F(InstanceTest, FrontRequestReachesTheHolder)
{
    EXPECT_FALSE(host::bringClassWindowToFront(kClass));  // nobody to ask

    auto held = host::InstanceLock::acquire(kClass);
    ASSERT_NE(held, nullptr);
    EXPECT_FALSE(held->takeFrontRequest());
    EXPECT_EQ(inChild([] { return host::bringClassWindowToFront(kClass) ? 1 : 0; }), 1);
    EXPECT_TRUE(held->takeFrontRequest());
    EXPECT_FALSE(held->takeFrontRequest());  // reading clears it

    // A request the holder never read is not handed to the next holder.
    EXPECT_TRUE(host::bringClassWindowToFront(kClass));
    held.reset();
    auto next = host::InstanceLock::acquire(kClass);
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(next->takeFrontRequest());
}

// A copy that gives up meanwhile logs the holder's process id.
TEST_F(InstanceTest, LockDiesWithItsProcess)
{
    const std::string log = runtime / "events.log";
    host::openEventLog(log);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        auto lock = host::InstanceLock::acquire(kClass);
        const char byte = lock ? 'y' : 'n';
        (void)!::write(ready[1], &byte, 1);
        for (;;)
            ::pause();
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_EQ(byte, 'y');
    EXPECT_TRUE(host::classWindowExists(kClass));
    // The older library's copy finds the lock held; the engine's asks the
    // holder to the front.
    EXPECT_EQ(host::InstanceLock::acquire(kClass), nullptr);
    EXPECT_TRUE(host::bringClassWindowToFront(kClass));

    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    EXPECT_FALSE(host::classWindowExists(kClass));
    EXPECT_NE(host::InstanceLock::acquire(kClass), nullptr);
    host::openEventLog("");
    const std::string text = readText(log);
    const std::string line = " instance-exists " + std::to_string(pid) + "\n";
    size_t count = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
        ++count;
    EXPECT_EQ(count, 2u) << text;
}

} // namespace
