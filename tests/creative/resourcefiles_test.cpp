// Resource files by base name over a temporary install and CD: the order of
// the search folders, ".rsc" before ".dll", opens counted, the cached-file
// service, and dialog 4011 until the file is there. A set of files an owner
// opens stops at a file an end kept closed and closes only what it opened,
// as each activity and the picture-options panel do on the demo install.
#include "Creative/resourcefiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Creative/calendar/calendar.h"
#include "Creative/freeform/freeform.h"
#include "Creative/musicomp/musicompactivity.h"
#include "Creative/pickopts/pictureoptions.h"
#include "Creative/rhythm/rhythmactivity.h"
#include "Creative/studiocursors.h"
#include "Creative/studiousers.h"
#include "host/audio/null/nullwavedevice.h"
#include "host/system/ending.h"
#include "omcachedfile.h"
#include "omdll16.h"
#include "omistream.h"
#include "omresdialog.h"
#include "omresfile.h"
#include "omsearch.h"
#include "tests/creative/creativeprogram.h"
#include "tests/creative/creativetest.h"
#include "tests/creative/studiostage.h"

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

int32_t openCount(const std::string& fileName)
{
    const OMResFile* file = OMResFile::find(fileName.c_str());
    return file ? file->getOpenCount() : 0;
}

TEST_F(ResourceFilesTest, ASetStopsAtAFileAnEndKeptClosedAndClosesOnlyWhatItOpened)
{
    put("install/First.rsc", "first");
    put("install/Third.rsc", "third");
    put("cd/data/Cached.rsc", "cached");
    setupSearchPath((windowsPath(cd_) + "\\").c_str());
    // Another owner holds the second and third files.
    put("install/Second.rsc", "second");
    openResourceFile("Second");
    openResourceFile("Third");
    fs::rename(install_ + "/Second.rsc", install_ + "/Second.away");
    // The end comes while the second file's dialog is up, and the disc
    // with it.
    gScript.answers = {kDialogAnswerRetry};
    gScript.beforeAnswer = [] {
        host::setEndingOnSignal(true);
        fs::rename("Second.away", "Second.rsc");
    };
    {
        ResourceFileSet set;
        EXPECT_TRUE(set.openCached("Cached"));
        EXPECT_TRUE(set.open("First"));
        EXPECT_FALSE(set.open("Second"));
        EXPECT_EQ(gScript.shown, 1);
        EXPECT_FALSE(set.open("Third")) << "nothing after the file the end kept closed";
        EXPECT_EQ(set.count(), 2);
        EXPECT_NE(OMCachedFile::find("Cached.rsc"), nullptr);
        EXPECT_EQ(openCount("First.rsc"), 1);
        EXPECT_EQ(openCount("Second.rsc"), 1);
        EXPECT_EQ(openCount("Third.rsc"), 1);
        host::setEndingOnSignal(false);
    }
    EXPECT_EQ(OMCachedFile::find("Cached.rsc"), nullptr);
    EXPECT_EQ(OMResFile::find("Cached.rsc"), nullptr);
    EXPECT_EQ(openCount("First.rsc"), 0);
    EXPECT_EQ(openCount("Second.rsc"), 1) << "the other owner's";
    EXPECT_EQ(openCount("Third.rsc"), 1) << "the other owner's";
    closeResourceFile("Third");
    closeResourceFile("Second");
}

// Between the open and the close the search would find another file: a
// ".rsc" made readable after its ".dll" opened, the disc swapped for one
// whose file is elsewhere. The set closes the file it opened, through the
// service it opened it with, and leaves the other alone.
TEST_F(ResourceFilesTest, ASetClosesTheFileItOpenedWhateverTheSearchFindsAtTheClose)
{
    struct Case {
        const char* name;
        bool cached;
        const char* openedAs;
        std::function<void()> between;
    };
    const Case cases[] = {
        {"a .rsc made readable after the .dll", false, "Late.dll",
         [this] { put("install/Late.rsc", "rsc now"); }},
        {"the disc swapped, the file now in the install", false, "Late.rsc",
         [this] {
             fs::remove(cd_ + "/Late.rsc");
             put("install/Late.dll", "another disc's");
         }},
        {"a cached file, a .rsc made readable after the .dll", true, "Late.dll",
         [this] { put("install/Late.rsc", "rsc now"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& folder : {install_, cd_})
            for (const char* file : {"/Late.rsc", "/Late.dll"})
                fs::remove(folder + file);
        if (std::string(c.openedAs) == "Late.dll")
            put("install/Late.dll", "dll");
        else
            put("cd/data/Late.rsc", "disc");
        setupSearchPath((windowsPath(cd_) + "\\").c_str());
        {
            ResourceFileSet set;
            ASSERT_TRUE(c.cached ? set.openCached("Late") : set.open("Late"));
            ASSERT_EQ(openCount(c.openedAs), 1);
            c.between();
            setupSearchPath((windowsPath(cd_) + "\\").c_str());
            ASSERT_NE(resourceFileName("Late"), c.openedAs) << "the search finds another file now";
        }
        EXPECT_EQ(OMResFile::find(c.openedAs), nullptr) << "closed";
        EXPECT_EQ(OMCachedFile::find(c.openedAs), nullptr);
        EXPECT_EQ(OMIStreamDLL16::fileUseCount(c.openedAs), 0);
        EXPECT_TRUE(OMResFile::openFiles().empty()) << "nothing else closed or left";
    }
    EXPECT_EQ(gScript.shown, 0);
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

// The demo install's activities and the picture-options panel, each built
// while an end comes in the dialog for its second file: it opened its first
// file only, and its teardown closes that one and leaves the opens the
// program holds itself (its speech, a file shared with the hub, and the
// activity's own first two files).
class ActivityFiles : public creativetest::CreativeProgram {
protected:
    void SetUp() override
    {
        CreativeProgram::SetUp();
        previousDevice_ = host::useWaveOutDevice(std::make_unique<host::NullWaveOutDevice>());
        productFlags[0] = 1;
        updateProductFlags();
    }
    void TearDown() override
    {
        host::setEndingOnSignal(false);
        host::useWaveOutDevice(std::move(previousDevice_));
        OMSearchPath::clear();
        for (int32_t& flag : productFlags)
            flag = 0;
        updateProductFlags();
    }
    std::unique_ptr<host::WaveOutDevice> previousDevice_;
};

std::string gAwayFile;
int32_t endInTheDialog(int32_t)
{
    host::setEndingOnSignal(true);
    std::error_code ec;
    fs::rename(gAwayFile + ".away", gAwayFile, ec);
    EXPECT_FALSE(ec) << gAwayFile;
    return kDialogAnswerRetry;
}

TEST_F(ActivityFiles, AnActivityStoppedByAnEndClosesOnlyWhatItOpened)
{
    const struct {
        const char* name;
        int32_t activity;
        std::vector<std::string> files;
    } rows[] = {
        {"the calendar", 1, {"CALENDAR", "CASFX", "CASPEECH", "scenes", "qv2000", "CAKezSpeech", "CHTUNZ"}},
        {"free painting", 2, {"Freeform", "ffSFX", "ffSpeech", "scenes", "qv2000", "CHTUNZ"}},
        {"the composer", 3, {"Musicomp", "MMSpeech", "qv2000"}},
        {"the rhythm activity", 4, {"Rhythm", "RTSPEECH", "qv2000"}},
        {"the picture-options panel", -1, {"PickOpts", "picksfx"}},
    };
    const OMResourceDialogHook before = setResourceDialogHook(&endInTheDialog);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        creativetest::StudioStage stage;
        activityFactories[1] = &createCalendar;
        activityFactories[2] = &createFreeform;
        activityFactories[3] = &MusicompActivity::make;
        activityFactories[4] = &RhythmActivity::make;
        const std::string cd = root_ + "/e/data";
        setupSearchPath((creativetest::windowsPath(cd) + "\\").c_str());
        const std::vector<std::string> held = {"CMSpeech", "qv2000", row.files[0], row.files[1]};
        for (const std::string& file : held)
            openResourceFile(file.c_str());
        std::map<std::string, int32_t> counts;
        for (const std::string& file : row.files)
            counts[file] = openCount(file + ".rsc");

        gAwayFile = cd + "/" + row.files[1] + ".rsc";
        fs::rename(gAwayFile, gAwayFile + ".away");
        if (row.activity >= 0) {
            switchActivity(row.activity);
            stage.run(2);
            ASSERT_NE(currentActivity, nullptr);
        } else {
            showPictureOptionsPanel();
        }
        EXPECT_TRUE(host::endingUnderway());
        for (size_t i = 0; i < row.files.size(); ++i)
            EXPECT_EQ(openCount(row.files[i] + ".rsc"), counts[row.files[i]] + (i == 0 ? 1 : 0)) << row.files[i];

        if (row.activity >= 0)
            switchActivity(-1);
        else
            hidePictureOptionsPanel();
        for (const std::string& file : row.files)
            EXPECT_EQ(openCount(file + ".rsc"), counts[file]) << file;
        host::setEndingOnSignal(false);
        for (auto it = held.rbegin(); it != held.rend(); ++it)
            closeResourceFile(it->c_str());
    }
    setResourceDialogHook(before);
}

} // namespace
