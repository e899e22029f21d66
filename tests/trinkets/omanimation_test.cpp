// OMAnimation on a headless 8-bit stage: the block's checks and its
// conversion, the stored placement, playback on the world's tick (repeats,
// ends, pause points, synchronised sounds, rhythm), links that delete the
// animation, editing shared and private sequences, the script class, the
// packer and drawing direction 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/system/clock.h"
#include "omanimation.h"
#include "omcomponent.h"
#include "omistream.h"
#include "omscriptargs.h"
#include "omwave.h"
#include "tests/trinkets/trinkettest.h"
#include "tools/lib/aseq_writer.h"
#include "tools/lib/sound_writer.h"

namespace {

using tools::AseqStepRecord;
using Records = std::vector<AseqStepRecord>;

// Image numbers into the three pictures of describe. In a step record a number from 0 up selects a
// picture, while the negative ones below are control records.
constexpr int16_t P0 = 0, P1 = 1, P2 = 2;
// Each sequence in a block has to hold an end record, which is why the tests put one even behind a
// loop record that playback does not pass.
constexpr AseqStepRecord kEndRecord{0, 0, -1, 0};
constexpr AseqStepRecord kLoopRecord{0, 0, -2, 0};
constexpr AseqStepRecord kPauseRecord{0, 0, -4, 0};
// The offsets are added to the animation's own position for this picture alone. The pad counts as
// the show time in milliseconds when the block has no frame rate.
AseqStepRecord pic(int16_t image, int16_t dx = 0, int16_t dy = 0, int16_t pad = 0) { return {dx, dy, image, pad}; }
// For a sound record the pad field carries the sound's id.
AseqStepRecord sound(int16_t id) { return {0, 0, -101, id}; }

// Every pixel has the same colour, so the size and one pixel are enough to recognise the picture.
tools::RlePicture solid(int width, int height, int colour)
{
    tools::RlePicture p;
    p.width = width;
    p.height = height;
    p.pixels.assign(size_t(width * height), colour);
    return p;
}

// Three images of different sizes and colours, 10 frames a second.
tools::AseqDescription describe(std::vector<Records> sequences, formats::ByteOrder order = formats::ByteOrder::Little)
{
    tools::AseqDescription d;
    d.order = order;
    // The engine reads byte 4 as the rate and byte 5 as the order flag.
    d.framesPerSecond = order == formats::ByteOrder::Big ? int16_t(10 << 8 | 1) : 10;
    d.sequences = std::move(sequences);
    // The sizes 4 x 3, 5 x 2 and 2 x 6 all differ, so a test can tell from the bounds alone which
    // picture is shown.
    d.images = {solid(4, 3, 10), solid(5, 2, 11), solid(2, 6, 12)};
    return d;
}

// A failed write is reported with the writer's message, but the caller still gets whatever is in
// out, since a function that returns a value cannot use ASSERT_TRUE.
std::vector<uint8_t> write(const tools::AseqDescription& d)
{
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(tools::writeAseq(d, out, error)) << error;
    return out;
}

// The hook is a plain function without context, so the wave it serves lives in a global. A test
// has to fill it before the first sound is loaded.
std::vector<uint8_t> gWave;
// Every id gets the same wave, each time through a new stream.
OMIStream* serveWave(int16_t)
{
    return new OMIStreamMem(int32_t(gWave.size()), gWave.data());
}

// Tests create animations with make, drive them with at and read the events from log. The entries
// are the targets of the links, so they have to outlive the animations; each test therefore
// deletes its animations itself before the fixture goes.
class Animation : public ::testing::Test {
protected:
    // The hooks and the position switch are static in OMAnimation and would otherwise carry over
    // into the next test.
    void TearDown() override
    {
        OMAnimation::setSourceHook(nullptr);
        OMAnimation::setSoundHook(nullptr);
        OMAnimation::setUseASEQPosition(1);
    }

    // The animation over the bytes (kept by the caller), its events logged.
    OMAnimation* make(std::vector<uint8_t>& bytes, int32_t x = 100, int32_t y = 100)
    {
        // The stream reads the caller's vector in place, and a big-endian block is converted
        // there, so the vector must stay alive and unresized as long as the animation uses it.
        auto* a = new OMAnimation(new OMIStreamMem(int32_t(bytes.size()), bytes.data()), x, y, &stage.world());
        a->declareInterface();
        watch(a);
        return a;
    }
    // Each entry sits behind its own unique_ptr, so the address held by a link stays valid when
    // the vector grows.
    void watch(OMAnimation* a)
    {
        for (const char* event : {"paused", "special", "frameNotify"}) {
            entries.push_back(std::make_unique<trinkettest::Entry>(&stage.log, event));
            const OMMethodLink<trinkettest::Entry> handler(entries.back().get(), &trinkettest::Entry::fire);
            a->setEventHandler(event, &handler, nullptr);
        }
        entries.push_back(std::make_unique<trinkettest::Entry>(&stage.log, "loop"));
        const OMMethodLink<trinkettest::Entry> loop(entries.back().get(), &trinkettest::Entry::fire);
        a->setLoopLink(&loop);
    }
    // With afterSounds set, the end link waits until the sounds still playing have stopped; with 0
    // it fires as soon as the animation ends.
    void endLink(OMAnimation* a, int32_t afterSounds)
    {
        entries.push_back(std::make_unique<trinkettest::Entry>(&stage.log, "end"));
        const OMMethodLink<trinkettest::Entry> end(entries.back().get(), &trinkettest::Entry::fire);
        a->setEndLink(&end, afterSounds);
    }
    // One world tick at that world time.
    void at(uint32_t ms)
    {
        // The time is absolute, and a jump gives a single tick however far it goes, which the
        // tests of late ticks depend on. The cast requires the virtual clock to be the host clock.
        static_cast<host::VirtualClock&>(host::clock()).set(ms);
        stage.world().tick();
    }
    std::vector<std::string>& log() { return stage.log.lines; }

    trinkettest::Stage stage;
    std::vector<std::unique_ptr<trinkettest::Entry>> entries;
};

// The first animation swaps the caller's bytes in place and clears the order flag: bytes 4 and 5
// go from 10, 1 to 10, 0, the same as in the little-endian block. Without the cleared flag the
// second animation would swap everything back. The offset of -3 checks that a negative field
// survives.
TEST_F(Animation, BigEndianBlockIsConvertedOnce)
{
    const std::vector<Records> sequences{{pic(P0, 1, 2), sound(5), pic(P1, -3, 4, 9), kEndRecord}};
    std::vector<uint8_t> big = write(describe(sequences, formats::ByteOrder::Big));
    const std::vector<uint8_t> little = write(describe(sequences));
    OMAnimation* first = make(big);
    EXPECT_EQ(big, little);
    // A second animation over the same data finds the flag clear.
    OMAnimation* second = make(big);
    EXPECT_EQ(big, little);
    for (OMAnimation* a : {first, second}) {
        EXPECT_EQ(a->getImageCount(), 3);
        EXPECT_EQ(a->getFrameRate(), 10);
        EXPECT_EQ(a->getImageWidth(1), 5);
        ASSERT_NE(a->getFrameRecord(2), nullptr);
        EXPECT_EQ(a->getFrameRecord(2)->DeltaX, -3);
        EXPECT_EQ(a->getFrameRecord(2)->Pad, 9);
    }
    delete first;
    delete second;
}

// A block is checked before it is converted. Three of the cases are big-endian, so a conversion
// begun before the refusal would show as changed bytes.
TEST_F(Animation, RefusedBlocksStayUntouchedAndEmpty)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> cut = write(describe({{pic(P0), kEndRecord}}, formats::ByteOrder::Big));
    cut.pop_back();
    std::vector<uint8_t> badOffset = write(describe({{pic(P0), kEndRecord}}, formats::ByteOrder::Big));
    badOffset[10] = 0x7F;   // image 0 far outside the block
    // In the second case only the second sequence lacks its end record, so checking the first
    // sequence alone would miss it.
    std::vector<Case> cases{
        {"cut short", cut},
        {"no end record", write(describe({{pic(P0), kEndRecord}, {pic(P1)}}, formats::ByteOrder::Big))},
        {"image offset outside", badOffset},
        {"header only", std::vector<uint8_t>(10, 0)},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> before = c.bytes;
        OMAnimation* a = make(c.bytes);
        EXPECT_EQ(c.bytes, before);
        EXPECT_TRUE(a->isEmpty());
        EXPECT_EQ(a->getImageCount(), 0);
        EXPECT_EQ(a->getState(), OMAnimation::kIdle);
        EXPECT_EQ(a->isVisible(), 0);
        EXPECT_FALSE(a->getBounds().isSet());
        // Ticks on a refused block must neither start it nor raise an event.
        at(0);
        at(500);
        EXPECT_EQ(a->getState(), OMAnimation::kIdle);
        EXPECT_TRUE(log().empty());
        delete a;
    }
}

// The slot bytes 0x01 and 0xFF are negated through 0x88, giving (-1, -255). The record's offset
// (3, 4) moves that to (2, -251), and the 4 x 3 picture ends at (6, -248).
TEST_F(Animation, StoredPlacementFromSlotZero)
{
    tools::AseqDescription d = describe({{pic(P0, 3, 4), kEndRecord}});
    d.slot0 = {0x01, 0xFF, 0x88, 7};
    std::vector<uint8_t> bytes = write(d);
    OMAnimation* a = make(bytes, OMAnimation::kStoredPosition, OMAnimation::kStoredPosition);
    EXPECT_EQ(a->getStoredX(), -1);
    EXPECT_EQ(a->getStoredY(), -255);
    EXPECT_EQ(a->getStoredZ(), 7);
    EXPECT_EQ(a->getBounds(), OMRect(2, -251, 6, -248));
    EXPECT_EQ(a->getZ(), 7);
    delete a;

    // Without stored positions, 11111 stands for 0 and the z is left alone.
    OMAnimation::setUseASEQPosition(0);
    // The x of 11111 becomes 0 and the y of 50 is taken as given; with the offset (3, 4) the
    // picture starts at (3, 54).
    OMAnimation* b = make(bytes, OMAnimation::kStoredPosition, 50);
    EXPECT_EQ(b->getBounds(), OMRect(3, 54, 7, 57));
    EXPECT_EQ(b->getZ(), 0);
    delete b;
}

// One pass is two pictures, or 200 ms. With a count of 3 the loop record fires at 200 and 400; at
// 600 the third pass is over, and the animation stops on its last picture with "paused" instead of
// a third "loop".
TEST_F(Animation, RepeatCountWithLoopStopsBeforeTheLoop)
{
    std::vector<uint8_t> bytes = write(describe({{pic(P0), pic(P1), kLoopRecord, kEndRecord}}));
    OMAnimation* a = make(bytes);
    a->setRepeatCount(3);
    std::vector<int32_t> images;
    for (uint32_t t = 0; t <= 900; t += 100) {
        at(t);
        images.push_back(a->getImage());
    }
    EXPECT_EQ(log(), (std::vector<std::string>{"loop", "loop", "paused"}));
    EXPECT_EQ(a->getState(), OMAnimation::kStopped);
    EXPECT_EQ(a->getPosition(), 1);
    EXPECT_EQ(a->getCurrentImage(), a->getImageHeader(1));

    // The repeats are used up: resumed, it loops for ever.
    log().clear();
    a->resume();
    // The eleven ticks from 1000 to 2000 leave room for five passes of 200 ms, hence five loops
    // and no further stop.
    for (uint32_t t = 1000; t <= 2000; t += 100)
        at(t);
    EXPECT_EQ(a->getState(), OMAnimation::kPlaying);
    EXPECT_EQ(log(), std::vector<std::string>(5, "loop"));
    delete a;
}

// Reaching the end record differs from stopping at a pause point: the animation goes idle, hides,
// returns to position 0 and raises no event.
TEST_F(Animation, EndRecordHidesWithoutPaused)
{
    std::vector<uint8_t> bytes = write(describe({{pic(P0), pic(P1), kEndRecord}}));
    OMAnimation* a = make(bytes);
    at(0);
    at(100);
    EXPECT_EQ(a->getCurrentImage(), a->getImageHeader(1));
    EXPECT_EQ(a->getBounds(), OMRect(100, 100, 105, 102));
    at(200);
    EXPECT_EQ(a->getState(), OMAnimation::kIdle);
    EXPECT_EQ(a->isVisible(), 0);
    EXPECT_EQ(a->getPosition(), 0);
    EXPECT_TRUE(log().empty());
    // play does not show it again.
    a->play();
    EXPECT_EQ(a->isVisible(), 0);
    delete a;
}

// The tick at 100 passes the pause record and already shows the picture behind it, so the position
// is 2 and not 1. Ticks change nothing until resume.
TEST_F(Animation, PausePointShowsTheNextPictureAndResumeGoesOn)
{
    std::vector<uint8_t> bytes = write(describe({{pic(P0), kPauseRecord, pic(P1, 10, 0), pic(P2), kEndRecord}}));
    OMAnimation* a = make(bytes);
    at(0);
    at(100);
    EXPECT_EQ(log(), std::vector<std::string>{"paused"});
    EXPECT_EQ(a->getState(), OMAnimation::kStopped);
    EXPECT_EQ(a->getPosition(), 2);
    EXPECT_EQ(a->getBounds(), OMRect(110, 100, 115, 102));
    at(200);
    EXPECT_EQ(a->getPosition(), 2);
    a->resume();
    at(300);
    at(400);
    EXPECT_EQ(a->getCurrentImage(), a->getImageHeader(2));
    // The picture is back at x 100 although the one before stood at 110: offsets do not add up
    // from record to record.
    EXPECT_EQ(a->getBounds(), OMRect(100, 100, 102, 106));
    delete a;
}

// The stop happens in the constructor, before make has set any handler. The empty log therefore
// shows that the first tick does not raise "paused" afterwards.
TEST_F(Animation, LeadingPausePointComesUpStoppedOnTheFirstPicture)
{
    std::vector<uint8_t> bytes = write(describe({{kPauseRecord, pic(P1), pic(P2), kEndRecord}}));
    OMAnimation* a = make(bytes);
    EXPECT_EQ(a->getState(), OMAnimation::kStopped);
    EXPECT_EQ(a->getPosition(), 1);
    at(0);
    EXPECT_EQ(a->getPosition(), 1);
    EXPECT_TRUE(log().empty());
    delete a;
}

// Without a picture there is nothing to show, so construction leaves the animation idle, even with
// a sound and a loop in the sequence.
TEST_F(Animation, SequenceWithoutPictureStaysIdleAndHidden)
{
    std::vector<uint8_t> bytes = write(describe({{sound(3), kLoopRecord, kEndRecord}, {kLoopRecord, kEndRecord}}));
    OMAnimation* a = make(bytes);
    EXPECT_EQ(a->getState(), OMAnimation::kIdle);
    EXPECT_EQ(a->isVisible(), 0);
    // Played anyway, a sequence that loops over nothing gives up at once.
    a->setSequence(1, false);
    // A loop record with no picture before it could keep one tick going round for ever. The tick
    // has to return and leave the animation idle.
    a->play();
    at(0);
    EXPECT_EQ(a->getState(), OMAnimation::kIdle);
    delete a;
}

// With sound synchronisation the animation stops at a sound record until the sound reports its
// start, so that the next picture appears together with it. The test calls started itself to
// choose that moment.
TEST_F(Animation, SoundSyncWaitsForTheStartAndSubtractsTheLatency)
{
    // 2205 one-byte samples at 22050 a second last 100 ms; 128 is the middle level, so the wave is
    // silent.
    gWave = tools::writeWave(std::vector<uint8_t>(2205, 128), 22050);
    OMAnimation::setSoundHook(&serveWave);
    std::vector<uint8_t> bytes = write(describe({{pic(P0), sound(7), pic(P1), pic(P2), sound(7), kEndRecord}}));
    OMAnimation* a = make(bytes);
    at(0);
    at(100);
    EXPECT_EQ(a->getState(), OMAnimation::kStopped);
    // The position is already on the picture behind the sound record, but that picture is not due
    // until the sound starts.
    EXPECT_EQ(a->getPosition(), 2);
    at(120);
    EXPECT_EQ(a->getState(), OMAnimation::kStopped);
    // The sound starts at 130: the next picture is due at once.
    OMWaveSound* s = a->getSound(7);
    ASSERT_NE(s, nullptr);
    // The clock still reads 120 here. The latency is taken at the tick that follows: asked for at
    // 100 and shown at 130, it comes to 30.
    s->started();
    EXPECT_EQ(a->getState(), OMAnimation::kResuming);
    at(130);
    EXPECT_EQ(a->getSoundLatency(), 30);
    EXPECT_EQ(a->getCurrentImage(), a->getImageHeader(1));
    EXPECT_EQ(a->getDueTime(), 230u);
    at(230);
    EXPECT_EQ(a->getCurrentImage(), a->getImageHeader(2));
    // The next record is a sound: it is asked for earlier by the latency.
    EXPECT_EQ(a->getDueTime(), 300u);
    EXPECT_EQ(a->getPlayingSounds(), 1);
    delete a;
}

TEST_F(Animation, EndAfterSoundsWaitsForTheLastSound)
{
    gWave = tools::writeWave(std::vector<uint8_t>(2205, 128), 22050);
    OMAnimation::setSoundHook(&serveWave);
    std::vector<uint8_t> bytes = write(describe({{sound(7), pic(P0), kPauseRecord, pic(P1), kEndRecord}}));
    OMAnimation* a = make(bytes);
    // Synchronisation is off so that the sound record does not hold up the picture behind it.
    a->setSoundSync(0);
    endLink(a, 1);
    at(0);
    OMWaveSound* s = a->getSound(7);
    ASSERT_NE(s, nullptr);
    s->started();
    at(100);
    EXPECT_EQ(a->getState(), OMAnimation::kStopped);
    EXPECT_TRUE(log().empty());
    // The pause point was reached at 100, but both the end link and "paused" were held back. They
    // come from this call itself, without another tick, and the link goes first.
    s->stopped();
    EXPECT_EQ(log(), (std::vector<std::string>{"end", "paused"}));
    delete a;
}

// The second picture is due at 100. Up to 150 ms late, the next due time still counts from the old
// one: 100 + 100 = 200, even for a tick at 250 when that is already past. From 251 on it counts
// from the tick, 251 + 100 = 351, so a long stall is not followed by a rush of pictures.
TEST_F(Animation, LateTickRestartsTheRhythm)
{
    struct Case {
        uint32_t second;
        uint32_t due;
    };
    for (const Case& c : {Case{120, 200}, Case{250, 200}, Case{251, 351}, Case{400, 500}}) {
        SCOPED_TRACE(c.second);
        std::vector<uint8_t> bytes = write(describe({{pic(P0), pic(P1), pic(P2), kEndRecord}}));
        OMAnimation* a = make(bytes);
        at(0);
        EXPECT_EQ(a->getDueTime(), 100u);
        at(c.second);
        EXPECT_EQ(a->getDueTime(), c.due);
        delete a;
    }
}

// Without a frame rate each picture shows for its own Pad, also when a
// sound, special or loop record stands before it.
TEST_F(Animation, WithoutAFrameRateEachPictureShowsForItsPad)
{
    constexpr AseqStepRecord kSpecial{0, 0, -500, 0};
    tools::AseqDescription d = describe({{pic(P0, 0, 0, 100), sound(7), pic(P1, 0, 0, 400), pic(P2, 0, 0, 100),
                                          kSpecial, pic(P0, 0, 0, 300), pic(P1, 0, 0, 50), kLoopRecord, kEndRecord}});
    // A rate of 0 makes the pads count.
    d.framesPerSecond = 0;
    std::vector<uint8_t> bytes = write(d);
    OMAnimation* a = make(bytes);
    ASSERT_EQ(a->getImageCount(), 3);
    // A count of -1 repeats without limit, so the loop record is followed when the pictures run
    // out.
    a->setRepeatCount(-1);
    struct Step {
        uint32_t at;
        int image;
        uint32_t due;
    };
    // After the loop P0 shows for its 100 ms again.
    for (const Step& s : {Step{0, 0, 100}, Step{100, 1, 500}, Step{499, 1, 500}, Step{500, 2, 600},
                          Step{600, 0, 900}, Step{900, 1, 950}, Step{950, 0, 1050}}) {
        SCOPED_TRACE(s.at);
        at(s.at);
        EXPECT_EQ(a->getCurrentImage(), a->getImageHeader(s.image));
        EXPECT_EQ(a->getDueTime(), s.due);
    }
    delete a;
}

// The sound link fires on each step as the frame link does, but only while
// sound is on; a copy keeps both.
TEST_F(Animation, TheSoundLinkFiresOnlyWhileSoundIsOn)
{
    std::vector<uint8_t> bytes = write(describe({{pic(P0), pic(P1), pic(P2), kEndRecord}}));
    OMAnimation* a = make(bytes);
    trinkettest::Entry frame(&stage.log, "frame"), sound(&stage.log, "sound");
    const OMMethodLink<trinkettest::Entry> frameLink(&frame, &trinkettest::Entry::fire);
    const OMMethodLink<trinkettest::Entry> soundLink(&sound, &trinkettest::Entry::fire);
    a->setFrameLink(&frameLink);
    a->setSoundURL(&soundLink);
    at(0);
    EXPECT_EQ(log(), (std::vector<std::string>{"frame", "sound"}));
    log().clear();
    a->setSoundOn(0);
    at(100);
    EXPECT_EQ(log(), (std::vector<std::string>{"frame"}));
    log().clear();
    a->setSoundOn(1);
    // The original is deleted before the next tick, so the single "frame" and "sound" that follow
    // can only come from the copy's links.
    OMAnimation* copy = new OMAnimation(*a);
    delete a;
    at(200);
    EXPECT_EQ(log(), (std::vector<std::string>{"frame", "sound"}));
    delete copy;
}

// A link target that destroys the animation while the animation is still inside its own tick.
struct Deleter {
    OMAnimation* animation = nullptr;
    void fire() { delete animation; }
};

// The end link fires at the pause point and deletes the animation. The tick must then leave it
// alone: no "paused" is raised, and neither the current animation nor the list still refers to it.
// The tick at 200 checks that the world has dropped it too. There is no delete at the end because
// the link has done it.
TEST_F(Animation, DeletedFromItsEndLinkEndsTheTick)
{
    std::vector<uint8_t> bytes = write(describe({{pic(P0), kPauseRecord, pic(P1), kEndRecord}}));
    OMAnimation* a = make(bytes);
    Deleter deleter{a};
    const OMMethodLink<Deleter> link(&deleter, &Deleter::fire);
    a->setEndLink(&link, 0);
    at(0);
    at(100);
    EXPECT_EQ(OMAnimation::getCurrentAnimation(), nullptr);
    EXPECT_EQ(OMAnimation::getAnimations().count(), 0);
    EXPECT_TRUE(log().empty());
    at(200);
}

TEST_F(Animation, CopyThatDiesLeavesNoSoundLinks)
{
    gWave = tools::writeWave(std::vector<uint8_t>(2205, 128), 22050);
    OMAnimation::setSoundHook(&serveWave);
    std::vector<uint8_t> bytes = write(describe({{pic(P0), sound(7), pic(P1), kEndRecord}}));
    OMAnimation* a = make(bytes);
    // The sounds are loaded before cloning, so the original and its copy use the same sound entry,
    // as the comparison below confirms.
    a->preloadSounds(-1);
    auto* copy = static_cast<OMAnimation*>(a->clone());
    // Only the copy plays.
    a->setFlags(OMTrinket::kNoTick);
    at(0);
    at(100);
    OMWaveSound* s = copy->getSound(7);
    ASSERT_EQ(s, a->getSound(7));
    // The shared sound now holds links into the copy. If they stayed after its deletion, the next
    // start or stop of the sound would call a destroyed object.
    ASSERT_NE(s->getStartedLink(), nullptr);
    delete copy;
    // The entry is shared: the copy that played it cleared its links.
    EXPECT_EQ(s->getStartedLink(), nullptr);
    EXPECT_EQ(s->getStoppedLink(), nullptr);
    delete a;
}

// Inserting changes the record count, which the shared block has no room for, so the animation
// first takes a private copy of its sequence. Setting a record keeps the size and writes into the
// block, where every animation still reading it sees the change.
TEST_F(Animation, InsertCopiesPrivatelyWhileSetFrameRecordChangesTheBlock)
{
    std::vector<uint8_t> bytes = write(describe({{pic(P0), pic(P1), kEndRecord}}));
    const std::vector<uint8_t> original = bytes;
    OMAnimation* a = make(bytes);
    auto* b = static_cast<OMAnimation*>(a->clone());

    // The arguments are the image, the two offsets, the pad and the position. Position 2 is that
    // of the end record, which moves to 3.
    a->insertFrame(P2, 1, 1, 0, 2);
    EXPECT_EQ(bytes, original);
    EXPECT_EQ(a->getLastSeqPos(), 3);
    EXPECT_EQ(a->getFrameRecord(2)->Frame, P2);
    EXPECT_EQ(a->getFrameRecord(3)->Frame, OMAnimation::kEnd);
    EXPECT_EQ(b->getLastSeqPos(), 2);
    EXPECT_EQ(a->isModified(), 1);
    EXPECT_EQ(b->isModified(), 0);

    // This writes through to the caller's bytes. Animation a keeps its old first record because it
    // reads its private sequence, while c, made afterwards, gets the new one.
    b->setFrameRecord(P2, 5, 6, 0, 0);
    EXPECT_NE(bytes, original);
    EXPECT_EQ(a->getFrameRecord(0)->Frame, P0);
    OMAnimation* c = make(bytes);
    EXPECT_EQ(c->getFrameRecord(0)->Frame, P2);
    EXPECT_EQ(c->getFrameRecord(0)->DeltaY, 6);

    // A copy of an edited animation copies its private sequence.
    auto* d = static_cast<OMAnimation*>(a->clone());
    EXPECT_EQ(d->getLastSeqPos(), 3);
    // The addresses must differ: with a shared private sequence, deleting or editing one animation
    // would damage the other.
    EXPECT_NE(d->getFrameRecord(0), a->getFrameRecord(0));
    delete d;
    delete c;
    delete b;
    delete a;
}

// Positions are kept on the same picture while records move around them, and requests that would
// break a sequence are ignored: its end record and the last remaining sequence cannot be removed.
TEST_F(Animation, EditingRecordsAndSequences)
{
    std::vector<uint8_t> bytes = write(describe({{pic(P0), pic(P1), pic(P2), kEndRecord}, {pic(P1), kEndRecord}}));
    OMAnimation* a = make(bytes);
    // Removing the record at the position shows the next one, which the
    // position keeps pointing at.
    a->setFrame(1, false);
    a->removeFrame(1);
    EXPECT_EQ(a->getPosition(), 1);
    EXPECT_EQ(a->getImage(), P2);
    EXPECT_EQ(a->getCurrentImage(), a->getImageHeader(2));
    EXPECT_EQ(a->getLastSeqPos(), 2);

    // A sound before the first picture.
    a->addSoundRecord(7, 1);
    EXPECT_EQ(a->getFrameRecord(0)->Frame, OMAnimation::kSound);
    EXPECT_EQ(a->getFrameRecord(0)->Pad, 7);
    // The new record at 0 pushes the current picture from 1 to 2, and the position moves with it.
    EXPECT_EQ(a->getPosition(), 2);

    // Out of range: nothing.
    a->removeFrame(a->getLastSeqPos());
    a->insertFrame(P0, 0, 0, 0, 99);
    EXPECT_EQ(a->getLastSeqPos(), 3);

    // A sequence added from nothing holds just an end record, so its last position is 0, and the
    // insertion at 0 goes in front of it.
    a->addSequence(nullptr);
    EXPECT_EQ(a->getNumberOfSequences(), 3);
    a->setSequence(2, false);
    EXPECT_EQ(a->getLastSeqPos(), 0);
    a->insertFrame(P1, 0, 0, 0, 0);
    EXPECT_EQ(a->countVisibleFrames(), 1);
    // Each removal moves the later sequences down by one, so removing index 0 twice leaves the one
    // added above.
    a->removeSequence(0);
    a->removeSequence(0);
    EXPECT_EQ(a->getNumberOfSequences(), 1);
    // The last one stays.
    a->removeSequence(0);
    EXPECT_EQ(a->getNumberOfSequences(), 1);
    EXPECT_EQ(a->getFrameRecord(0)->Frame, P1);
    delete a;
}

// The stream handed to the factory points into this vector, so it must not change while an
// animation made from it is alive.
std::vector<uint8_t> gFactoryBlock;
// An id other than 3001 has no block, which lets the test reach the factory's failure path.
OMIStream* serveBlock(int16_t id)
{
    if (id != 3001)
        return nullptr;
    return new OMIStreamMem(int32_t(gFactoryBlock.size()), gFactoryBlock.data());
}

// The factory takes the position and the block's id as text and asks the source hook for the
// block. It returns null when there is no hook, no block for the id or a block that fails its
// checks.
TEST_F(Animation, FactoryUsesTheStoredPosition)
{
    tools::AseqDescription d = describe({{pic(P0), pic(P1), kEndRecord}});
    d.slot0 = {40, 30, 0, 3};
    gFactoryBlock = write(d);
    EXPECT_EQ(OMComponentRegistration::create("OMAnimation", "100", "200", "3001", OMScriptArgsEnd), nullptr);
    OMAnimation::setSourceHook(&serveBlock);
    auto* a = dynamic_cast<OMAnimation*>(
        OMComponentRegistration::create("OMAnimation", "100", "200", "3001", OMScriptArgsEnd));
    ASSERT_NE(a, nullptr);
    // The slot's 40 30 replaces the script's 100 200, and the first picture adds its size of 4 x
    // 3.
    EXPECT_EQ(a->getBounds(), OMRect(40, 30, 44, 33));
    EXPECT_EQ(a->getZ(), 3);
    OMScriptResult state;
    a->stateString(state);
    EXPECT_STREQ(state.text(), "40 30 3001");
    delete a;

    OMAnimation::setUseASEQPosition(0);
    a = dynamic_cast<OMAnimation*>(OMComponentRegistration::create("OMAnimation", "100", "200", "3001", OMScriptArgsEnd));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getBounds(), OMRect(100, 200, 104, 203));
    delete a;

    EXPECT_EQ(OMComponentRegistration::create("OMAnimation", "1", "2", "3002", OMScriptArgsEnd), nullptr);
    // Cut to 20 bytes the block is refused. Where the constructor leaves an empty animation, the
    // factory hands out nothing.
    gFactoryBlock.resize(20);
    EXPECT_EQ(OMComponentRegistration::create("OMAnimation", "1", "2", "3001", OMScriptArgsEnd), nullptr);
}

// The "frame" property counts from 0, while "sequence" counts from 1: "2" selects index 1. Setting
// a frame stops the animation, and setting a sequence starts it playing.
TEST_F(Animation, ScriptProperties)
{
    tools::AseqDescription d = describe({{pic(P0), sound(4), pic(P1, 0, 0, 7), pic(P2), kEndRecord},
                                         {pic(P2), pic(P1), kEndRecord}});
    std::vector<uint8_t> bytes = write(d);
    OMAnimation* a = make(bytes);
    EXPECT_EQ(a->findEntry("dblClick"), nullptr);
    for (const char* event : {"paused", "special", "frameNotify"})
        EXPECT_NE(a->findEntry(event, OMScriptableEntry::kEvent), nullptr) << event;

    a->setProperty("frame", "3");
    EXPECT_STREQ(a->getProperty("frame"), "3");
    EXPECT_EQ(a->getPosition(), 3);
    EXPECT_EQ(a->getState(), OMAnimation::kStopped);
    a->setProperty("frame", "2");
    EXPECT_EQ(a->getPosition(), 2);

    // "param": the argument selects the field of the record at the position.
    struct Param {
        const char* selector;
        const char* value;
    };
    // The record at position 2 shows image 1 with no offset and a pad of 7. Selector 1 gives the
    // image, 2 the x offset and 4 the pad; 0 and an empty selector also give 1, and the unknown 9
    // gives 0.
    for (const Param& p : {Param{"0", "1"}, Param{"1", "1"}, Param{"2", "0"}, Param{"4", "7"}, Param{"9", "0"},
                           Param{"", "1"}}) {
        SCOPED_TRACE(p.selector);
        // The argument list is shared by all calls, so it is emptied before each selector is
        // added.
        OMScriptArgs::clear();
        OMScriptArgs::add(p.selector);
        EXPECT_STREQ(a->getProperty("param"), p.value);
    }
    OMScriptArgs::clear();
    OMScriptArgs::add("3");
    // Selector 3 is the y offset, and the write goes to the record at the position, which is 2.
    a->setProperty("param", "-8");
    EXPECT_EQ(a->getFrameRecord(2)->DeltaY, -8);

    a->setProperty("sequence", "2");
    EXPECT_EQ(a->getSequence(), 1);
    EXPECT_EQ(a->getState(), OMAnimation::kPlaying);
    EXPECT_STREQ(a->getProperty("sequence"), "2");

    a->setProperty("frameNotification", "1");
    at(0);
    EXPECT_EQ(log(), std::vector<std::string>{"frameNotify"});
    delete a;
}

// The method sets the repeat count to -1 and starts playing from the stop. From then on pause
// points are passed over: the ticks from 200 to 1000 cross the pause record several times without
// a "paused".
TEST_F(Animation, ForeverRepeatsAndStartsAStoppedAnimation)
{
    std::vector<uint8_t> bytes = write(describe({{pic(P0), kPauseRecord, pic(P1), kLoopRecord, kEndRecord}}));
    OMAnimation* a = make(bytes);
    at(0);
    at(100);
    ASSERT_EQ(a->getState(), OMAnimation::kStopped);
    a->invokeMethod("forever", OMScriptArgsEnd);
    EXPECT_EQ(a->getState(), OMAnimation::kPlaying);
    EXPECT_EQ(a->getRepeatCount(), -1);
    log().clear();
    for (uint32_t t = 200; t <= 1000; t += 100)
        at(t);
    EXPECT_EQ(a->getState(), OMAnimation::kPlaying);
    EXPECT_EQ(std::count(log().begin(), log().end(), "paused"), 0);
    delete a;
}

// A row of pixels (-1 transparent) on an 8-bit canvas of its width.
std::unique_ptr<OMMemCanvas> rowCanvas(const std::vector<int>& pixels, uint8_t key)
{
    auto canvas = std::make_unique<OMMemCanvas>(int32_t(pixels.size()), 1, 8);
    uint8_t* bits = nullptr;
    int32_t pitch = 0;
    canvas->lockBits(&bits, &pitch);
    // The canvas has one row, so the pitch is not needed. Opaque test pixels must differ from the
    // key, or they would be packed as transparent.
    for (size_t i = 0; i < pixels.size(); ++i)
        bits[i] = pixels[i] < 0 ? key : uint8_t(pixels[i]);
    canvas->unlockBits();
    return canvas;
}

std::vector<int> repeat(int value, int count) { return std::vector<int>(size_t(count), value); }

std::vector<int> join(std::vector<int> a, const std::vector<int>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The runs come in three forms: 0 and a count for transparent pixels, 255 with a value and a count
// for equal ones, and otherwise a count followed by that many literal pixels. A count goes up to
// 250, so 300 transparent pixels become 250 and 50. Equal pixels use the 255 form from four on;
// three 9s stay literal as 3, 9, 9, 9.
TEST_F(Animation, PackedRowsDecodeToTheCanvas)
{
    std::vector<int> ramp;
    // Neighbouring pixels alternate between 1 and 2, so no equal run forms and the row has to be
    // split into literals of 250 and 10.
    for (int i = 0; i < 260; ++i)
        ramp.push_back(1 + i % 2);
    struct Case {
        const char* name;
        std::vector<int> pixels;
        std::vector<uint8_t> runs;
    };
    std::vector<uint8_t> literalRuns{250};
    for (int i = 0; i < 250; ++i)
        literalRuns.push_back(uint8_t(1 + i % 2));
    literalRuns.push_back(10);
    for (int i = 250; i < 260; ++i)
        literalRuns.push_back(uint8_t(1 + i % 2));
    const std::vector<Case> cases{
        {"300 transparent", repeat(-1, 300), {0, 250, 0, 50}},
        {"3 equal", repeat(9, 3), {3, 9, 9, 9}},
        {"4 equal", repeat(9, 4), {255, 9, 4}},
        {"260 equal", repeat(9, 260), {255, 9, 250, 255, 9, 10}},
        {"long literal", ramp, literalRuns},
        {"mixed", join(join({1, 2}, repeat(5, 5)), join(repeat(-1, 2), {3, 3, 3})), {2, 1, 2, 255, 5, 5, 0, 2, 3, 3, 3, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto canvas = rowCanvas(c.pixels, 0);
        int32_t size = -1;
        uint8_t* block = OMAnimation::pack(size, canvas.get(), OMRect(), 0);
        ASSERT_NE(block, nullptr);
        // The runs start at byte 58, after the 52 and 6 bytes that stand before them in a block
        // with one picture.
        ASSERT_EQ(size, int32_t(52 + 6 + c.runs.size()));
        EXPECT_EQ(std::vector<uint8_t>(block + 58, block + size), c.runs);

        // Decoded on the stage at (0, 0), the row comes back, transparent
        // pixels leaving the background.
        std::vector<uint8_t> bytes(block, block + size);
        // The caller owns the array that pack returns, so it is freed as soon as the bytes are
        // copied.
        delete[] block;
        // No case uses the colour 200, so a pixel that still has it was left alone by the drawing.
        stage.world().getOffscreenCanvas()->clear(OMColor(int32_t(200)));
        OMAnimation* a = make(bytes, 0, 0);
        EXPECT_EQ(a->getState(), OMAnimation::kStopped);
        a->draw();
        for (size_t x = 0; x < c.pixels.size(); ++x)
            ASSERT_EQ(stage.offscreen(int32_t(x), 0), uint32_t(c.pixels[x] < 0 ? 200 : c.pixels[x])) << x;
        delete a;
    }
    // Only 8-bit canvases are packed.
    OMMemCanvas deep(4, 4, 32);
    // The -1 shows that the size is set to 0 on refusal as well, not just left as it was.
    int32_t size = -1;
    EXPECT_EQ(OMAnimation::pack(size, &deep, OMRect(), 0), nullptr);
    EXPECT_EQ(size, 0);
}

TEST_F(Animation, DrawsAndHitsOpaquePixelsOnly)
{
    tools::AseqDescription d = describe({{pic(0), kEndRecord}});
    tools::RlePicture p;
    p.width = 4;
    p.height = 2;
    // The upper row is opaque in its middle two pixels only, the lower row in all four, so drawing
    // and hit tests can be checked on the same picture.
    p.pixels = {-1, 5, 5, -1, 6, 6, 6, 6};
    d.images = {p};
    std::vector<uint8_t> bytes = write(d);
    OMMemCanvas* offscreen = stage.world().getOffscreenCanvas();
    offscreen->clear(OMColor(int32_t(200)));
    OMAnimation* a = make(bytes, 10, 20);
    a->draw();
    EXPECT_EQ(stage.offscreen(10, 20), 200u);
    EXPECT_EQ(stage.offscreen(11, 20), 5u);
    EXPECT_EQ(stage.offscreen(13, 21), 6u);
    EXPECT_EQ(stage.offscreen(14, 21), 200u);

    EXPECT_FALSE(a->hitTest(OMPoint(10, 20)));
    EXPECT_TRUE(a->hitTest(OMPoint(11, 20)));
    EXPECT_TRUE(a->hitTest(OMPoint(10, 21)));
    EXPECT_FALSE(a->hitTest(OMPoint(14, 21)));
    a->setRectHitTest(1);
    EXPECT_TRUE(a->hitTest(OMPoint(10, 20)));

    // Clipped to the left half; a clip that misses changes nothing.
    offscreen->clear(OMColor(int32_t(200)));
    // The clip's right edge is exclusive: column 11 is drawn and column 12 keeps the background.
    a->drawImageClipped(10, 20, a->getCurrentImage(), OMRect(0, 0, 12, 480), 0);
    EXPECT_EQ(stage.offscreen(11, 21), 6u);
    EXPECT_EQ(stage.offscreen(12, 21), 200u);
    a->drawImageClipped(10, 20, a->getCurrentImage(), OMRect(300, 300, 310, 310), 0);
    EXPECT_EQ(stage.offscreen(12, 21), 200u);
    // Hanging over the canvas's corner, only the pixels on it are drawn.
    a->drawImage(638, 479, a->getCurrentImage(), 0);
    EXPECT_EQ(stage.offscreen(639, 479), 5u);
    delete a;
}

} // namespace
