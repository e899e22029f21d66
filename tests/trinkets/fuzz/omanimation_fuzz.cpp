// libFuzzer target: ASEQ blocks of any bytes, given to the engine's
// animation as a copy (its parse converts in place). A refused block must
// come back unchanged; an accepted one is played on a headless 8-bit stage,
// every sequence and every image drawn at the canvas's edges, hit tested
// over its bounds, copied, and its picture packed again. Nothing may be read
// or written outside the block and the canvas.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <string>

#include "host/system/clock.h"
#include "omanimation.h"
#include "omapp.h"
#include "omcanvs.h"
#include "omistream.h"
#include "ompalurl.h"
#include "omtworld.h"
#include "omwinmain.h"
#include "tests/trinkets/fuzz/engine_fuzz_program.h"

// The target is an engine program: its own main starts the library through
// WinMain, whose entry makes the stage and runs the fuzzer's driver.
void fuzzEntry();
void (*const OMProgramEntry)() = fuzzEntry;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

volatile size_t gSink;
OMTrinketWorld* gWorld;

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void exercise(OMAnimation& animation, OMTrinketWorld& world)
{
    OMMemCanvas* canvas = world.getOffscreenCanvas();
    for (int32_t s = 0; s < animation.getNumberOfSequences(); ++s) {
        animation.setSequence(s, true);
        animation.playFromStart();
        for (uint32_t t = 0; t < 8; ++t) {
            static_cast<host::VirtualClock&>(host::clock()).advance(250);
            world.tick();
        }
    }
    for (int32_t i = 0; i < animation.getImageCount(); ++i) {
        for (const OMPoint& at : {OMPoint(0, 0), OMPoint(-3, -5), OMPoint(636, 478)}) {
            animation.drawImageTo(i, at.x(), at.y(), canvas);
            animation.drawImageTo(i, at.x(), at.y(), canvas, OMRect(1, 1, 639, 479));
        }
    }
    animation.draw();
    const OMRect bounds = animation.getBounds();
    if (bounds.isSet() && bounds.width() > 0 && bounds.height() > 0 && bounds.width() < 2000 &&
        bounds.height() < 2000) {
        for (int32_t y = bounds.top(); y < bounds.bottom(); y += 3)
            for (int32_t x = bounds.left(); x < bounds.right(); x += 3)
                gSink = gSink + animation.hitTestPixel(x, y);
    }
    OMAnimation* copy = static_cast<OMAnimation*>(animation.clone());
    copy->insertFrame(0, 1, 1, 0, 0);
    copy->removeFrame(0);
    delete copy;
    int32_t size = 0;
    uint8_t* packed = OMAnimation::pack(size, canvas, OMRect(0, 0, 40, 30), 0);
    delete[] packed;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> copy(data, data + size);
    // Memory of its own size, so that any read past the block is caught.
    auto* block = new uint8_t[size ? size : 1];
    if (size)
        std::memcpy(block, data, size);
    auto* animation = new OMAnimation(new OMIStreamMem(int32_t(size), block), 0, 0, gWorld);
    if (animation->isEmpty())
        check(size == 0 || std::memcmp(block, copy.data(), size) == 0);
    else
        exercise(*animation, *gWorld);
    delete animation;
    delete[] block;
    return 0;
}

void fuzzEntry()
{
    auto* app = new OMApp(2, OMRect(0, 0, 640, 480), 8);
    gWorld = new OMTrinketWorld(OMRect(0, 0, 640, 480), new OMPaletteURL, 0);
    enginefuzz::runDriver(&LLVMFuzzerTestOneInput);
    delete gWorld;
    delete app;
}

int main(int argc, char** argv)
{
    // Every input moves the virtual clock on by seconds: the headless time
    // limit would end the run part way.
    return enginefuzz::main(argc, argv, "omanimation_fuzz", {"--host-time-limit=0"});
}
