// RPButton on a headless stage: the press, drag and release timelines and
// the events they fire, its looks, the click sound and its hook, the play
// delay on the virtual clock, the hit link, the factory and the clone.
#include "rpbutton.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "omcomponent.h"
#include "omcursor.h"
#include "omprofile.h"
#include "omscriptargs.h"
#include "tests/enginetest.h"
#include "tests/trinkets/standardtrinkettest.h"
#include "tools/lib/sound_writer.h"

namespace {

using enginetest::ProfileScope;
using standardtest::Blocks;
using standardtest::EventLog;
using Lines = std::vector<std::string>;

// The block that SetUp() adds under this id and the text "3001" passed to the factory in make()
// must agree, or no button is made.
constexpr int16_t kButtonId = 3001;

// The hook is a plain function that receives nothing but the sound's id, so the log it writes to
// has to be a global. make() points it at the current stage's log, which must still exist whenever
// the hook can be called.
trinkettest::Log* gSoundLog = nullptr;
void logClickSound(int16_t id)
{
    gSoundLog->add("sound " + std::to_string(id));
}

class PushButton : public ::testing::Test {
protected:
    // Three pictures of one size: 1 is the button at rest, 2 held down, 3 disabled. The trailing
    // 5, 6 is the stored position, which the factory uses when it is given no coordinates.
    void SetUp() override { blocks.add(kButtonId, standardtest::pictureBlock({{40, 20}, {40, 20}, {40, 20}}, 5, 6)); }
    void TearDown() override
    {
        // Both hooks are static and would outlive the test. The log and the wave behind them
        // belong to one test, so the next must start without them.
        RPButton::setClickSoundHook(nullptr);
        OMAnimation::setSoundHook(nullptr);
    }
    // A button at (100, 100), 40 by 20, its events and click sounds logged.
    RPButton* make(trinkettest::Stage& stage)
    {
        // The factory takes its arguments as texts, here x, y and the picture id, and reads on
        // until OMScriptArgsEnd.
        auto* button = dynamic_cast<RPButton*>(OMComponentRegistration::create("RPButton", "100", "100",
                                                                               "3001", OMScriptArgsEnd));
        EXPECT_TRUE(button);
        // A second make() in the same test replaces the log of the first button, so events can be
        // followed for the latest button alone.
        events = std::make_unique<EventLog>(&stage.log);
        // mouseUp is watched although no case expects it: its absence from the logs proves
        // something only if it would have been written.
        events->watch(button, {"mouseDown", "mouseUp", "dblClick", "hit"});
        gSoundLog = &stage.log;
        RPButton::setClickSoundHook(&logClickSound);
        button->setClickSoundID(7);
        return button;
    }

    Blocks blocks;
    std::unique_ptr<EventLog> events;
};

// Each case plays a mouse timeline against a button covering 100 to 140 by 100 to 120 and compares
// the whole log in order, so an extra event fails as surely as a missing one.
TEST_F(PushButton, TimelinesFireHitOnAReleaseOverTheButtonAndNeverMouseUp)
{
    struct Case {
        const char* name;
        const char* timeline;
        const char* enabled;
        bool hitLink;
        Lines expected;
        int32_t picture;
    };
    // In the third case the press at 110,110 gives the sound and mouseDown. The move to 300,300
    // leaves the button, and 120,110 enters it again with the sound but no second mouseDown. The
    // move to 125,110 stays inside and adds nothing, and the release there fires hit.
    const Case cases[] = {
        {"click", "pass 1 click 110 110\n", "1", false, {"sound 7", "mouseDown", "hit"}, 1},
        {"drag off, release outside", "pass 1 press 110 110\npass 2 move 300 300\npass 3 release 300 300\n", "1",
         false, {"sound 7", "mouseDown"}, 1},
        {"drag off and back on: the sound again, then hit",
         "pass 1 press 110 110\npass 2 move 300 300\npass 3 move 120 110\npass 4 move 125 110\n"
         "pass 5 release 125 110\n",
         "1", false, {"sound 7", "mouseDown", "sound 7", "hit"}, 1},
        {"double click: two presses and two hits", "pass 1 doubleclick 110 110\n", "1", false,
         {"sound 7", "mouseDown", "hit", "sound 7", "hit"}, 1},
        {"disabled: the click goes to the background", "pass 1 click 110 110\n", "0", false,
         {"bg.down 110,110", "bg.up 110,110"}, 3},
        {"the hit link replaces hit", "pass 1 click 110 110\n", "1", true, {"sound 7", "mouseDown", "link"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new stage for each case gives it an empty log and a mouse that holds nothing.
        trinkettest::Stage stage(c.timeline);
        std::unique_ptr<RPButton> button(make(stage));
        button->setProperty("enabled", c.enabled);
        if (c.hitLink)
            button->setHitLink(events->link("link"));
        // Ten passes outlast the longest timeline, which ends at pass 5.
        stage.run(10);
        EXPECT_EQ(stage.log.lines, c.expected);
        EXPECT_EQ(button->getVisibleFrame(), c.picture);
        // The pictures share one size, so the bounds stay put whichever is showing. The null hit
        // trinket below shows that the world has let go of the button after the release.
        EXPECT_EQ(button->getBounds(), OMRect(100, 100, 140, 120));
        EXPECT_EQ(stage.world().getHitTrinket(), nullptr);
    }
}

// A button of a program that overrides the press, as the reporter's
// product button does.
class OwnPressButton : public RPButton {
public:
    // Built directly because the factory would make a plain RPButton. It bypasses make(), so no
    // sound hook is set and no events are watched, which leaves the override's own lines alone in
    // the log.
    OwnPressButton(trinkettest::Log* log, OMTrinketWorld* world)
        : RPButton(OMPoint(100, 100), kButtonId, world), log_(log) {}
    // Logs first and then calls the base, which still has to run for the button to take its held
    // and resting looks.
    void press() override
    {
        log_->add("own press");
        RPButton::press();
    }

private:
    trinkettest::Log* log_;
};

// Both presses of a double click must go through the virtual press(). If the second took another
// path, the log would hold one line instead of two.
TEST_F(PushButton, APressAndADoubleClickReachTheOverride)
{
    trinkettest::Stage stage("pass 1 doubleclick 110 110\n");
    OwnPressButton button(&stage.log, &stage.world());
    stage.run(10);
    EXPECT_EQ(stage.log.lines, (Lines{"own press", "own press"}));
    EXPECT_EQ(button.getVisibleFrame(), 1);
}

TEST_F(PushButton, LooksFollowThePointerWhileHeld)
{
    // The runs of two passes below stop between the timeline's steps: after the press at pass 1,
    // after leaving at pass 3 and after returning at pass 5. The button is not released in this
    // test.
    trinkettest::Stage stage("pass 1 press 110 110\npass 3 move 300 300\npass 5 move 110 110\n");
    std::unique_ptr<RPButton> button(make(stage));
    EXPECT_EQ(button->getVisibleFrame(), 1);
    stage.run(2);
    EXPECT_EQ(button->getVisibleFrame(), 2);
    EXPECT_EQ(button->getPressState(), OMTrinket::kCaptured);
    stage.run(2);
    EXPECT_EQ(button->getVisibleFrame(), 1);
    stage.run(2);
    EXPECT_EQ(button->getVisibleFrame(), 2);
}

TEST_F(PushButton, PropertiesReadBackAsStored)
{
    trinkettest::Stage stage;
    std::unique_ptr<RPButton> button(make(stage));
    RPButton::setClickSoundHook(nullptr);
    button->setClickSoundID(-1);
    EXPECT_STREQ(button->getProperty("clickSoundID"), "-1");
    EXPECT_STREQ(button->getProperty("playDelay"), "250");
    EXPECT_STREQ(button->getProperty("enabled"), "1");
    struct Row {
        const char* set;
        const char* read;
    };
    // 50 is the least play delay: 10 and -4 are raised to it, while 51 and 900 are kept as given.
    for (const Row& row : {Row{"10", "50"}, Row{"50", "50"}, Row{"51", "51"}, Row{"-4", "50"}, Row{"900", "900"}}) {
        button->setProperty("playDelay", row.set);
        EXPECT_STREQ(button->getProperty("playDelay"), row.read) << row.set;
    }
    // The id is kept in 16 bits: 65545 is 65536 + 9, so 9 is read back.
    button->setProperty("clickSoundID", "65545");
    EXPECT_STREQ(button->getProperty("clickSoundID"), "9");
    button->setProperty("enabled", "0");
    EXPECT_STREQ(button->getProperty("enabled"), "0");
    // The picture follows the property at once, without a tick in between.
    EXPECT_EQ(button->getVisibleFrame(), 3);
    button->setProperty("enabled", "1");
    EXPECT_EQ(button->getVisibleFrame(), 1);
    OMScriptResult state;
    button->stateString(state);
    EXPECT_STREQ(state.text(), "100 100");
}

// A script's press works on a disabled button too: it plays the sound, shows picture 2 and is
// released by tick() once the delay has passed.
TEST_F(PushButton, TheDefaultMethodPressesForThePlayDelay)
{
    trinkettest::Stage stage;
    std::unique_ptr<RPButton> button(make(stage));
    button->setProperty("enabled", "0");
    button->setProperty("playDelay", "100");
    // Set before the press, since the delay is counted from the clock at that moment.
    standardtest::setClock(1000);
    button->invokeMethod("default", OMScriptArgsEnd);
    EXPECT_EQ(stage.log.lines, Lines({"sound 7"}));
    EXPECT_EQ(button->getVisibleFrame(), 2);
    // 1000 + 100 is exactly the delay, and the button is still held. The release comes when more
    // than the delay has passed, at 1101, and shows picture 1 although enabled was set to 0.
    standardtest::setClock(1100);
    button->tick();
    EXPECT_EQ(button->getVisibleFrame(), 2);
    standardtest::setClock(1101);
    button->tick();
    EXPECT_EQ(button->getVisibleFrame(), 1);
}

// The sound hook is given just an id, so the bytes to serve and the count of requests are globals.
// The test fills the wave and zeroes the count before installing the hook.
std::vector<uint8_t> gWave;
int gSoundRequests = 0;
OMIStream* serveWave(int16_t id)
{
    // Counted before the id is looked at, so requests that find no data count as well.
    ++gSoundRequests;
    return id == 5 || id == 6 ? new OMIStreamMem(int32_t(gWave.size()), gWave.data()) : nullptr;
}

TEST_F(PushButton, TheClickSoundIsLoadedOnceAndDroppedWhenTheIdChanges)
{
    trinkettest::Stage stage;
    std::unique_ptr<RPButton> button(make(stage));
    // make() installed the logging hook. This test follows the sound itself, as it is fetched
    // through OMAnimation's sound hook.
    RPButton::setClickSoundHook(nullptr);
    // 2205 samples at 22050 per second last a tenth of a second, and 128 is the silent middle
    // value of 8-bit samples.
    gWave = tools::writeWave(std::vector<uint8_t>(2205, 128), 22050);
    gSoundRequests = 0;
    OMAnimation::setSoundHook(&serveWave);

    // Setting the id fetches nothing. The first playClickSound() loads the sound and the second
    // reuses it, so the count stays at 1.
    button->setClickSoundID(5);
    EXPECT_FALSE(button->hasClickSound());
    button->playClickSound();
    button->playClickSound();
    EXPECT_TRUE(button->hasClickSound());
    EXPECT_EQ(gSoundRequests, 1);
    // Setting the id it already has keeps the loaded sound, while a different id drops it.
    button->setClickSoundID(5);
    EXPECT_TRUE(button->hasClickSound());
    button->setClickSoundID(6);
    EXPECT_FALSE(button->hasClickSound());
    button->playClickSound();
    EXPECT_TRUE(button->hasClickSound());
    EXPECT_EQ(gSoundRequests, 2);
    // No data: silent, and asked again at the next click.
    button->setClickSoundID(8);
    button->playClickSound();
    EXPECT_FALSE(button->hasClickSound());
    // No id: the hook is not asked.
    button->setClickSoundID(-1);
    button->playClickSound();
    EXPECT_EQ(gSoundRequests, 3);
}

TEST_F(PushButton, FactoryPlacesTheButtonOrUsesTheStoredPosition)
{
    trinkettest::Stage stage;
    struct Row {
        std::vector<const char*> texts;
        bool made;
        OMRect bounds;
    };
    // With three texts they are x, y and id. With fewer, the first is the id and the stored
    // position 5,6 applies, giving 5 + 40 = 45 and 6 + 20 = 26; the "77" is ignored. No block
    // exists for 3002, so no button is made.
    const Row rows[] = {
        {{"100", "200", "3001"}, true, OMRect(100, 200, 140, 220)},
        {{"3001"}, true, OMRect(5, 6, 45, 26)},
        {{"3001", "77"}, true, OMRect(5, 6, 45, 26)},
        {{"", "", ""}, false, {}},
        {{}, false, {}},
        {{"1", "2", "3002"}, false, {}},
    };
    for (const Row& row : rows) {
        std::vector<const char*> texts = row.texts;
        // createList() gets no count, so the null pointer marks the end of the texts.
        texts.push_back(nullptr);
        std::unique_ptr<OMScriptableObject> object(OMComponentRegistration::createList("RPButton", texts.data()));
        ASSERT_EQ(object != nullptr, row.made) << texts.size();
        if (object) {
            EXPECT_EQ(static_cast<RPButton*>(object.get())->getBounds(), row.bounds);
        }
    }
    // Without the source hook there is nowhere to get the pictures from, so an id that worked
    // above gives null.
    OMAnimation::setSourceHook(nullptr);
    EXPECT_EQ(OMComponentRegistration::create("RPButton", "1", "2", "3001", OMScriptArgsEnd), nullptr);
}

// A button takes the cursors at construction, so setting them later changes the buttons made from
// then on and leaves earlier ones as they were.
TEST_F(PushButton, ButtonsTakeTheModulesCursorsWhenMade)
{
    trinkettest::Stage stage;
    // Empty at start: the world shows the arrow over such a button.
    std::unique_ptr<RPButton> early(make(stage));
    EXPECT_EQ(early->getCursor(), nullptr);
    OMCursor hand(-4, nullptr), grab(-3, nullptr);
    RPButton::setButtonCursor(&hand);
    RPButton::setButtonDragCursor(&grab);
    std::unique_ptr<RPButton> later(make(stage));
    EXPECT_EQ(later->getCursor(), &hand);
    EXPECT_EQ(later->getDragCursor(), &grab);
    EXPECT_EQ(early->getCursor(), nullptr);
    // The module holds pointers to cursors that are locals of this test. Left set, they would hand
    // later buttons pointers to objects that are gone.
    RPButton::setButtonCursor(nullptr);
    RPButton::setButtonDragCursor(nullptr);
    later.reset();
    early.reset();
}

// The copy keeps the play delay of 400 but not the click sound: the original's id is 7 and the
// copy's is -1.
TEST_F(PushButton, CloneIsAButtonExceptInTheCreativeProgram)
{
    trinkettest::Stage stage;
    ProfileScope reporter(OMProgramProfile::reporter);
    std::unique_ptr<RPButton> button(make(stage));
    button->setProperty("playDelay", "400");
    std::unique_ptr<OMScriptableObject> copy(button->clone());
    auto* copied = dynamic_cast<RPButton*>(copy.get());
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->getPlayDelay(), 400);
    EXPECT_EQ(copied->getClickSoundID(), -1);
    EXPECT_TRUE(copied->findEntry("hit"));

    ProfileScope creative(OMProgramProfile::creative);
    std::unique_ptr<OMScriptableObject> plain(button->clone());
    // The cast to OMAnimation alone would not rule out a button, so the second check is needed.
    EXPECT_TRUE(dynamic_cast<OMAnimation*>(plain.get()));
    EXPECT_FALSE(dynamic_cast<RPButton*>(plain.get()));
}

} // namespace
