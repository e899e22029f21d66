#include "qvmps_classes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "omcomponent.h"
#include "omprofile.h"
#include "tests/host/temp_folder.h"

namespace {

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

bool holds(const std::vector<std::string>& names, const char* name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

class QvmpsClasses : public testing::Test {
protected:
    void TearDown() override
    {
        OMComponentRegistration::unload(nullptr);
        OMSetProgramProfile(OMProgramProfile::creative);
    }
};

TEST_F(QvmpsClasses, PrintsTheClassesOfAProfileAfterUsingLibraries)
{
    std::ostringstream out, err;
    EXPECT_EQ(qvmpsClasses({"--profile", "reporter", "--use", "LrnAlpha", "--use", "lrnbeta.lrn"}, out, err), 0);
    EXPECT_EQ(err.str(), "");
    const std::vector<std::string> names = lines(out.str());
    for (const char* name : {"TestProbe", "RSlider", "LrnAlpha", "LrnBeta", "LrnShared"})
        EXPECT_TRUE(holds(names, name)) << name;
    for (const char* name : {"RDatFile", "OMTrinketDialog", "TESTPROBE"})
        EXPECT_FALSE(holds(names, name)) << name;
    EXPECT_EQ(std::count(names.begin(), names.end(), "LrnShared"), 1);
}

TEST_F(QvmpsClasses, TheDefaultProfileAndRefusedLibraries)
{
    std::ostringstream out, err;
    EXPECT_EQ(qvmpsClasses({"--use", "../LrnAlpha"}, out, err), 0);
    const std::vector<std::string> names = lines(out.str());
    EXPECT_TRUE(holds(names, "RDatFile"));
    EXPECT_FALSE(holds(names, "LrnAlpha"));
}

TEST_F(QvmpsClasses, RejectsUnknownOptions)
{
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
    const char* toolsDir = std::getenv("QV_TOOLS_DIR");
    const std::filesystem::path tool = std::filesystem::path(toolsDir ? toolsDir : QV_BINARY_DIR "/tools") / "qvmps";
    if (!std::filesystem::exists(tool))
        GTEST_SKIP() << tool << " is not built";
    hosttest::TempFolder folder;
    std::filesystem::copy_file(tool, folder / "qvmps");
    std::filesystem::copy_file(QV_BINARY_DIR "/tests/LrnAlpha.lrn", folder / "lrnalpha.LRN");

    const std::string command = "'" + (folder / "qvmps") + "' classes --profile assessment --use LrnAlpha";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_TRUE(pipe);
    std::string output;
    char buffer[256];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    EXPECT_EQ(::pclose(pipe), 0);
    const std::vector<std::string> names = lines(output);
    EXPECT_TRUE(holds(names, "LrnAlpha")) << output;
    EXPECT_TRUE(holds(names, "LrnShared")) << output;
}

} // namespace
