// Under the sanitizers (QV_SANITIZE=ON, with tests/sanitizers/env.sh
// sourced) a report in a child process that a test starts fails that test,
// whatever exit code the test expects of the child.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_status.h"

namespace {

std::string probe(const std::string& fault)
{
    return std::string("'") + QV_SANITIZER_PROBE + "' " + fault + " 2>/dev/null";
}

TEST(Sanitizers, ACleanChildPasses)
{
    EXPECT_EQ(testsupport::runCommand(probe("none")), 0);
}

TEST(Sanitizers, AReportInAChildFailsTheTest)
{
    if (!QV_SANITIZED)
        GTEST_SKIP() << "built without QV_SANITIZE";
    for (const char* fault : {"overflow", "use-after-free", "signed-overflow", "leak"}) {
        SCOPED_TRACE(fault);
        int code = 0;
        EXPECT_NONFATAL_FAILURE(code = testsupport::runCommand(probe(fault)), "a sanitizer reported an error");
        EXPECT_EQ(code, testsupport::kSanitizerExitCode) << "source tests/sanitizers/env.sh before the tests";
    }
}

} // namespace
