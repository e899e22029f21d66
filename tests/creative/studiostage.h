#pragma once
// The creative program's stage on the headless display, as start-up leaves
// it: the application, the StudioWorld over 640 x 480, the animation and
// sound registries with start-up's numbers drawn, and the program's close,
// idle and key handlers. Activities go in the table's rows for a test.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Creative/overlaypanel.h"
#include "Creative/pickopts/pictureoptions.h"
#include "Creative/studioactivity.h"
#include "Creative/studioanimations.h"
#include "Creative/studiomain.h"
#include "Creative/studiosounds.h"
#include "Creative/studiocursors.h"
#include "Creative/studiouserfile.h"
#include "Creative/studioworld.h"
#include "host/drawing/surface.h"
#include "host/system/clock.h"
#include "host/ui/window.h"
#include "omapp.h"
#include "omcanvs.h"
#include "omcolor.h"
#include "omlink.h"
#include "tests/creative/creativetest.h"
#include "tests/host/uitest.h"
#include "tests/ompp/omuitest.h"

namespace creativetest {

// Ends the loop at the first idle pass at or past a clock time.
class StopAt {
public:
    StopAt(OMApp& app, uint32_t time)
        : app_(app), time_(time), hook_(OMMethodLink<StopAt>(this, &StopAt::check), 0xFFFFFFFFu)
    {
        app_.addIdleHook(&hook_);
    }
    bool stopped() const { return stopped_; }

private:
    void check()
    {
        if (host::timeGetTime() >= time_) {
            stopped_ = true;
            app_.quit();
        }
    }
    OMApp& app_;
    uint32_t time_;
    bool stopped_ = false;
    OMIdleHook hook_;
};

class StudioStage {
public:
    explicit StudioStage(const std::string& timeline = "")
        : headless_(timeline), app_(2, OMRect(0, 0, 640, 480), OMColor(0, 0, 0), 8, 0)
    {
        studioStage = new StudioWorld(OMRect(0, 0, 640, 480));
        createAnimationRegistry();
        newAnimationGroup();
        createSoundRegistry();
        newSoundOwnerKey();
        OMTrinket::setDefaultVisible(1);
        installStudioHandlers();
    }
    ~StudioStage()
    {
        resetActivityState();
        for (StudioActivityFactory& factory : activityFactories)
            factory = nullptr;
        overlayRequested = false;
        resetPictureOptions();
        removeStudioHandlers();
        // As the program's teardown: no cursor outlives the stage it points at.
        releaseCursors();
        removeAllAnimations();
        deleteAnimationRegistry();
        deleteSoundRegistry();
        delete studioUserFile;
        studioUserFile = nullptr;
        delete studioStage;
        studioStage = nullptr;
        restoreAnimationDefaults();
    }
    StudioStage(const StudioStage&) = delete;
    StudioStage& operator=(const StudioStage&) = delete;

    void run(int passes)
    {
        omuitest::StopAfter stop(app_, passes);
        app_.run();
    }
    // Runs until the program quits or the clock reaches the time; true when
    // it quit.
    bool runUntil(uint32_t time)
    {
        StopAt stop(app_, time);
        app_.run();
        return !stop.stopped();
    }
    // Runs the steps from inside one run of the loop (a new run drops the
    // queued input), one every few idle passes, then ends the run.
    void play(const std::vector<std::function<void()>>& steps, int passesBetween = 3)
    {
        size_t next = 0;
        int wait = 0;
        std::function<void()> player = [&] {
            if (wait-- > 0)
                return;
            if (next == steps.size()) {
                app_.quit();
                return;
            }
            wait = passesBetween;
            steps[next++]();
        };
        struct Caller {
            std::function<void()>* f;
            void fire() { (*f)(); }
        } caller{&player};
        OMIdleHook hook(OMMethodLink<Caller>(&caller, &Caller::fire), 0xFFFFFFFFu);
        app_.addIdleHook(&hook);
        app_.run();
    }
    // The pixel shown at a stage point.
    uint32_t shown(int32_t x, int32_t y) const
    {
        return host::windowSurface(studioStage->getHandle())->pixels().pixel(x, y);
    }
    // Fills the stage window with one palette index.
    void paintWindow(int index)
    {
        OMWndCanvas* window = studioStage->getCanvas();
        window->setFilled(1);
        window->setFramed(0);
        window->setFillColor(OMColor(int32_t(index)));
        window->drawRect(OMRect(0, 0, 640, 480));
    }
    OMApp& app() { return app_; }

private:
    uitest::HeadlessWorld headless_;
    OMApp app_;
};

} // namespace creativetest
