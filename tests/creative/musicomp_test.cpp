// The music composer's screen on the demo's Musicomp file, in-process on
// the virtual clock: the screen of each range (keys where their frames put
// them, the symbol buttons, the first tune and instrument), a melody edited
// with the mouse and a letter key and played before and after, refused
// drops, and Escape back to the clubhouse.
#include "Creative/musicomp/musicompactivity.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "Creative/resourcefiles.h"
#include "Creative/studioanimations.h"
#include "Creative/studiousers.h"
#include "host/audio/null/nullwavedevice.h"
#include "omqtmusic.h"
#include "omsearch.h"
#include "tests/creative/studiostage.h"
#include "tests/support/child_status.h"

namespace {

using creativetest::EventLog;

// The pitches of the notes that started (velocity 127), in order.
std::vector<int32_t> started(const EventLog& log)
{
    std::vector<int32_t> out;
    for (const std::string& line : log.lines("note")) {
        std::istringstream in(line);
        std::string kind;
        int32_t pitch = 0, velocity = 0;
        if (in >> kind >> pitch >> velocity && velocity > 0)
            out.push_back(pitch);
    }
    return out;
}

std::string joined(const std::vector<int32_t>& v, size_t from = 0, size_t count = 1000)
{
    std::string out;
    for (size_t i = from; i < v.size() && i < from + count; ++i)
        out += (out.empty() ? "" : " ") + std::to_string(v[i]);
    return out;
}

class MusicompScreen : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        demo_ = new hosttest::TempFolder;
        const std::string command = "ASAN_OPTIONS=detect_leaks=0 '" + std::string(QV_BINARY_DIR) + "/tools/mkdemo' '" +
                                    QV_SOURCE_DIR + "/demo' '" + (*demo_ / "demo") + "' --players ann >/dev/null 2>'" +
                                    (*demo_ / "mkdemo.txt") + "'";
        ASSERT_EQ(testsupport::runCommand(command), 0) << hosttest::readText(*demo_ / "mkdemo.txt");
    }
    static void TearDownTestSuite()
    {
        delete demo_;
        demo_ = nullptr;
    }

    // The composer made on the stage's first pass with these products.
    void enter(creativetest::StudioStage& stage, int32_t p0, int32_t p1, int32_t p2, int32_t p3)
    {
        productFlags[0] = p0;
        productFlags[1] = p1;
        productFlags[2] = p2;
        productFlags[3] = p3;
        OMSearchPath::clear();
        OMSearchPath::addDirectory(creativetest::windowsPath(*demo_ / "demo/e/data").c_str(), false);
        openResourceFile("CMSpeech");
        activityFactories[3] = &MusicompActivity::make;
        switchActivity(3);
        stage.run(2);
        composer_ = dynamic_cast<MusicompActivity*>(currentActivity);
    }
    // Sounds end on the null device's time, whatever the machine has.
    void SetUp() override { previousDevice_ = host::useWaveOutDevice(std::make_unique<host::NullWaveOutDevice>()); }
    void TearDown() override
    {
        switchActivity(-1);
        host::useWaveOutDevice(std::move(previousDevice_));
        closeResourceFile("CMSpeech");
        OMSearchPath::clear();
        for (int32_t& flag : productFlags)
            flag = 0;
    }

    static hosttest::TempFolder* demo_;
    EventLog log_;
    MusicompActivity* composer_ = nullptr;
    std::unique_ptr<host::WaveOutDevice> previousDevice_;
};

hosttest::TempFolder* MusicompScreen::demo_ = nullptr;

TEST_F(MusicompScreen, EachRangeBuildsItsKeyboardFirstTuneAndInstrument)
{
    struct Case {
        const char* name;
        int32_t flags[4];
        size_t keys;
        int32_t keyStep;
        int32_t tune;
        int32_t instrument;
        size_t otherRests;
    };
    const Case cases[] = {
        {"treble", {1, 0, 0, 0}, 20, 24, 0, 0, 0},
        {"grand with the first product", {1, 1, 0, 1}, 39, 12, 0, 0, 4},
        {"grand alone", {1, 0, 0, 1}, 39, 12, 7, 7, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        creativetest::StudioStage stage;
        enter(stage, c.flags[0], c.flags[1], c.flags[2], c.flags[3]);
        ASSERT_TRUE(composer_);
        EXPECT_EQ(composer_->melody().grand(), c.flags[3] != 0);
        EXPECT_EQ(composer_->melody().tune(), c.tune);
        EXPECT_EQ(composer_->instrumentIndex(), c.instrument);
        EXPECT_EQ(composer_->melody().otherPlaced().size(), c.otherRests);
        EXPECT_EQ(composer_->staffArea(), OMRect(40, 190, 500, 330));
        ASSERT_EQ(composer_->keys().size(), c.keys);
        for (size_t i = 0; i < c.keys; ++i) {
            EXPECT_EQ(composer_->keys()[i]->getBounds().left(), 80 + c.keyStep * int32_t(i));
            EXPECT_TRUE(composer_->keys()[i]->isVisible());
        }
        ASSERT_EQ(composer_->symbolButtons().size(), 6u);
        EXPECT_EQ(composer_->symbolButtons()[4]->getBounds().left(), 562);
        EXPECT_EQ(composer_->symbolButtons()[4]->getBounds().top(), 108);
        // Every symbol of the tune has its picture, where its place says.
        for (const PlacedSymbol& item : composer_->melody().placed()) {
            StudioAnimation* picture = composer_->placedPicture(item.id);
            ASSERT_TRUE(picture) << item.slot;
            EXPECT_TRUE(picture->isVisible());
            if (item.duration > 0 && !item.place.leftEdge) {
                EXPECT_EQ(picture->getBounds().bottom(), item.place.y) << item.slot;
                EXPECT_NEAR(picture->getBounds().left() + picture->getBounds().width() / 2, item.place.x, 1);
            }
        }
        switchActivity(-1);
    }
}

TEST_F(MusicompScreen, AMelodyEditedWithTheMouseAndALetterPlaysChanged)
{
    // Play; a half note to beat 4 of bar 1 (it starts on beat 3); a quarter
    // rest onto slot 8 and "D" on it; a refused drop below the treble
    // staff; play again.
    creativetest::StudioStage stage(
        "at 300 move 560 220\nat 350 click\n"
        "at 11000 move 576 91\nat 11050 click\nat 11200 move 148 237\nat 11300 click\n"
        "at 11600 move 546 123\nat 11650 click\nat 11800 move 280 226\nat 11900 click\n"
        "at 12200 key D\n"
        "at 12600 move 546 91\nat 12650 click\nat 12800 move 200 265\nat 12900 click\n"
        "at 13200 move 560 220\nat 13250 click\n");
    enter(stage, 1, 0, 0, 0);
    ASSERT_TRUE(composer_);
    stage.runUntil(24000);
    const Melody& m = composer_->melody();
    EXPECT_EQ(m.slot(2).duration, 2);
    EXPECT_EQ(m.slot(2).pitch, 67);
    EXPECT_EQ(m.slot(3).duration, 0);
    EXPECT_EQ(m.slot(8).duration, 1);
    EXPECT_EQ(m.slot(8).pitch, 62);
    EXPECT_EQ(m.slot(8).symbol, 21200);
    EXPECT_FALSE(m.holding());
    EXPECT_FALSE(composer_->player().playing());

    const std::vector<int32_t> notes = started(log_);
    ASSERT_EQ(notes.size(), 16u + 3 + 15);
    EXPECT_EQ(joined(notes, 0, 16), "64 62 60 60 64 62 60 60 67 67 62 65 64 62 60 60");
    // The half note sounds over G and as it lands, the letter's note as it
    // is typed.
    EXPECT_EQ(joined(notes, 16, 3), "67 67 62");
    EXPECT_EQ(joined(notes, notes.size() - 15), "64 62 67 64 62 60 60 62 67 62 65 64 62 60 60");
    EXPECT_EQ(log_.lines("note-channel").front(), "note-channel 1");

    // The half note's picture stands on slot 2 with its foot under G.
    const PlacedSymbol* half = nullptr;
    for (const PlacedSymbol& item : m.placed())
        if (item.slot == 2)
            half = &item;
    ASSERT_TRUE(half);
    StudioAnimation* picture = composer_->placedPicture(half->id);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->getBounds().bottom(), 242);
    EXPECT_NEAR(picture->getBounds().left() + picture->getBounds().width() / 2, slotCentreX(2), 1);
}

TEST_F(MusicompScreen, EscapeAndTheDoorLeaveForTheClubhouse)
{
    for (const char* timeline : {"at 500 key Esc\n", "at 500 move 580 440\nat 550 click\n"}) {
        SCOPED_TRACE(timeline);
        creativetest::StudioStage stage(timeline);
        enter(stage, 1, 1, 1, 1);
        ASSERT_TRUE(composer_);
        stage.runUntil(6000);
        EXPECT_EQ(getActivityIndex(), 0);
        EXPECT_EQ(currentActivity, nullptr);
        const std::vector<std::string> switches = log_.lines("activity");
        ASSERT_FALSE(switches.empty());
        EXPECT_EQ(switches.back(), "activity 0 none");
    }
}

} // namespace
