// qvaseq dump and play: the block goes through the engine's own animation,
// on a headless stage with the virtual clock.
#include "qvaseq_engine.h"

#include <cstdio>
#include <memory>

#include "formats/rle.h"
#include "host/system/clock.h"
#include "omanimation.h"
#include "omapp.h"
#include "omistream.h"
#include "ompalurl.h"
#include "omtworld.h"

namespace {

// Builds an animation from the request's block, then either prints its tables and pictures or
// plays it one virtual millisecond at a time. The entry takes its input from the shared request
// and leaves the outcome in its status. While playing, each step stores its time here before
// ticking the world, so whatever the picture trace, the links and the sound hook print during that
// tick carries the same time.
uint32_t gNow = 0;

// Prints each picture it shows.
class TracedAnimation : public OMAnimation {
public:
    using OMAnimation::OMAnimation;

    void showFrame(bool forced) override
    {
        const SequenceStruct* record = getFrameRecord(-1);
        const SequenceStruct* last = getFrameRecord(getLastShown());
        // Compared before the base class draws, since drawing can move the last shown position. A
        // record with the same offsets and frame as the last prints nothing unless the call is
        // forced.
        const bool changes = forced || !last || record->DeltaX != last->DeltaX || record->DeltaY != last->DeltaY ||
                             record->Frame != last->Frame;
        OMAnimation::showFrame(forced);
        if (changes)
            std::printf("%u show %d %d\n", gNow, getPosition(), record->Frame);
    }
};

// The link argument carries a pointer to a string literal, so the text outlives every call.
void printLine(OMLinkArgument text)
{
    std::printf("%u %s\n", gNow, reinterpret_cast<const char*>(text));
}

void printSpecial(OMLinkArgument code)
{
    std::printf("%u special %d\n", gNow, int32_t(code));
}

// Sounds are reported, never played.
OMIStream* reportSound(int16_t id)
{
    std::printf("%u sound %d\n", gNow, id);
    return nullptr;
}

void dumpImage(const OMAnimation& animation, int32_t index, const uint8_t* end)
{
    const int32_t width = animation.getImageWidth(index);
    const int32_t height = animation.getImageHeight(index);
    std::printf("image %d %d %d\n", index, width, height);
    // Set once for the whole picture: each row's runs are read on from where the previous row's
    // ended.
    const uint8_t* p = animation.getImageHeader(index) + formats::kRleHeaderSize;
    for (int32_t row = 0; row < height; ++row) {
        std::string line = "  row";
        int32_t col = 0;
        while (col < width) {
            formats::RleRun run;
            // An unreadable run ends the row early; the pixels gathered so far are still printed.
            if (!formats::readRleRun(p, end, run))
                break;
            // A run is cut at the right edge: with width 10 and col 8, a run of 5 prints two
            // pixels, and col becomes 13, which ends the row.
            for (int32_t i = 0; i < run.length && col + i < width; ++i) {
                char pixel[8];
                // -1 lies outside the byte colours, so a skipped pixel prints as a dot and colour
                // 0 still prints as 0.
                const int colour = run.kind == formats::kRleSkip ? -1
                                   : run.kind == formats::kRleFill ? run.colour
                                                                   : run.bytes[i];
                std::snprintf(pixel, sizeof pixel, colour < 0 ? " ." : " %x", colour);
                line += pixel;
            }
            col += run.length;
        }
        std::printf("%s\n", line.c_str());
    }
}

void dump(OMAnimation& animation, const QvaseqRequest& request)
{
    std::printf("sequences %d\nimages %d\nfps %d\n", animation.getNumberOfSequences(), animation.getImageCount(),
                animation.getFramesPerSecond());
    std::printf("slot x %d y %d z %d\n", animation.getStoredX(), animation.getStoredY(), animation.getStoredZ());
    for (int32_t s = 0; s < animation.getNumberOfSequences(); ++s) {
        // Selected first, because the last position and the records read below are those of the
        // current sequence.
        animation.setSequence(s, true);
        std::printf("sequence %d last %d\n", s, animation.getLastSeqPos());
        // The last position is inclusive: a last of 3 prints four records.
        for (int32_t p = 0; p <= animation.getLastSeqPos(); ++p) {
            const SequenceStruct* r = animation.getFrameRecord(p);
            std::printf("  %d %d %d %d\n", r->DeltaX, r->DeltaY, r->Frame, r->Pad);
        }
    }
    const uint8_t* end = request.block.data() + request.block.size();
    for (int32_t i = 0; i < animation.getImageCount(); ++i)
        dumpImage(animation, i, end);
}

void play(OMAnimation& animation, OMTrinketWorld& world, const QvaseqRequest& request)
{
    auto* clock = dynamic_cast<host::VirtualClock*>(&host::clock());
    if (!clock)
        return;
    const OMFunctionLink loop(&printLine, reinterpret_cast<OMLinkArgument>("loop"));
    const OMFunctionLink end(&printLine, reinterpret_cast<OMLinkArgument>("end"));
    const OMFunctionLink special(&printSpecial, 0);
    const OMFunctionLink paused(&printLine, reinterpret_cast<OMLinkArgument>("paused"));
    animation.setLoopLink(&loop);
    animation.setEndLink(&end, 0);
    animation.setSpecialLink(&special);
    animation.setEventHandler("paused", &paused, nullptr);
    animation.setRepeatCount(request.repeat);
    if (request.sequence != 0) {
        // From the start of the other sequence: its first picture shows on
        // the first tick.
        animation.setSequence(request.sequence, false);
        animation.show();
        animation.playFromStart();
    } else if (animation.getCurrentImage()) {
        // This picture was up before the first tick, so it is reported here with time 0.
        std::printf("0 show %d %d\n", animation.getLastShown(), animation.getFrameRecord(animation.getLastShown())->Frame);
    }
    const uint32_t start = clock->milliseconds();
    int32_t visible = animation.isVisible();
    // Both ends are included: 1000 milliseconds give 1001 ticks, 0 to 1000.
    for (uint32_t t = 0; t <= uint32_t(request.milliseconds); ++t) {
        gNow = t;
        clock->set(start + t);
        world.tick();
        // Only the change from visible to hidden is printed, so an animation that stays hidden is
        // reported once.
        if (visible && !animation.isVisible())
            std::printf("%u hidden\n", t);
        visible = animation.isVisible();
    }
}

} // namespace

QvaseqRequest& qvaseqRequest()
{
    static QvaseqRequest request;
    return request;
}

void qvaseqEntry()
{
    QvaseqRequest& request = qvaseqRequest();
    auto* app = new OMApp(2, OMRect(0, 0, 640, 480), 8);
    {
        // The inner scope destroys the animation first, then the world, both before the app is
        // deleted.
        OMTrinketWorld world(OMRect(0, 0, 640, 480), new OMPaletteURL, 0);
        OMAnimation::setUseASEQPosition(0);
        OMAnimation::setSoundHook(&reportSound);
        auto* stream = new OMIStreamMem(int32_t(request.block.size()), request.block.data());
        auto animation = std::make_unique<TracedAnimation>(stream, 0, 0, &world);
        animation->declareInterface();
        if (animation->isEmpty()) {
            std::printf("%s: not a valid ASEQ block\n", request.file.c_str());
            request.status = 1;
        } else if (request.play) {
            play(*animation, world, request);
        } else {
            dump(*animation, request);
        }
        std::fflush(stdout);
    }
    delete app;
}
