// The reporter's "Use" and "Release" procedures over the component
// libraries built beside the test program (LrnAlpha.lrn, LrnBeta.lrn,
// LrnStray.lrn): a library stays while an object of its classes lives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "omcomponent.h"
#include "tests/host/dialogtest.h"
#include "tests/trinkets/rthread_harness.h"
#include "ttlprocs.h"

namespace {

class LibraryProceduresTest : public dialogtest::DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        registerLibraryProcedures();
    }
    void TearDown() override
    {
        OMComponentRegistration::unload(nullptr);
        DialogTest::TearDown();
    }

    static std::string run(const std::string& script)
    {
        rtest::ScriptRun run;
        EXPECT_TRUE(run.start("yield 1\n" + script));
        run.passes(1);
        return run.trace();
    }
    static bool loaded(const char* className)
    {
        const OMComponentRegistration* record = OMComponentRegistration::lookup(className);
        return record && record->getModule();
    }
};

TEST_F(LibraryProceduresTest, ReleaseKeepsALibraryWhoseObjectLives)
{
    EXPECT_EQ(run("Use LrnAlpha lrnbeta\n"
                  "a=LrnAlpha\n"
                  "Release LrnAlpha LrnBeta.lrn\n"
                  "get a who w\n"
                  "say w\n"),
              "LrnAlpha\n");
    EXPECT_TRUE(loaded("LrnAlpha"));
    EXPECT_FALSE(loaded("LrnBeta"));
    EXPECT_EQ(logged("message-box"),
              std::vector<std::string>{"\"Alert\" \"Seems like a is still holding an LrnAlpha.lrn.\\nWhy would you "
                                       "try to release its DLL now?\" pressed 1 -> 1"});

    // The object went with the script: now the library goes.
    run("Release LrnAlpha\n");
    EXPECT_FALSE(loaded("LrnAlpha"));
    EXPECT_EQ(logged("message-box").size(), 1u);
}

// Without arguments: every library of the folder, and every loaded one but
// those whose objects live (freeing their code under them would crash).
TEST_F(LibraryProceduresTest, WithoutArgumentsEveryLibraryOfTheFolder)
{
    run("Use\n");
    for (const char* className : {"LrnAlpha", "LrnBeta"})
        EXPECT_TRUE(loaded(className)) << className;
    EXPECT_EQ(run("b=LrnBeta\n"
                  "Release\n"
                  "get b who w\n"
                  "say w\n"),
              "LrnBeta\n");
    EXPECT_FALSE(loaded("LrnAlpha"));
    EXPECT_TRUE(loaded("LrnBeta"));
    EXPECT_EQ(logged("message-box"),
              std::vector<std::string>{"\"Alert\" \"Seems like b is still holding an LrnBeta.lrn.\\nWhy would you "
                                       "try to release its DLL now?\" pressed 1 -> 1"});
    run("Release\n");
    for (const char* className : {"LrnAlpha", "LrnBeta"})
        EXPECT_EQ(OMComponentRegistration::lookup(className), nullptr) << className;
}

} // namespace
