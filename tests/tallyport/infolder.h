#pragma once
// A reporter test in its own working folder (the process's current one
// meanwhile), with the event log and the headless display of the dialog
// tests.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "tests/host/dialogtest.h"
#include "tests/tallyport/reporterrun.h"
#include "ttlres.h"

namespace reportertest {

class InFolderTest : public dialogtest::DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        char here[4096];
        ASSERT_NE(::getcwd(here, sizeof here), nullptr);
        saved_ = here;
        ASSERT_EQ(::chdir(work.path().c_str()), 0);
    }
    void TearDown() override
    {
        clearResourceFiles();
        EXPECT_EQ(::chdir(saved_.c_str()), 0);
        DialogTest::TearDown();
    }

    ReporterFolder work;

private:
    std::string saved_;
};

} // namespace reportertest
