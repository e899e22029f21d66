// Component libraries built beside the test program: LrnAlpha.lrn and
// LrnBeta.lrn register their own class and "LrnShared"; LrnStray.lrn
// registers "LrnOther" and "LrnShared" but no class of its own name.
#include "omcomponent.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "omscrptb.h"

namespace {

class ComponentLibraries : public testing::Test {
protected:
    void TearDown() override
    {
        OMComponentRegistration::unload(nullptr);
        OMComponentRegistration::setAutoLoad(0);
    }

    // The "who" of a new object of a class: the library that made it.
    static std::string whoMakes(const char* className)
    {
        std::unique_ptr<OMScriptableObject> object(OMComponentRegistration::create(className, OMScriptArgsEnd));
        if (!object)
            return "";
        const char* who = object->getProperty("who");
        return who ? who : "(none)";
    }
};

TEST_F(ComponentLibraries, AutoLoadIsOffAndFindNeverLoads)
{
    EXPECT_EQ(OMComponentRegistration::autoLoad(), 0);
    for (const char* name : {"LrnAlpha", "LrnBeta", "LrnAlpha.lrn"})
        EXPECT_FALSE(OMComponentRegistration::find(name)) << name;
    EXPECT_FALSE(OMComponentRegistration::find("LrnShared"));
    EXPECT_EQ(OMComponentRegistration::create("LrnAlpha", OMScriptArgsEnd), nullptr);
}

TEST_F(ComponentLibraries, LoadsALibraryByClassOrFileNameInAnyCase)
{
    for (const char* name : {"LrnAlpha", "lrnalpha", "LrnAlpha.lrn", "LRNALPHA.LRN"}) {
        OMComponentRegistration::loadModule(name);
        ASSERT_TRUE(OMComponentRegistration::find("LrnAlpha")) << name;
        const OMComponentRegistration* record = OMComponentRegistration::getCurrentClass();
        EXPECT_TRUE(record->getModule()) << name;
        EXPECT_STREQ(record->getLibraryName(), "LrnAlpha.lrn") << name;
        EXPECT_EQ(whoMakes("LrnShared"), "LrnAlpha") << name;
        // Only the class of the library's name holds the library.
        ASSERT_TRUE(OMComponentRegistration::find("LrnShared"));
        EXPECT_FALSE(OMComponentRegistration::getCurrentClass()->getModule());
        EXPECT_STREQ(OMComponentRegistration::getCurrentClass()->getLibraryName(), "LrnAlpha.lrn");

        std::unique_ptr<OMScriptableObject> object(OMComponentRegistration::create("lrnALPHA", OMScriptArgsEnd));
        ASSERT_TRUE(object);
        EXPECT_STREQ(object->getClassName(), "LrnAlpha");
        EXPECT_STREQ(object->getLibraryName(), "LrnAlpha.lrn");
        EXPECT_STREQ(object->getProperty("who"), "LrnAlpha");
        object.reset();

        // Unloading runs the library's static destructors: its classes go.
        OMComponentRegistration::unload("LRNALPHA");
        EXPECT_FALSE(OMComponentRegistration::find("LrnAlpha")) << name;
        EXPECT_FALSE(OMComponentRegistration::find("LrnShared")) << name;
    }
}

TEST_F(ComponentLibraries, RefusesPathsDottedNamesAndOtherTexts)
{
    const std::string folder = std::string(QV_BINARY_DIR) + "/tests";
    const std::string names[] = {
        folder + "/LrnAlpha.lrn",
        folder + "/LrnAlpha",
        "./LrnAlpha",
        "./LrnAlpha.lrn",
        "../tests/LrnAlpha.lrn",
        "..\\tests\\LrnAlpha",
        "tests/LrnAlpha",
        "LrnAlpha.dll",
        "LrnAlpha.v2.lrn",
        "LrnAlpha.lrn.bak",
        "LrnAlpha.",
        ".lrn",
        "",
        "Lrn Alpha",
        "LrnAlpha ",
        "LrnAlpha*",
        std::string(130, 'a'),
    };
    for (const std::string& name : names) {
        OMComponentRegistration::loadModule(name.c_str());
        EXPECT_FALSE(OMComponentRegistration::find("LrnAlpha")) << name;
        EXPECT_FALSE(OMComponentRegistration::find("LrnShared")) << name;
    }
    // With auto-load on, find refuses the same way.
    OMComponentRegistration::setAutoLoad(1);
    for (const std::string& name : names) {
        EXPECT_FALSE(OMComponentRegistration::find(name.c_str())) << name;
        EXPECT_FALSE(OMComponentRegistration::find("LrnShared")) << name;
    }
}

TEST_F(ComponentLibraries, ALibraryWithoutItsOwnClassIsClosedAgain)
{
    OMComponentRegistration::loadModule("LrnStray");
    EXPECT_FALSE(OMComponentRegistration::find("LrnStray"));
    EXPECT_FALSE(OMComponentRegistration::find("LrnOther"));
    EXPECT_FALSE(OMComponentRegistration::find("LrnShared"));
    // A library of its name loads normally afterwards.
    OMComponentRegistration::loadModule("LrnBeta");
    EXPECT_EQ(whoMakes("LrnShared"), "LrnBeta");
}

TEST_F(ComponentLibraries, TheFolderWalkLoadsLastNameFirst)
{
    OMComponentRegistration::loadModule(nullptr);
    EXPECT_TRUE(OMComponentRegistration::find("LrnAlpha"));
    EXPECT_TRUE(OMComponentRegistration::find("LrnBeta"));
    EXPECT_FALSE(OMComponentRegistration::find("LrnStray"));
    EXPECT_FALSE(OMComponentRegistration::find("LrnOther"));
    // LrnBeta was loaded before LrnAlpha: its record of the shared name is
    // the first and wins.
    EXPECT_EQ(whoMakes("LrnShared"), "LrnBeta");

    // Unloading one library leaves the other's classes.
    OMComponentRegistration::unload("LrnBeta");
    EXPECT_FALSE(OMComponentRegistration::find("LrnBeta"));
    EXPECT_EQ(whoMakes("LrnShared"), "LrnAlpha");
    OMComponentRegistration::unload(nullptr);
    EXPECT_FALSE(OMComponentRegistration::find("LrnAlpha"));
    EXPECT_FALSE(OMComponentRegistration::find("LrnShared"));
}

TEST_F(ComponentLibraries, AutoLoadFindsALibraryOfTheClassName)
{
    OMComponentRegistration::setAutoLoad(1);
    EXPECT_EQ(OMComponentRegistration::autoLoad(), 1);
    EXPECT_TRUE(OMComponentRegistration::find("lrnbeta"));
    EXPECT_EQ(whoMakes("LrnBeta"), "LrnBeta");
    // A class that no library supplies stays unknown.
    EXPECT_FALSE(OMComponentRegistration::find("LrnMissing"));
    EXPECT_FALSE(OMComponentRegistration::find("LrnStray"));
}

} // namespace
