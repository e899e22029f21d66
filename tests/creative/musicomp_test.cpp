// The music composer's screen on the demo's Musicomp file, in-process on
// the virtual clock: the screen of each range (keys where their frames put
// them, the symbol buttons, the first tune and instrument), a melody edited
// with the mouse and a letter key and played before and after, refused
// drops, and Escape back to the clubhouse; and the program's edit walk on
// the demo install with every sibling product (the grand staff, tune 0
// first), in by the clubhouse's composer door and out by its own.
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
#include "host/ui/png_file.h"
#include "omqtmusic.h"
#include "omsearch.h"
#include "tests/creative/studiostage.h"
#include "tests/creative/creativeprogram.h"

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

// One generated demo for the suite (the program's runs copy it, the
// in-process tests read its files).
class Musicomp : public creativetest::CreativeProgram {
protected:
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
    void SetUp() override
    {
        CreativeProgram::SetUp();
        previousDevice_ = host::useWaveOutDevice(std::make_unique<host::NullWaveOutDevice>());
    }
    void TearDown() override
    {
        switchActivity(-1);
        host::useWaveOutDevice(std::move(previousDevice_));
        closeResourceFile("CMSpeech");
        OMSearchPath::clear();
        for (int32_t& flag : productFlags)
            flag = 0;
    }

    // The pitches of the notes that started, in order.
    static std::string startedInLog(const std::string& log)
    {
        std::string out;
        for (const std::string& line : hosttest::splitLines(log)) {
            std::istringstream in(line);
            long long time = 0;
            std::string kind;
            int pitch = 0, velocity = 0;
            if (in >> time >> kind >> pitch >> velocity && kind == "note" && velocity > 0)
                out += (out.empty() ? "" : " ") + std::to_string(pitch);
        }
        return out;
    }
    // How many pixels of the staff's rectangle two captures differ in.
    size_t staffChanges(const std::string& a, const std::string& b) const
    {
        const auto first = host::readPngFile(capture(a), host::PngKind::Rgb);
        const auto second = host::readPngFile(capture(b), host::PngKind::Rgb);
        if (!first || !second)
            return 0;
        size_t changed = 0;
        for (int32_t y = 190; y < 330; ++y)
            for (int32_t x = 40; x < 500; ++x) {
                const size_t at = size_t(y * first->width + x) * 3;
                changed += first->bytes[at] != second->bytes[at] || first->bytes[at + 1] != second->bytes[at + 1];
            }
        return changed;
    }

    EventLog log_;
    MusicompActivity* composer_ = nullptr;
    std::unique_ptr<host::WaveOutDevice> previousDevice_;
};

TEST_F(Musicomp, EachRangeBuildsItsKeyboardFirstTuneAndInstrument)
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

TEST_F(Musicomp, AMelodyEditedWithTheMouseAndALetterPlaysChanged)
{
    // A drag along the keys from C to D gives slot 0 each pitch in turn;
    // play; a half note to beat 4 of bar 1 (it starts on beat 3); a quarter
    // rest onto slot 8 and "D" on it; a refused drop below the treble
    // staff; a half note taken and put away by a key that is no letter;
    // play again.
    creativetest::StudioStage stage(
        "at 100 move 90 420\nat 150 press\nat 200 move 140 420\nat 250 release\n"
        "at 300 move 560 220\nat 350 click\n"
        "at 11000 move 576 91\nat 11050 click\nat 11200 move 148 237\nat 11300 click\n"
        "at 11600 move 546 123\nat 11650 click\nat 11800 move 280 226\nat 11900 click\n"
        "at 12200 key D\n"
        "at 12600 move 546 91\nat 12650 click\nat 12800 move 200 265\nat 12900 click\n"
        "at 13000 move 576 91\nat 13050 click\nat 13100 key 1\n"
        "at 13200 move 560 220\nat 13250 click\n"
        "at 24000 key Esc\n");
    studioUserFile = new StudioUserFile(creativetest::windowsPath(folder_ / "user.dat").c_str());
    enter(stage, 1, 0, 0, 0);
    ASSERT_TRUE(composer_);
    stage.runUntil(23900);
    // Played, dragged a symbol, typed a letter.
    const uint8_t* features = studioUserFile->record.composerFeatures;
    EXPECT_EQ(std::string(features, features + 7), std::string("\1\0\1\0\0\1\0", 7));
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
    ASSERT_EQ(notes.size(), 2u + 16 + 3 + 15);
    EXPECT_EQ(joined(notes, 0, 2), "60 62");
    EXPECT_EQ(joined(notes, 2, 16), "62 62 60 60 64 62 60 60 67 67 62 65 64 62 60 60");
    // The half note sounds over G and as it lands, the letter's note as it
    // is typed.
    EXPECT_EQ(joined(notes, 18, 3), "67 67 62");
    EXPECT_EQ(joined(notes, notes.size() - 15), "62 62 67 64 62 60 60 62 67 62 65 64 62 60 60");
    EXPECT_EQ(log_.lines("note-channel").front(), "note-channel 1");

    // The rest given a pitch shows the quarter note's picture (34 pixels
    // high in the demo, the rest 22).
    for (const PlacedSymbol& item : m.placed())
        if (item.slot == 8) {
            ASSERT_TRUE(composer_->placedPicture(item.id));
            EXPECT_EQ(composer_->placedPicture(item.id)->getBounds().height(), 34);
        }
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

    // Escape leaves for the clubhouse (no hub in this table).
    stage.runUntil(25000);
    EXPECT_EQ(getActivityIndex(), 0);
    EXPECT_EQ(currentActivity, nullptr);
    EXPECT_EQ(log_.lines("activity").back(), "activity 0 none");
}

TEST_F(Musicomp, TheEditWalkPlaysTheTuneChangesItPlaysTheChangeAndReturns)
{
    const std::string timeline = hosttest::readText(root_ + "/timelines/Creative/composer-edit.txt");
    const creativetest::ProgramRun r = run(timeline, "--host-registry='" + root_ + "/registry-all.txt'");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t in = r.log.find(" activity 3\n");
    ASSERT_NE(in, std::string::npos) << r.log;
    EXPECT_NE(r.log.find(" activity 0\n", in), std::string::npos) << "back at the clubhouse";
    EXPECT_TRUE(has(r.log, " note-channel 1\n")) << r.log;
    // Tune 0; the half note sounding over G and as it lands on beat 3, "D"
    // on the rest; the changed melody.
    EXPECT_EQ(startedInLog(r.log), "64 62 60 60 64 62 60 60 67 67 62 65 64 62 60 60 "
                              "67 67 62 "
                              "64 62 67 64 62 60 60 62 67 62 65 64 62 60 60");
    EXPECT_GT(staffChanges("composer", "edited"), 100u);
    EXPECT_TRUE(std::filesystem::exists(capture("clubhouse")));
}

} // namespace
