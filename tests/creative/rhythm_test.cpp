// The rhythm activity on the demo's files, in-process on the virtual clock:
// the band's buttons and musicians as the song's tracks, the lyrics and the
// singer following their timing, the drum pads under each mix of products
// and lit under the pointer after a strike, the colouring bands printed, the visits and the hints; and the program's
// rhythm walk on the demo install with every sibling product.
#include "Creative/rhythm/rhythmactivity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Creative/lyricline.h"
#include "Creative/resourcefiles.h"
#include "Creative/studioanimations.h"
#include "Creative/studiousers.h"
#include "host/audio/null/nullwavedevice.h"
#include "host/print/recording_printer.h"
#include "host/system/clock.h"
#include "omqtmusic.h"
#include "omsearch.h"
#include "tests/creative/creativeprogram.h"
#include "tests/creative/studiostage.h"

namespace {

using creativetest::EventLog;

// The lines of a kind logged since a mark (a count of all lines).
std::vector<std::string> since(const EventLog& log, size_t mark, const std::string& kind)
{
    std::vector<std::string> all = log.lines();
    std::vector<std::string> out;
    for (size_t i = mark; i < all.size(); ++i)
        if (all[i].rfind(kind + " ", 0) == 0)
            out.push_back(all[i]);
    return out;
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& line : lines)
        out += (out.empty() ? "" : "|") + line;
    return out;
}

class Rhythm : public creativetest::CreativeProgram {
protected:
    // The activity made on the stage's first pass with these products.
    void enter(creativetest::StudioStage& stage, bool moppetvale, bool copperglen)
    {
        productFlags[0] = 1;
        productFlags[1] = moppetvale ? 1 : 0;
        productFlags[3] = copperglen ? 1 : 0;
        const std::string data = creativetest::windowsPath(*demo_ / "demo/e/data");
        OMSearchPath::clear();
        OMSearchPath::addDirectory(data.c_str(), false);
        OMQTMusicPlayer::setSongFolders({data + "\\"});
        openResourceFile("CMSpeech");
        activityFactories[4] = &RhythmActivity::make;
        switchActivity(4);
        stage.run(2);
        rhythm_ = dynamic_cast<RhythmActivity*>(currentActivity);
        ASSERT_TRUE(rhythm_);
    }
    // The player's file in the test's folder.
    void useUserFile() { studioUserFile = new StudioUserFile(creativetest::windowsPath(folder_ / "user.dat").c_str()); }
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
        OMQTMusicPlayer::setSongFolders({"data\\"});
        for (int32_t& flag : productFlags)
            flag = 0;
    }
    size_t mark() const { return log_.lines().size(); }
    std::string songLine() const
    {
        return std::string("song MIDI\\") + rhythmSongs[rhythm_->song()].movie + ".MOV -1";
    }
    uint32_t now() const { return host::timeGetTime(); }

    EventLog log_;
    RhythmActivity* rhythm_ = nullptr;
    std::unique_ptr<host::WaveOutDevice> previousDevice_;
};

TEST_F(Rhythm, TheButtonsAndMusiciansSetTheSongsTracks)
{
    creativetest::StudioStage stage;
    useUserFile();
    enter(stage, true, true);
    EXPECT_TRUE(rhythm_->song() >= 0 && rhythm_->song() <= 13);

    // Every musician off: play says only the reminder.
    for (int16_t k = 0; k < 4; ++k)
        rhythm_->click(RhythmActivity::kFirstMusician + k);
    size_t m = mark();
    rhythm_->click(RhythmActivity::kPlay);
    stage.runUntil(now() + 2500);
    EXPECT_NE(joined(since(log_, m, "sound")).find("sound 22755"), std::string::npos);
    EXPECT_TRUE(since(log_, m, "song").empty());
    EXPECT_TRUE(since(log_, m, "track-volume").empty());
    EXPECT_FALSE(rhythm_->playing());
    EXPECT_FALSE(rhythm_->hasPlayer());

    // Switched on while nothing plays, each is named by the band talker.
    m = mark();
    for (int16_t k = 0; k < 4; ++k) {
        rhythm_->click(RhythmActivity::kFirstMusician + k);
        stage.runUntil(now() + 300);
    }
    EXPECT_EQ(joined(since(log_, m, "sound")), "sound 22770|sound 22771|sound 22772|sound 22773");
    m = mark();
    rhythm_->click(RhythmActivity::kPlay);
    EXPECT_EQ(joined(since(log_, m, "song")), songLine());
    EXPECT_EQ(joined(since(log_, m, "track-volume")),
              "track-volume 1 255|track-volume 3 510|track-volume 2 765|track-volume 0 255");
    EXPECT_TRUE(rhythm_->playing());

    // Musician 1 off; sing-along on and off leaves the song playing.
    m = mark();
    rhythm_->click(RhythmActivity::kFirstMusician + 1);
    rhythm_->click(RhythmActivity::kSingAlong);
    EXPECT_TRUE(rhythm_->singingAlong());
    rhythm_->click(RhythmActivity::kSingAlong);
    EXPECT_EQ(joined(since(log_, m, "track-volume")), "track-volume 3 0|track-volume 4 512|track-volume 4 0");
    EXPECT_TRUE(rhythm_->playing());
    rhythm_->click(RhythmActivity::kStop);
    EXPECT_FALSE(rhythm_->playing());

    // The sing-along button alone starts the song and stops it again,
    // without touching the musicians' tracks.
    m = mark();
    rhythm_->click(RhythmActivity::kSingAlong);
    EXPECT_TRUE(rhythm_->playing());
    rhythm_->click(RhythmActivity::kSingAlong);
    EXPECT_FALSE(rhythm_->playing());
    const std::vector<std::string> volumes = since(log_, m, "track-volume");
    ASSERT_GE(volumes.size(), 2u);
    EXPECT_EQ(volumes[0], "track-volume 4 512");
    EXPECT_EQ(volumes[1], "track-volume 4 0");

    // The song's end stops the band.
    rhythm_->click(RhythmActivity::kPlay);
    ASSERT_TRUE(rhythm_->playing());
    stage.runUntil(now() + 6000);
    EXPECT_TRUE(rhythm_->playing());
    stage.runUntil(now() + 4000);
    EXPECT_FALSE(rhythm_->playing());
    EXPECT_EQ(rhythm_->word(), -1);

    // Another song chosen while one plays: the song stops, the player goes,
    // the picker's panel (on its second page) chooses its third song, 9,
    // and the guide says its title.
    rhythm_->click(RhythmActivity::kPlay);
    pictureOptionsPageStart[5] = 7;
    rhythm_->click(RhythmActivity::kPicker);
    EXPECT_FALSE(rhythm_->playing());
    EXPECT_FALSE(rhythm_->hasPlayer());
    stage.run(3);
    ASSERT_TRUE(pictureOptionsPanel);
    EXPECT_EQ(pictureOptionsPanel->getPageStart(), 7);
    m = mark();
    pictureOptionsPanel->choose(2);
    stage.run(3);
    EXPECT_FALSE(pictureOptionsPanel);
    EXPECT_EQ(rhythm_->song(), 9);
    EXPECT_EQ(rhythm_->entry(RhythmActivity::kPicker)->getVisibleFrame(), 10);
    stage.runUntil(now() + 2000);
    EXPECT_NE(joined(since(log_, m, "sound")).find("sound 22749"), std::string::npos) << joined(since(log_, m, "sound"));

    // Play, musicians and sing-along were used; the drums and lyrics not.
    const uint8_t* features = studioUserFile->record.rhythmFeatures;
    EXPECT_EQ(std::string(features, features + 5), std::string("\x40\0\x40\0\x40", 5));
}

TEST_F(Rhythm, TheLyricsAndTheSingerFollowTheirTiming)
{
    creativetest::StudioStage stage;
    enter(stage, true, false);
    rhythm_->click(RhythmActivity::kLyricsButton);
    EXPECT_TRUE(rhythm_->lyricsShown());
    EXPECT_EQ(rhythm_->pagePictureCount(), 2u);
    rhythm_->click(RhythmActivity::kPlay);
    const uint32_t start = now();
    StudioAnimation* singer = rhythm_->entry(RhythmActivity::kFirstMusician + 3);
    ASSERT_TRUE(singer);
    // Times between the values' steps (a value falls due 125 ms after the
    // one before it): the intro's 0s, the first words, the page turned by
    // 25 (its first word lit at once), the 23 that keeps the word, the word
    // after it; the singer's mouth is the value + 1 (6, 4, 2, 1 a beat).
    struct Step {
        uint32_t at;
        int32_t page;
        int32_t word;
        int32_t mouth;
    };
    const Step steps[] = {
        {1960, 0, -1, 2}, {2190, 0, 0, 7}, {2690, 0, 1, 7}, {4190, 1, 0, 7},
        {4690, 1, 1, 7},  {6940, 2, 1, 3}, {7190, 2, 2, 7},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.at);
        stage.runUntil(start + s.at);
        EXPECT_EQ(rhythm_->page(), s.page);
        EXPECT_EQ(rhythm_->word(), s.word);
        EXPECT_EQ(rhythm_->lyrics()->getHighlight(), s.word);
        EXPECT_EQ(singer->getVisibleFrame(), s.mouth);
    }
    EXPECT_EQ(rhythm_->pagePictureCount(), 2u);
    // The singer switched off keeps his picture 1 while the track is off.
    rhythm_->click(RhythmActivity::kFirstMusician + 3);
    stage.runUntil(start + 7700);
    EXPECT_TRUE(rhythm_->playing());
    EXPECT_EQ(singer->getVisibleFrame(), 1);
    // Hidden again: the cover is back, the words and pictures go.
    rhythm_->click(RhythmActivity::kLyricsButton);
    EXPECT_FALSE(rhythm_->lyricsShown());
    EXPECT_EQ(rhythm_->pagePictureCount(), 0u);
    EXPECT_FALSE(rhythm_->lyrics()->isVisible());
}

TEST_F(Rhythm, ASongThatCannotBeOpenedRunsSilentlyUntilStopped)
{
    creativetest::StudioStage stage("at 13000 key Esc\n");
    enter(stage, true, false);
    hosttest::TempFolder empty;
    OMQTMusicPlayer::setSongFolders({creativetest::windowsPath(empty.path()) + "\\"});
    const size_t m = mark();
    rhythm_->click(RhythmActivity::kPlay);
    const uint32_t start = now();
    const std::vector<std::string> songs = since(log_, m, "song");
    ASSERT_EQ(songs.size(), 1u);
    EXPECT_EQ(songs[0], std::string("song MIDI\\") + rhythmSongs[rhythm_->song()].movie + ".MOV 2");
    EXPECT_TRUE(since(log_, m, "track-volume").empty());
    // The words follow their timing; the song never ends by itself.
    stage.runUntil(start + 2190);
    EXPECT_EQ(rhythm_->word(), 0);
    stage.runUntil(start + 12000);
    EXPECT_TRUE(rhythm_->playing());
    rhythm_->click(RhythmActivity::kStop);
    EXPECT_FALSE(rhythm_->playing());
    // Escape leaves for the clubhouse (no hub in this table).
    stage.runUntil(start + 14000);
    EXPECT_EQ(getActivityIndex(), 0);
    EXPECT_EQ(currentActivity, nullptr);
}

TEST_F(Rhythm, PadsStrikeByMouseAndKeysAsTheProductsSay)
{
    struct Case {
        const char* name;
        bool moppetvale;
        bool copperglen;
        const char* drums;   // clicked pad 3, then "q", while the song plays
        int32_t shownPads;
    };
    const Case cases[] = {
        {"both products", true, true, "drum 3|drum 3", 8},
        {"the fourth product", false, true, "drum 7", 5},
        {"the second product", true, false, "drum 3|drum 3", 5},
        {"neither", false, false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        creativetest::StudioStage stage("at 600 key q\n");
        enter(stage, c.moppetvale, c.copperglen);
        int32_t shown = 0;
        for (int16_t pad = 0; pad < kPadCount; ++pad)
            shown += rhythm_->entry(int16_t(RhythmActivity::kFirstPad + pad))->isVisible() ? 1 : 0;
        EXPECT_EQ(shown, c.shownPads);
        rhythm_->click(RhythmActivity::kPlay);
        const size_t m = mark();
        rhythm_->click(RhythmActivity::kFirstPad + 3);
        stage.runUntil(1000);
        EXPECT_EQ(joined(since(log_, m, "drum")), c.drums);
        switchActivity(-1);
    }
}

TEST_F(Rhythm, APadStruckWithoutASongIsNamedNotSounded)
{
    creativetest::StudioStage stage;
    useUserFile();
    enter(stage, true, true);
    const size_t m = mark();
    rhythm_->click(RhythmActivity::kFirstPad + 4);
    stage.run(3);
    stage.runUntil(now() + 100);
    EXPECT_EQ(joined(since(log_, m, "sound")), "sound 22764");
    EXPECT_TRUE(since(log_, m, "drum").empty());
    EXPECT_EQ(studioUserFile->record.rhythmFeatures[1], 0);
    // The strike shows over the pad, then the pad is back.
    EXPECT_TRUE(rhythm_->entry(RhythmActivity::kFirstStrike + 4)->isVisible());
    EXPECT_FALSE(rhythm_->entry(RhythmActivity::kFirstPad + 4)->isVisible());
    stage.runUntil(now() + 500);
    EXPECT_FALSE(rhythm_->entry(RhythmActivity::kFirstStrike + 4)->isVisible());
    EXPECT_TRUE(rhythm_->entry(RhythmActivity::kFirstPad + 4)->isVisible());
    // While a song plays it sounds and counts as a feature used.
    rhythm_->click(RhythmActivity::kPlay);
    rhythm_->click(RhythmActivity::kFirstPad + 4);
    stage.run(3);
    EXPECT_EQ(joined(since(log_, m, "drum")), "drum 4");
    EXPECT_EQ(studioUserFile->record.rhythmFeatures[1], 64);
}

TEST_F(Rhythm, APadComesBackLitOnlyWhenThePointerIsOverIt)
{
    // Pad 4 (260, 290)-(310, 330) lit under the pointer and struck; the
    // pointer leaves while the strike plays. Struck again, the pointer
    // stays on it.
    creativetest::StudioStage stage("at 1000 move 285 310\nat 1100 click\nat 1200 move 285 370\n"
                                    "at 3000 move 285 310\nat 3100 click\n");
    enter(stage, true, true);
    StudioAnimation* pad = rhythm_->entry(RhythmActivity::kFirstPad + 4);
    ASSERT_TRUE(pad);
    stage.runUntil(1050);
    EXPECT_EQ(pad->getVisibleFrame(), 2) << "lit under the pointer";
    stage.runUntil(1250);
    EXPECT_FALSE(pad->isVisible()) << "the strike shows";
    stage.runUntil(2500);
    ASSERT_TRUE(pad->isVisible());
    EXPECT_EQ(pad->getVisibleFrame(), 1) << "the pointer left while it struck";
    stage.runUntil(3150);
    EXPECT_FALSE(pad->isVisible());
    stage.runUntil(4500);
    ASSERT_TRUE(pad->isVisible());
    EXPECT_EQ(pad->getVisibleFrame(), 2) << "the pointer stayed on it";
}

TEST_F(Rhythm, EachPageHoldsFifteenBandsOfTheSongsPrintFile)
{
    struct Case {
        int32_t song;
        size_t pages;
        int16_t first;
        int16_t second;   // 0: no second page
    };
    const Case cases[] = {{12, 2, 23013, 23113}, {13, 1, 23014, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.song);
        auto printer = std::make_unique<host::RecordingPrinter>();
        host::RecordingPrinter* recorder = printer.get();
        host::usePrinter(std::move(printer));
        creativetest::StudioStage stage;
        enter(stage, true, true);
        rhythm_->applySong(c.song);
        rhythm_->preparePrint();
        rhythm_->printNow();
        ASSERT_EQ(recorder->documents().size(), 1u);
        const host::RecordedDocument& doc = recorder->documents()[0];
        EXPECT_EQ(doc.name, "Bramblewick");
        ASSERT_EQ(doc.pages.size(), c.pages);
        for (const host::RecordedPage& page : doc.pages)
            EXPECT_EQ(page.blocks.size(), 15u);
        // The bands one below the other, from the page's top.
        EXPECT_EQ(doc.pages[0].blocks[1].y - doc.pages[0].blocks[0].y, doc.pages[0].blocks[0].height);
        std::vector<int16_t> expected;
        for (int16_t first : {c.first, c.second})
            for (int16_t band = 0; first != 0 && band < 15; ++band)
                expected.push_back(int16_t(first + band));
        EXPECT_EQ(rhythm_->printedPictures(), expected);
        switchActivity(-1);
        host::resetPrinter();
    }
}

TEST_F(Rhythm, VisitsCycleAndHintsSkipFeaturesUsedOrHinted)
{
    std::string visits;
    for (int i = 0; i < 5; ++i) {
        creativetest::StudioStage stage;
        useUserFile();
        studioUserFile->readRecord();
        enter(stage, true, true);
        stage.runUntil(now() + 300);
        visits += std::to_string(studioUserFile->record.rhythmVisits);
        studioUserFile->save();
        switchActivity(-1);
    }
    EXPECT_EQ(visits, "01231");

    // A returning player who used play: after the introduction the hint for
    // the drums (the first feature neither used nor hinted), then at the
    // guide the musicians' hint, and the hinted bit on each.
    creativetest::StudioStage stage;
    useUserFile();
    studioUserFile->record.rhythmVisits = 2;
    studioUserFile->record.rhythmFeatures[0] = 64;
    studioUserFile->record.rhythmFeatures[1] = 32;   // hinted last visit
    enter(stage, true, true);
    EXPECT_EQ(studioUserFile->record.rhythmFeatures[1], 0);
    size_t m = mark();
    stage.runUntil(now() + 8000);
    EXPECT_NE(joined(since(log_, m, "sound")).find("sound 22703|"), std::string::npos) << joined(since(log_, m, "sound"));
    EXPECT_NE(joined(since(log_, m, "sound")).find("sound 22706"), std::string::npos);
    m = mark();
    rhythm_->click(RhythmActivity::kGuideSpot);
    stage.runUntil(now() + 3000);
    EXPECT_NE(joined(since(log_, m, "sound")).find("sound 22707"), std::string::npos) << joined(since(log_, m, "sound"));
    const uint8_t* features = studioUserFile->record.rhythmFeatures;
    EXPECT_EQ(std::string(features, features + 5), std::string("\x40\x20\x20\0\0", 5));
}

TEST_F(Rhythm, TheRhythmWalkPlaysTheBandPrintsAndReturns)
{
    const creativetest::ProgramRun r =
        run(walk("rhythm"), "--host-registry='" + root_ + "/registry-all.txt' --host-printer=pdf --host-print-dir='" +
                                (folder_ / "print") + "'");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t in = r.log.find(" activity 4\n");
    ASSERT_NE(in, std::string::npos) << r.log;
    const std::string band = r.log.substr(in);
    // Song 1 chosen and named; musician 1 off before play.
    EXPECT_TRUE(has(band, " sound 22741\n")) << band;
    const size_t play = band.find(" song MIDI\\shapes.MOV -1\n");
    ASSERT_NE(play, std::string::npos) << band;
    std::vector<std::string> tracks;
    for (const std::string& line : hosttest::splitLines(band.substr(play))) {
        const size_t at = line.find(" track-volume ");
        if (at != std::string::npos)
            tracks.push_back(line.substr(at + 14));
    }
    tracks.resize(6);
    EXPECT_EQ(tracks, (std::vector<std::string>{"1 255", "3 0", "2 765", "0 255", "4 512", "1 0"}));
    // Pad 3 by the mouse and by "q".
    size_t drums = 0;
    for (size_t at = band.find(" drum 3\n"); at != std::string::npos; at = band.find(" drum 3\n", at + 1))
        ++drums;
    EXPECT_EQ(drums, 2u);
    EXPECT_TRUE(has(band, " print document \"Bramblewick\" 2 page(s)")) << band;
    EXPECT_TRUE(has(band, " activity 0\n")) << "back at the clubhouse";
    const StudioUserRecord rec = record();
    EXPECT_EQ(rec.rhythmVisits, 0);
    EXPECT_EQ(std::string(rec.rhythmFeatures, rec.rhythmFeatures + 5), std::string(5, '\x40'));
    EXPECT_TRUE(std::filesystem::exists(capture("lyrics")));
}

} // namespace
