#pragma once
// A headless 640 x 480 stage for the trinket tests: the application, a world
// over the whole screen with the base background provider, and box trinkets
// that fill their bounds with one palette index and log their links and
// script events.
#include <memory>
#include <string>
#include <vector>

#include "host/system/clock.h"
#include "host/ui/window.h"
#include "omapp.h"
#include "omcanvs.h"
#include "omlink.h"
#include "ompalurl.h"
#include "omtrinket.h"
#include "omtworld.h"
#include "omutil.h"
#include "tests/ompp/omuitest.h"

namespace trinkettest {

struct Log {
    std::vector<std::string> lines;
    void add(const std::string& line) { lines.push_back(line); }
};

// One logged line per firing.
class Entry {
public:
    Entry(Log* log, std::string text) : log_(log), text_(std::move(text)) {}
    void fire() { log_->add(text_); }
    void firePoint(OMLinkArgument value)
    {
        const auto* p = reinterpret_cast<const OMPoint*>(value);
        log_->add(text_ + " " + std::to_string(p->x()) + "," + std::to_string(p->y()));
    }

private:
    Log* log_;
    std::string text_;
};

class BoxTrinket : public OMTrinket {
public:
    // Links log "name.down", "name.up", "name.drag", "name.dbl", "name.key",
    // "name.on", "name.off"; events log "name:mouseDown" and so on.
    BoxTrinket(OMTrinketWorld* world, const std::string& name, const OMRect& bounds, int index, int mode, Log* log)
        : OMTrinket(world, mode), name_(name), index_(index), log_(log)
    {
        setBounds(bounds);
        declareInterface();
        setMouseDownLink(link("down"));
        setMouseUpLink(link("up"));
        setDragLink(link("drag"));
        setDoubleClickLink(link("dbl"));
        setKeyLink(link("key"));
        setFlyOnLink(link("on"));
        setFlyOffLink(link("off"));
        for (const char* event : {"mouseDown", "mouseUp", "dblClick", "flyOn", "flyOff"}) {
            entries_.push_back(std::make_unique<Entry>(log_, name_ + ":" + event));
            OMMethodLink<Entry> handler(entries_.back().get(), &Entry::fire);
            setEventHandler(event, &handler, nullptr);
        }
    }

    // A copy logs through the same entries as its source.
    BoxTrinket(const BoxTrinket& other)
        : OMTrinket(other), name_(other.name_), index_(other.index_), log_(other.log_)
    {
    }

    OMScriptableObject* clone() override { return new BoxTrinket(*this); }
    void draw() override
    {
        OMCanvas* canvas = getCanvas();
        canvas->setFilled(1);
        canvas->setFramed(0);
        canvas->setFillColor(OMColor(int32_t(index_)));
        canvas->drawRect(getBounds());
        ++draws;
    }
    void tick() override { ++ticks; }

    const std::string& name() const { return name_; }
    int draws = 0;
    int ticks = 0;

private:
    const OMLink* link(const char* what)
    {
        entries_.push_back(std::make_unique<Entry>(log_, name_ + "." + what));
        held_ = std::make_unique<OMMethodLink<Entry>>(entries_.back().get(), &Entry::fire);
        return held_.get();
    }

    std::string name_;
    int index_;
    Log* log_;
    std::vector<std::unique_ptr<Entry>> entries_;
    std::unique_ptr<OMLink> held_;
};

// The application and a shown 640 x 480 world at the screen's corner, the
// default world, with the base provider; its background links log
// "bg.down X,Y" and so on, the window's links "win.down" and so on.
class Stage {
public:
    explicit Stage(const std::string& timeline = "")
        : headless_(timeline), app_(2, OMRect(0, 0, 640, 480), 8)
    {
        auto* backdrop = new OMPaletteURL;
        world_ = std::make_unique<OMTrinketWorld>(OMRect(0, 0, 640, 480), backdrop, 0);
        world_->activate();
        for (const char* what : {"down", "up", "drag", "dbl"})
            backdropEntries_.push_back(std::make_unique<Entry>(&log, std::string("bg.") + what));
        backdrop->setMouseDownLink(pointLink(0));
        backdrop->setMouseUpLink(pointLink(1));
        backdrop->setDoubleClickLink(pointLink(3));
        for (const char* what : {"down", "up", "dbl", "key"}) {
            windowEntries_.push_back(std::make_unique<Entry>(&log, std::string("win.") + what));
        }
        world_->setMouseDownLink(windowLink(0));
        world_->setMouseUpLink(windowLink(1));
        world_->setDoubleClickLink(windowLink(2));
        world_->setKeyLink(windowLink(3));
    }
    ~Stage()
    {
        world_.reset();
    }

    // Moves over the background log "bg.drag X,Y" from now on.
    void logBackgroundDrags() { world_->getBackdrop()->setDragLink(pointLink(2)); }
    // Lets the pending paint and erase messages of the new window through.
    void settle() { run(3); }

    BoxTrinket* box(const std::string& name, const OMRect& bounds, int index = 20, int mode = 2)
    {
        return new BoxTrinket(world_.get(), name, bounds, index, mode, &log);
    }
    void run(int passes)
    {
        omuitest::StopAfter stop(app_, passes);
        app_.run();
    }
    // Paints the whole window with one palette index, so that every pixel
    // the world copies afterwards shows.
    void paintWindow(int index)
    {
        OMWndCanvas* window = world_->getCanvas();
        window->setFilled(1);
        window->setFramed(0);
        window->setFillColor(OMColor(int32_t(index)));
        window->drawRect(OMRect(0, 0, 640, 480));
    }
    // The pixel shown at a screen point.
    uint32_t shown(int32_t x, int32_t y) const
    {
        return host::windowSurface(world_->getHandle())->pixels().pixel(x, y);
    }
    uint32_t offscreen(int32_t x, int32_t y) const { return world_->getOffscreenCanvas()->getPixels().pixel(x, y); }

    OMTrinketWorld& world() { return *world_; }
    OMApp& app() { return app_; }
    Log log;

private:
    const OMLink* pointLink(int i)
    {
        held_ = std::make_unique<OMMethodLink<Entry>>(backdropEntries_[i].get(), &Entry::firePoint, 0);
        return held_.get();
    }
    const OMLink* windowLink(int i)
    {
        held_ = std::make_unique<OMMethodLink<Entry>>(windowEntries_[i].get(), &Entry::fire);
        return held_.get();
    }

    uitest::HeadlessWorld headless_;
    OMApp app_;
    std::unique_ptr<OMTrinketWorld> world_;
    std::vector<std::unique_ptr<Entry>> backdropEntries_;
    std::vector<std::unique_ptr<Entry>> windowEntries_;
    std::unique_ptr<OMLink> held_;
};

} // namespace trinkettest
