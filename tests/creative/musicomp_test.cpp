// The music composer's screen on the demo's Musicomp file, in-process on
// the virtual clock: the screen of each range (keys where their frames put
// them, the symbol buttons, the first tune and instrument), a melody edited
// with the mouse and a letter key and played before and after, refused
// drops, a note carried when a key or a close comes, and Escape back to
// the clubhouse; the guide's speech by visit, the tempo knob, printing the
// staff with its banner band; and the
// program's walks on the demo install with every sibling product (the
// grand staff, tune 0 first): the edit walk, in by the clubhouse's
// composer door and out by its own, and the controls' walk (tempo,
// instrument and tune panels, play, print, quit).
#include "Creative/musicomp/musicompactivity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "Creative/resourcefiles.h"
#include "Creative/stafftables.h"
#include "Creative/studioanimations.h"
#include "Creative/studiousers.h"
#include "host/audio/null/nullwavedevice.h"
#include "host/print/printer.h"
#include "host/print/recording_printer.h"
#include "host/ui/png_file.h"
#include "omcanvs.h"
#include "omdialog.h"
#include "omistream.h"
#include "omnfnt.h"
#include "omqtmusic.h"
#include "omresfile.h"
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

// The event log's lines of one kind with their times.
struct TimedLine {
    uint32_t time = 0;
    std::string text;
};
std::vector<TimedLine> timed(const EventLog& log, const std::string& kind)
{
    std::vector<TimedLine> out;
    for (const std::string& line : hosttest::splitLines(hosttest::readText(log.path()))) {
        const size_t space = line.find(' ');
        if (space == std::string::npos || line.compare(space + 1, kind.size() + 1, kind + " ") != 0)
            continue;
        out.push_back({uint32_t(std::strtoul(line.c_str(), nullptr, 10)), line.substr(space + 1 + kind.size() + 1)});
    }
    return out;
}

// The clips started, in order.
std::vector<int32_t> clips(const EventLog& log)
{
    std::vector<int32_t> out;
    for (const TimedLine& line : timed(log, "sound"))
        out.push_back(std::atoi(line.text.c_str()));
    return out;
}

// The clips started since a time.
std::vector<int32_t> clipsSince(const EventLog& log, uint32_t time)
{
    std::vector<int32_t> out;
    for (const TimedLine& line : timed(log, "sound"))
        if (line.time >= time)
            out.push_back(std::atoi(line.text.c_str()));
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
        resetMusicompRun();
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

TEST_F(Musicomp, ANoteCarriedWhenAKeyOrACloseComesIsDroppedOrPutBackNeverLost)
{
    // Tune 0's first note (E, slot 0) taken from the staff and carried to
    // slot 6, on G's position or below the treble's lowest one; then a key
    // that is no letter, or a close answered "no" (N). Dropped on G, it
    // takes slot 6 and leaves a rest behind; refused, it is back on slot 0.
    const int32_t e = staffYForPitch(64, 0, 0);
    const int32_t g = staffYForPitch(67, 0, 0);
    struct Case {
        const char* name;
        int32_t y;
        const char* then;
        bool dropped;
    };
    const Case cases[] = {
        {"a key over G", g, "at 1400 key 1\n", true},
        {"a key below the staff", 300, "at 1400 key 1\n", false},
        {"a close over G, answered no", g, "at 1400 close\nat 1800 key N\n", true},
        {"a close below the staff, answered no", 300, "at 1400 close\nat 1800 key N\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        creativetest::StudioStage stage("at 1000 move 70 " + std::to_string(e) + "\nat 1050 click\nat 1200 move 227 " +
                                        std::to_string(c.y) + "\n" + c.then);
        enter(stage, 1, 0, 0, 0);
        ASSERT_TRUE(composer_);
        stage.runUntil(1300);
        ASSERT_TRUE(composer_->melody().holding());
        stage.runUntil(2500);
        EXPECT_FALSE(overlayPanelUp);
        const Melody& m = composer_->melody();
        EXPECT_FALSE(m.holding());
        if (c.dropped) {
            EXPECT_EQ(m.slot(6).symbol, 21200);
            EXPECT_EQ(m.slot(6).pitch, 67);
            EXPECT_EQ(m.slot(0).duration, -1);
        } else {
            EXPECT_EQ(m.slot(0).symbol, 21200);
            EXPECT_EQ(m.slot(0).pitch, 64);
            EXPECT_EQ(m.slot(6).pitch, 60);
        }
        // Every symbol of the melody has its picture on the staff.
        for (const PlacedSymbol& item : m.placed()) {
            StudioAnimation* picture = composer_->placedPicture(item.id);
            ASSERT_TRUE(picture) << item.slot;
            EXPECT_TRUE(picture->isVisible()) << item.slot;
        }
        EXPECT_EQ(m.placed().size(), 16u);
        switchActivity(-1);
    }
}

TEST_F(Musicomp, TheGuideIntroducesTheFirstVisitAndHintsAtFeaturesNotUsedYet)
{
    // Visit 1 from 0; visit 2 from 14000 with play and tempo used; visit 3
    // from 17000 with every feature used, the guide clicked three times.
    creativetest::StudioStage stage("at 20000 click 600 360\nat 22000 click 600 360\nat 24000 click 600 360\n");
    studioUserFile = new StudioUserFile(creativetest::windowsPath(folder_ / "user.dat").c_str());
    StudioUserRecord& r = studioUserFile->record;
    ASSERT_EQ(r.composerVisits, -1);
    enter(stage, 1, 0, 0, 0);
    ASSERT_TRUE(composer_);
    stage.runUntil(14000);
    EXPECT_EQ(r.composerVisits, 0);
    EXPECT_EQ(composer_->visitCounter(), 0);
    // The long introduction, then guide hint 0 four seconds after it ends.
    EXPECT_EQ(joined(clips(log_)), "21600 21601 21602 21603 21604 21605 21606 21607 21650");
    const std::vector<TimedLine> said = timed(log_, "sound");
    ASSERT_EQ(said.size(), 9u);
    EXPECT_GE(said[8].time - said[7].time, 4000u);
    EXPECT_LE(said[8].time - said[7].time, 4000u + 600 + 500);
    // The introduction's cues lit the controls in turn and the last one
    // was put back.
    EXPECT_EQ(composer_->tempoKnob()->getVisibleFrame(), 1);

    switchActivity(-1);
    r.composerFeatures[0] = 1;
    r.composerFeatures[1] = 1;
    enter(stage, 1, 0, 0, 0);
    stage.runUntil(17000);
    EXPECT_EQ(r.composerVisits, 1);
    // The short introduction, then the first feature not used: dragging.
    EXPECT_EQ(joined(clipsSince(log_, 14000)), "21608 21642");

    switchActivity(-1);
    std::memset(r.composerFeatures, 1, sizeof r.composerFeatures);
    enter(stage, 1, 0, 0, 0);
    stage.runUntil(26000);
    // No feature hint left: the prompt groups in the rotation 13, 14, 15,
    // 14, one at each ask.
    EXPECT_EQ(joined(clipsSince(log_, 17000)), "21608 21620 21625 21631 21626");
    EXPECT_EQ(r.composerVisits, 1);
}

TEST_F(Musicomp, TwoMinutesWithoutAClickBringTheIdlePromptsInTurn)
{
    creativetest::StudioStage stage;
    studioUserFile = new StudioUserFile(creativetest::windowsPath(folder_ / "user.dat").c_str());
    studioUserFile->record.composerVisits = 1;
    std::memset(studioUserFile->record.composerFeatures, 1, 7);
    enter(stage, 1, 0, 0, 0);
    ASSERT_TRUE(composer_);
    stage.runUntil(4 * 120000 + 8000);
    std::vector<TimedLine> said;
    for (const TimedLine& line : timed(log_, "sound"))
        if (line.text.rfind("216", 0) == 0)
            said.push_back(line);
    ASSERT_EQ(said.size(), 6u);
    const char* clips[] = {"21608", "21620", "21610", "21611", "21612", "21610"};
    for (size_t i = 0; i < said.size(); ++i) {
        EXPECT_EQ(said[i].text.substr(0, 5), clips[i]) << i;
        // Each prompt two minutes after the list before it ended (600 ms).
        if (i >= 2) {
            EXPECT_GE(said[i].time - said[i - 1].time, 120000u) << i;
            EXPECT_LE(said[i].time - said[i - 1].time, 120000u + 2000) << i;
        }
    }
}

TEST_F(Musicomp, ClicksAndKeysOnAFirstVisitBringNamesExplanationsAndHints)
{
    // After the introduction and hint 0: slot 0's note name, the first and
    // last explanation spots, the sharps/flats toggle twice, 41 keys that
    // are no letters, two plays, a quarter note dropped below the staff.
    std::string timeline =
        "at 14000 click 70 330\nat 15500 click 10 200\nat 17000 click 10 160\n"
        "at 18500 click 550 175\nat 20500 click 550 175\nat 22000 key 1\n";
    for (int i = 1; i < 41; ++i)
        timeline += "after 60 key 1\n";
    timeline += "at 27000 click 560 220\nat 28000 click 560 220\n"
                "at 40000 click 546 91\nat 40200 move 200 265\nat 40300 click\n";
    creativetest::StudioStage stage(timeline);
    studioUserFile = new StudioUserFile(creativetest::windowsPath(folder_ / "user.dat").c_str());
    enter(stage, 1, 0, 0, 0);
    ASSERT_TRUE(composer_);
    stage.runUntil(43000);
    std::vector<int32_t> said;
    for (int32_t clip : clipsSince(log_, 14000))
        if (clip >= 21600 && clip < 21800)
            said.push_back(clip);
    // E's name; explanations 0 and 3; the toggle explained, then the word
    // "sharps" for the mode back; hint 2 at the 41st key; hint 1 once the
    // second play has ended; hint 3 at the refused drop.
    EXPECT_EQ(joined(said), "21704 21660 21662 21613 21730 21652 21651 21653");
    const std::vector<TimedLine> lines = timed(log_, "sound");
    for (const TimedLine& line : lines)
        if (line.text.rfind("21651", 0) == 0) {
            EXPECT_GT(line.time, 28000u + 16 * 500) << "after the melody";
        }
    EXPECT_TRUE(musicompRun().flatsExplained);
    EXPECT_EQ(musicompRun().plays, 1);
    EXPECT_EQ(musicompRun().keys, 40);
}

TEST_F(Musicomp, TheTempoKnobSnapsToItsStopsAndAClickStopsPlaybackBeforeItsClip)
{
    // Released at 540, 541 and 592; then play, and the fast spot clicked
    // while the melody plays.
    creativetest::StudioStage stage(
        "at 1000 move 520 259\nat 1050 press\nat 1150 move 540 259\nat 1250 release\n"
        "at 3000 move 520 259\nat 3050 press\nat 3150 move 541 259\nat 3250 release\n"
        "at 5000 move 572 259\nat 5050 press\nat 5150 move 700 259\nat 5300 move 592 259\nat 5400 release\n"
        "at 7000 click 560 220\n"
        "at 9000 click 620 280\n");
    studioUserFile = new StudioUserFile(creativetest::windowsPath(folder_ / "user.dat").c_str());
    studioUserFile->record.composerVisits = 1;
    enter(stage, 1, 0, 0, 0);
    ASSERT_TRUE(composer_);
    StudioAnimation* knob = composer_->tempoKnob();
    ASSERT_TRUE(knob);
    EXPECT_EQ(knob->getBounds().left(), 514);
    struct Step {
        uint32_t until;
        int32_t tempo;
        int32_t knobLeft;
    };
    const Step steps[] = {
        {2000, 0, 514}, {4000, 1, 566}, {5200, 1, 619}, {6000, 2, 619},
    };
    for (const Step& step : steps) {
        stage.runUntil(step.until);
        EXPECT_EQ(composer_->tempo(), step.tempo) << step.until;
        EXPECT_EQ(knob->getBounds().left(), step.knobLeft) << step.until;
        EXPECT_EQ(knob->getBounds().top(), 249);
    }
    // Slow and fast say their word; the middle tempo says nothing.
    EXPECT_EQ(joined(clipsSince(log_, 1000)), "21732 21733");
    // Tempo 2 at offset 41 (16 bits, little-endian), the tempo flag at 44.
    uint8_t bytes[sizeof(StudioUserRecord)];
    std::memcpy(bytes, &studioUserFile->record, sizeof bytes);
    EXPECT_EQ(bytes[41], 2);
    EXPECT_EQ(bytes[42], 0);
    EXPECT_EQ(bytes[44], 1);

    stage.runUntil(9500);
    // A beat of tempo 2 is 10 ticks: each note ends that long after it
    // starts.
    const std::vector<TimedLine> notes = timed(log_, "note");
    ASSERT_GE(notes.size(), 4u);
    EXPECT_EQ(notes[0].text, "64 127");
    EXPECT_EQ(notes[1].text, "64 0");
    EXPECT_GE(notes[1].time - notes[0].time, 10u * 1000 / 60);
    EXPECT_LE(notes[1].time - notes[0].time, 12u * 1000 / 60);
    // The click stopped the melody (its note's off line) before the
    // tempo word was said.
    EXPECT_FALSE(composer_->player().playing());
    const std::vector<TimedLine> sounds = timed(log_, "sound");
    ASSERT_FALSE(sounds.empty());
    EXPECT_EQ(sounds.back().text.substr(0, 5), "21733");
    EXPECT_LT(notes.back().time, 9050u);
    EXPECT_EQ(notes.back().text.substr(notes.back().text.size() - 2), " 0");
    const std::vector<std::string> all = log_.lines();
    size_t lastOff = 0, word = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i].rfind("note ", 0) == 0)
            lastOff = i;
        if (all[i] == "sound 21733")
            word = i;
    }
    EXPECT_LT(lastOff, word);

    // Leaving and coming back keeps the tempo and the flags.
    switchActivity(-1);
    enter(stage, 1, 0, 0, 0);
    ASSERT_TRUE(composer_);
    EXPECT_EQ(composer_->tempo(), 2);
    EXPECT_EQ(composer_->player().tempo(), 2);
    EXPECT_EQ(composer_->tempoKnob()->getBounds().left(), 619);
    EXPECT_EQ(studioUserFile->record.composerFeatures[0], 1);
    EXPECT_EQ(studioUserFile->record.composerFeatures[1], 1);
}

TEST_F(Musicomp, ThePanelsChoicesOnTheirSecondPagesGiveThatInstrumentAndTune)
{
    // The instrument spot, the panel's next page, its third item (the
    // tenth instrument); the tune button, the next page, its third slot
    // (the tenth tune).
    creativetest::StudioStage stage("at 1000 click 240 125\nat 3000 click 595 270\nat 4000 click 460 60\n"
                                    "at 8000 click 340 40\nat 10000 click 595 270\nat 11000 click 470 80\n");
    studioUserFile = new StudioUserFile(creativetest::windowsPath(folder_ / "user.dat").c_str());
    studioUserFile->record.composerVisits = 1;
    enter(stage, 1, 1, 0, 1);
    ASSERT_TRUE(composer_);
    stage.runUntil(7500);
    EXPECT_FALSE(pictureOptionsUp);
    EXPECT_EQ(composer_->instrumentIndex(), 9);
    EXPECT_EQ(composer_->instrumentPicture()->getVisibleFrame(), 10);
    EXPECT_EQ(composer_->melody().tune(), 0);
    stage.runUntil(14000);
    EXPECT_FALSE(pictureOptionsUp);
    EXPECT_EQ(pictureOptionsPageStart[4], 7);
    EXPECT_EQ(composer_->melody().tune(), 9);
    EXPECT_EQ(composer_->instrumentIndex(), 9);
    const uint8_t* features = studioUserFile->record.composerFeatures;
    EXPECT_EQ(features[3], 1);
    EXPECT_EQ(features[4], 1);
    // Each panel opened with its sound.
    const std::vector<int32_t> played = clips(log_);
    EXPECT_EQ(std::count(played.begin(), played.end(), 29051), 2);
}

// The palette index at (x, y) of an 8-bit block, counted from its top row.
uint8_t blockPixel(const host::RecordedBlock& b, int32_t x, int32_t y)
{
    const size_t rowSize = size_t(b.sourceWidth + 3) & ~size_t(3);
    return b.bytes[b.bitsOffset + size_t(b.sourceHeight - 1 - y) * rowSize + size_t(x)];
}

TEST_F(Musicomp, PrintingGivesTheStaffThenABandWithTheBannerAndThePlayersName)
{
    // The recording printer and the player's name for this test only.
    struct Printer {
        Printer()
        {
            auto printer = std::make_unique<host::RecordingPrinter>("Recorder", host::PrinterGeometry{});
            recorder = printer.get();
            host::usePrinter(std::move(printer));
            playerName = "Ann";
        }
        ~Printer()
        {
            host::resetPrinter();
            playerName.clear();
        }
        host::RecordingPrinter* recorder = nullptr;
    } printer;
    host::RecordingPrinter* recorder = printer.recorder;
    // Print answered Cancel, then print answered OK.
    creativetest::StudioStage stage("at 1000 click 435 40\nat 3000 click 435 40\n");
    studioUserFile = new StudioUserFile(creativetest::windowsPath(folder_ / "user.dat").c_str());
    studioUserFile->record.composerVisits = 1;
    enter(stage, 1, 0, 0, 0);
    ASSERT_TRUE(composer_);
    // The print question's answer as the stage dialog leaves it.
    auto answer = [&](uint32_t time, int32_t result) {
        stage.runUntil(time);
        EXPECT_EQ(lastDialogId, 0) << "read and cleared by the run step";
        lastDialogId = MusicompActivity::kPrintDialog;
        lastDialogResult = result;
        stage.runUntil(time + 500);
        EXPECT_EQ(lastDialogId, 0);
    };
    answer(1100, 2);
    EXPECT_TRUE(recorder->documents().empty());
    EXPECT_EQ(studioUserFile->record.composerFeatures[6], 1);
    answer(3100, 1);
    ASSERT_EQ(recorder->documents().size(), 1u);
    const host::RecordedDocument& document = recorder->documents()[0];
    EXPECT_EQ(document.name, "Bramblewick");
    EXPECT_TRUE(document.finished);
    ASSERT_EQ(document.pages.size(), 1u);
    ASSERT_EQ(document.pages[0].blocks.size(), 2u);
    const host::RecordedBlock& staff = document.pages[0].blocks[0];
    const host::RecordedBlock& banner = document.pages[0].blocks[1];
    for (const host::RecordedBlock* b : {&staff, &banner}) {
        EXPECT_EQ(b->sourceWidth, 494);
        EXPECT_EQ(b->sourceHeight, 256);
        EXPECT_EQ(b->header.bitCount, 8);
    }
    EXPECT_GE(banner.y, staff.y + staff.height);
    // The first band is the stage's staff part as it shows, but for the
    // slot cursor (under slot 0, palette index 248), which is back.
    const host::PixelBuffer& shown = studioStage->getOffscreenCanvas()->getPixels();
    const OMRect cursor(40, 336, 100, 352);
    size_t cursorShown = 0;
    for (int32_t y = 0; y < 256; ++y)
        for (int32_t x = 0; x < 494; ++x) {
            const OMPoint at(x + 2, y + 190);
            if (cursor.contains(at)) {
                EXPECT_NE(blockPixel(staff, x, y), 248) << x << "," << y;
                cursorShown += shown.pixel(at.x(), at.y()) == 248;
            } else {
                ASSERT_EQ(blockPixel(staff, x, y), shown.pixel(at.x(), at.y())) << x << "," << y;
            }
        }
    EXPECT_GT(cursorShown, 50u);

    // The second band: white, the banner at (0, 10), and "by Ann" in the
    // print font with its left 30 past the banner and its bottom at the
    // banner's bottom; drawn again here to compare.
    OMMemCanvas expected(494, 256, 8);
    OMColor colors[256];
    composer_->printCanvas()->getPalette(colors);
    expected.setPalette(colors);
    expected.clear(OMColor(0xFFFF, 0xFFFF, 0xFFFF));
    std::unique_ptr<OMIStream> fontData(OMResFile::openResource(1014, "NFNT", -1));
    ASSERT_TRUE(fontData);
    OMNFNTFont font(fontData.get());
    expected.setFont(&font);
    expected.setTextColor(OMColor(0, 0, 0));
    expected.drawText(240 + 30, 60 + 10 - font.getDescent(), "by Ann");
    expected.setFont(nullptr);
    size_t ink = 0;
    size_t bannerInk = 0;
    const uint8_t white = blockPixel(banner, 493, 255);
    for (int32_t y = 0; y < 256; ++y)
        for (int32_t x = 0; x < 494; ++x) {
            const uint8_t printed = blockPixel(banner, x, y);
            if (x < 240 && y >= 10 && y < 70) {
                bannerInk += printed != white;
                continue;
            }
            ASSERT_EQ(printed, expected.getPixels().pixel(x, y)) << x << "," << y;
            ink += printed != white;
        }
    EXPECT_GT(ink, 20u);
    EXPECT_GT(bannerInk, 240u * 60 / 2);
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

TEST_F(Musicomp, TheControlsWalkSetsTheTempoPicksAnInstrumentAndATunePrintsAndQuits)
{
    const creativetest::ProgramRun r =
        run(walk("composer"), "--host-registry='" + root_ + "/registry-all.txt' --host-printer=pdf --host-print-dir='" +
                                  (folder_ / "printed") + "'");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    ASSERT_TRUE(has(r.log, " activity 3\n")) << r.log;
    // The long introduction; the knob's words (fast, slow) and the fast
    // spot's.
    const std::vector<int> said = sounds(r.log);
    std::string words;
    for (int clip : said)
        if (clip >= 21600 && clip < 21800)
            words += (words.empty() ? "" : " ") + std::to_string(clip);
    EXPECT_EQ(words.substr(0, 47), "21600 21601 21602 21603 21604 21605 21606 21607");
    EXPECT_NE(words.find("21733 21732 21733"), std::string::npos) << words;
    // The third instrument opens the note channel; the third tune plays.
    EXPECT_TRUE(has(r.log, " note-channel " + std::to_string(composerInstruments[2]) + "\n")) << r.log;
    std::string tune;
    for (int32_t s = 0; s < kMelodySlots; ++s)
        if (composerSongs[2][2 + 2 * s] > 0)
            tune += (tune.empty() ? "" : " ") + std::to_string(composerSongs[2][1 + 2 * s]);
    EXPECT_EQ(startedInLog(r.log), tune);
    // Printed after OK, then the quit panel's second close.
    EXPECT_TRUE(has(r.log, " stage-dialog 3200 -> 1002\n")) << r.log;
    EXPECT_TRUE(has(r.log, " print document \"Bramblewick\" 1 page(s)")) << r.log;
    EXPECT_TRUE(std::filesystem::exists(folder_ / "printed/Bramblewick.pdf"));
    // The user file holds tempo 2, the flags of play, tempo, instrument,
    // tune and print, and the first visit.
    const StudioUserRecord record = this->record();
    uint8_t bytes[sizeof record];
    std::memcpy(bytes, &record, sizeof bytes);
    EXPECT_EQ(bytes[41], 2);
    EXPECT_EQ(bytes[42], 0);
    EXPECT_EQ(std::string(bytes + 43, bytes + 50), std::string("\1\1\0\1\1\0\1", 7));
    EXPECT_EQ(record.composerVisits, 0);
}

} // namespace
