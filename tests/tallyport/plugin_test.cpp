// The products' plug-ins: loading from a folder by the products' file names,
// the cache of entry points, the wrappers, the product table and the plug-in
// that answers, the buffer the reporter terminates, and the internal error.
#include "ttlplugin.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/host/dialogtest.h"
#include "tests/tallyport/plugintest.h"

namespace {

// Checks the loading and querying of product plug-ins against fake ones, which a temporary folder
// holds under the products' file names with their canned answers beside them. A test installs
// files, loads them through the product table or through a single plug-in object, and compares
// what comes back with the canned lines. The table and the chosen product are reached through free
// functions and so outlive a test's own objects, which is why the fixture unloads them after each
// test.
class ProductPluginTest : public dialogtest::DialogTest {
protected:
    void TearDown() override
    {
        // The folder is a member and goes only after TearDown, so the libraries are unloaded while
        // their files still exist.
        unloadProductPlugins();
        DialogTest::TearDown();
    }
    plugintest::PluginFolder plugins;
};

TEST_F(ProductPluginTest, TheTableHoldsTheInstalledProductsAndTheCurrentOneAnswers)
{
    // This name belongs to slot 2 of the table. The single line gives the fake a count of 1, with
    // "bob" as name 0.
    plugins.install("QV1G.pol", "bob\n");
    EXPECT_EQ(loadProductPlugins(plugins.path()), 1);
    EXPECT_EQ(installedProductCount(), 1);
    for (int product : {0, 1, 3})
        EXPECT_EQ(productPlugin(product), nullptr) << product;
    ASSERT_NE(productPlugin(2), nullptr);
    EXPECT_EQ(currentProduct(), -1);
    EXPECT_EQ(currentPlugin(), productPlugin(2)) << "the one installed product answers while none is chosen";
    char answer[kPluginAnswerSize];
    EXPECT_EQ(queryCurrentPlugin(3, 0, answer), 0);
    EXPECT_STREQ(answer, "bob");

    // The count of 2 covers the whole folder, not just the new file. The fake finds its answers by
    // the path it was loaded from, so "ann" below also shows that the file was opened under its
    // spelling on disk.
    plugins.install("qvpw.POL", "ann\n");
    EXPECT_EQ(loadProductPlugins(plugins.path()), 2) << "names match without regard to case";
    EXPECT_EQ(currentPlugin(), nullptr) << "two products and none chosen";
    // The buffer still holds "bob" from the earlier query, so the empty string shows that a query
    // nobody answers clears it.
    EXPECT_EQ(queryCurrentPlugin(2, 0, answer), kPluginEntryMissing);
    EXPECT_STREQ(answer, "");
    setCurrentProduct(0);
    EXPECT_EQ(currentPlugin(), productPlugin(0));
    EXPECT_EQ(queryCurrentPlugin(3, 0, answer), 0);
    EXPECT_STREQ(answer, "ann");
    // The table's slots run from 0 to 3. A number outside them drops the choice of product 0 and
    // leaves none chosen.
    setCurrentProduct(7);
    EXPECT_EQ(currentProduct(), -1);

    EXPECT_STREQ(productPluginFile(0), "QVPW.pol");
    EXPECT_STREQ(productPluginFile(3), "QV2G.pol");
    EXPECT_EQ(productPluginFile(4), nullptr);
}

TEST_F(ProductPluginTest, OnlyTheNamedFileOfTheFolderIsOpened)
{
    plugins.install("QVPW.pol");
    ProductPlugin plugin;
    EXPECT_FALSE(plugin.open(nullptr, plugins.path()));
    EXPECT_FALSE(plugin.open("", plugins.path()));
    EXPECT_FALSE(plugin.open("QVKW.pol", plugins.path())) << "a missing file";
    // The path leaves the folder and comes back to a file that exists, so the refusal is due to
    // the form of the name and not to a missing file.
    EXPECT_FALSE(plugin.open(("../" + std::filesystem::path(plugins.path()).filename().string() + "/QVPW.pol").c_str(),
                             plugins.path()))
        << "a name with a folder";
    EXPECT_FALSE(plugin.open((plugins / "QVPW.pol").c_str(), plugins.path())) << "a path";
    EXPECT_TRUE(plugin.open("QVPW.pol", plugins.path()));
    // An open plug-in answers true whatever name is passed, so true does not mean that this file
    // was loaded; close() has to come before a change of library.
    EXPECT_TRUE(plugin.open("QVKW.pol", plugins.path())) << "one is loaded already";
    EXPECT_TRUE(plugin.open(nullptr));
    plugin.close();
    EXPECT_FALSE(plugin.isOpen());
    EXPECT_EQ(ProductPlugin::load("QVKW.pol", plugins.path()), nullptr);
}

TEST_F(ProductPluginTest, APlugInInTheCurrentFolderIsNeverLoaded)
{
    // A complete plug-in is put in the current folder, so a search there would find it and fail
    // the test.
    plugins.install("QVPW.pol", "bob\n");
    char here[4096];
    ASSERT_NE(::getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(::chdir(plugins.path().c_str()), 0);
    // The reporter's own folder (here the test program's) holds none.
    const int installed = loadProductPlugins();
    ProductPlugin plugin;
    const bool opened = plugin.open("QVPW.pol");
    // The current folder belongs to the whole process, so it is restored before the results are
    // checked.
    ASSERT_EQ(::chdir(here), 0);
    EXPECT_EQ(installed, 0);
    EXPECT_FALSE(opened);
}

TEST_F(ProductPluginTest, LookupsAreCachedMissesToo)
{
    plugins.install("QVPW.pol");
    std::unique_ptr<ProductPlugin> plugin(ProductPlugin::load("QVPW.pol", plugins.path()));
    ASSERT_TRUE(plugin);
    EXPECT_EQ(plugin->lookup("ZNTPlug", 23), nullptr) << "slot 23 is none";
    EXPECT_EQ(plugin->lookup("ZNTPlug", -1), nullptr);
    void* entry = plugin->lookup("ZNTPlug", 0);
    ASSERT_NE(entry, nullptr);
    // The slot decides, not the name: the fake does export Vardo_GetVersion, yet slot 0 returns
    // the ZNTPlug entry found first.
    EXPECT_EQ(plugin->lookup("Vardo_GetVersion", 0), entry) << "a found slot keeps its entry";
    EXPECT_EQ(plugin->lookup("Vardo_Nothing", 3), nullptr);
    // The fake exports this name, so null can only come from the miss remembered for slot 3. After
    // close() and a new open, the same call finds it.
    EXPECT_EQ(plugin->lookup("Vardo_GetVersion", 3), nullptr) << "a missed slot is not asked again";
    plugin->close();
    EXPECT_EQ(plugin->lookup("ZNTPlug", 0), nullptr) << "nothing without a library";
    ASSERT_TRUE(plugin->open("QVPW.pol", plugins.path()));
    EXPECT_NE(plugin->lookup("Vardo_GetVersion", 3), nullptr) << "closing forgets the cache";
    EXPECT_STREQ(ProductPlugin::entryName(0), "ZNTPlug");
    EXPECT_STREQ(ProductPlugin::entryName(22), "Vardo_ActivitySetPreassessmentLevel");
    EXPECT_EQ(ProductPlugin::entryName(23), nullptr);
}

TEST_F(ProductPluginTest, WrappersForwardPointerSizedArgumentsOrAnswer20482)
{
    plugins.install("QVPW.pol");
    plugins.install("QVKW.pol", "", "NOZNT");
    std::unique_ptr<ProductPlugin> fake(ProductPlugin::load("QVPW.pol", plugins.path()));
    std::unique_ptr<ProductPlugin> bare(ProductPlugin::load("QVKW.pol", plugins.path()));
    ASSERT_TRUE(fake && bare);

    int32_t version = 0;
    EXPECT_EQ(fake->getVersion(reinterpret_cast<intptr_t>(&version)), 0);
    EXPECT_EQ(version, 0x0102);
    int64_t digits = 0;
    // The fake appends each argument after the pointer as a decimal digit: 1, 12, 123 and so on to
    // 12345678. A swapped or dropped argument would change the number, and the 9 is the fake's own
    // result passed through.
    EXPECT_EQ(fake->trackingGetProgress(reinterpret_cast<intptr_t>(&digits), 1, 2, 3, 4, 5, 6, 7, 8), 9);
    EXPECT_EQ(digits, 12345678) << "nine arguments in order";
    // The fake answers 7 when it gets no buffer, so the wrapper hands on the plug-in's result
    // unchanged.
    EXPECT_EQ(fake->plug(0, 0, nullptr, 0), 7);

    char buf[kPluginAnswerSize] = "untouched";
    // Unlike queryCurrentPlugin, the wrapper leaves the caller's buffer alone when the entry is
    // missing.
    EXPECT_EQ(bare->plug(0, 0, buf, sizeof buf), kPluginEntryMissing);
    EXPECT_STREQ(buf, "untouched");
    EXPECT_EQ(bare->getVersion(reinterpret_cast<intptr_t>(&version)), 0) << "the entries it has still answer";

    // Every entry the plug-in lacks answers 20482 without a call.
    ProductPlugin& p = *fake;
    // These twenty and the three entries the fake exports make up the 23 slots. Zeros will do as
    // arguments, since no entry is called.
    const std::vector<std::function<int32_t()>> missing = {
        [&] { return p.getNumProducts(0); },
        [&] { return p.productGetBrandName(0, 0, 0, 0); },
        [&] { return p.productGetProductId(0, 0); },
        [&] { return p.productGetPluginVersion(0, 0); },
        [&] { return p.productGetName(0, 0, 0, 0); },
        [&] { return p.productGetNumUsers(0, 0); },
        [&] { return p.getUserName(0, 0, 0, 0); },
        [&] { return p.getNumActivities(0, 0); },
        [&] { return p.activityGetName(0, 0, 0, 0, 0); },
        [&] { return p.activityGetParentSkillId(0, 0, 0); },
        [&] { return p.activityGetParentSkillName(0, 0, 0, 0, 0); },
        [&] { return p.getNumChildSkills(0, 0, 0); },
        [&] { return p.childSkillGetName(0, 0, 0, 0, 0, 0); },
        [&] { return p.getNumLevels(0, 0, 0); },
        [&] { return p.levelGetName(0, 0, 0, 0, 0, 0); },
        [&] { return p.levelGetDifficulty(0, 0, 0, 0); },
        [&] { return p.activityGetPreassessmentLevel(0, 0, 0, 0); },
        [&] { return p.trackingGetMethod(0, 0, 0, 0, 0, 0); },
        [&] { return p.userAdd(0, 0, 0, 0); },
        [&] { return p.activitySetPreassessmentLevel(0, 0, 0, 0); },
    };
    for (size_t i = 0; i < missing.size(); ++i)
        EXPECT_EQ(missing[i](), kPluginEntryMissing) << i;
}

TEST_F(ProductPluginTest, AnAnswerThatFillsTheBufferIsTerminatedByTheReporter)
{
    // The name line is needed beside "!fill": it makes the count 1, and without it index 0 would
    // be out of range and answer 3.
    plugins.install("QVPW.pol", "!fill\nbob\n");
    ASSERT_EQ(loadProductPlugins(plugins.path()), 1);
    // The extra byte is a guard just behind the size the query may use.
    char answer[kPluginAnswerSize + 1];
    answer[kPluginAnswerSize] = 'y';
    EXPECT_EQ(queryCurrentPlugin(3, 0, answer), 0);
    // The fake fills every byte with 'x', so this length means that the terminator replaced the
    // last one.
    EXPECT_EQ(std::strlen(answer), kPluginAnswerSize - 1);
    EXPECT_EQ(answer[kPluginAnswerSize], 'y') << "nothing written past the buffer";
}

TEST_F(ProductPluginTest, AnInternalErrorShowsItsTextAndEndsWithCode1)
{
    // The exit happens in a child process, and its message box is then read from the event log
    // here. The box shows a general text, not the one passed in.
    EXPECT_EXIT(fatalError("Error retrieving number of users."), testing::ExitedWithCode(1), "");
    EXPECT_EQ(logged("message-box"),
              std::vector<std::string>{"\"Alert\" \"Oopps!  An internal error has occured.  The application is "
                                       "unstable and will exit now.\" pressed 1 -> 1"});
}

} // namespace
