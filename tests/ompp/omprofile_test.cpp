/*
 * Checks that profile names convert both ways, that warnings and fatal stops are reported under
 * the reporter profile alone, and how source paths are shortened. The reporting test sets the
 * profile through a ProfileScope, then compares captured stderr with the message boxes in the
 * event log.
 */
#include "omprofile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/enginetest.h"
#include "tests/host/dialogtest.h"

namespace {

using enginetest::ProfileScope;

TEST(OMProgramProfile, NamesRoundTrip)
{
    for (OMProgramProfile profile :
         {OMProgramProfile::creative, OMProgramProfile::assessment, OMProgramProfile::reporter}) {
        OMProgramProfile parsed = OMProgramProfile::creative;
        EXPECT_TRUE(OMProgramProfileFromName(OMProgramProfileName(profile), parsed));
        EXPECT_EQ(parsed, profile);
    }
    // Wrong case, an empty name and null must be refused without writing parsed, which therefore
    // keeps its starting value.
    OMProgramProfile parsed = OMProgramProfile::reporter;
    EXPECT_FALSE(OMProgramProfileFromName("Creative", parsed));
    EXPECT_FALSE(OMProgramProfileFromName("", parsed));
    EXPECT_FALSE(OMProgramProfileFromName(nullptr, parsed));
    EXPECT_EQ(parsed, OMProgramProfile::reporter);
}

class ReporterReports : public dialogtest::DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        useSettings({});
    }
};

TEST_F(ReporterReports, OnlyTheReporterReportsWarningsAndFatalStops)
{
    for (OMProgramProfile profile : {OMProgramProfile::creative, OMProgramProfile::assessment}) {
        ProfileScope scope(profile);
        testing::internal::CaptureStderr();
        OMReporterWarning("quiet");
        OMReporterFatal("quiet too");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << OMProgramProfileName(profile);
    }
    EXPECT_TRUE(logged("message-box").empty());

    ProfileScope reporter(OMProgramProfile::reporter);
    testing::internal::CaptureStderr();
    // The box text contains the line of the reporting call, so this statement must stay directly
    // above it; a line put between them breaks the comparison.
    const int line = __LINE__ + 1;
    OMReporterWarning("said once", "x != 0");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "OMDebug Error: said once\n");
    // Message boxes go to the event log with their line ends as "\n".
    EXPECT_EQ(logged("message-box"),
              std::vector<std::string>{"\"OMDebug Warning (non-Fatal)!\" \"OMDebug Warning (non-Fatal)!\\nx != 0\\n"
                                       "ompp/omprofile_test.cpp\\nLine # " +
                                       std::to_string(line) + "\\nsaid once\" pressed 1 -> 1"});
    // The fatal stop runs in a child process, yet its box is expected below as the second entry,
    // so the log has to outlive the child.
    EXPECT_EXIT(OMReporterFatal("the end"), testing::ExitedWithCode(255), "OMDebug Fatal Error! the end");
    const std::vector<std::string> boxes = logged("message-box");
    ASSERT_EQ(boxes.size(), 2u);
    // Searching backwards from position 0 can match only at the start, making this a prefix test
    // that leaves the line number open.
    EXPECT_EQ(boxes[1].rfind("\"OMDebug Fatal Error!\" \"OMDebug Fatal Error!\\nompp/omprofile_test.cpp\\nLine # ", 0),
              0u)
        << boxes[1];
    EXPECT_NE(boxes[1].find("\\nthe end\" pressed 1 -> 1"), std::string::npos) << boxes[1];
}

TEST(OMReportFileName, KeepsTheFileAndItsFolder)
{
    EXPECT_EQ(OMReportFileName("/work/x/trinkets/src/omtmenu.cpp"), "src/omtmenu.cpp");
    EXPECT_EQ(OMReportFileName("src\\ttlmain.cpp"), "src\\ttlmain.cpp");
    EXPECT_EQ(OMReportFileName("ttlmain.cpp"), "ttlmain.cpp");
    EXPECT_EQ(OMReportFileName(nullptr), "");
}

} // namespace
