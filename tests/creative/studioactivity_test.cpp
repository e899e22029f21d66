// The activity table and switching: one switch at a time, a cancel, an
// activity that asks to go or to quit from its own click kept until the
// idle pass, an empty row; the close without the overlay panel and at the
// session's end; the music key.
#include "Creative/studioactivity.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/system/ending.h"
#include "host/system/safe_save.h"
#include "host/ui/queue.h"
#include "omevent.h"
#include "rhotspot.h"
#include "tests/creative/studiostage.h"
#include "tests/enginetest.h"

namespace {

using creativetest::EventLog;

std::vector<int> made;
int deleted = 0;
std::vector<uintptr_t> keys;
bool survived = false;

void recordKey(OMLinkArgument) { keys.push_back(OMEvent::getKey()); }

// An activity that records its making and its end; with the panel, it
// lets the overlay panel up.
template <int N, bool Panel = false>
class TestActivity : public StudioActivity {
public:
    TestActivity()
    {
        made.push_back(N);
        overlayEnabled = Panel;
        const OMFunctionLink key(&recordKey, 0);
        setActivityKeyLink(&key);
    }
    ~TestActivity() override { ++deleted; }
    void handler(int32_t) override {}
    static StudioActivity* make() { return new TestActivity; }
};

// An activity over the whole stage whose click runs its own code (clicked),
// counted as made and deleted.
class ClickedActivity : public StudioActivity {
public:
    ClickedActivity() : spot_(new RHotSpot(OMRect(0, 0, 640, 480), 0, nullptr))
    {
        made.push_back(1);
        spot_->setVisible(1);
        const OMMethodLink<ClickedActivity> click(this, &ClickedActivity::clicked);
        spot_->setMouseDownLink(&click);
    }
    ~ClickedActivity() override
    {
        ++deleted;
        delete spot_;
    }
    void handler(int32_t state) override { state_ = state; }

protected:
    virtual void clicked() = 0;
    int32_t state_ = 0;

private:
    RHotSpot* spot_;
};

// What a click on the leaving activity asks for.
void (*leaveBy)() = nullptr;

// Asks for something that ends it (leaveBy) from a click on its hot spot,
// then goes on using itself.
class LeavingActivity : public ClickedActivity {
public:
    static StudioActivity* make() { return new LeavingActivity; }

private:
    void clicked() override
    {
        leaveBy();
        handler(7);
        survived = currentActivity == this && state_ == 7;
    }
};

// A click on it opens a loop of its own, as a dialog or an alert it shows
// does; the session ends while that loop runs. Then it goes on using itself.
class WaitingActivity : public ClickedActivity {
public:
    void saveWork() override { ++worked; }
    static StudioActivity* make() { return new WaitingActivity; }
    static inline int worked = 0;

private:
    void clicked() override
    {
        host::requestSessionEnd(124);
        host::MSG msg;
        while (host::getMessage(msg, nullptr, 0, 0))
            host::dispatchMessage(msg);
        host::postQuitMessage(int(msg.wParam));
        handler(7);
        survived = currentActivity == this && state_ == 7 && deleted == 0;
    }
};

// Deletes itself from its own click.
class SelfDeletingActivity : public ClickedActivity {
public:
    static StudioActivity* make() { return new SelfDeletingActivity; }

private:
    void clicked() override { switchActivity(-1); }
};

void clickTheStage()
{
    host::inputMouseMove(50, 50);
    host::inputMouseButton(host::MouseButton::Left, true);
    host::inputMouseButton(host::MouseButton::Left, false);
}

int userFileWrites = 0;
int countWrites(host::SafeSaveStep step, int)
{
    if (step == host::SafeSaveStep::Rename || step == host::SafeSaveStep::InPlaceWrite)
        ++userFileWrites;
    return 0;
}

std::vector<uint8_t> text(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

class StudioActivityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        made.clear();
        keys.clear();
        deleted = 0;
        survived = false;
    }
    EventLog log;
};

TEST_F(StudioActivityTest, OnlyTheFirstOfTwoRequestsInOnePassIsMade)
{
    creativetest::StudioStage stage;
    activityFactories[1] = &TestActivity<1>::make;
    activityFactories[2] = &TestActivity<2>::make;
    switchActivity(1);
    switchActivity(2);
    EXPECT_EQ(getActivityIndex(), 1);
    EXPECT_TRUE(made.empty()) << "made on the idle pass";
    stage.run(3);
    EXPECT_EQ(made, std::vector<int>{1});
    EXPECT_EQ(log.lines("activity"), std::vector<std::string>{"activity 1"});

    switchActivity(2);
    stage.run(3);
    EXPECT_EQ(made, (std::vector<int>{1, 2}));
    EXPECT_EQ(deleted, 1);
}

TEST_F(StudioActivityTest, SwitchingToMinusOneCancelsThePendingSwitch)
{
    creativetest::StudioStage stage;
    activityFactories[1] = &TestActivity<1>::make;
    switchActivity(1);
    stage.run(3);
    switchActivity(1);
    switchActivity(-1);
    EXPECT_EQ(currentActivity, nullptr);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(pendingSwitch, nullptr);
    stage.run(3);
    EXPECT_EQ(made, std::vector<int>{1});
    EXPECT_EQ(currentActivity, nullptr);
}

TEST_F(StudioActivityTest, AnActivityLeavingOrQuittingFromItsOwnClickLivesUntilTheIdlePass)
{
    struct Case {
        const char* name;
        void (*leave)();
        std::vector<int> made;
        bool quits;
    };
    for (const Case& c : {
             Case{"leaves for activity 2", [] { changeActivity(2); }, {1, 2}, false},
             // As the clubhouse's exit door does.
             Case{"closes without the overlay panel", [] { onStudioClose(); }, {1}, true},
             // As a product's start does; a switch asked for after it is dropped.
             Case{"asks for the quit, then for activity 2", [] { requestQuit(); changeActivity(2); }, {1}, true},
         }) {
        SCOPED_TRACE(c.name);
        made.clear();
        deleted = 0;
        survived = false;
        creativetest::StudioStage stage;
        activityFactories[1] = &LeavingActivity::make;
        activityFactories[2] = &TestActivity<2>::make;
        leaveBy = c.leave;
        switchActivity(1);
        stage.play({[] {
            host::inputMouseMove(50, 50);
            host::inputMouseButton(host::MouseButton::Left, true);
            host::inputMouseButton(host::MouseButton::Left, false);
        }});
        EXPECT_TRUE(survived) << "the click's code ran on with the activity current";
        EXPECT_EQ(made, c.made);
        EXPECT_EQ(deleted, 1);
        EXPECT_EQ(currentActivity == nullptr, c.quits);
    }
}

TEST_F(StudioActivityTest, ARowWithoutAnActivityMakesNone)
{
    creativetest::StudioStage stage;
    switchActivity(0);
    stage.run(3);
    EXPECT_EQ(currentActivity, nullptr);
    EXPECT_EQ(getActivityIndex(), 0);
    EXPECT_EQ(log.lines("activity"), std::vector<std::string>{"activity 0 none"});
}

TEST_F(StudioActivityTest, ACloseQuitsAtOnceWithoutTheOverlayPanelAndAtTheSessionsEnd)
{
    struct Case {
        const char* name;
        const char* timeline;
        StudioActivityFactory factory;
    };
    for (const Case& c : {Case{"no activity yet", "at 100 close\n", nullptr},
                          Case{"an activity without the panel", "at 100 close\n", &TestActivity<0>::make},
                          Case{"the session ends under the panel", "at 100 shutdown\n", &TestActivity<0, true>::make}}) {
        SCOPED_TRACE(c.name);
        hosttest::TempFolder folder;
        const std::string file = folder / "user3.dat";
        {
            creativetest::StudioStage stage(c.timeline);
            activityFactories[0] = c.factory;
            studioUserFile = new StudioUserFile(creativetest::windowsPath(file).c_str());
            switchActivity(0);
            EXPECT_TRUE(stage.runUntil(3000)) << "quit";
            EXPECT_EQ(studioUserFile, nullptr);
            EXPECT_EQ(currentActivity, nullptr);
            EXPECT_FALSE(overlayPanelUp);
        }
        ASSERT_TRUE(std::filesystem::exists(file));
        EXPECT_EQ(std::filesystem::file_size(file), 86u + 11778u);
    }
}

// The session's end met in the loop the activity's click runs: the
// activity's work and the player's file are written at once, the activity
// lives on under its own code, and goes with the teardown after the loop
// (as start-up's runs it), which writes the file no second time.
TEST_F(StudioActivityTest, TheSessionsEndInsideAnActivitysOwnLoopDeletesNothingUnderItAndSavesOnce)
{
    hosttest::TempFolder folder;
    const std::string file = folder / "user3.dat";
    EXPECT_EXIT(
        {
            {
                creativetest::StudioStage stage;
                activityFactories[1] = &WaitingActivity::make;
                studioUserFile = new StudioUserFile(creativetest::windowsPath(file).c_str());
                switchActivity(1);
                host::setSafeSaveProbe(&countWrites);
                stage.play({&clickTheStage, [] {}});
                const bool quitAsked = !OMApp::getApp()->isRunning() && deleted == 0;
                if (studioUserFile)
                    quitStudio();
                host::setSafeSaveProbe(nullptr);
                const bool ok = survived && quitAsked && WaitingActivity::worked == 1 && deleted == 1 &&
                                userFileWrites == 1 && currentActivity == nullptr && studioUserFile == nullptr;
                if (!ok)
                    std::fprintf(stderr, "survived %d quit %d worked %d deleted %d writes %d\n", int(survived),
                                 int(quitAsked), WaitingActivity::worked, deleted, userFileWrites);
                std::fflush(stderr);
                std::_Exit(ok && std::filesystem::file_size(file) == 86u + 11778u ? 0 : 1);
            }
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(StudioActivityTest, AnActivityDeletedFromItsOwnClickEndsTheProcessNamingIt)
{
    EXPECT_DEATH(
        {
            creativetest::StudioStage stage;
            activityFactories[1] = &SelfDeletingActivity::make;
            switchActivity(1);
            stage.play({&clickTheStage, [] {}});
        },
        "activity 1 deleted while its own code runs");
}

// The disk has no room (nor inode) for the new image: every save fails.
int diskFull(host::SafeSaveStep, int)
{
    return ENOSPC;
}

TEST_F(StudioActivityTest, ASaveThatFailsIsSaidOnceAndTheOldFileStaysWhole)
{
    hosttest::TempFolder folder;
    const std::string file = folder / "user1.dat";
    // A new player's file, the header alone.
    {
        StudioUserFile made(creativetest::windowsPath(file).c_str());
    }
    const std::string before = hosttest::readText(file);
    ASSERT_EQ(before.size(), 86u);
    {
        creativetest::StudioStage stage("at 100 close\n");
        activityFactories[0] = &TestActivity<0>::make;
        activityFactories[1] = &TestActivity<1>::make;
        studioUserFile = new StudioUserFile(creativetest::windowsPath(file).c_str());
        switchActivity(0);
        host::setSafeSaveProbe(&diskFull);
        changeActivity(1);
        changeActivity(0);
        EXPECT_TRUE(stage.runUntil(3000)) << "the program goes on and quits";
        host::setSafeSaveProbe(nullptr);
    }
    EXPECT_EQ(hosttest::readText(file), before);
    const std::string path = creativetest::windowsPath(file);
    EXPECT_EQ(log.lines("save-failed"), std::vector<std::string>(3, "save-failed " + path));
    std::string quoted;
    for (char c : path)
        quoted += c == '\\' ? std::string("\\\\") : std::string(1, c);
    EXPECT_EQ(log.lines("message-box"),
              std::vector<std::string>{"message-box \"" + enginetest::productName("creative_tests") +
                                       "\" \"Unable to save " + quoted + "\" pressed 1 -> 1"});
}

TEST_F(StudioActivityTest, TheMusicKeyTogglesTheMusicAndStillReachesTheActivity)
{
    // Control held down across the key, as a child's hand does: the key
    // state is read when the key is handled.
    creativetest::StudioStage stage("at 90 keydown Ctrl\nat 100 key M\nat 110 keyup Ctrl\nat 200 key M\n"
                                    "at 290 keydown Ctrl\nat 300 key M\nat 310 keyup Ctrl\n");
    activityFactories[0] = &TestActivity<0>::make;
    creativetest::OpenContainer container({{"TEXT", 29202, "", text("m\r")}});
    loadMusicKey();
    EXPECT_EQ(musicKey, 13);
    switchActivity(0);
    std::vector<bool> music;
    stage.play({[&] { music.push_back(isMusicOn()); }}, 0);
    EXPECT_FALSE(stage.runUntil(150));
    music.push_back(isMusicOn());
    EXPECT_FALSE(stage.runUntil(250));
    music.push_back(isMusicOn());
    EXPECT_FALSE(stage.runUntil(350));
    music.push_back(isMusicOn());
    EXPECT_EQ(music, (std::vector<bool>{true, false, false, true}));
    // Ctrl+M arrives as the Enter code; each key reaches the activity.
    EXPECT_EQ(keys, (std::vector<uintptr_t>{0xE802, 'm', 0xE802}));
}

TEST_F(StudioActivityTest, TheMusicKeyComesFromItsText)
{
    struct Case {
        const char* text;
        int32_t key;
    };
    for (const Case& c : {Case{"f\r", 6}, Case{"F", 6}, Case{"3\r", 13}, Case{"", 13}}) {
        SCOPED_TRACE(c.text);
        creativetest::StudioStage stage;
        creativetest::OpenContainer container({{"TEXT", 29202, "", text(c.text)}});
        loadMusicKey();
        EXPECT_EQ(musicKey, c.key);
        EXPECT_TRUE(isMusicKey(uintptr_t(c.key == 13 ? 0xE802 : c.key)));
    }
    musicKey = 6;
    EXPECT_FALSE(isMusicKey(0xE802));
    musicKey = 13;
    EXPECT_TRUE(isMusicKey(13));
}

} // namespace
