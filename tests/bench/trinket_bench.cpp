// The stage's frame: a world of 100 moving 32 x 32 trinkets, one update
// (tick, restore, redraw, copy) per iteration. Each update is timed against
// one full-screen copy of the off-screen canvas to the window in the same
// run; the counter "fullcopy_ratio" is the update's time over the copy's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "engine_bench_main.h"
#include "host/system/settings.h"
#include "omapp.h"
#include "omcanvs.h"
#include "ompalurl.h"
#include "omtrinket.h"
#include "omtworld.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start, Clock::time_point end)
{
    return std::chrono::duration<double>(end - start).count();
}

// A box that moves a few pixels on every tick and bounces off the edges.
class MovingBox : public OMTrinket {
public:
    MovingBox(OMTrinketWorld* world, int32_t x, int32_t y, int32_t dx, int32_t dy, int index)
        : OMTrinket(world, 2), dx_(dx), dy_(dy), index_(index)
    {
        setBounds(x, y, x + 32, y + 32);
    }
    OMScriptableObject* clone() override { return nullptr; }
    void tick() override
    {
        const OMRect& b = getBounds();
        if (b.left() + dx_ < 0 || b.right() + dx_ > 640)
            dx_ = -dx_;
        if (b.top() + dy_ < 0 || b.bottom() + dy_ > 480)
            dy_ = -dy_;
        setPosition(b.left() + dx_, b.top() + dy_);
    }
    void draw() override
    {
        OMCanvas* canvas = getCanvas();
        canvas->setFilled(1);
        canvas->setFramed(0);
        canvas->setFillColor(OMColor(int32_t(index_)));
        canvas->drawRect(getBounds());
    }

private:
    int32_t dx_;
    int32_t dy_;
    int index_;
};

void BM_WorldUpdate(benchmark::State& state)
{
    OMApp app(2, OMRect(0, 0, 640, 480), 8);
    {
        OMTrinketWorld world(OMRect(0, 0, 640, 480), new OMPaletteURL, 0);
        world.activate();
        for (int i = 0; i < 100; ++i)
            new MovingBox(&world, (i % 10) * 60 + 5, (i / 10) * 44 + 5, 1 + i % 3, 1 + i % 2, 10 + i);
        world.update();
        double updateSeconds = 0;
        double copySeconds = 0;
        for (auto _ : state) {
            const Clock::time_point start = Clock::now();
            world.update();
            const Clock::time_point updated = Clock::now();
            world.paint();
            const Clock::time_point end = Clock::now();
            updateSeconds += secondsSince(start, updated);
            copySeconds += secondsSince(updated, end);
            state.SetIterationTime(secondsSince(start, updated));
        }
        state.counters["fullcopy_ratio"] = copySeconds > 0 ? updateSeconds / copySeconds : 0;
    }
}

BENCHMARK(BM_WorldUpdate)->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    // No window and no sound: the stage is drawn headless.
    host::useSettings(host::Settings::fromPairs({{"display", "headless"}, {"audio", "null"}}));
    return engine_bench::start(argc, argv, "trinket bench");
}
