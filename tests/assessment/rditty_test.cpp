// RDitty over the test wave device: what it plays, in which order it says
// "start" and "finished", its two channels and its properties. Wave files
// lie in the current folder; resources come through the resource locator.
#include "Assessment/rditty.h"

#include "host/system/eventlog.h"
#include "omcomponent.h"
#include "omwave.h"
#include "tests/assessment/soundfixture.h"
#include "tests/assessment/stagefixture.h"
#include "tools/lib/file_bytes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Runs one RDitty, created anew for each test, against the fixture's wave device. Handlers linked
// to "start" and "finished" append the event name to log_; a test makes script calls by name,
// moves the device on with pump(), play() or playToEnd(), and compares what take() hands back.
// take() empties the log, so an expectation covers just the events since the one before it.
class RDittyTest : public assessmenttest::SoundFixture {
protected:
    void SetUp() override
    {
        SoundFixture::SetUp();
        files_ = std::make_unique<assessmenttest::ProgramFiles>();
        for (const char* name : {"a.wav", "b.wav", "c.wav"})
            waveFile(name, 2);
        // Made last, when the wave files and the device are ready for it.
        ditty_ = make();
    }
    void TearDown() override
    {
        // The object goes before the files and the device it plays on. Deleting null does nothing,
        // so a test that deletes the object itself has to set ditty_ to null.
        delete ditty_;
        files_.reset();
        SoundFixture::TearDown();
    }

    // Writes a wave of blocks times 1024 equal bytes. The byte comes from the first letter of the
    // name ('a' is 97, so 187; 'b' gives 188), which makes the three files differ in content.
    void waveFile(const std::string& name, int blocks) const
    {
        const std::vector<uint8_t> bytes =
            tools::writeWave(std::vector<uint8_t>(size_t(blocks) * 1024, uint8_t(90 + name[0])), 11025);
        // A failed ASSERT leaves this function alone; the calling test goes on.
        ASSERT_TRUE(tools::writeFileBytes(files_->here(name), bytes));
    }
    RDitty* make()
    {
        // The text after the class name becomes the object's "resFile", as the Properties test
        // reads it back.
        auto* ditty = static_cast<RDitty*>(OMComponentRegistration::create("RDitty", "music.rsc", OMScriptArgsEnd));
        listen(ditty, "start");
        listen(ditty, "finished");
        return ditty;
    }
    // Each firing of the event adds its name to the log.
    void listen(RDitty* ditty, const char* event)
    {
        // Held by pointer so that the address passed to the link stays the same when the vector
        // grows.
        handlers_.push_back(std::make_unique<Handler>(Handler{this, event}));
        const OMFunctionLink link(&Handler::fire, reinterpret_cast<OMLinkArgument>(handlers_.back().get()));
        ditty->setEventHandler(event, &link, nullptr);
    }
    // The texts travel through a variable argument list, so they must be C strings; a std::string
    // has to be passed with c_str(). OMScriptArgsEnd closes the list.
    template <class... Texts>
    void call(const char* method, Texts... texts)
    {
        ditty_->invokeMethod(method, texts..., OMScriptArgsEnd);
    }
    std::string get(const char* property) { return ditty_->getProperty(property); }
    Lines take()
    {
        Lines out;
        out.swap(log_);
        return out;
    }

    struct Handler {
        RDittyTest* test;
        std::string event;
        // Static because the link carries a plain function and one argument; the Handler comes
        // back out of that argument.
        static void fire(OMLinkArgument argument)
        {
            Handler* h = reinterpret_cast<Handler*>(argument);
            // Logged before the hook runs, so the event is on record even when the hook deletes
            // the ditty. The Handler belongs to the test and outlives that deletion.
            h->test->log_.push_back(h->event);
            if (h->test->onEvent_)
                h->test->onEvent_(h->event);
        }
    };

    std::unique_ptr<assessmenttest::ProgramFiles> files_;
    RDitty* ditty_ = nullptr;
    Lines log_;
    // Extra action for an event, empty unless a test sets it.
    std::function<void(const std::string&)> onEvent_;
    std::vector<std::unique_ptr<Handler>> handlers_;
};

TEST_F(RDittyTest, ASingleStartsAndFinishes)
{
    call("waveSingle", "a.wav");
    // The status is already 1 before the device has been pumped.
    EXPECT_EQ(get("status"), "1");
    pump();
    EXPECT_EQ(take(), Lines{"start"});
    playToEnd();
    EXPECT_EQ(take(), Lines{"finished"});
    EXPECT_EQ(get("status"), "0");
    // A missing file: nothing plays and nothing is said.
    call("waveSingle", "none.wav");
    playToEnd();
    EXPECT_EQ(get("status"), "0");
    EXPECT_TRUE(take().empty());
}

TEST_F(RDittyTest, AnAlbumOfThreeFinishesOnceAfterTheThird)
{
    call("waveAlbum", "a.wav", "b.wav", "c.wav");
    // An album reads 2 where a single reads 1.
    EXPECT_EQ(get("status"), "2");
    // A single while the album plays is ignored.
    call("waveSingle", "b.wav");
    playToEnd();
    EXPECT_EQ(take(), (Lines{"start", "start", "start", "finished"}));
    EXPECT_EQ(get("status"), "0");
}

TEST_F(RDittyTest, StopEndsAnAlbumThere)
{
    call("waveAlbum", "a.wav", "b.wav", "c.wav");
    pump();
    call("stop");
    EXPECT_EQ(get("status"), "0");
    // Played on to the end before the log is read, so a "start" from the second or third file
    // would show up here.
    playToEnd();
    EXPECT_EQ(take(), (Lines{"start", "finished"}));
}

TEST_F(RDittyTest, ARandomPickNeverRepeatsTheLastName)
{
    // A fixed seed makes the sequence of picks the same on each run with the same C library.
    std::srand(7);
    std::string last;
    int counts[3] = {};
    for (int i = 0; i < 60; ++i) {
        call("randomWave", "a.wav", "b.wav", "c.wav");
        ASSERT_EQ(get("status"), "1");
        playToEnd();
        const std::string pick = ditty_->getLastName();
        EXPECT_NE(pick, last) << i;
        // The first letter gives the index: "a.wav" counts in 0, "c.wav" in 2.
        ++counts[pick[0] - 'a'];
        last = pick;
    }
    for (int c : counts)
        EXPECT_GT(c, 5);
    // A list of only the last name plays it again.
    call("randomWave", last.c_str(), last.c_str());
    EXPECT_EQ(get("status"), "1");
    playToEnd();
    // Nothing was taken from the log before: 60 picks and the replay make 61 plays with two events
    // each, 122 in all.
    EXPECT_EQ(take().size(), 2u * 61u);
}

TEST_F(RDittyTest, TheSameNameReplaysWithoutReading)
{
    call("waveSingle", "a.wav");
    playToEnd();
    OMWaveSound* sound = ditty_->getChannelSound(ditty_->getCurrentChannel());
    // With the file gone, the second play can come only from the sound still in memory; the equal
    // pointer below confirms it.
    std::filesystem::remove(files_->here("a.wav"));
    call("waveSingle", "a.wav");
    EXPECT_EQ(get("status"), "1");
    EXPECT_EQ(ditty_->getChannelSound(ditty_->getCurrentChannel()), sound);
    playToEnd();
    EXPECT_EQ(take(), (Lines{"start", "finished", "start", "finished"}));
}

TEST_F(RDittyTest, AnotherNameSwitchesChannelAndKeepsBothLoaded)
{
    call("waveSingle", "a.wav");
    playToEnd();
    const int32_t first = ditty_->getCurrentChannel();
    OMWaveSound* a = ditty_->getChannelSound(first);
    call("waveSingle", "b.wav");
    playToEnd();
    EXPECT_NE(ditty_->getCurrentChannel(), first);
    EXPECT_EQ(ditty_->getChannelSound(first), a);
    // Channels are numbered 0 and 1, so 1 - first is the other one.
    EXPECT_NE(ditty_->getChannelSound(1 - first), nullptr);
}

TEST_F(RDittyTest, LoadOnlyLoadsWithoutPlaying)
{
    // The texts after the name are volume, repeat count and the load-only flag.
    call("waveSingle", "a.wav", "", "", "1");
    EXPECT_EQ(get("status"), "0");
    EXPECT_NE(ditty_->getChannelSound(ditty_->getCurrentChannel()), nullptr);
    playToEnd();
    EXPECT_TRUE(take().empty());
    // The next request for it plays the loaded sound.
    call("waveSingle", "a.wav");
    playToEnd();
    EXPECT_EQ(take(), (Lines{"start", "finished"}));
}

TEST_F(RDittyTest, Properties)
{
    EXPECT_EQ(get("resFile"), "music.rsc");
    EXPECT_EQ(get("volume"), "100");
    // The volume was 100 before, so this shows that 150 does not get through, not whether it is
    // cut or ignored. The -1 below is ignored: 40 stays.
    ditty_->setProperty("volume", "150");
    EXPECT_EQ(get("volume"), "100");
    ditty_->setProperty("volume", "40");
    ditty_->setProperty("volume", "-1");
    EXPECT_EQ(get("volume"), "40");
    // The property counts the passes after the first: 2 is kept as 3. The repeat text of a play
    // request is the number of passes itself.
    ditty_->setProperty("repeat", "2");
    EXPECT_EQ(get("repeat"), "3");
    ditty_->setProperty("resFile", "a-very-long-resource-name");
    // Names are cut to 15 characters.
    EXPECT_EQ(get("resFile"), "a-very-long-res");

    // A volume of -1 leaves the property's 40 in force for this sound.
    call("waveSingle", "a.wav", "-1", "3");
    OMWaveSound* sound = ditty_->getChannelSound(ditty_->getCurrentChannel());
    EXPECT_EQ(sound->getVolume(), 40);
    EXPECT_EQ(sound->getRepeat(), 3);
    EXPECT_EQ(get("repeat"), "3");
    ditty_->setProperty("volume", "70");
    // A new volume reaches a sound that is already loaded.
    EXPECT_EQ(sound->getVolume(), 70);
}

TEST_F(RDittyTest, ARepeatedSingleFinishesAfterItsLastPass)
{
    // Each pass starts; the sound repeats itself and ends once.
    call("waveSingle", "a.wav", "", "3");
    playToEnd();
    EXPECT_EQ(take(), (Lines{"start", "start", "start", "finished"}));
    EXPECT_EQ(get("status"), "0");
    // Looping for ever: only a stop ends it, and says nothing then.
    call("waveSingle", "b.wav", "", "-1");
    for (int i = 0; i < 50; ++i)
        play(1);
    EXPECT_EQ(get("status"), "1");
    // Drops the "start" events of the passes so far, so that the last check sees just what the
    // stop brings.
    take();
    call("stop");
    EXPECT_EQ(get("status"), "0");
    playToEnd();
    EXPECT_TRUE(take().empty());
}

TEST_F(RDittyTest, AMissingResourceFinishesAtOnce)
{
    // Number 12 is the one resource there is, so 99 cannot be found.
    files_->sounds({{"WAVE", 12, {}, tools::writeWave(std::vector<uint8_t>(2048, 150), 11025)}});
    call("resSingle", "WAVE", "99");
    // Logged without any pump. A missing wave file, by contrast, raises no event at all.
    EXPECT_EQ(take(), Lines{"finished"});
    EXPECT_EQ(get("status"), "0");
    EXPECT_EQ(ditty_->getMode(), RDitty::kWaveFiles);

    call("resSingle", "WAVE", "12");
    EXPECT_EQ(get("status"), "1");
    playToEnd();
    EXPECT_EQ(take(), (Lines{"start", "finished"}));

    // In an album the missing one ends it, with one "finished".
    call("resAlbum", "WAVE", "12", "99", "12");
    playToEnd();
    // The first 12 plays, 99 is not found, and the second 12 is never reached: one "start", not
    // two.
    EXPECT_EQ(take(), (Lines{"start", "finished"}));
}

TEST_F(RDittyTest, DeletingWhilePlayingFiresNothing)
{
    call("waveSingle", "a.wav");
    pump();
    EXPECT_EQ(take(), Lines{"start"});
    delete ditty_;
    // Keeps TearDown from deleting the object a second time.
    ditty_ = nullptr;
    playToEnd();
    EXPECT_TRUE(take().empty());
}

TEST_F(RDittyTest, AHandlerMayDeleteTheDitty)
{
    // Runs inside the ditty's own firing of "finished", so the object must not touch its members
    // once that event has been raised.
    onEvent_ = [this](const std::string& event) {
        if (event == "finished") {
            delete ditty_;
            ditty_ = nullptr;
        }
    };
    call("waveAlbum", "a.wav", "b.wav");
    playToEnd();
    EXPECT_EQ(take(), (Lines{"start", "start", "finished"}));
    EXPECT_EQ(ditty_, nullptr);
}

TEST_F(RDittyTest, PreMixStoresItsListAndPlaysNothing)
{
    call("wavePreMix", "a.wav", "b.wav");
    EXPECT_EQ(ditty_->getMode(), RDitty::kPreMix);
    // Even the explicit start leaves the status at 0 and raises no event.
    call("startPreMix");
    playToEnd();
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(get("status"), "0");
}

TEST_F(RDittyTest, ARequestWhileAResourceAlbumPlaysIsIgnoredWhole)
{
    // The album's sounds go to the event log by number, once each; the
    // ignored request neither plays nor turns the album's lookups to files.
    const std::vector<std::vector<const char*>> requests = {
        {"resSingle", "WAVE", "40"}, {"waveSingle", "a.wav"}, {"randomWave", "a.wav", "b.wav"}};
    // Resource 40 exists, so when it does not play, that is because the request was ignored and
    // not because it is missing.
    files_->sounds({{"WAVE", 40, {}, tools::writeWave(std::vector<uint8_t>(1024, 140), 11025)},
                    {"WAVE", 60, {}, tools::writeWave(std::vector<uint8_t>(2048, 150), 11025)},
                    {"WAVE", 61, {}, tools::writeWave(std::vector<uint8_t>(2048, 151), 11025)},
                    {"WAVE", 62, {}, tools::writeWave(std::vector<uint8_t>(2048, 152), 11025)}});
    for (const std::vector<const char*>& request : requests) {
        SCOPED_TRACE(request[0]);
        // A fresh folder for each request keeps the sound numbers of one round out of the next.
        hosttest::TempFolder folder;
        host::openEventLog(folder / "events.log");
        call("resAlbum", "WAVE", "60", "61", "62");
        // Lets the album get under way before the other request arrives.
        pump();
        std::vector<const char*> texts(request.begin() + 1, request.end());
        // invokeMethodList gets an array that ends in null instead of a variable argument list.
        texts.push_back(nullptr);
        ditty_->invokeMethodList(request[0], texts.data());
        EXPECT_EQ(ditty_->getMode(), RDitty::kResources);
        playToEnd();
        host::openEventLog("");
        EXPECT_EQ(take(), (Lines{"start", "start", "start", "finished"}));
        EXPECT_EQ(get("status"), "0");
        EXPECT_EQ(assessmenttest::soundLines(folder / "events.log"), (Lines{"60", "61", "62"}));
    }
}

} // namespace
