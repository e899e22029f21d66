// The CD path, the CD prefix and the install folder, and the resource and
// script locators, in the test program's own process.
#include "Assessment/descriptorfile.h"
#include "Assessment/locators.h"
#include "Assessment/paths.h"

#include "host/system/paths.h"
#include "host/system/settings.h"
#include "omdll16.h"
#include "omistream.h"
#include "omresfile.h"
#include "tests/assessment/assessmentrun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

// Each test in a fresh current folder, with nothing kept from the one
// before.
class LocatorTest : public ::testing::Test {
protected:
    // The old folder is saved before the move, since TearDown has to return to it. The locators'
    // state belongs to the process, so it is cleared here as well as after the test.
    void SetUp() override
    {
        previous_ = fs::current_path();
        fs::current_path(folder_.path());
        forget();
    }
    // Leaves the temporary folder before folder_ is destroyed, so the process is never left
    // standing in a folder that is going away.
    void TearDown() override
    {
        forget();
        fs::current_path(previous_);
    }
    // Resets the open resource files, the kept paths and the loaded descriptor, which all outlive
    // the fixture object.
    static void forget()
    {
        closeResourceFiles();
        resetPaths();
        deleteCurrentDescriptor();
    }

    std::string here(const std::string& relative) const { return folder_ / relative; }
    // The Windows form of a path in the folder (drive C is the root here).
    std::string windows(const std::string& relative) const
    {
        return *host::paths().toWindows(folder_ / relative);
    }
    // Rewrites the whole INI file but does not touch a CD path that was already read; a test that
    // needs the new value to replace a kept one calls resetPaths first.
    void cdDrive(const std::string& value) const
    {
        hosttest::writeText(here("QVCREATE.INI"), "[Artlumen]\r\nCDDrive=" + value + "\r\n");
    }
    // Loads by bare file name, so it relies on SetUp having made the test's folder the current
    // one.
    void descriptor(const std::string& text) const
    {
        hosttest::writeText(here("ZNTDescriptor.txt"), text);
        loadDescriptor("ZNTDescriptor.txt");
    }

    hosttest::TempFolder folder_;
    fs::path previous_;
};

TEST_F(LocatorTest, CDPathAndPrefix)
{
    struct Case {
        const char* value;
        const char* prefix;
    };
    // The path comes back exactly as written, while the prefix is made ready to have a name
    // appended: "E:" gains a backslash, "E:\" gets no second one, and an empty value stays empty
    // instead of becoming a lone backslash.
    for (const Case& c : {Case{"E:\\", "E:\\"}, Case{"E:", "E:\\"}, Case{"E:\\cd\\", "E:\\cd\\"}, Case{"", ""}}) {
        resetPaths();
        cdDrive(c.value);
        EXPECT_EQ(cdPath(), c.value);
        EXPECT_EQ(cdPrefix(), c.prefix) << c.value;
    }
    stopUsingCD();
    EXPECT_FALSE(usingCD());
    EXPECT_EQ(cdPrefix(), "");
}

TEST_F(LocatorTest, TheCDPathIsReadUntilItHasAValue)
{
    EXPECT_EQ(cdPath(), "");
    cdDrive("E:\\");
    EXPECT_EQ(cdPath(), "E:\\");
    cdDrive("F:\\");
    EXPECT_EQ(cdPath(), "E:\\");
}

TEST_F(LocatorTest, InstallPathFromTheRegistry)
{
    // Settings are shared by the whole process and forget() does not restore them, so this test
    // puts them back itself.
    const host::Settings saved = host::settings();
    host::useSettings(host::Settings::fromPairs({{"registry", here("registry.reg")}}));
    // The value goes in raw after "@=", so callers supply the quotes and the doubled backslashes
    // of the .reg format; a bare "-" means the default value is absent.
    const auto registry = [this](const std::string& value) {
        hosttest::writeText(here("registry.reg"),
                            "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quillmoor\\Artlumen\\InstalledPath]\r\n"
                            "@=" + value + "\r\n");
    };
    registry("-");
    EXPECT_EQ(installPath(), "");
    registry("\"C:\\\\Install\"");
    EXPECT_EQ(installPath(), "C:\\Install\\");
    registry("\"D:\\\\Other\\\\\"");
    EXPECT_EQ(installPath(), "C:\\Install\\");
    forgetInstallPath();
    EXPECT_EQ(installPath(), "D:\\Other\\");
    host::useSettings(saved);
}

class ResourceLocatorTest : public LocatorTest {
protected:
    void SetUp() override
    {
        LocatorTest::SetUp();
        const std::vector<uint8_t> bytes{1, 2, 3, 4};
        // Both folders get files of the same names and contents, so the reported path is what
        // shows which one was used. WAVE 7 sits in pictures.rsc as a decoy: a sound lookup that
        // searched that file would find it.
        for (const char* folder : {"cd/PRsc/", "PRsc/"}) {
            folder_.path();
            writeContainer(std::string(folder) + "pictures.rsc",
                           {{"ASEQ", 7, {}, bytes}, {"QVGB", 7, {}, bytes}, {"NFNT", 3, {}, bytes},
                            {"TEXT", 7, {}, bytes}, {"WAVE", 7, {}, bytes}});
            writeContainer(std::string(folder) + "sounds.rsc", {{"WAVE", 9, {}, bytes}});
        }
    }
    void writeContainer(const std::string& relative, const std::vector<tools::ContainerResource>& resources)
    {
        fs::create_directories(fs::path(here(relative)).parent_path());
        std::string error;
        // A failed ASSERT returns from this helper only; the calling SetUp carries on.
        ASSERT_TRUE(tools::writeContainerFile(here(relative), resources, {}, error)) << error;
    }
    static bool found(int32_t number, const char* type)
    {
        // The caller owns the located stream, so it is held here just long enough to test for
        // null.
        std::unique_ptr<OMIStream> stream(locateResource(number, type));
        return stream != nullptr;
    }
};

TEST_F(ResourceLocatorTest, TypesGoToTheirFiles)
{
    cdDrive(windows("cd"));
    descriptor("AODLL pictures.rsc\r\nWaveDLL sounds.rsc\r\n");
    struct Case {
        int32_t number;
        const char* type;
        bool found;
    };
    const Case cases[] = {
        {7, "ASEQ", true}, {7, "QVGB", true}, {3, "NFNT", true}, {9, "WAVE", true},
        {8, "ASEQ", false},  // not in the file
        {7, "TEXT", false},  // another type
        {7, "WAVE", false},  // sounds come from the WaveDLL file only
        {9, "ASEQ", false},  {7, "aseq", false}, {0, "ASEQ", false}, {-7, "ASEQ", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(found(c.number, c.type), c.found) << c.number << " " << c.type;
    EXPECT_FALSE(found(7, nullptr));
    EXPECT_EQ(aoDLLPath(), windows("cd") + "\\PRsc\\pictures.rsc");
    EXPECT_EQ(waveDLLPath(), windows("cd") + "\\PRsc\\sounds.rsc");
    std::unique_ptr<OMIStream> stream(findASEQ(7));
    ASSERT_TRUE(stream);
    EXPECT_GE(stream->getLength(), 4);
    EXPECT_STREQ(stream->className(), "OMIStreamDLL16");
    EXPECT_TRUE(std::unique_ptr<OMIStream>(findWAVE(9)));
    EXPECT_TRUE(std::unique_ptr<OMIStream>(findWAVEOf(9, 123)));
    EXPECT_TRUE(std::unique_ptr<OMIStream>(findNFNT(3)));
    // Number 7 exists in pictures.rsc under other types but not as NFNT, so the number alone must
    // not match.
    EXPECT_FALSE(std::unique_ptr<OMIStream>(findNFNT(7)));
    // Both files keep their tables until shutdown.
    EXPECT_EQ(OMIStreamDLL16::fileUseCount(aoDLLPath().c_str()), 1);
    // The count is 1 although several lookups were made and `stream` is still open: it follows the
    // kept table, not the streams.
    EXPECT_EQ(OMIStreamDLL16::fileUseCount(waveDLLPath().c_str()), 1);
    // Copied first, because closing the resource files also empties aoDLLPath, and the count has
    // to be asked for by the old name.
    const std::string ao = aoDLLPath();
    closeResourceFiles();
    EXPECT_EQ(OMIStreamDLL16::fileUseCount(ao.c_str()), 0);
    EXPECT_EQ(aoDLLPath(), "");
}

TEST_F(ResourceLocatorTest, ThePathsAreBuiltOnce)
{
    cdDrive(windows("cd"));
    descriptor("AODLL pictures.rsc\r\nWaveDLL sounds.rsc\r\n");
    // This first lookup fixes both paths on the CD. Without it, the stopUsingCD below would lead
    // to the current folder's PRsc, as in the next test.
    EXPECT_TRUE(found(7, "ASEQ"));
    // Giving up the CD later changes nothing for resources.
    stopUsingCD();
    EXPECT_EQ(aoDLLPath(), windows("cd") + "\\PRsc\\pictures.rsc");
    fs::remove_all(here("cd"));
    EXPECT_TRUE(found(7, "ASEQ"));  // the kept table and the file still open
}

TEST_F(ResourceLocatorTest, WithoutTheCDTheCurrentFolder)
{
    cdDrive(windows("cd"));
    descriptor("AODLL pictures.rsc\r\nWaveDLL sounds.rsc\r\n");
    // Comes before any lookup, while the paths are still unbuilt, so they are formed with an empty
    // prefix and resolve against the current folder.
    stopUsingCD();
    EXPECT_TRUE(found(9, "WAVE"));
    EXPECT_EQ(aoDLLPath(), "PRsc\\pictures.rsc");
    EXPECT_EQ(waveDLLPath(), "PRsc\\sounds.rsc");
}

TEST_F(ResourceLocatorTest, MissingFileNamesGiveNothing)
{
    // One key has no file name and the other is missing altogether. Both paths end up as the bare
    // folder, and lookups return null instead of failing.
    descriptor("WinExeName QVPW32.exe\r\nAODLL\r\n");
    EXPECT_FALSE(found(7, "ASEQ"));
    EXPECT_FALSE(found(9, "WAVE"));
    EXPECT_EQ(aoDLLPath(), "PRsc\\");
    EXPECT_EQ(waveDLLPath(), "PRsc\\");
}

TEST_F(LocatorTest, ScriptsFromTheCDThenFromTheCurrentFolder)
{
    cdDrive(windows("cd"));
    hosttest::writeText(here("cd/PScripts/a.mps"), "say cd\n");
    hosttest::writeText(here("PScripts/a.mps"), "say local\n");
    hosttest::writeText(here("PScripts/b.mps"), "say b\n");
    // The length tells which copy was opened: "say cd" with its newline is 7 bytes, "say local"
    // with its newline is 10.
    std::unique_ptr<OMIStream> a(locateScript("a.mps"));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->getLength(), 7);
    EXPECT_TRUE(usingCD());
    // b.mps is not on the CD, so the search falls back to the current folder, and that fallback
    // also switches the CD off for later scripts.
    std::unique_ptr<OMIStream> b(locateScript("b.mps"));
    ASSERT_TRUE(b);
    EXPECT_FALSE(usingCD());
    // From now on the current folder's.
    a.reset(locateScript("a.mps"));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->getLength(), 10);
}

// The pre-assessment's build ends at once when no open resource file holds
// a resource: exit code -1, no dialog.
TEST(ResourceFileTest, AMissingResourceEndsTheProgram)
{
    // The exit happens in a child process, so the test program survives it. An exit status keeps
    // only the low eight bits, which turns -1 into 255; the empty pattern accepts whatever is
    // printed.
    EXPECT_EXIT(OMResFile::openResource(5, "ASEQ", -1), testing::ExitedWithCode(255), "");
}

} // namespace
