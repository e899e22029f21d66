// Helper programs run from an argument vector: every argument arrives as
// given, the exit code and standard output come back, a missing program is
// -1; private files are new and the user's alone.
#include "host/system/child_process.h"

#include "tests/host/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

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

} // namespace
