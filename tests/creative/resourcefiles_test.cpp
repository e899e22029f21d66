// Resource files by base name over a temporary install and CD: the order of
// the search folders, ".rsc" before ".dll", opens counted, the cached-file
// service, and dialog 4011 until the file is there.
#include "Creative/resourcefiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Creative/studiocursors.h"
#include "omcachedfile.h"
#include "omdll16.h"
#include "omistream.h"
#include "omresdialog.h"
#include "omresfile.h"
#include "omsearch.h"
#include "tests/creative/creativetest.h"

namespace {

namespace fs = std::filesystem;
using creativetest::windowsPath;

// A container whose WAVE 1 holds the text `marker`.
std::vector<tools::ContainerResource> marked(const std::string& marker)
{
    return {{"WAVE", 1, "", std::vector<uint8_t>(marker.begin(), marker.end())}};
}

std::string contents(OMIStream* stream)
{
    std::unique_ptr<OMIStream> owned(stream);
    if (!owned || owned->deliver() <= 0)
        return "<none>";
    std::string text(owned->getData(), owned->getData() + owned->getLength());
    // Resources are stored in whole units of the container's alignment.
    text.erase(text.find_last_not_of('\0') + 1);
    return text;
}

struct DialogScript {
    int shown = 0;
    std::vector<int32_t> answers;
    void (*beforeAnswer)() = nullptr;
};
DialogScript gScript;

int32_t scriptedDialog(int32_t dialog)
{
    EXPECT_EQ(dialog, kDialogCDUnreadable);
    const size_t turn = size_t(gScript.shown++);
    if (gScript.beforeAnswer)
        gScript.beforeAnswer();
    return turn < gScript.answers.size() ? gScript.answers[turn] : kDialogAnswerExit;
}

// T/install is the current folder, T/cd/data\ the CD data path.
class ResourceFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(install_);
        previous_ = fs::current_path();
        fs::current_path(install_);
        gScript = {};
        previousHook_ = setResourceDialogHook(&scriptedDialog);
        setupSearchPath((windowsPath(cd_) + "\\").c_str());
    }
    void TearDown() override
    {
        for (int guard = 0; guard < 100 && !OMResFile::openFiles().empty(); ++guard)
            OMResFile::close(OMResFile::openFiles().front()->getFileName(), true);
        OMIStreamDLL16::closeAllFiles();
        setResourceDialogHook(previousHook_);
        OMSearchPath::clear();
        fs::current_path(previous_);
        systemCursorHidden = true;
    }

    // Writes the container under T (a path below it, "/" separated).
    void put(const std::string& below, const std::string& marker)
    {
        creativetest::writeContainer(folder_ / below, marked(marker));
    }

    hosttest::TempFolder folder_;
    const std::string install_ = folder_ / "install";
    const std::string cd_ = folder_ / "cd/data";
    fs::path previous_;
    OMResourceDialogHook previousHook_ = nullptr;
};

TEST_F(ResourceFilesTest, FoldersAreSearchedInOrderAndTheCDComesLast)
{
    // Each folder in search order: the file there and in every later one
    // is found in it.
    const std::vector<std::string> folders = {
        "install/",          "install/sounds/",    "install/data/", "install/data/sounds/",
        "data/",             "data/sounds/",       "install/smk/",  "install/smk/sounds/",
        "smk/",              "smk/sounds/",        "cd/data/sounds/", "cd/data/",
    };
    for (size_t first = 0; first < folders.size(); ++first) {
        SCOPED_TRACE(folders[first]);
        for (size_t i = first; i < folders.size(); ++i)
            put(folders[i] + "Order" + std::to_string(first) + ".rsc", folders[i]);
        // The CD folder's names were read when it was added.
        setupSearchPath((windowsPath(cd_) + "\\").c_str());
        const std::string name = "Order" + std::to_string(first);
        ASSERT_EQ(resourceFileName(name.c_str()), name + ".rsc");
        openResourceFile(name.c_str());
        EXPECT_EQ(contents(OMResFile::openResource(1, "WAVE", -1)), folders[first]);
        closeResourceFile(name.c_str());
        EXPECT_EQ(OMResFile::find((name + ".rsc").c_str()), nullptr);
    }
    EXPECT_EQ(gScript.shown, 0);
}

TEST_F(ResourceFilesTest, RscWinsOverDllAndOpensAreCounted)
{
    put("install/ClubHouse.dll", "dll here");
    put("data/ClubHouse.rsc", "rsc further on");
    put("install/Other.dll", "only a dll");
    EXPECT_EQ(resourceFileName("ClubHouse"), "ClubHouse.rsc");
    EXPECT_EQ(resourceFileName("Other"), "Other.dll");
    EXPECT_EQ(resourceFileName("Missing"), "");

    openResourceFile("ClubHouse");
    openResourceFile("clubhouse");
    OMResFile* file = OMResFile::find("ClubHouse.rsc");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->getOpenCount(), 2);
    EXPECT_EQ(contents(OMResFile::openResource(1, "WAVE", -1)), "rsc further on");
    const int32_t uses = OMIStreamDLL16::fileUseCount("ClubHouse.rsc");
    closeResourceFile("ClubHouse");
    ASSERT_EQ(OMResFile::find("ClubHouse.rsc"), file) << "one open is left";
    EXPECT_EQ(OMIStreamDLL16::fileUseCount("ClubHouse.rsc"), uses - 1);
    closeResourceFile("ClubHouse");
    EXPECT_EQ(OMResFile::find("ClubHouse.rsc"), nullptr);
    EXPECT_EQ(OMIStreamDLL16::fileUseCount("ClubHouse.rsc"), 0);

    openResourceFile("Other");
    EXPECT_EQ(contents(OMResFile::openResource(1, "WAVE", -1)), "only a dll");
    closeResourceFile("Other");
}

TEST_F(ResourceFilesTest, TheCachedServiceHoldsTheFileInMemory)
{
    put("cd/data/Cursors.rsc", "cached");
    setupSearchPath((windowsPath(cd_) + "\\").c_str());
    openCachedResourceFile("Cursors");
    ASSERT_NE(OMCachedFile::find("Cursors.rsc"), nullptr);
    EXPECT_EQ(OMIStreamDLL16::fileUseCount("Cursors.rsc"), 0);
    // Gone from the disc, still read from memory.
    fs::remove(cd_ + "/Cursors.rsc");
    EXPECT_EQ(contents(OMResFile::openResource(1, "WAVE", -1)), "cached");
    closeCachedResourceFile("Cursors");
    EXPECT_EQ(OMCachedFile::find("Cursors.rsc"), nullptr);
    EXPECT_EQ(OMResFile::find("Cursors.rsc"), nullptr);
}

TEST_F(ResourceFilesTest, AMissingFileAsksForTheCDUntilRetryFindsIt)
{
    gScript.answers = {kDialogAnswerRetry, kDialogAnswerRetry};
    gScript.beforeAnswer = [] {
        // The disc arrives while the second dialog is up.
        if (gScript.shown == 2)
            creativetest::writeContainer(fs::current_path().string() + "/Late.rsc", marked("late"));
    };
    openResourceFile("Late");
    EXPECT_EQ(gScript.shown, 2);
    EXPECT_FALSE(systemCursorHidden) << "the dialog shows the system cursor";
    EXPECT_EQ(contents(OMResFile::openResource(1, "WAVE", -1)), "late");
    closeResourceFile("Late");
}

TEST_F(ResourceFilesTest, ExitAtDialog4011EndsTheProgramWith255)
{
    EXPECT_EXIT(
        {
            gScript.answers = {kDialogAnswerRetry};
            openResourceFile("Never");
            std::exit(0);
        },
        testing::ExitedWithCode(255), "");
}

} // namespace
