// The overlay panel under an activity that allows it: the first close
// raises it with its question, a second close within a second is ignored,
// a later one says goodbye and quits when the clip ends; the no key takes
// it away and gives the stage's key link back; after yes the activity gets
// no key and cannot leave, and code of its own that cuts the goodbye short
// runs to its end before the quit; its answer keys come from its texts.
#include "Creative/overlaypanel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Creative/delayedlink.h"
#include "host/audio/test/testwavedevice.h"
#include "host/audio/wavedevice.h"
#include "omevent.h"
#include "omsound.h"
#include "omtworld.h"
#include "tests/creative/logtime.h"
#include "tests/creative/studiostage.h"
#include "tools/lib/comb_writer.h"

namespace {

using creativetest::aseq;
using creativetest::EventLog;
using creativetest::timeOf;

std::vector<uintptr_t> keys;
int deleted = 0;

void recordKey(OMLinkArgument) { keys.push_back(OMEvent::getKey()); }

class PanelActivity : public StudioActivity {
public:
    PanelActivity()
    {
        overlayEnabled = true;
        const OMFunctionLink key(&recordKey, 0);
        setActivityKeyLink(&key);
    }
    ~PanelActivity() override { ++deleted; }
    void handler(int32_t) override {}
    static StudioActivity* make() { return new PanelActivity; }
};

uint32_t deletedAt = 0;
int others = 0;
bool survived = false;

// Under the panel, code of the activity's own that goes on after it stopped
// every sound (as a note that opens the music device does), from its key
// link or from a timer that fires after the yes; or a timer that asks to
// leave for activity 2.
class BusyActivity : public StudioActivity {
public:
    enum Work { kStopSoundsOnKey, kStopSoundsOnTimer, kLeaveOnTimer };
    // The timer fires 500 ms in, within the goodbye.
    static constexpr int32_t kTimerTicks = 30;

    explicit BusyActivity(Work work) : work_(work)
    {
        overlayEnabled = true;
        const OMMethodLink<BusyActivity> busy(this, &BusyActivity::busy);
        setActivityKeyLink(&busy);
        if (work != kStopSoundsOnKey)
            timer_ = std::make_unique<DelayedLink>(kTimerTicks, &busy);
    }
    ~BusyActivity() override
    {
        ++deleted;
        deletedAt = host::timeGetTime();
    }
    void handler(int32_t state) override { state_ = state; }
    template <Work W>
    static StudioActivity* make() { return new BusyActivity(W); }

private:
    void busy()
    {
        keys.push_back(OMEvent::getKey());
        if (work_ == kLeaveOnTimer)
            changeActivity(2);
        else
            OMSound::stopAll();
        handler(7);
        survived = currentActivity == this && state_ == 7;
    }
    Work work_;
    int32_t state_ = 0;
    std::unique_ptr<DelayedLink> timer_;
};

class OtherActivity : public StudioActivity {
public:
    OtherActivity() { ++others; }
    void handler(int32_t) override {}
    static StudioActivity* make() { return new OtherActivity; }
};

std::vector<uint8_t> text(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

std::vector<uint8_t> panelLayout()
{
    tools::CombDescription d;
    d.sceneID = 29100;
    d.objects = {{29101, 170, 230, 290, 270, {}}, {29102, 350, 230, 470, 270, {}}};
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(tools::writeComb(d, out, error)) << error;
    return out;
}

std::vector<tools::ContainerResource> resources(const std::string& yes = "Y\r", const std::string& no = "N\r")
{
    return {
        {"COMB", 29100, "", panelLayout()},
        {"ASEQ", 29101, "", aseq({{0, 0, 0}}, {60}, 120, 40)},
        {"ASEQ", 29102, "", aseq({{0, 0, 0}}, {70}, 120, 40)},
        {"WAVE", 29100, "", creativetest::wave(3300)},   // 300 ms
        {"WAVE", 29101, "", creativetest::wave(5512)},   // 500 ms
        {"TEXT", 29202, "", text("m\r")},
        {"TEXT", 29100, "", text(yes)},
        {"TEXT", 29101, "", text(no)},
    };
}

// Each idle pass: whether the panel is up, and its objects on the stage.
class Watch {
public:
    explicit Watch(OMApp& app) : hook_(OMMethodLink<Watch>(this, &Watch::look), 0xFFFFFFF0u) { app.addIdleHook(&hook_); }
    bool everUp = false;
    int objects = 0;
    bool blocked = false;

private:
    void look()
    {
        if (!overlayPanelUp)
            return;
        everUp = true;
        int n = 0;
        for (OMListIterator<OMTrinket> it(studioStage->getTrinkets()); it.item(); it.next())
            if (it.item()->getZ() >= OverlayPanel::kObjectLevel && it.item()->isVisible())
                ++n;
        objects = std::max(objects, n);
        OMTrinket* front = studioStage->findHit(OMPoint(20, 20));
        blocked = front && front->getZ() == OverlayPanel::kObjectLevel - 1;
    }
    OMIdleHook hook_;
};

class OverlayPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        keys.clear();
        deleted = 0;
    }
    EventLog log;
};

TEST_F(OverlayPanelTest, TheFirstCloseAsksTheNextWithinASecondIsIgnoredALaterOneSaysGoodbye)
{
    creativetest::StudioStage stage("at 100 close\nat 600 close\nat 1300 close\n");
    creativetest::OpenContainer container(resources());
    activityFactories[0] = &PanelActivity::make;
    switchActivity(0);
    Watch watch(stage.app());
    EXPECT_TRUE(stage.runUntil(5000)) << "quit at the goodbye's end";
    EXPECT_TRUE(watch.everUp);
    EXPECT_EQ(watch.objects, 2) << "the yes and no objects";
    EXPECT_TRUE(watch.blocked) << "the blocking hot spot lies above the activity";
    const long long question = timeOf(log.text(), "sound 29100");
    const long long goodbye = timeOf(log.text(), "sound 29101");
    EXPECT_GE(question, 100);
    EXPECT_LT(question, 200);
    EXPECT_GE(goodbye, 1300) << "the close at 600 came within the second";
    EXPECT_LT(goodbye, 1400);
    EXPECT_EQ(deleted, 1);
    EXPECT_FALSE(overlayPanelUp);
    EXPECT_EQ(currentActivity, nullptr);
}

// The yes whose goodbye cannot play (the clip holds no data, or no sound
// device opens) fires no end: the program quits all the same, on the next
// idle pass.
TEST_F(OverlayPanelTest, AGoodbyeThatCannotPlayStillQuits)
{
    struct Case {
        const char* name;
        bool clipWithoutData;
        bool noDevice;
        bool quitsAtOnce;
    };
    const Case cases[] = {
        {"the goodbye plays", false, false, false},
        {"a clip without data", true, false, true},
        {"no sound device", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        deleted = 0;
        std::unique_ptr<host::WaveOutDevice> previous;
        if (c.noDevice) {
            auto device = std::make_unique<host::TestWaveOutDevice>();
            device->setDeviceCount(0);
            previous = host::useWaveOutDevice(std::move(device));
        }
        {
            creativetest::StudioStage stage("at 100 close\nat 1300 close\n");
            std::vector<tools::ContainerResource> files = resources();
            if (c.clipWithoutData)
                for (tools::ContainerResource& r : files)
                    if (r.type == "WAVE" && r.id == 29101)
                        r.data = creativetest::wave(0);
            creativetest::OpenContainer container(files);
            activityFactories[0] = &PanelActivity::make;
            switchActivity(0);
            const bool quitEarly = stage.runUntil(1500);
            EXPECT_EQ(quitEarly, c.quitsAtOnce) << "quit before the clip's 500 ms";
            if (!quitEarly)
                EXPECT_TRUE(stage.runUntil(5000)) << "quit at the goodbye's end";
            EXPECT_EQ(deleted, 1);
            EXPECT_EQ(currentActivity, nullptr);
        }
        if (c.noDevice)
            host::useWaveOutDevice(std::move(previous));
    }
}

TEST_F(OverlayPanelTest, TheNoKeyTakesThePanelAwayAndGivesTheKeysBack)
{
    creativetest::StudioStage stage("at 100 close\nat 400 key N\nat 700 key X\nat 800 close\nat 1000 key y\n");
    creativetest::OpenContainer container(resources());
    activityFactories[0] = &PanelActivity::make;
    switchActivity(0);
    Watch watch(stage.app());
    EXPECT_FALSE(stage.runUntil(600));
    EXPECT_TRUE(watch.everUp);
    EXPECT_FALSE(overlayPanelUp);
    EXPECT_TRUE(keys.empty()) << "the panel held the keys";
    EXPECT_FALSE(stage.runUntil(900));
    EXPECT_EQ(keys, std::vector<uintptr_t>{'x'});
    EXPECT_TRUE(overlayPanelUp) << "a new close asks again";
    EXPECT_TRUE(stage.runUntil(3000)) << "y answers yes";
    EXPECT_NE(timeOf(log.text(), "sound 29101"), -1);
}

TEST_F(OverlayPanelTest, AfterYesTheActivityStaysAsItIsAndItsOwnCodeRunsOnBeforeTheQuit)
{
    struct Case {
        const char* name;
        StudioActivityFactory factory;
        bool busyRuns;
        // The quit waits for the goodbye's end (500 ms); a goodbye the
        // activity itself cut short ends the program at the next idle pass.
        bool fullGoodbye;
    };
    for (const Case& c : {
             Case{"a key that stops every sound", &BusyActivity::make<BusyActivity::kStopSoundsOnKey>, false, true},
             Case{"a timer that stops every sound", &BusyActivity::make<BusyActivity::kStopSoundsOnTimer>, true, false},
             Case{"a timer that leaves for activity 2", &BusyActivity::make<BusyActivity::kLeaveOnTimer>, true, true},
         }) {
        SCOPED_TRACE(c.name);
        keys.clear();
        deleted = 0;
        others = 0;
        survived = false;
        EventLog events;
        creativetest::StudioStage stage("at 100 close\nat 400 key Y\nat 500 key A\nat 520 key Escape\n");
        creativetest::OpenContainer container(resources());
        activityFactories[0] = c.factory;
        activityFactories[2] = &OtherActivity::make;
        switchActivity(0);
        ASSERT_TRUE(stage.runUntil(5000)) << "quit";
        const long long goodbye = timeOf(events.text(), "sound 29101");
        ASSERT_GE(goodbye, 400);
        if (c.busyRuns) {
            EXPECT_TRUE(survived) << "the activity's code ran on with the activity current";
        } else {
            EXPECT_TRUE(keys.empty()) << "no key reached the activity after yes";
        }
        EXPECT_EQ(others, 0) << "no switch during the goodbye";
        EXPECT_EQ(deleted, 1);
        if (c.fullGoodbye) {
            EXPECT_GE(deletedAt, goodbye + 500) << "the goodbye played to its end";
        } else {
            EXPECT_GE(deletedAt, 500u);
        }
        EXPECT_EQ(currentActivity, nullptr);
        EXPECT_FALSE(overlayPanelUp);
    }
}

TEST_F(OverlayPanelTest, TheAnswerKeysComeFromTheTexts)
{
    struct Case {
        const char* name;
        std::string yes;
        std::string no;
        int32_t yesKey;
        int32_t noKey;
    };
    for (const Case& c : {Case{"the defaults' own texts", "Y\r", "N\r", 'Y', 'N'},
                          Case{"lower case", "j\r", "n\r", 'J', 'N'},
                          Case{"a digit keeps the default", "3\r", "x", 'Y', 'X'}}) {
        SCOPED_TRACE(c.name);
        creativetest::StudioStage stage;
        creativetest::OpenContainer container(resources(c.yes, c.no));
        showOverlayPanel();
        ASSERT_NE(overlayPanel, nullptr);
        EXPECT_EQ(overlayPanel->getYesKey(), c.yesKey);
        EXPECT_EQ(overlayPanel->getNoKey(), c.noKey);
        EXPECT_TRUE(overlayPanelUp);
        hideOverlayPanel();
        EXPECT_FALSE(overlayPanelUp);
    }
}

} // namespace
