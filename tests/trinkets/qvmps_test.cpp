/*
 * Checks the class listing of qvmps in two ways: in this process, by calling qvmpsClasses with
 * string streams for its output and errors, and as the built tool run from a folder of its own.
 * The in-process tests share one class registry and one program profile, so their fixture resets
 * both after a test. The tool's run needs no such reset, as its registrations end with the child
 * process.
 */
#include "qvmps_classes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "omcomponent.h"
#include "omprofile.h"
#include "tests/host/temp_folder.h"
#include "tests/support/tool_run.h"

namespace {

using hosttest::splitLines;

bool holds(const std::vector<std::string>& names, const char* name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

class QvmpsClasses : public testing::Test {
protected:
    void TearDown() override
    {
        OMComponentRegistration::unload(nullptr);
        // TheDefaultProfileAndRefusedLibraries passes no --profile and expects RDatFile, which the
        // reporter profile does not list, so a profile left behind would break it.
        OMSetProgramProfile(OMProgramProfile::creative);
    }
};

TEST_F(QvmpsClasses, PrintsTheClassesOfAProfileAfterUsingLibraries)
{
    std::ostringstream out, err;
    // One library is named without its extension and one with it, in lower case; both forms have
    // to load.
    EXPECT_EQ(qvmpsClasses({"--profile", "reporter", "--use", "LrnAlpha", "--use", "lrnbeta.lrn"}, out, err), 0);
    EXPECT_EQ(err.str(), "");
    const std::vector<std::string> names = splitLines(out.str());
    for (const char* name : {"TestProbe", "RSlider", "LrnAlpha", "LrnBeta", "LrnShared"})
        EXPECT_TRUE(holds(names, name)) << name;
    for (const char* name : {"RDatFile", "OMTrinketDialog", "TESTPROBE"})
        EXPECT_FALSE(holds(names, name)) << name;
    // LrnAlpha alone already brings LrnShared, as the last test shows; loading a second library
    // must not list it twice.
    EXPECT_EQ(std::count(names.begin(), names.end(), "LrnShared"), 1);
}

TEST_F(QvmpsClasses, TheDefaultProfileAndRefusedLibraries)
{
    std::ostringstream out, err;
    // A name with a path in it loads nothing, yet the listing still succeeds with 0.
    EXPECT_EQ(qvmpsClasses({"--use", "../LrnAlpha"}, out, err), 0);
    const std::vector<std::string> names = splitLines(out.str());
    EXPECT_TRUE(holds(names, "RDatFile"));
    EXPECT_FALSE(holds(names, "LrnAlpha"));
}

TEST_F(QvmpsClasses, RejectsUnknownOptions)
{
    // An option without its value, a profile in the wrong case, an unknown option and a bare word
    // are all refused before anything is listed.
    const std::vector<std::vector<std::string>> cases = {
        {"--profile"}, {"--profile", "Reporter"}, {"--use"}, {"--verbose"}, {"LrnAlpha"}};
    for (const std::vector<std::string>& arguments : cases) {
        std::ostringstream out, err;
        EXPECT_EQ(qvmpsClasses(arguments, out, err), 2);
        EXPECT_EQ(out.str(), "");
        EXPECT_NE(err.str().find("usage: qvmps classes"), std::string::npos);
    }
}

// The tool itself, copied with a library into a folder of their own: the
// library loads from the tool's folder and registers into the tool.
TEST(Qvmps, LoadsLibrariesBesideTheTool)
{
    const std::filesystem::path tool = testsupport::toolPath("qvmps");
    if (!std::filesystem::exists(tool))
        GTEST_SKIP() << tool << " is not built";
    hosttest::TempFolder folder;
    std::filesystem::copy_file(tool, folder / "qvmps");
    // The copy's name differs in case from the LrnAlpha asked for below, so the search in the
    // tool's folder has to ignore case.
    std::filesystem::copy_file(std::string(QV_BINARY_DIR) + "/tests/LrnAlpha.lrn", folder / "lrnalpha.LRN");

    const testsupport::CommandOutput run =
        testsupport::commandOutput("'" + (folder / "qvmps") + "' classes --profile assessment --use LrnAlpha");
    EXPECT_EQ(run.exitCode, 0);
    const std::vector<std::string> names = splitLines(run.out);
    EXPECT_TRUE(holds(names, "LrnAlpha")) << run.out;
    EXPECT_TRUE(holds(names, "LrnShared")) << run.out;
}

} // namespace
