// The clubhouse between activities, in the test program on the demo
// install's CD files: an activity that leaves at once stands in row 1, the
// Calendar door is chosen again and again, and each return to the hub
// keeps the run's selection and repeat count, welcomes the child back with
// the Calendar comment, and the fifth return in a row says the repeat
// script instead.
#include "Creative/clubhouse/clubhouse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Creative/resourcefiles.h"
#include "Creative/studiousers.h"
#include "Creative/talkingcharacter.h"
#include "tests/creative/creativeprogram.h"
#include "tests/creative/studiostage.h"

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

} // namespace
