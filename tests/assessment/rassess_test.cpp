// The assessment game on the virtual clock: its scenery and drawing, the
// problems and their judging, the results, and the exit dialog.
#include "Assessment/rassess.h"

#include "Assessment/descriptorfile.h"
#include "Assessment/rcharacter.h"
#include "host/audio/null/nullwavedevice.h"
#include "host/audio/wavedevice.h"
#include "omanimation.h"
#include "omistreammem.h"
#include "omwave.h"
#include "tests/assessment/assessmentrun.h"
#include "tests/assessment/resultsfixture.h"
#include "tests/assessment/trinketfixture.h"
#include "tools/lib/sound_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using assessmenttest::Keys;
using assessmenttest::kEndStep;
using assessmenttest::kPauseStep;
using assessmenttest::picture;
using assessmenttest::solidAnimation;
using assessmenttest::soundStep;
using Lines = std::vector<std::string>;
using Steps = std::vector<std::pair<int, int>>;
namespace fs = std::filesystem;

// Sounds by WAVE id, each `ms` long at 11025 Hz.
std::map<int16_t, std::vector<uint8_t>>& waves()
{
    // Built on first use and shared by serveWave, wave and TearDown.
    static std::map<int16_t, std::vector<uint8_t>> held;
    return held;
}
// An id that wave() has not filled gives null, so the game gets no stream for it. The streams are
// made over the map's own bytes, which is why TearDown empties the map after closing the device.
OMIStream* serveWave(int16_t id)
{
    auto it = waves().find(id);
    return it == waves().end() ? nullptr : new OMIStreamMem(int32_t(it->second.size()), it->second.data());
}
// 200 ms give 11025 * 200 / 1000 = 2205 samples. The level differs with the id, 124 for 804 for
// instance, and stays within a byte. Calling it again for an id replaces the earlier wave, which
// tests use to lengthen the engine start.
void wave(int16_t id, int ms)
{
    waves()[id] = tools::writeWave(std::vector<uint8_t>(size_t(11025 * ms / 1000), uint8_t(120 + id % 100)), 11025);
}

// The stage's lists; the speech lists and problems come per test.
const std::string kStageLists =
    "ExitButton 700\nFinish 701\nHorn 702 800\nScenery 703\nRightAnswer 704\nCorners 705 706 707 708\n"
    "PlaneAnims 710 801 711 712\nHelpChar 720 721\nAnswerHS 300 300 400 400\nProblemHS 100 300 160 360\n"
    "EngineSnds 802 803 804\nClickSound 805\nExitDialog 730 731 732\nChangeSound 806\nWrongSound 807\n"
    "FinishSound 808\n";
// A 0 ends each list, so "FinishSpch 0" is a list without a speech. RightAnswerSpch has two
// entries for the praise to cycle through.
const std::string kSpeeches = "IntroSpeech 61 0\nGameHelpSpeech 62 0\nGameStartSpeech 63 0\n"
                              "RightAnswerSpch 64 65 0\nFinishSpch 66 0\n";

// "DS" skill row level activity code seconds question picture answers.
std::string problem(int skill, int level, int activity, int question)
{
    // problem(1, 2, 1, 67) gives "DS 1 1 2 1 A 1 67 740 741 742 743 744": the activity fills the
    // row as well, and question 67 is also the id of the speech that asks it.
    return "DS " + std::to_string(skill) + " " + std::to_string(activity) + " " + std::to_string(level) + " " +
           std::to_string(activity) + " A 1 " + std::to_string(question) + " 740 741 742 743 744\n";
}

// These points lie inside the pictures SetUp places: the horn is 40 by 40 at 550, 390, so 570, 410
// is its middle. Moving a block there means moving its point here.
constexpr int kHornX = 570, kHornY = 410;
constexpr int kExitX = 610, kExitY = 20;
constexpr int kHelpX = 490, kHelpY = 410;
constexpr int kLeaveX = 230, kLeaveY = 260;
constexpr int kStayX = 330, kStayY = 260;

// Each test writes a descriptor, starts the game on it and then drives it by clicks and clock
// passes. The game belongs to the fixture, and a test that starts several in a row deletes the
// game and its descriptor before the next start.
class RAssessTest : public assessmenttest::TrinketTest, public assessmenttest::ResultsFolders {
protected:
    void SetUp() override
    {
        TrinketTest::SetUp();
        // With no install path the results go to the current folder's users folder, made on the
        // next line, and the tests read them back as "c".
        installedAt("");
        fs::create_directories(folder_ / "c/users");
        previousDevice_ = host::useWaveOutDevice(std::make_unique<host::NullWaveOutDevice>());
        OMAnimation::setSoundHook(&serveWave);
        // A fixed seed, so that draws from std::rand repeat from run to run.
        std::srand(11);
        blocks.add(700, solidAnimation(30, 30, 50, 600, 10));
        blocks.add(701, solidAnimation(20, 20, 56, 250, 100));
        blocks.add(702, solidAnimation(40, 40, 51, 550, 390));
        // Sixteen pictures, 530 by 272 at 40, 0, so the scenery covers 40 to 570 across and 0 to
        // 272 down. The drawing test picks its inside and outside points by this.
        blocks.add(703, assessmenttest::block({{picture(0), kPauseStep, kEndStep}}, 16, 530, 272, 40, 0));
        blocks.add(704, solidAnimation(20, 20, 57, 250, 50));
        // The four corners are 20 by 20 and end flush with the scenery: 550 + 20 = 570 and 252 +
        // 20 = 272.
        const int cornerX[] = {40, 550, 40, 550}, cornerY[] = {0, 0, 252, 252};
        for (int i = 0; i < 4; ++i)
            blocks.add(int16_t(705 + i), solidAnimation(20, 20, 200, cornerX[i], cornerY[i]));
        for (int i = 0; i < 3; ++i)
            blocks.add(int16_t(710 + i), solidAnimation(30, 20, uint8_t(58 + i), 100, 100));
        blocks.add(720, solidAnimation(40, 40, 52, 470, 390));
        // One sequence per speech, in order from 60, so that sequence k plays sound 60 + k;
        // noteSpeech turns a sequence back into a speech by this. The type is the fixture's Steps,
        // not the alias of frame and speed pairs above.
        std::vector<assessmenttest::Steps> speeches;
        for (int16_t id = 60; id < 70; ++id)
            speeches.push_back({picture(0), soundStep(id), picture(0), kPauseStep, kEndStep});
        blocks.add(721, assessmenttest::block(speeches, 1, 40, 40, 470, 390));
        blocks.add(730, solidAnimation(200, 150, 53, 200, 150));
        blocks.add(731, solidAnimation(40, 30, 54, 210, 250));
        blocks.add(732, solidAnimation(40, 30, 55, 310, 250));
        blocks.add(740, solidAnimation(60, 60, 61, 100, 300));
        // The four answers share one place and differ in colour, 101 to 104, so a single pixel
        // tells which is on show. Block 741, listed first in a problem, is the right one.
        for (int i = 0; i < 4; ++i)
            blocks.add(int16_t(741 + i), solidAnimation(60, 60, uint8_t(101 + i), 320, 320));
        for (int16_t id = 60; id < 70; ++id)
            wave(id, 200);
        for (int16_t id = 800; id <= 808; ++id)
            wave(id, 200);
    }
    void TearDown() override
    {
        // The game goes first, while the hook, the device and the waves it may still use are in
        // place. After dropGame the pointer is null and the delete does nothing.
        delete game;
        game = nullptr;
        deleteCurrentDescriptor();
        OMAnimation::setSoundHook(nullptr);
        OMSound::closeDevice();
        host::useWaveOutDevice(std::move(previousDevice_));
        waves().clear();
        TrinketTest::TearDown();
    }

    // The descriptor has to be written and loaded before the game is made from it. Set
    // dropOnConfirmation before calling this, as it is read here once.
    void start(const std::string& descriptor)
    {
        hosttest::writeText(folder_ / "c/ZNTDescriptor.txt", kStageLists + descriptor);
        loadDescriptor("ZNTDescriptor.txt");
        game = make<RAssess>("RAssess");
        ASSERT_TRUE(game);
        events.watch(game, {"goToConfirmation"});
        OMMethodLink<RAssessTest> drop(this, &RAssessTest::dropGame);
        if (dropOnConfirmation)
            game->setEventHandler("goToConfirmation", &drop, nullptr);
    }
    // Stands in for a script that drops the game from within the game's own event. It takes the
    // place of the watching handler, so it logs the event itself for confirmations() to find. The
    // null pointer is what tests wait for.
    void dropGame()
    {
        stage.log.add("goToConfirmation");
        delete game;
        game = nullptr;
    }
    // The first RCharacter on the stage, or null. It is looked up afresh on each call, since the
    // game and its character may have gone in between.
    RCharacter* character()
    {
        for (OMListIterator<OMTrinket> it(stage.world().getTrinkets()); OMTrinket* t = it.item(); it.next()) {
            if (auto* found = dynamic_cast<RCharacter*>(t))
                return found;
        }
        return nullptr;
    }
    // Notes each speech the help character starts: its animation's
    // sequence k speaks speech 60 + k.
    void noteSpeech()
    {
        // Without a game there is no helper, so nothing is noted and the next speech counts as a
        // new one.
        RCharacter* helper = game ? character() : nullptr;
        auto* speech = helper ? dynamic_cast<OMAnimation*>(helper->findChild(RCharacter::kFirstSpeech)) : nullptr;
        const bool busy = helper && helper->isBusy() && speech;
        // Speeches back to back show as a change of sequence.
        if (busy && (!speaking_ || speeches.empty() || speeches.back() != 60 + speech->getSequence()))
            speeches.push_back(60 + speech->getSequence());
        // Remembered from pass to pass, so that one long speech is noted once and not every 10 ms.
        speaking_ = busy;
    }
    // Idle passes of 10 ms until the condition holds; false after `ms`.
    bool waitFor(const std::function<bool()>& condition, uint32_t ms = 20000)
    {
        // Speeches are noted before the condition is tested, so a condition may look at them. One
        // that already holds costs no time. Speeches that pass during a plain runFor are not
        // noted, so tests that check them wait here instead.
        for (uint32_t t = 0; t < ms; t += 10) {
            noteSpeech();
            if (condition())
                return true;
            runFor(10);
        }
        return condition();
    }
    void click(int x, int y)
    {
        mouse.down(x, y);
        mouse.up(x, y);
    }
    // How many "goToConfirmation" the log gained since the last look.
    int confirmations()
    {
        // take() empties the log, so a confirmation is counted once. A wait that saw one has used
        // it up, and a later 0 means that no second one came.
        int n = 0;
        for (const std::string& line : take())
            n += line == "goToConfirmation" ? 1 : 0;
        return n;
    }
    // Both this and wrongOnShow are false while the horn is off, so neither is the opposite of the
    // other. Waiting for one of them also waits until a click on the horn counts.
    bool rightOnShow() { return game->hornEnabled() && game->getShownSlot() == game->getRightSlot(); }
    bool wrongOnShow() { return game->hornEnabled() && game->getShownSlot() != game->getRightSlot(); }
    // A colour number, comparable with those given to solidAnimation. Call settle() first when the
    // stage may have changed.
    uint32_t pixel(int x, int y) { return stage.offscreen(x, y); }

    RAssess* game = nullptr;
    bool dropOnConfirmation = false;
    std::vector<int> speeches;
    bool speaking_ = false;
    std::unique_ptr<host::WaveOutDevice> previousDevice_;
};

TEST_F(RAssessTest, TheScenerySpeedsUpStaysAtThirtyThenLandsOnce)
{
    // No problems: after the engine start (ten seconds) the game finishes.
    wave(804, 10000);
    // The one problem is of level 3, while the game asks a skill's level 2 first, so no question
    // is ever put.
    start(kSpeeches + "DS 1 1 3 1 A 1 67 740 741 742 743 744\n");
    ASSERT_TRUE(waitFor([&] { return game->getScrollSpeed() != 0; }));
    EXPECT_EQ(game->getSceneryFrame(), 1);
    Steps steps;
    int frame = game->getSceneryFrame();
    bool landed = false;
    for (int i = 0; i < 4000 && !landed; ++i) {
        // Steps of 5 ms, finer than the usual 10, so that at high speed no frame slips by between
        // two looks. 4000 of them allow 20 seconds.
        runFor(5, 5);
        if (game->getSceneryFrame() != frame) {
            frame = game->getSceneryFrame();
            steps.push_back({frame, game->getScrollSpeed()});
        }
        landed = confirmations() > 0;
    }
    ASSERT_TRUE(landed);
    // The checks below index into the list from both ends.
    ASSERT_GT(steps.size(), 60u);
    // Frames 2, 3 ... 16, 1, 2: the speed rises by one on odd frames.
    const Steps first{{2, 6}, {3, 7}, {4, 7}, {5, 8}, {6, 8}, {7, 9}};
    EXPECT_EQ(Steps(steps.begin(), steps.begin() + 6), first);
    // Entry 0 is frame 2, so entry 15 is frame 1 again. Odd frames 3 to 15 raise the speed seven
    // times, from 6 to 13, and frame 1 makes it 14.
    EXPECT_EQ(steps[15], (std::pair<int, int>{1, 14}));
    int top = 0;
    for (const auto& step : steps)
        top = std::max(top, step.second);
    // Each round of 16 frames adds 8: 14, 22, 30. The scenery then goes on at 30 without passing
    // it.
    EXPECT_EQ(top, 30);
    // The landing: down by one on odd frames to 4, then stopped.
    EXPECT_EQ(steps.back().second, 0);
    EXPECT_EQ(steps.back().first % 2, 1);
    // Read backwards: 0 on an odd frame, 4 on the even one before, 4 on the odd one that brought
    // it down, 5 before that.
    EXPECT_EQ(steps[steps.size() - 2].second, 4);
    EXPECT_EQ(steps[steps.size() - 3].second, 4);
    EXPECT_EQ(steps[steps.size() - 4].second, 5);
    // Nothing more: the landing fired once.
    runFor(3000);
    EXPECT_EQ(game->getScrollSpeed(), 0);
    EXPECT_EQ(confirmations(), 0);
    // Skill 1 has no level-2 problem: the game finished without it.
    EXPECT_EQ(read("c", {"preAssessment", "act1"}), (Keys{{"preAssessment", "empty"}, {"act1", "0"}}));
}

TEST_F(RAssessTest, TheGameDrawsTheSceneryInsideItsBoundsAndTheCornersOverIt)
{
    start("");
    runFor(100);
    stage.settle();
    // Frame 1's colour at a point clear of the corners, kept to compare with the next frame and
    // with the points outside.
    const uint32_t frame0 = pixel(300, 100);
    EXPECT_EQ(pixel(42, 2), 200u);   // a corner
    EXPECT_EQ(pixel(560, 262), 200u);
    EXPECT_NE(pixel(35, 100), frame0);  // outside the game
    EXPECT_NE(pixel(300, 280), frame0);
    // The next frame is another picture.
    ASSERT_TRUE(waitFor([&] { return game->getSceneryFrame() == 2; }));
    stage.settle();
    EXPECT_NE(pixel(300, 100), frame0);
    // The new scenery frame must not have covered the corner.
    EXPECT_EQ(pixel(42, 2), 200u);
}

TEST_F(RAssessTest, RightAndWrongAnswersGiveTheResults)
{
    // A wrong answer at level 2 gives 1. A right one gives 2 and leads on to level 3 if there is
    // one, where a right answer gives 3 and a wrong one leaves the 2.
    struct Case {
        const char* name;
        std::vector<bool> answers;  // right or wrong, in order
        bool levelThree;
        std::string act1;
    };
    const Case cases[] = {
        {"wrong", {false}, true, "1"},
        {"right, no level 3", {true}, false, "2"},
        {"right, then wrong", {true, false}, true, "2"},
        {"right, right", {true, true}, true, "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string problems = problem(1, 2, 1, 67);
        if (c.levelThree)
            problems += problem(1, 3, 1, 68);
        start(kSpeeches + problems);
        for (bool right : c.answers) {
            ASSERT_TRUE(waitFor([&] { return right ? rightOnShow() : wrongOnShow(); }));
            click(kHornX, kHornY);
            // The horn goes off within the click itself, so one answer cannot count twice and the
            // next wait cannot pass on the problem just answered.
            EXPECT_FALSE(game->hornEnabled());
        }
        // Longer than the usual wait, since the scenery has to slow down and land before the event
        // comes.
        ASSERT_TRUE(waitFor([&] { return confirmations() > 0; }, 30000));
        EXPECT_EQ(read("c", {"act1"}), (Keys{{"act1", c.act1}}));
        delete game;
        game = nullptr;
        deleteCurrentDescriptor();
    }
}

TEST_F(RAssessTest, TheHelpAndTheQuestionComeBackWithoutAClick)
{
    // The first problem speaks the help (62) after a cycle, the second the
    // question again (68).
    start(kSpeeches + problem(1, 2, 1, 67) + problem(2, 2, 2, 68));
    ASSERT_TRUE(waitFor([&] { return game->hornEnabled(); }));
    // Introduction, help, start and then the first question; the horn stays off until all four are
    // over.
    EXPECT_EQ(speeches, (std::vector<int>{61, 62, 63, 67}));
    std::vector<int> shown;
    // Collects the slots seen while the horn is on, until five have come: one full round and the
    // first slot again. As it goes through waitFor, it also notes what is spoken between the
    // rounds.
    const auto cycle = [&] {
        shown.clear();
        return waitFor([&] {
            if (game->hornEnabled() && (shown.empty() || shown.back() != game->getShownSlot()))
                shown.push_back(game->getShownSlot());
            return shown.size() == 5;
        });
    };
    speeches.clear();
    ASSERT_TRUE(cycle());
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 0}));
    EXPECT_EQ(speeches, std::vector<int>{62});
    // The horn during a speech does nothing.
    speeches.clear();
    click(kHelpX, kHelpY);
    ASSERT_TRUE(waitFor([&] { return !speeches.empty(); }));
    EXPECT_FALSE(game->hornEnabled());
    click(kHornX, kHornY);
    // Had the click counted, the one-level skill would be over and the number would move on to 2.
    EXPECT_EQ(game->getSkillNumber(), 1);
    // The character alternates help and question in the first problem.
    ASSERT_TRUE(waitFor([&] { return game->hornEnabled(); }));
    click(kHelpX, kHelpY);
    ASSERT_TRUE(waitFor([&] { return game->hornEnabled(); }));
    click(kHelpX, kHelpY);
    ASSERT_TRUE(waitFor([&] { return game->hornEnabled(); }));
    // The three clicks on the character in order: help, question, help.
    EXPECT_EQ(speeches, (std::vector<int>{62, 67, 62}));
    // A wrong answer; the second problem repeats its question.
    ASSERT_TRUE(waitFor([&] { return wrongOnShow(); }));
    click(kHornX, kHornY);
    ASSERT_TRUE(waitFor([&] { return game->getSkillNumber() == 2 && game->hornEnabled(); }));
    speeches.clear();
    ASSERT_TRUE(cycle());
    EXPECT_EQ(speeches, std::vector<int>{68});
}

TEST_F(RAssessTest, TheAnswerHotSpotOverAPictureChoosesIt)
{
    start(kSpeeches + problem(1, 2, 1, 67));
    ASSERT_TRUE(waitFor([&] { return rightOnShow(); }));
    stage.settle();
    // The point lies in the answer picture, 320 to 380 each way, and in the answer hot spot, 300
    // to 400, so the click below needs no horn.
    EXPECT_EQ(pixel(350, 350), 101u);  // the right answer's picture
    click(350, 350);
    ASSERT_TRUE(waitFor([&] { return confirmations() > 0; }));
    EXPECT_EQ(read("c", {"act1"}), (Keys{{"act1", "2"}}));
}

TEST_F(RAssessTest, TheExitDialogHoldsAndBlocksTheGameAndStayGivesItBack)
{
    start(kSpeeches + problem(1, 2, 1, 67));
    ASSERT_TRUE(waitFor([&] { return game->hornEnabled(); }));
    // The game's horn is found by its rectangle: block 702 is 40 by 40 at 550, 390.
    OMTrinket* horn = nullptr;
    for (OMListIterator<OMTrinket> it(stage.world().getTrinkets()); OMTrinket* t = it.item(); it.next()) {
        if (t->getBounds() == OMRect(550, 390, 590, 430))
            horn = t;
    }
    ASSERT_TRUE(horn);
    // A flag set beforehand, to show that the dialog puts back the flags it found instead of
    // clearing them all.
    horn->setFlags(0x2);
    stage.settle();
    const int32_t frame = game->getSceneryFrame();
    const int32_t shown = game->getShownSlot();
    // Both sample points lie clear of the dialog, which covers 200 to 400 across and 150 to 300
    // down, so any change there comes from the game.
    const uint32_t scenery = pixel(300, 100);
    const uint32_t answer = pixel(350, 350);
    click(kExitX, kExitY);
    click(kExitX, kExitY);  // a second press while it opens
    ASSERT_TRUE(waitFor([&] { return game->isDialogOpen(); }));
    // From the press on nothing of the game steps, and it stays drawn
    // beside and under the dialog as it stood.
    runFor(3000);
    stage.settle();
    EXPECT_EQ(game->getSceneryFrame(), frame);
    EXPECT_EQ(game->getShownSlot(), shown);
    EXPECT_EQ(pixel(300, 100), scenery);
    EXPECT_EQ(pixel(350, 350), answer);
    // Counts trinkets with the dialog's rectangle: two presses must have opened one dialog.
    int dialogs = 0;
    for (OMListIterator<OMTrinket> it(stage.world().getTrinkets()); OMTrinket* t = it.item(); it.next())
        dialogs += t->getBounds() == OMRect(200, 150, 400, 300) ? 1 : 0;
    EXPECT_EQ(dialogs, 1);
    ASSERT_TRUE(game->getEngineSound());
    EXPECT_TRUE(game->getEngineSound()->isPaused());
    // Horn, character and exit button are dead.
    const int32_t skill = game->getSkillNumber();
    click(kHornX, kHornY);
    click(kHelpX, kHelpY);
    click(kExitX, kExitY);
    EXPECT_EQ(game->getSkillNumber(), skill);
    EXPECT_TRUE(game->isDialogOpen());
    click(kStayX, kStayY);
    EXPECT_FALSE(game->isDialogOpen());
    // Under the game's blocking flags the horn has its own 0x2 again and nothing more.
    EXPECT_EQ(horn->getFlags() & RAssess::kInputBlockFlags, 0x2);
    EXPECT_FALSE(game->getEngineSound()->isPaused());
    // The game goes on: the scenery moves, the answers change, and the
    // right answer still counts.
    ASSERT_TRUE(waitFor([&] { return game->getSceneryFrame() != frame && game->getShownSlot() != shown; }));
    ASSERT_TRUE(waitFor([&] { return rightOnShow(); }));
    click(kHornX, kHornY);
    ASSERT_TRUE(waitFor([&] { return confirmations() > 0; }));
    EXPECT_EQ(read("c", {"act1"}), (Keys{{"act1", "2"}}));
}

TEST_F(RAssessTest, LeavingWritesTheResultsSoFarAndRunsNoFurtherStep)
{
    struct Case {
        const char* name;
        bool inFirstProblem;  // else during the engine-start sound
    };
    for (const Case c : {Case{"first problem", true}, Case{"engine start", false}}) {
        SCOPED_TRACE(c.name);
        dropOnConfirmation = true;
        // Sound 804 is the engine start. 200 ms get it out of the way, while 5000 ms leave time to
        // open the dialog and leave during it.
        wave(804, c.inFirstProblem ? 200 : 5000);
        start(kSpeeches + problem(1, 2, 1, 67) + problem(2, 2, 2, 68) + problem(3, 2, 2, 69));
        if (c.inFirstProblem)
            ASSERT_TRUE(waitFor([&] { return game->hornEnabled(); }));
        else
            ASSERT_TRUE(waitFor([&] { return game->getScrollSpeed() != 0; }));
        click(kExitX, kExitY);
        ASSERT_TRUE(waitFor([&] { return game->isDialogOpen(); }));
        click(kLeaveX, kLeaveY);
        // The event comes within the click, with no pass in between, and its handler has already
        // deleted the game when click() returns.
        EXPECT_EQ(confirmations(), 1);
        EXPECT_EQ(game, nullptr);
        // Longer than the 5 second engine start, so a step still waiting on that sound would come
        // due here, with the game gone.
        runFor(8000);
        EXPECT_EQ(confirmations(), 0);
        EXPECT_EQ(read("c", {"preAssessment", "act1", "act2"}),
                  (Keys{{"preAssessment", "empty"}, {"act1", "0"}, {"act2", "1"}}));
        deleteCurrentDescriptor();
    }
}

TEST_F(RAssessTest, PraiseCyclesThroughItsList)
{
    std::string problems;
    // Each skill has a level 2 problem alone, so one right answer finishes it: six skills, six
    // times praise.
    for (int skill = 1; skill <= 6; ++skill)
        problems += problem(skill, 2, skill, 67);
    start(kSpeeches + problems);
    RCharacter* character = nullptr;
    for (OMListIterator<OMTrinket> it(stage.world().getTrinkets()); OMTrinket* t = it.item(); it.next())
        character = character ? character : dynamic_cast<RCharacter*>(t);
    ASSERT_TRUE(character);
    // The speech animation's sequence k speaks speech 60 + k.
    std::vector<int> praise;
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(waitFor([&] { return rightOnShow(); }));
        click(kHornX, kHornY);
        // Sequences 1 to 3 are introduction, help and start, so 4 and up passes them over. The
        // question is sequence 7, but the praise is spoken before the next question and is
        // therefore met first.
        ASSERT_TRUE(waitFor([&] {
            auto* speech = dynamic_cast<OMAnimation*>(character->findChild(RCharacter::kFirstSpeech));
            return character->isBusy() && speech && speech->getSequence() >= 4;
        }));
        praise.push_back(60 + dynamic_cast<OMAnimation*>(character->findChild(RCharacter::kFirstSpeech))->getSequence());
    }
    // Not a plain alternation of the two: the third and the fourth are both 64.
    EXPECT_EQ(praise, (std::vector<int>{64, 65, 64, 64, 65, 64}));
    ASSERT_TRUE(waitFor([&] { return confirmations() > 0; }, 30000));
}

} // namespace

namespace {

TEST_F(RAssessTest, AScriptDroppingTheGameAfterTheClosingSpeechEndsIt)
{
    // With a closing speech, and without one (the event comes at the
    // landing itself).
    for (const char* closing : {"FinishSpch 66 0\n", "FinishSpch 0\n"}) {
        SCOPED_TRACE(closing);
        dropOnConfirmation = true;
        start("IntroSpeech 61 0\nGameHelpSpeech 62 0\nGameStartSpeech 63 0\nRightAnswerSpch 64 0\n" +
              std::string(closing) + problem(1, 2, 1, 67));
        ASSERT_TRUE(waitFor([&] { return wrongOnShow(); }));
        click(kHornX, kHornY);
        // Waits on the pointer and not on confirmations(), which would use up the event that the
        // next line counts.
        ASSERT_TRUE(waitFor([&] { return game == nullptr; }, 30000));
        EXPECT_EQ(confirmations(), 1);
        runFor(3000);
        EXPECT_EQ(confirmations(), 0);
        EXPECT_EQ(read("c", {"act1"}), (Keys{{"act1", "1"}}));
        // The handler has deleted the game but not the descriptor, which must go before the next
        // start.
        deleteCurrentDescriptor();
    }
}

} // namespace

namespace {

TEST_F(RAssessTest, AMissingSkillNumberEndsTheGame)
{
    // Skills 1, 2 and 4: after skill 2 the game finishes; skill 4 keeps 0.
    start(kSpeeches + problem(1, 2, 1, 67) + problem(2, 2, 2, 68) + problem(4, 2, 3, 69));
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(waitFor([&] { return wrongOnShow(); }));
        click(kHornX, kHornY);
    }
    ASSERT_TRUE(waitFor([&] { return confirmations() > 0; }, 30000));
    // The number stands at the skill that was looked for and not found.
    EXPECT_EQ(game->getSkillNumber(), 3);
    // act3 belongs to skill 4, whose problem is for activity 3; it was never asked.
    EXPECT_EQ(read("c", {"act1", "act2", "act3"}), (Keys{{"act1", "1"}, {"act2", "1"}, {"act3", "0"}}));
}

} // namespace
