// OMAnimation's drawing beyond the decoder: deep stages (prepared canvases
// per direction, pure black opaque, the stage's palette when the cache is
// empty), hit tests through the direction, colour changes shared by copies,
// stamping into a picture background, and the first picture of a block as
// a background.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "omanimation.h"
#include "omcolor.h"
#include "omistream.h"
#include "ompicurl.h"
#include "tests/trinkets/trinkettest.h"
#include "tools/lib/aseq_writer.h"

namespace {

constexpr int T = tools::kRleTransparent;

// One picture, shown stopped from the start (a leading pause point).
std::vector<uint8_t> still(std::vector<tools::RlePicture> images,
                           formats::ByteOrder order = formats::ByteOrder::Little)
{
    tools::AseqDescription d;
    d.order = order;
    d.framesPerSecond = order == formats::ByteOrder::Big ? int16_t(10 << 8 | 1) : 10;
    d.sequences = {{{0, 0, -4, 0}, {0, 0, 0, 0}, {0, 0, -1, 0}}};
    d.images = std::move(images);
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(tools::writeAseq(d, out, error)) << error;
    return out;
}

uint32_t pixel(OMCanvas* canvas, int32_t x, int32_t y)
{
    return static_cast<OMMemCanvas*>(canvas)->getPixels().pixel(x, y);
}

class AnimationDrawing : public ::testing::Test {
protected:
    void TearDown() override { OMAnimation::setUseASEQPosition(1); }
    void SetUp() override { OMAnimation::setUseASEQPosition(0); }

    OMAnimation* make(std::vector<uint8_t>& bytes, int32_t x, int32_t y, OMTrinketWorld* world)
    {
        return new OMAnimation(new OMIStreamMem(int32_t(bytes.size()), bytes.data()), x, y, world);
    }

    trinkettest::Stage stage;
};

TEST_F(AnimationDrawing, DeepStagesCopyPreparedPicturesWithBlackOpaque)
{
    OMColor colors[256];
    colors[5] = OMColor(0, 0, 0);
    colors[6] = OMColor(0xFF00, 0, 0);
    const struct {
        int depth;
        uint32_t white, black, red;
    } cases[] = {{16, 0x7FFF, 0, 0x7C00}, {32, 0xFFFFFF, 0, 0xFF0000}};
    std::vector<uint8_t> bytes = still({{3, 1, {5, T, 6}}});
    for (const auto& k : cases) {
        SCOPED_TRACE("depth " + std::to_string(k.depth));
        auto* palette = new OMPalette(colors);
        {
            OMTrinketWorld world(OMRect(0, 0, 64, 48), new OMPaletteURL, 0, -1, -1, k.depth, 0);
            std::unique_ptr<OMAnimation> a(make(bytes, 10, 20, &world));
            ASSERT_EQ(a->getPalette(), palette);
            // Restored and redrawn off-screen; the 8-bit screen takes no
            // deep copies.
            world.restoreDamage();
            world.drawTrinkets();
            OMCanvas* stageCanvas = world.getOffscreenCanvas();
            EXPECT_EQ(pixel(stageCanvas, 10, 20) & 0xFFFFFF, k.black);
            EXPECT_EQ(pixel(stageCanvas, 11, 20) & 0xFFFFFF, k.white);
            EXPECT_EQ(pixel(stageCanvas, 12, 20) & 0xFFFFFF, k.red);
            // A new direction shows its own prepared picture.
            a->setDrawDirection(1);
            world.restoreDamage();
            world.drawTrinkets();
            EXPECT_EQ(pixel(stageCanvas, 10, 20) & 0xFFFFFF, k.red);
            EXPECT_EQ(pixel(stageCanvas, 12, 20) & 0xFFFFFF, k.black);
            ASSERT_NE(a->getImageCanvas(0), nullptr);
            EXPECT_EQ(a->getImageCanvas(0)->getDepth(), k.depth);
        }
        EXPECT_EQ(palette->getRefCount(), 1) << "the animation gave its reference back";
        palette->release();
    }
    // Without a palette in the cache the stage's colours convert: entry 255
    // of the system colours is white.
    ASSERT_EQ(OMPalette::latest(), nullptr);
    std::vector<uint8_t> white = still({{1, 1, {255}}});
    OMTrinketWorld world(OMRect(0, 0, 64, 48), new OMPaletteURL, 0, -1, -1, 32, 0);
    world.getOffscreenCanvas()->clear(OMColor(0, 0, 0));
    std::unique_ptr<OMAnimation> a(make(white, 3, 4, &world));
    a->draw();
    EXPECT_EQ(pixel(world.getOffscreenCanvas(), 3, 4) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(AnimationDrawing, HitTestFollowsTheDirection)
{
    // Column 0 opaque, column 1 transparent in row 0.
    std::vector<uint8_t> bytes = still({{3, 2, {1, T, 2, T, 3, T}}});
    std::unique_ptr<OMAnimation> a(make(bytes, 10, 20, &stage.world()));
    const struct {
        int direction, x, y;
        bool hit;
    } cases[] = {
        {0, 10, 20, true},  {0, 11, 20, false}, {0, 12, 21, false}, {1, 12, 20, true},
        {1, 11, 20, false}, {1, 10, 20, true},  {5, 10, 20, true},  {5, 11, 20, false},
        {5, 11, 21, true},  {5, 10, 22, true},  {3, 10, 20, false}, {3, 11, 20, true},
        {9, 10, 20, false}, {0, 13, 20, false},
    };
    for (const auto& k : cases) {
        a->setDrawDirection(k.direction);
        EXPECT_EQ(a->hitTest(OMPoint(k.x, k.y)), k.hit) << k.direction << " at " << k.x << "," << k.y;
    }
    // With the rectangle flag every point of the bounds hits, none outside.
    a->setDrawDirection(0);
    a->setRectHitTest(1);
    EXPECT_TRUE(a->hitTest(OMPoint(11, 20)));
    EXPECT_FALSE(a->hitTest(OMPoint(13, 20)));
}

TEST_F(AnimationDrawing, ColourChangesAreSharedAndEightBitOnly)
{
    std::vector<uint8_t> bytes = still({{2, 1, {5, 7}}, {3, 1, {5, 5, 5}}});
    std::unique_ptr<OMAnimation> a(make(bytes, 0, 0, &stage.world()));
    std::unique_ptr<OMAnimation> copy(new OMAnimation(*a));
    OMMemCanvas canvas(4, 2, 8);
    auto drawBoth = [&](OMAnimation* who) {
        canvas.clear(OMColor(int32_t(200)));
        who->drawImageTo(0, 0, 0, &canvas);
        who->drawImageTo(1, 0, 1, &canvas);
    };
    a->replaceColor(5, 9, -2);
    drawBoth(copy.get());
    EXPECT_EQ(pixel(&canvas, 0, 0), 9u);
    EXPECT_EQ(pixel(&canvas, 1, 0), 7u);
    EXPECT_EQ(pixel(&canvas, 2, 1), 9u);
    a->swapColors(9, 7, 0);
    drawBoth(a.get());
    EXPECT_EQ(pixel(&canvas, 0, 0), 7u);
    EXPECT_EQ(pixel(&canvas, 1, 0), 9u);
    EXPECT_EQ(pixel(&canvas, 0, 1), 9u) << "image 1 not selected";
    const uint8_t from[] = {9, 9}, to[] = {1, 2};
    a->replaceColors(2, from, to, 1);
    a->replaceColor(7, 3, 5);   // no image 5
    drawBoth(a.get());
    EXPECT_EQ(pixel(&canvas, 0, 1), 1u) << "the first pair wins";
    EXPECT_EQ(pixel(&canvas, 0, 0), 7u);
    // The record at the position is the pause point: nothing is selected.
    a->setFrame(0, true);
    a->replaceColor(7, 4, -1);
    drawBoth(a.get());
    EXPECT_EQ(pixel(&canvas, 0, 0), 7u);

    // On a deep stage the run data stays as it is.
    OMTrinketWorld deep(OMRect(0, 0, 64, 48), new OMPaletteURL, 0, -1, -1, 32, 0);
    std::unique_ptr<OMAnimation> onDeep(make(bytes, 0, 0, &deep));
    onDeep->replaceColor(7, 4, -2);
    drawBoth(a.get());
    EXPECT_EQ(pixel(&canvas, 0, 0), 7u);
}

TEST_F(AnimationDrawing, StampingDrawsIntoThePictureOnceAndUnstampRestores)
{
    auto* picture = new OMPictureURL(OMRect(0, 0, 640, 480), nullptr);
    OMCanvas* background = picture->getBackgroundCanvas();
    background->clear(OMColor(int32_t(40)));
    stage.world().setBackdrop(picture);
    std::vector<uint8_t> bytes = still({{2, 2, {7, T, 7, 7}}});
    std::unique_ptr<OMAnimation> a(make(bytes, 10, 10, &stage.world()));
    a->stamp();
    a->stamp();
    EXPECT_EQ(picture->getSnapshotCount(), 1);
    EXPECT_EQ(pixel(background, 10, 10), 7u);
    EXPECT_EQ(pixel(background, 11, 10), 40u);
    EXPECT_EQ(a->isVisible(), 0);
    EXPECT_EQ(a->getState(), OMAnimation::kIdle);
    a->unstamp();
    EXPECT_EQ(picture->getSnapshotCount(), 0);
    EXPECT_EQ(pixel(background, 10, 10), 40u);
    EXPECT_EQ(a->isVisible(), 1);
    EXPECT_EQ(a->getState(), OMAnimation::kStopped);

    // Without a picture backdrop: hidden, not stamped, and unstamp does nothing.
    stage.world().setBackdrop(nullptr);
    a->stamp();
    EXPECT_EQ(a->isVisible(), 0);
    EXPECT_EQ(a->isFree(), 0);
    a->unstamp();
    EXPECT_EQ(a->isVisible(), 0);
}

TEST_F(AnimationDrawing, TheFirstPictureBecomesTheBackground)
{
    const tools::RlePicture image{3, 2, {1, 2, 3, T, 5, 6}};
    for (auto order : {formats::ByteOrder::Little, formats::ByteOrder::Big}) {
        std::vector<uint8_t> bytes = still({image, {1, 1, {9}}}, order);
        OMPictureURL picture(OMRect(0, 0, 4, 3), new OMIStreamMem(int32_t(bytes.size()), bytes.data()));
        OMCanvas* background = picture.getBackgroundCanvas();
        EXPECT_EQ(pixel(background, 0, 0), 1u);
        EXPECT_EQ(pixel(background, 2, 0), 3u);
        EXPECT_EQ(pixel(background, 2, 1), 6u);
        EXPECT_EQ(pixel(background, 3, 0), pixel(background, 0, 1)) << "transparent keeps the canvas";
        // Drawn again from the converted block, transposed and clipped.
        OMMemCanvas small(2, 2, 8);
        small.clear(OMColor(int32_t(0)));
        drawASEQPicture(&small, bytes.data(), bytes.size(), 5);
        EXPECT_EQ(pixel(&small, 0, 1), 2u);
        EXPECT_EQ(pixel(&small, 1, 1), 5u);
    }
    // A block cut short draws nothing.
    std::vector<uint8_t> bytes = still({image});
    OMMemCanvas canvas(4, 3, 8);
    canvas.clear(OMColor(int32_t(0)));
    drawASEQPicture(&canvas, bytes.data(), 20, 0);
    EXPECT_EQ(pixel(&canvas, 0, 0), 0u);
}

TEST_F(AnimationDrawing, PaletteTablesTakeTheLowBytes)
{
    // Entry i: red 0x1200 + i (the high byte is dropped), green i, blue 255.
    std::vector<uint8_t> data;
    for (int i = 0; i < 256; ++i)
        for (int v : {0x1200 + i, i, 255}) {
            data.push_back(uint8_t(v));
            data.push_back(uint8_t(v >> 8));
        }
    OMColor table[256];
    loadPaletteTable(new OMIStreamMem(int32_t(data.size()), data.data()), table);
    EXPECT_EQ(table[7].getRed(), 0x0700);
    EXPECT_EQ(table[7].getGreen(), 0x0700);
    EXPECT_EQ(table[7].getBlue(), 0xFF00);
    EXPECT_EQ(OMPalette::latest(), nullptr) << "an 8-bit stage caches nothing";
    // A short stream leaves the table as it was.
    OMColor untouched[256];
    loadPaletteTable(new OMIStreamMem(100, data.data()), untouched);
    EXPECT_EQ(untouched[7].getRed(), 0);
}

TEST_F(AnimationDrawing, DrawingToOtherCanvasesStaysOnThem)
{
    std::vector<uint8_t> bytes = still({{2, 2, {1, 2, 3, 4}}});
    std::unique_ptr<OMAnimation> a(make(bytes, 0, 0, &stage.world()));
    OMMemCanvas canvas(3, 3, 8);
    canvas.clear(OMColor(int32_t(0)));
    // Unclipped above the canvas: only the picture's lower row shows, on row 0.
    a->drawImageTo(0, 1, -1, &canvas);
    EXPECT_EQ(pixel(&canvas, 1, 0), 3u);
    EXPECT_EQ(pixel(&canvas, 2, 0), 4u);
    EXPECT_EQ(pixel(&canvas, 1, 1), 0u);
    a->drawImageTo(1, 0, 0, &canvas);
    a->drawImageTo(-1, 0, 0, &canvas, OMRect(0, 0, 3, 3));
    EXPECT_EQ(pixel(&canvas, 0, 0), 0u);
    a->drawImageAt(-1, 1, &canvas);
    EXPECT_EQ(pixel(&canvas, 0, 1), 2u);
    EXPECT_EQ(pixel(&canvas, 0, 2), 4u);
}

} // namespace
