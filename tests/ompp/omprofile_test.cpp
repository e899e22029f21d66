#include "omprofile.h"

#include <gtest/gtest.h>

#include "tests/enginetest.h"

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
    OMProgramProfile parsed = OMProgramProfile::reporter;
    EXPECT_FALSE(OMProgramProfileFromName("Creative", parsed));
    EXPECT_FALSE(OMProgramProfileFromName("", parsed));
    EXPECT_FALSE(OMProgramProfileFromName(nullptr, parsed));
    EXPECT_EQ(parsed, OMProgramProfile::reporter);
}

TEST(OMProgramProfile, OnlyTheReporterReportsWarningsAndFatalStops)
{
    for (OMProgramProfile profile : {OMProgramProfile::creative, OMProgramProfile::assessment}) {
        ProfileScope scope(profile);
        testing::internal::CaptureStderr();
        OMReporterWarning("quiet");
        OMReporterFatal("quiet too");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << OMProgramProfileName(profile);
    }
    ProfileScope reporter(OMProgramProfile::reporter);
    testing::internal::CaptureStderr();
    OMReporterWarning("said once");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "OMDebug Error: said once\n");
    EXPECT_DEATH(OMReporterFatal("the end"), "OMDebug Fatal Error! the end");
}

} // namespace
