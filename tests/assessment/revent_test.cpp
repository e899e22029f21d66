// REvent and RKbdInp on the headless stage: keys, clicks and the close
// request from timelines, the time-out on the virtual clock, and the links
// they give back in either order of deletion.
#include "Assessment/revent.h"
#include "Assessment/startupdefaults.h"

#include "host/system/clock.h"
#include "omapp.h"
#include "omcomponent.h"
#include "ompalurl.h"
#include "tests/trinkets/trinkettest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Logs an event with the object's key name as it reads while the event
// runs.
class KeyEntry {
public:
    KeyEntry(trinkettest::Log* log, OMScriptableObject* object, std::string text)
        : log_(log), object_(object), text_(std::move(text))
    {
    }
    // The key is read while the event fires, so the line shows what a handler would see:
    // "keyPressed F12" for F12, "quit " when there is no key, and "spaceBar  " with two blanks
    // because the key's name is itself a blank.
    void fire()
    {
        const char* key = object_->getProperty("key");
        log_->add(text_ + " " + (key ? key : ""));
    }

private:
    trinkettest::Log* log_;
    // Not owned. It must be alive whenever the event fires, and the entry must live as long as the
    // object can fire, so tests delete the object first and clear entries_ after it.
    OMScriptableObject* object_;
    std::string text_;
};

// Drives REvent and RKbdInp through a stage that replays a timeline of keys, clicks and close
// requests by pass number. open() has to come first, since it builds the stage and points the
// shared start-up defaults at its world; then make() creates the objects, watch() links their
// events to the stage's log, and run() or idleFor() moves things on. Events and the stage's own
// lines such as "win.key" share that log, so take() shows who got an input and in which order.
class InputTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The stage is destroyed after TearDown, with the test's members; the shared pointer must
        // not go on naming its world.
        startupDefaults().keyboardStage = nullptr;
    }
    void open(const std::string& timeline)
    {
        stage_ = std::make_unique<trinkettest::Stage>(timeline);
        stage_->settle();
        // Drops what was logged while the stage settled, so a test's log begins with its own
        // timeline.
        stage_->log.lines.clear();
        startupDefaults().keyboardStage = &stage_->world();
    }
    template <class T>
    T* make(const char* className)
    {
        // Gives null when the created object is not a T.
        return dynamic_cast<T*>(OMComponentRegistration::create(className, OMScriptArgsEnd));
    }
    void watch(OMScriptableObject* object, std::initializer_list<const char*> events, const std::string& prefix)
    {
        for (const char* event : events) {
            // The prefix tells two watched objects apart in the one log, as "kbd." does for the
            // keyboard input.
            entries_.push_back(std::make_unique<KeyEntry>(&stage_->log, object, prefix + event));
            const OMMethodLink<KeyEntry> handler(entries_.back().get(), &KeyEntry::fire);
            object->setEventHandler(event, &handler, nullptr);
        }
    }
    void watchAll(REvent* e)
    {
        watch(e, {"quit", "chooseESC", "keyPressed", "mouseDown", "spaceBar", "leftArrow", "rightArrow",
                  "timeOutEvent"},
              "");
    }
    std::vector<std::string> take()
    {
        std::vector<std::string> out;
        out.swap(stage_->log.lines);
        return out;
    }
    // Moves the virtual clock on in steps of at most 100 ms and runs the idle hooks after each, so
    // a time-out is noticed close to when it falls due. The last step is cut to end exactly on
    // time: 250 ms go as 100, 100 and 50.
    void idleFor(uint32_t ms)
    {
        // The cast is unchecked: the clock in use must be the virtual one.
        auto& clock = static_cast<host::VirtualClock&>(host::clock());
        const uint32_t end = clock.milliseconds() + ms;
        while (clock.milliseconds() < end) {
            clock.set(std::min(end, clock.milliseconds() + 100));
            stage_->app().runIdleHooks();
        }
    }

    std::unique_ptr<trinkettest::Stage> stage_;
    std::vector<std::unique_ptr<KeyEntry>> entries_;
};

const char kKeys[] = "pass 11 key F12\n"
                     "pass 12 key a\n"
                     "pass 13 key Enter\n"
                     "pass 14 key Up\n"
                     "pass 15 key Left\n"
                     "pass 16 key Right\n"
                     "pass 17 key Space\n"
                     "pass 18 key Esc\n";

TEST_F(InputTest, TheDispatchTableBeforeAndAfterStart)
{
    for (const bool started : {false, true}) {
        SCOPED_TRACE(started ? "started" : "not started");
        open(kKeys);
        REvent* e = make<REvent>("REvent");
        ASSERT_NE(e, nullptr);
        watchAll(e);
        if (started)
            e->invokeMethod("start", OMScriptArgsEnd);
        stage_->run(40);
        // Before "start", Enter, the arrows and Space raise nothing, while F12, a letter and Esc
        // do. After it, Left, Right and Space raise events of their own in place of "keyPressed";
        // Enter and Up come as "keyPressed".
        const std::vector<std::string> expected =
            started ? std::vector<std::string>{"keyPressed F12", "keyPressed a", "keyPressed Enter", "keyPressed Up",
                                               "leftArrow Left", "rightArrow Right", "spaceBar  ", "chooseESC Esc"}
                    : std::vector<std::string>{"keyPressed F12", "keyPressed a", "chooseESC Esc"};
        EXPECT_EQ(take(), expected);
        delete e;
        entries_.clear();
        // open() builds the next stage before the assignment would drop the old one, so the old
        // one is destroyed here to keep two from existing at once.
        stage_.reset();
    }
}

TEST_F(InputTest, ControlNamesAndTheKeysLinkAfterDeletion)
{
    // Ctrl is down from pass 11 to 13, so the key at pass 12 reads "Ctrl-A" and the one at 14
    // plain "b".
    open("pass 11 keydown Ctrl\npass 12 key a\npass 13 keyup Ctrl\npass 14 key b\npass 40 key a\n");
    REvent* e = make<REvent>("REvent");
    RKbdInp* k = make<RKbdInp>("RKbdInp");
    ASSERT_NE(k, nullptr);
    watchAll(e);
    watch(k, {"keyPressed"}, "kbd.");
    stage_->run(16);
    // The keyboard input, made last, takes the keys until it goes.
    EXPECT_EQ(take(), (std::vector<std::string>{"kbd.keyPressed Ctrl-A", "kbd.keyPressed b"}));
    // Its key link goes back to the REvent made before it, which gets the last key.
    delete k;
    stage_->run(40);
    EXPECT_EQ(take(), (std::vector<std::string>{"keyPressed a"}));
    delete e;
    entries_.clear();
}

TEST(KeyNameTest, Names)
{
    EXPECT_EQ(keyName(0xE800 + 26, false), "F12");
    EXPECT_EQ(keyName('a', false), "a");
    // A control code is named by the letter it stands for: 1 is "Ctrl-A". Code 0 without control
    // has no name and gives an empty text.
    EXPECT_EQ(keyName(1, true), "Ctrl-A");
    EXPECT_EQ(keyName(0xE800, true), "Ctrl-@");
    EXPECT_EQ(keyName(0xE800 + 4, false), "Esc");
    EXPECT_EQ(keyName(0, false), "");
}

TEST_F(InputTest, DeletionInEitherOrderGivesStartUpItsLinksBack)
{
    for (const bool eventFirst : {true, false}) {
        SCOPED_TRACE(eventFirst ? "REvent deleted first" : "RKbdInp deleted first");
        open("pass 11 key a\npass 12 close\npass 13 click 300 300\npass 14 key b\n");
        OMPaletteURL* backdrop = stage_->world().getBackdrop();
        // Set before REvent is made, which clears the bit while it wants the clicks; the next
        // check sees it cleared.
        backdrop->setSuppressMask(OMPaletteURL::kSuppressMouseDown);
        REvent* e = make<REvent>("REvent");
        EXPECT_EQ(backdrop->getSuppressMask() & OMPaletteURL::kSuppressMouseDown, 0);
        RKbdInp* k = make<RKbdInp>("RKbdInp");
        // Each object took over links from whoever held them before. Whichever goes first, the
        // later deletion must not put back a link to an object that is already gone.
        if (eventFirst) {
            delete e;
            delete k;
        } else {
            delete k;
            delete e;
        }
        // The stage's own links are back: the key, and the click (ignored
        // again); the close request then ends the loop.
        stage_->run(16);
        // One line, for the key at pass 11. The key at pass 14 comes after the close and leaves
        // none.
        EXPECT_EQ(take(), (std::vector<std::string>{"win.key"}));
        stage_.reset();
    }
}

TEST_F(InputTest, CloseRaisesQuitAndTheProgramRunsOn)
{
    open("pass 11 close\npass 12 click 300 300\npass 13 key a\n");
    REvent* e = make<REvent>("REvent");
    watchAll(e);
    e->invokeMethod("start", OMScriptArgsEnd);
    stage_->run(16);
    const std::vector<std::string> log = take();
    // The click and the key after the close still arrive, so the loop did not end. The press goes
    // to REvent while the release reaches the background.
    EXPECT_EQ(log, (std::vector<std::string>{"quit ", "mouseDown ", "bg.up 300,300", "keyPressed a"}));
    EXPECT_EQ(std::string(e->getProperty("cursorX")), "300");
    EXPECT_EQ(std::string(e->getProperty("cursorY")), "300");
    delete e;
    entries_.clear();
}

TEST_F(InputTest, TheTimeOutRepeatsWhileStartedOnly)
{
    open("");
    REvent* e = make<REvent>("REvent");
    watchAll(e);
    e->setProperty("timeOut", "5000");
    idleFor(10000);
    EXPECT_TRUE(take().empty()) << "not started";
    e->invokeMethod("start", OMScriptArgsEnd);
    idleFor(4900);
    EXPECT_TRUE(take().empty());
    idleFor(100);
    EXPECT_EQ(take().size(), 1u);
    // Without the reset, 2000 + 4900 ms would pass the 5000 and fire.
    idleFor(2000);
    e->invokeMethod("resetTimeOut", OMScriptArgsEnd);
    idleFor(4900);
    EXPECT_TRUE(take().empty()) << "counted from the reset";
    // 4900 + 100 + 5000 makes 10000 ms since the reset: time-outs at 5000 and 10000, hence two.
    idleFor(100 + 5000);
    EXPECT_EQ(take().size(), 2u);
    e->invokeMethod("pause", OMScriptArgsEnd);
    idleFor(20000);
    EXPECT_TRUE(take().empty()) << "paused";
    delete e;
    entries_.clear();
}

// A handler that deletes the object that fires it.
class Deleter {
public:
    // Takes the address of the test's pointer so that fire() can also set it to null.
    explicit Deleter(OMScriptableObject** object) : object_(object) {}
    void fire()
    {
        delete *object_;
        *object_ = nullptr;
    }

private:
    OMScriptableObject** object_;
};

TEST_F(InputTest, AnEscHandlerMayDeleteTheObject)
{
    open("pass 11 key Esc\npass 12 key a\n");
    OMScriptableObject* e = make<REvent>("REvent");
    Deleter deleter(&e);
    const OMMethodLink<Deleter> handler(&deleter, &Deleter::fire);
    e->setEventHandler("chooseESC", &handler, nullptr);
    stage_->run(14);
    EXPECT_EQ(e, nullptr);
    // The second key finds no REvent and goes to the stage's own window handler.
    EXPECT_EQ(take(), (std::vector<std::string>{"win.key"}));
}

} // namespace
