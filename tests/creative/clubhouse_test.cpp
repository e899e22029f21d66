// The clubhouse in the test program on the demo install's CD files. Between
// activities: an activity that leaves at once stands in row 1, the
// Calendar door is chosen again and again, and each return to the hub
// keeps the run's selection and repeat count, welcomes the child back with
// the Calendar comment, and the fifth return in a row says the repeat
// script instead. A room whose record has more hot spots than the hub keeps
// makes only the first twenty. An end that comes while the hub loads stops
// the load between its steps.
#include "Creative/clubhouse/clubhouse.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Creative/resourcefiles.h"
#include "Creative/studiousers.h"
#include "Creative/studioanimations.h"
#include "Creative/talkingcharacter.h"
#include "host/system/ending.h"
#include "omresdialog.h"
#include "omresfile.h"
#include "omsearch.h"
#include "tests/creative/creativeprogram.h"
#include "tests/creative/studiostage.h"
#include "tools/lib/comb_writer.h"
#include "tools/lib/qvgb_writer.h"

namespace {

using creativetest::EventLog;

int visits = 0;

// Leaves for the hub as soon as it is made.
class LeavingActivity : public StudioActivity {
public:
    LeavingActivity()
    {
        ++visits;
        changeActivity(0);
    }
    void handler(int32_t) override {}
    static StudioActivity* make() { return new LeavingActivity; }
};

class ClubHouseReturns : public creativetest::CreativeProgram {
protected:
    void SetUp() override
    {
        CreativeProgram::SetUp();
        resetClubHouseRun();
        visits = 0;
        nameClipId = 0;
        for (int32_t& flag : productFlags)
            flag = 0;
        productFlags[0] = 1;
        updateProductFlags();
    }
    void TearDown() override
    {
        resetClubHouseRun();
        productFlags[0] = 0;
        updateProductFlags();
    }
};

TEST_F(ClubHouseReturns, EachReturnWelcomesWithTheCommentAndTheFifthInARowSaysTheRepeat)
{
    EventLog log;
    // The Calendar door (its pair is installed) every four seconds.
    std::string timeline;
    for (int i = 0; i < 5; ++i)
        timeline += "at " + std::to_string(1000 + 4000 * i) + " click 340 80\n";
    creativetest::StudioStage stage(timeline);
    setupSearchPath((creativetest::windowsPath(root_ + "/e/data") + "\\").c_str());
    openResourceFile("Cursors");
    openResourceFile("CMSpeech");
    activityFactories[0] = &createClubHouse;
    activityFactories[1] = &LeavingActivity::make;

    std::vector<int32_t> repeats;
    for (int i = 0; i < 5; ++i) {
        if (i == 0)
            switchActivity(0);
        stage.runUntil(uint32_t(4000 * (i + 1)));
        if (i < 4)
            repeats.push_back(clubHouseRun().repeatCount);
        EXPECT_EQ(clubHouseRun().selection, 0);
    }
    stage.runUntil(22000);
    EXPECT_EQ(visits, 5);
    // The count grows with each choice of the same door and starts again
    // once the fifth return has said the repeat script.
    EXPECT_EQ(repeats, (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(clubHouseRun().repeatCount, 0);

    std::vector<int> said;
    for (const std::string& line : log.lines("sound")) {
        const int id = std::stoi(line.substr(6));
        if (id >= 12144 && id <= 12156)
            said.push_back(id);
    }
    EXPECT_EQ(said, (std::vector<int>{12144, 12153, 12145, 12154, 12146, 12155, 12147, 12156, 12144, 12149}));

    switchActivity(-1);
    closeResourceFile("CMSpeech");
    closeResourceFile("Cursors");
}

// A room of toy 12110 alone and 25 hot spots forwarding to it, 20 pixels
// apart along y = 100.
std::vector<tools::ContainerResource> crowdedRoom()
{
    tools::CombDescription d;
    d.sceneID = 12000;
    d.objects.push_back({12110, 600, 400, 610, 410, {}});
    for (int16_t i = 0; i < 25; ++i)
        d.objects.push_back({-12110, int16_t(20 * i), 100, int16_t(20 * i + 15), 115, {}});
    std::vector<uint8_t> comb;
    std::string error;
    EXPECT_TRUE(tools::writeComb(d, comb, error)) << error;
    const std::vector<uint8_t> figure = creativetest::aseq({{0, 0, -4}, {0, 0, 0}, {0, 0, 1}, {0, 0, -4}, {0, 0, 1}}, {50, 60}, 20, 20);
    tools::Palette grey;
    for (size_t i = 0; i < grey.size(); ++i)
        grey[i] = {uint8_t(i), uint8_t(i), uint8_t(i)};
    return {{"COMB", 12000, "", comb},
            {"QVGB", 12000, "", tools::writeQvgb(grey)},
            {"ASEQ", 12000, "", creativetest::aseq({{0, 0, 0}}, {30}, 640, 480)},
            {"ASEQ", 12110, "", creativetest::aseq({{0, 0, -4}, {0, 0, 0}, {0, 0, -4}, {0, 0, 0}}, {40}, 10, 10)},
            // The guide's figures, which the hub always makes.
            {"ASEQ", 12099, "", figure},
            {"ASEQ", 12100, "", figure},
            {"ASEQ", 12101, "", figure},
            {"ASEQ", 12102, "", figure}};
}

TEST_F(ClubHouseReturns, HotSpotsBeyondTheTwentiethAreLeftOut)
{
    EventLog log;
    // The first and the last hot spot, then the 20th and the 21st.
    creativetest::StudioStage stage("at 1000 click 5 105\nat 1500 click 485 105\nat 2000 click 385 105\n"
                                    "at 2500 click 405 105\n");
    // The crowded room's file comes first on the search path, the other
    // clubhouse files from the demo.
    hosttest::TempFolder room;
    creativetest::writeContainer(room / "ClubHouse.rsc", crowdedRoom());
    setupSearchPath((creativetest::windowsPath(room.path()) + "\\").c_str());
    OMSearchPath::addDirectory((creativetest::windowsPath(root_ + "/e/data") + "\\").c_str(), true);
    openResourceFile("Cursors");
    openResourceFile("CMSpeech");
    activityFactories[0] = &createClubHouse;
    switchActivity(0);
    stage.runUntil(3000);
    auto* hub = dynamic_cast<ClubHouseActivity*>(currentActivity);
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(hub->getHotSpotCount(), ClubHouseActivity::kMostHotSpots);
    // Each press on a kept hot spot plays the toy's sound once.
    int toy = 0;
    for (const std::string& line : log.lines("sound"))
        toy += line == "sound 12004" ? 1 : 0;
    EXPECT_EQ(toy, 2);

    switchActivity(-1);
    closeResourceFile("CMSpeech");
    closeResourceFile("Cursors");
}

// Where the end comes in: in the CD dialog of a hub's file the test has
// taken away, which it puts back before the dialog's Retry. The end makes
// that Retry no answer: the file stays closed.
std::string gMissingFile;
int32_t endInTheDialog(int32_t)
{
    host::setEndingOnSignal(true);
    std::error_code ec;
    std::filesystem::rename(gMissingFile + ".away", gMissingFile, ec);
    EXPECT_FALSE(ec) << "a dialog for a file that is there";
    return kDialogAnswerRetry;
}

int32_t openCount(const std::string& name)
{
    const OMResFile* file = OMResFile::find((name + ".rsc").c_str());
    return file ? file->getOpenCount() : 0;
}

// An end under way (a logout) stops the hub's load at its next step: the
// hub never runs, and its teardown closes the files it opened and no more,
// keeping what others hold: the program's own opens of the same files and
// its own animations.
TEST_F(ClubHouseReturns, AnEndDuringTheLoadStopsItAndTheTeardownUndoesOnlyWhatWasBuilt)
{
    const std::vector<std::string> hubFiles = {"ClubHouse", "CHSfx", "CHSpeech", "ANames",
                                               "CHTUNZ",    "PickOpts", "qv2000"};
    const struct {
        const char* name;
        // The file whose dialog the end comes in; none: the end came before.
        const char* endsAt;
        size_t filesOpened;
    } rows[] = {
        {"before the load", nullptr, 0},
        {"in the first file's dialog", "ClubHouse", 0},
        {"in a later file's dialog", "CHTUNZ", 4},
    };
    const OMResourceDialogHook before = setResourceDialogHook(&endInTheDialog);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EventLog log;
        creativetest::StudioStage stage;
        const std::string cd = root_ + "/e/data";
        setupSearchPath((creativetest::windowsPath(cd) + "\\").c_str());
        // What the program holds itself: its cursors and speech, one of the
        // hub's files, and an animation of its own from it.
        openResourceFile("Cursors");
        openResourceFile("CMSpeech");
        openResourceFile("qv2000");
        openResourceFile("ClubHouse");
        ASSERT_NE(createAnimation(ClubHouseActivity::kGuideBody, 0), nullptr);
        std::map<std::string, int32_t> held;
        for (const std::string& file : hubFiles)
            held[file] = openCount(file);

        gMissingFile.clear();
        if (row.endsAt) {
            gMissingFile = cd + "/" + row.endsAt + ".rsc";
            std::filesystem::rename(gMissingFile, gMissingFile + ".away");
        } else {
            host::setEndingOnSignal(true);
        }
        activityFactories[0] = &createClubHouse;
        switchActivity(0);
        stage.runUntil(3000);
        auto* hub = dynamic_cast<ClubHouseActivity*>(currentActivity);
        ASSERT_NE(hub, nullptr);
        EXPECT_TRUE(host::endingUnderway());
        for (size_t i = 0; i < hubFiles.size(); ++i)
            EXPECT_EQ(openCount(hubFiles[i]), held[hubFiles[i]] + (i < row.filesOpened ? 1 : 0)) << hubFiles[i];
        // Neither the room nor the guide was made, and the hub never ran.
        EXPECT_EQ(hub->getGuide(), nullptr);
        EXPECT_TRUE(log.lines("pointer").empty());
        EXPECT_TRUE(log.lines("sound").empty());

        switchActivity(-1);
        for (const std::string& file : hubFiles)
            EXPECT_EQ(openCount(file), held[file]) << file;
        EXPECT_NE(getAnimation(ClubHouseActivity::kGuideBody, 0), nullptr);
        host::setEndingOnSignal(false);
        removeAnimation(ClubHouseActivity::kGuideBody, 0);
        closeResourceFile("ClubHouse");
        closeResourceFile("qv2000");
        closeResourceFile("CMSpeech");
        closeResourceFile("Cursors");
    }
    setResourceDialogHook(before);
}

} // namespace
