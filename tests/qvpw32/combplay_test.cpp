// The background screen record's objects: stepping with the control entries
// on the map and on the scenes, starting by id, clicks, the sound tables,
// hot spots and the objects placed from a record.
#include "combplay.h"

#include "dispatchtest.h"

#include "tests/qmx/animtest.h"
#include "tests/qmx/qmxtest.h"
#include "tools/lib/comb_writer.h"

#include "asequtil.h"
#include "resutil.h"
#include "wqmxres.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int16_t kCels = 20;

// An animation of one sequence held in memory; cels 0 to 19 exist (of no
// size), so every Frame value from 0 to 19 is a picture.
struct Anim {
    explicit Anim(std::vector<SequenceStruct> s) : steps(std::move(s))
    {
        a.Data.NumberOfFrames = kCels;
        a.Data.Seqs.push_back(SEQLOC{steps.data(), int16_t(steps.size())});
        a.CurrentSeq = &a.Data.Seqs[0];
    }
    std::vector<SequenceStruct> steps;
    A a;
};

SequenceStruct pic(int16_t cel) { return {0, 0, cel, 0}; }
SequenceStruct ctl(int16_t code, int16_t dx = 0, int16_t dy = 0) { return {dx, dy, code, 0}; }

// Objects showing their animations at position `at`, in these states.
class Screen {
public:
    void add(int16_t id, Anim* anim, int16_t state, int16_t at = 0, std::vector<formats::CombSound> sounds = {})
    {
        ACT& act = acts_[objects.size()];
        act = ACT{};
        CombObject o;
        o.animID = id;
        o.animFlag = state;
        o.sounds = std::move(sounds);
        o.act = &act;
        if (anim)
            cInitImage(&act, &anim->a, 100, 50, at);
        objects.push_back(o);
    }
    int16_t pos(size_t i) const { return objects[i].act->next->seqPos; }
    CombObjects objects;

private:
    ACT acts_[8];
};

// The looping sequence: pictures 0-5, a branch to 2 (stay) or 7 (leave) at
// 6, pictures 7-10, a stop mark at 11, picture 12.
Anim loopAnim()
{
    return Anim({pic(0), pic(1), pic(2), pic(3), pic(4), pic(5), ctl(kCombBranch, 2, 7), pic(7), pic(8), pic(9),
                 pic(10), ctl(kCombStop), pic(12), ctl(-1)});
}

TEST(CombPlayTest, ALoopIsLeftWhenAskedThenPlaysOnceAndRests)
{
    Anim anim = loopAnim();
    Screen s;
    s.add(31, &anim, kCombPlaying);
    std::vector<int> seen;
    std::vector<int> states;
    for (int frame = 0; frame < 12; ++frame) {
        StepMapObject(s.objects, 0);
        seen.push_back(s.pos(0));
        states.push_back(s.objects[0].animFlag);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 2, 3, 4, 5, 2, 3, 4}));
    EXPECT_EQ(states.back(), kCombLooping);

    // Asked to leave (a scene's click on a looping object does it).
    EXPECT_TRUE(ClickCombObject(s.objects[0], CombVariant::Scene));
    EXPECT_EQ(s.objects[0].animFlag, kCombLeaveLoop);
    seen.clear();
    for (int frame = 0; frame < 8; ++frame) {
        StepMapObject(s.objects, 0);
        seen.push_back(s.pos(0));
    }
    EXPECT_EQ(seen, (std::vector<int>{5, 7, 8, 9, 10, 12, 12, 12}));
    EXPECT_EQ(s.objects[0].animFlag, kCombAtRest);
    EXPECT_GE(s.objects[0].act->next->cel, 0);
}

TEST(CombPlayTest, StopMarksAndRestartsByVariant)
{
    // Pictures 0 and 1, a stop mark, picture 3, a restart.
    Anim anim({pic(0), pic(1), ctl(kCombStop), pic(3), ctl(kCombRestart)});
    struct Row {
        const char* what;
        bool scene;
        int16_t state;
        int16_t after;      // the state after passing the mark
        bool blanked;       // not shown on the picture after the mark
    };
    const Row rows[] = {
        {"map, playing once: rests", false, kCombPlayOnce, kCombAtRest, false},
        {"map, playing: blanked one frame, plays on", false, kCombPlaying, kCombPlaying, true},
        {"map, looping: blanked, plays on", false, kCombLooping, kCombLooping, true},
        {"scene, playing: rests", true, kCombPlaying, kCombAtRest, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Screen s;
        s.add(40, &anim, row.state);
        auto step = [&] { return row.scene ? StepSceneObject(s.objects, 0, 0) : StepMapObject(s.objects, 0); };
        step();  // position 1
        step();  // the mark, then 3
        EXPECT_EQ(s.pos(0), 3);
        EXPECT_EQ(s.objects[0].animFlag, row.after);
        EXPECT_EQ(s.objects[0].act->next->cel < 0, row.blanked);
        if (row.after == kCombAtRest)
            continue;
        // The restart leads back to the first picture, shown again.
        step();
        EXPECT_EQ(s.pos(0), 0);
        EXPECT_EQ(s.objects[0].act->next->cel, 0);
    }
}

TEST(CombPlayTest, OnTheGatewaysAStopMarkRestsAnObjectPlayingOnceAndHidesAnyOtherForGood)
{
    Anim anim({pic(0), pic(1), ctl(kCombStop), pic(3), ctl(kCombRestart)});
    struct Row {
        int16_t state;
        int16_t after;  // the state once the mark has passed and a frame more
    };
    for (const Row row : {Row{kCombPlayOnce, kCombAtRest}, Row{kCombPlaying, -kCombPlaying},
                          Row{kCombLooping, -kCombLooping}, Row{kCombLeaveLoop, -kCombLeaveLoop}}) {
        SCOPED_TRACE(row.state);
        Screen s;
        s.add(40, &anim, row.state);
        StepGateWayObject(s.objects, 0);  // position 1
        StepGateWayObject(s.objects, 0);  // the mark, then 3
        EXPECT_EQ(s.pos(0), 3);
        const bool resting = row.after == kCombAtRest;
        EXPECT_EQ(s.objects[0].act->next->cel < 0, !resting);
        StepGateWayObject(s.objects, 0);
        EXPECT_EQ(s.objects[0].animFlag, row.after);
        EXPECT_EQ(s.pos(0), 3);
        // Hidden or at rest, it stays so.
        StepGateWayObject(s.objects, 0);
        EXPECT_EQ(s.objects[0].animFlag, row.after);
    }
    // A start mark plays an object at rest once; a looping one goes on.
    Anim starter({pic(0), ctl(kCombStartObject, 0, 2850), pic(2)});
    Anim still({ctl(kCombStop), pic(0), ctl(-1)});
    for (const int16_t before : {kCombAtRest, kCombLooping}) {
        Screen s;
        s.add(10, &starter, kCombPlaying);
        s.add(2850, &still, before, 1);
        StepGateWayObject(s.objects, 0);
        EXPECT_EQ(s.objects[1].animFlag, before == kCombAtRest ? kCombPlayOnce : kCombLooping);
    }
}

TEST(CombPlayTest, StartingOtherObjectsByIdAndClicks)
{
    // 10 starts 2850 at its second position.
    Anim starter({pic(0), ctl(kCombStartObject, 0, 2850), pic(2), pic(3)});
    Anim still({ctl(kCombStop), pic(0), ctl(-1)});
    struct Row {
        bool scene;
        int16_t before;
        int16_t after;
    };
    for (const Row row : {Row{false, kCombAtRest, kCombPlayOnce}, Row{false, kCombLooping, kCombLooping},
                          Row{true, kCombLooping, kCombLeaveLoop}, Row{true, kCombPlaying, kCombPlaying}}) {
        SCOPED_TRACE(std::to_string(row.scene) + " " + std::to_string(row.before));
        Screen s;
        s.add(10, &starter, kCombPlaying);
        s.add(2850, &still, row.before, 1);
        s.add(2850, nullptr, kCombAtRest);  // a hot spot with the same id is no picture
        if (row.scene)
            StepSceneObject(s.objects, 0, 0);
        else
            StepMapObject(s.objects, 0);
        EXPECT_EQ(s.pos(0), 2);
        EXPECT_EQ(s.objects[1].animFlag, row.after);
        EXPECT_EQ(s.objects[2].animFlag, kCombAtRest);
    }
    // The last object with the id is started; clicks start at-rest objects.
    Screen s;
    s.add(7, &still, kCombAtRest, 1);
    s.add(7, &still, kCombAtRest, 1);
    activateAnim(s.objects, 7, CombVariant::Map);
    EXPECT_EQ(s.objects[0].animFlag, kCombAtRest);
    EXPECT_EQ(s.objects[1].animFlag, kCombPlayOnce);
    EXPECT_TRUE(ClickCombObject(s.objects[0], CombVariant::Map));
    EXPECT_EQ(s.objects[0].animFlag, kCombPlayOnce);
    s.objects[0].animFlag = kCombLooping;
    EXPECT_FALSE(ClickCombObject(s.objects[0], CombVariant::Map));
    EXPECT_EQ(s.objects[0].animFlag, kCombLooping);
}

TEST(CombPlayTest, SoundTablesAndTheScenesSoundLoop)
{
    // The table (2, 2203, 4, 2206, 11) over pictures 0-12.
    std::vector<SequenceStruct> steps;
    for (int16_t p = 0; p <= 12; ++p)
        steps.push_back(pic(p));
    Anim anim(steps);
    Screen s;
    s.add(2203, &anim, kCombPlaying, 0, {{2203, 4}, {2206, 11}});
    std::vector<std::pair<int, int>> sounds;
    for (int frame = 0; frame < 14; ++frame)
        if (const int16_t id = StepMapObject(s.objects, 0))
            sounds.emplace_back(s.pos(0), id);
    EXPECT_EQ(sounds, (std::vector<std::pair<int, int>>{{4, 2203}, {11, 2206}}));
    EXPECT_EQ(s.objects[0].animFlag, kCombAtRest);  // ran past its end

    // A sound loop at 2: back to 1 while the object's own sound plays,
    // else on to 3; on the map the mark is passed over.
    Anim talk({pic(0), pic(1), ctl(kCombSoundLoop, 1, 3), pic(3), pic(4)});
    struct Row {
        bool scene;
        int16_t playing;
        int16_t pos;
        int16_t state;
    };
    for (const Row row : {Row{true, 5001, 1, kCombLooping}, Row{true, 0, 3, kCombPlayOnce},
                          Row{true, 5002, 3, kCombPlayOnce}, Row{false, 5001, 3, kCombPlaying}}) {
        SCOPED_TRACE(std::to_string(row.scene) + " " + std::to_string(row.playing));
        Screen t;
        t.add(60, &talk, kCombPlaying, 1, {{5001, 1}});
        t.objects[0].lastSound = 5001;
        if (row.scene)
            StepSceneObject(t.objects, 0, row.playing);
        else
            StepMapObject(t.objects, 0);
        EXPECT_EQ(t.pos(0), row.pos);
        EXPECT_EQ(t.objects[0].animFlag, row.state);
    }
}

bool takeRestart(CombObject& object)
{
    object.animFlag = kCombAtRest;
    return object.animID == 2840;
}

TEST(CombPlayTest, BadSequencesHotSpotsAndHiddenObjectsEndSafely)
{
    // Control entries that lead only to one another: the object rests.
    Anim circle({pic(0), ctl(kCombBranch, 1, 1), ctl(-9)});
    Anim restartOnly({ctl(-9), ctl(kCombRestart)});
    Screen s;
    s.add(1, &circle, kCombLooping);
    s.add(2, &restartOnly, kCombPlaying);
    s.add(-12, nullptr, kCombPlayOnce);
    EXPECT_EQ(StepMapObject(s.objects, 0), 0);
    EXPECT_EQ(StepMapObject(s.objects, 1), 0);
    EXPECT_EQ(StepMapObject(s.objects, 2), 0);
    for (const CombObject& o : s.objects)
        EXPECT_EQ(o.animFlag, kCombAtRest);
    EXPECT_EQ(StepMapObject(s.objects, 9), 0);  // no such object

    // The scenes' hook takes the restart mark over.
    Anim pattern({pic(0), ctl(kCombRestart)});
    Screen t;
    t.add(2840, &pattern, kCombPlaying);
    StepSceneObject(t.objects, 0, 0, takeRestart);
    EXPECT_EQ(t.pos(0), 0);
    EXPECT_EQ(t.objects[0].animFlag, kCombAtRest);

    // A hidden picture runs on hidden, its sounds still asked for.
    Anim run({pic(0), pic(1), pic(2)});
    Screen h;
    h.add(3, &run, kCombPlaying, 0, {{77, 2}});
    h.objects[0].act->next->cel = kCombNoCel;
    EXPECT_EQ(StepMapObject(h.objects, 0), 0);
    EXPECT_EQ(StepMapObject(h.objects, 0), 77);
    EXPECT_EQ(h.pos(0), 2);
    EXPECT_EQ(h.objects[0].animFlag, kCombPlaying);
    EXPECT_LT(h.objects[0].act->next->cel, 0);

    formats::CombEntry spot;
    spot.id = -12;
    spot.xL = 10;
    spot.yT = 20;
    spot.xR = 110;
    spot.yB = -300;
    const FRAME f = CombHotSpot(spot);
    EXPECT_EQ(f.xL, 10);
    EXPECT_EQ(f.yT, 20);
    EXPECT_EQ(f.xR, 110);
    EXPECT_EQ(f.yB, 300);
}

// A record through the resource files: entries past the screen's limit and
// an entry whose picture no data file holds are left out; a hot spot's
// negative bottom edge; a sequence starting with a picture plays from the
// start, one starting with a control entry rests on its first picture; the
// record's last table, cut by the record's end, is empty.
class CombPlaceTest : public dispatchtest::DispatchTest {
protected:
    static inline formats::CombRecord record;
    static inline bool loaded = false;
    static inline CombObjects placed;
};

TEST_F(CombPlaceTest, ARecordsObjectsArePlacedFromTheDataFiles)
{
    tools::CombDescription d;
    d.sceneID = 3100;
    d.objects = {{-12, 10, 20, 110, -300, {}},
                 {2850, 40, 50, 0, 0, {{2203, 1}}},
                 {999, 0, 0, 0, 0, {}},
                 {2851, 300, 60, 0, 0, {{2206, 1}, {2207, 2}}},
                 {2852, 0, 0, 0, 0, {}}};
    std::vector<uint8_t> comb;
    std::string error;
    ASSERT_TRUE(tools::writeComb(d, comb, error)) << error;
    comb.resize(comb.size() - 2);
    const std::vector<tools::ContainerResource> resources = {
        {"COMB", 500, "", comb},
        {"ASEQ", 2850, "",
         animtest::block(animtest::animation({{0, 0, 0, 0}, {5, 0, 1, 0}, {0, 0, -1, 0}},
                                             {animtest::solid(30, 20, 40), animtest::solid(30, 20, 41)}))},
        {"ASEQ", 2851, "",
         animtest::block(animtest::animation({{0, 0, -4, 0}, {2, 3, 0, 0}, {0, 0, -1, 0}},
                                             {animtest::solid(30, 20, 42)}))},
        {"ASEQ", 2852, "",
         animtest::block(animtest::animation({{0, 0, 0, 0}, {0, 0, -1, 0}}, {animtest::solid(30, 20, 43)}))}};
    qmxtest::Folder data;
    dispatchprogram::program().dataFile = data.write("DATA.DAT", qmxtest::buildContainer(resources));
    dispatchprogram::program().logo = [] {
        loaded = LoadCombRecord(500, record);
        placed.clear();
        PlaceCombObjects(record, 4, 2, placed);
        SetupHandlers(nullptr, nullptr, [] { cFreeImages(); }, [] { gQuitFlag = -1; });
    };
    run(false);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(record.sceneID, 3100);
    ASSERT_EQ(placed.size(), 3U);
    EXPECT_EQ(placed[0].act, &gObject[2]);
    EXPECT_EQ(placed[0].animID, -12);
    EXPECT_EQ(placed[0].act->anim, nullptr);
    const FRAME spot = placed[0].act->curr->f;
    EXPECT_EQ(std::vector<int>({spot.xL, spot.yT, spot.xR, spot.yB}), std::vector<int>({10, 20, 110, 300}));

    EXPECT_EQ(placed[1].animID, 2850);
    EXPECT_EQ(placed[1].animFlag, kCombPlaying);
    EXPECT_EQ(placed[1].act->next->seqPos, 0);
    EXPECT_EQ(placed[1].act->next->f.xL, 40);
    ASSERT_EQ(placed[1].sounds.size(), 1U);
    EXPECT_EQ(placed[1].sounds[0].waveId, 2203);

    EXPECT_EQ(placed[2].animID, 2851);
    EXPECT_EQ(placed[2].animFlag, kCombAtRest);
    EXPECT_EQ(placed[2].act->next->seqPos, 1);
    EXPECT_EQ(placed[2].act->next->f.xL, 302);
    EXPECT_EQ(placed[2].act->next->f.yT, 63);
    EXPECT_TRUE(placed[2].sounds.empty());
    EXPECT_NE(eventLog().find("resource-missing ASEQ 999"), std::string::npos) << eventLog();
}

} // namespace
