// The test build's configure (scripts/configure-tests.sh) named a folder
// that holds the demo command's GCC build, or any build of a compiler other
// than clang: it refuses, says why and what to do, and leaves that build as
// it is, sourced by the test command or run alone.
#include "tests/host/temp_folder.h"
#include "tests/support/child_status.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

TEST(ConfigureTests, AFolderOfAnotherCompilersBuildIsLeftAsItIs)
{
    hosttest::TempFolder temp;
    const std::string build = temp / "build-demo";
    const std::string cache = "CMAKE_CXX_COMPILER:FILEPATH=/usr/bin/c++\nCMAKE_GENERATOR:INTERNAL=Unix Makefiles\n";
    hosttest::writeText(build + "/CMakeCache.txt", cache);
    hosttest::writeText(build + "/CMakeFiles/Makefile.cmake", "built");
    const std::string said = "configure: " + build +
                             " holds a build made with /usr/bin/c++, not clang: it is left as it is. Name another "
                             "folder in QV_BUILD_DIR (default build), or remove " +
                             build + " to have the test build made there.\n";
    const std::string in = "cd '" + std::string(QV_SOURCE_DIR) + "' && QV_BUILD_DIR='" + build + "' ";
    const struct {
        const char* how;
        std::string command;
    } rows[] = {
        {"sourced, as the test command does", in + "bash -euc 'source scripts/configure-tests.sh; echo went on' 2>&1"},
        {"run alone", in + "bash scripts/configure-tests.sh 2>&1"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.how);
        const testsupport::CommandOutput run = testsupport::commandOutput(row.command);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, said);
        EXPECT_EQ(hosttest::readText(build + "/CMakeCache.txt"), cache);
        EXPECT_EQ(hosttest::readText(build + "/CMakeFiles/Makefile.cmake"), "built");
    }
}

} // namespace
