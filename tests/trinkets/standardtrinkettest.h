#pragma once
// Helpers of the standard trinkets' tests: a log of script events, ASEQ
// blocks of solid pictures served through the animation's source hook, and
// the virtual clock.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/system/clock.h"
#include "omanimation.h"
#include "omevent.h"
#include "omistreammem.h"
#include "omtworld.h"
#include "tests/trinkets/trinkettest.h"
#include "tools/lib/aseq_writer.h"

namespace standardtest {

// Logs "prefix" + event for each event of the object.
class EventLog {
public:
    explicit EventLog(trinkettest::Log* log) : log_(log) {}
    void watch(OMScriptableObject* object, std::initializer_list<const char*> events, const std::string& prefix = "")
    {
        for (const char* event : events) {
            entries_.push_back(std::make_unique<trinkettest::Entry>(log_, prefix + event));
            const OMMethodLink<trinkettest::Entry> handler(entries_.back().get(), &trinkettest::Entry::fire);
            object->setEventHandler(event, &handler, nullptr);
        }
    }
    // A link that logs the text.
    const OMLink* link(const std::string& text)
    {
        entries_.push_back(std::make_unique<trinkettest::Entry>(log_, text));
        held_ = std::make_unique<OMMethodLink<trinkettest::Entry>>(entries_.back().get(), &trinkettest::Entry::fire);
        return held_.get();
    }

private:
    trinkettest::Log* log_;
    std::vector<std::unique_ptr<trinkettest::Entry>> entries_;
    std::unique_ptr<OMLink> held_;
};

// One sequence showing each picture in turn: solid pictures of the sizes,
// colours 10, 11, 12 and so on, stored at (x, y).
inline std::vector<uint8_t> pictureBlock(const std::vector<std::pair<int, int>>& sizes, int x = 0, int y = 0)
{
    tools::AseqDescription d;
    d.framesPerSecond = 10;
    d.slot0 = {uint8_t(x), uint8_t(y), 0, 0};
    std::vector<tools::AseqStepRecord> steps;
    int colour = 10;
    for (const auto& [w, h] : sizes) {
        tools::RlePicture p;
        p.width = w;
        p.height = h;
        p.pixels.assign(size_t(w * h), colour++);
        steps.push_back({0, 0, int16_t(d.images.size()), 0});
        d.images.push_back(p);
    }
    steps.push_back({0, 0, -1, 0});
    d.sequences = {steps};
    std::vector<uint8_t> out;
    std::string error;
    tools::writeAseq(d, out, error);
    return out;
}

// Blocks by id for the animation's source hook; set while it lives.
class Blocks {
public:
    Blocks() { OMAnimation::setSourceHook(&serve); }
    ~Blocks()
    {
        OMAnimation::setSourceHook(nullptr);
        blocks().clear();
    }
    void add(int16_t id, std::vector<uint8_t> bytes) { blocks()[id] = std::move(bytes); }
    void remove(int16_t id) { blocks().erase(id); }

private:
    static std::map<int16_t, std::vector<uint8_t>>& blocks()
    {
        static std::map<int16_t, std::vector<uint8_t>> held;
        return held;
    }
    static OMIStream* serve(int16_t id)
    {
        auto it = blocks().find(id);
        if (it == blocks().end())
            return nullptr;
        return new OMIStreamMem(int32_t(it->second.size()), it->second.data());
    }
};

// Mouse input handed straight to a world, at points the test gives: no
// program loop runs, so no world tick comes between.
class Mouse {
public:
    explicit Mouse(OMTrinketWorld& world) : world_(world) { OMEvent::setPointHook(&hook); }
    ~Mouse() { OMEvent::setPointHook(nullptr); }
    void down(int32_t x, int32_t y) { at() = OMPoint(x, y); world_.mouseDown(); }
    void move(int32_t x, int32_t y) { at() = OMPoint(x, y); world_.mouseMove(); }
    void up(int32_t x, int32_t y) { at() = OMPoint(x, y); world_.mouseUp(); }

private:
    static OMPoint& at()
    {
        static OMPoint point;
        return point;
    }
    static void hook(OMPoint& point) { point = at(); }

    OMTrinketWorld& world_;
};

inline void setClock(uint32_t ms)
{
    static_cast<host::VirtualClock&>(host::clock()).set(ms);
}

} // namespace standardtest
