#include "qvmps_classes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "omcomponent.h"
#include "omprofile.h"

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

} // namespace
