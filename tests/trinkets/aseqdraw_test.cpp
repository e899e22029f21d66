// The ASEQ picture decoder: every direction against the direction table,
// clipping against the unclipped drawing cut by the clip, the deep-pixel
// set-up on 16, 24 and 32 bits, the hit test through the inverse table
// against what the decoder drew, and the in-place colour changes.
#include "aseqdraw.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/lib/rle_writer.h"

namespace {

constexpr int T = tools::kRleTransparent;
constexpr uint8_t kGround = 0xEE;

// A 5 x 3 picture with literal, repeat and transparent runs, no two pixels
// alike in a way a mirror could hide.
const tools::RlePicture kSample{5, 3, {1, 2, 3, T, 4,     //
                                       7, 7, 7, 7, T,     //
                                       T, T, 9, 8, 6}};

std::vector<uint8_t> encode(const tools::RlePicture& picture)
{
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(tools::writeRleCel(picture, out, error)) << error;
    return out;
}

AseqPicture view(const std::vector<uint8_t>& cel)
{
    const auto p = aseqPictureAt(cel.data(), cel.data() + cel.size());
    EXPECT_TRUE(p);
    return p.value_or(AseqPicture{});
}

// An 8-bit canvas of plain bytes.
struct Bytes {
    int32_t width, height;
    std::vector<uint8_t> pixels;
    Bytes(int32_t w, int32_t h) : width(w), height(h), pixels(size_t(w * h), kGround) {}
    AseqCanvasBits bits() { return {pixels.data(), width, width, height, 8}; }
    uint8_t at(int32_t x, int32_t y) const { return pixels[size_t(y * width + x)]; }
};

// Where the table puts image pixel (c, r).
void tablePoint(int d, int32_t w, int32_t h, int32_t c, int32_t r, int32_t& u, int32_t& v)
{
    const int32_t table[8][2] = {{c, r},         {w - 1 - c, r},     {c, h - 1 - r},     {w - 1 - c, h - 1 - r},
                                 {h - 1 - r, c}, {r, c},             {h - 1 - r, w - 1 - c}, {r, w - 1 - c}};
    u = table[d][0];
    v = table[d][1];
}

// The canvas expected from drawing the sample at (x, y) in direction d.
Bytes expected(int d, int32_t x, int32_t y, int32_t cw, int32_t ch, const tools::RlePicture& pic, const OMRect& clip)
{
    Bytes out(cw, ch);
    for (int32_t r = 0; r < pic.height; ++r)
        for (int32_t c = 0; c < pic.width; ++c) {
            const int value = pic.pixels[size_t(r * pic.width + c)];
            int32_t u, v;
            tablePoint(d, pic.width, pic.height, c, r, u, v);
            const OMPoint at(x + u, y + v);
            if (value != T && at.x() >= 0 && at.y() >= 0 && at.x() < cw && at.y() < ch && clip.contains(at))
                out.pixels[size_t(at.y() * cw + at.x())] = uint8_t(value);
        }
    return out;
}

TEST(AseqDraw, EveryDirectionFollowsTheTable)
{
    const std::vector<uint8_t> cel = encode(kSample);
    const AseqPicture picture = view(cel);
    for (int d = 0; d < kAseqDirections; ++d) {
        SCOPED_TRACE("direction " + std::to_string(d));
        Bytes canvas(10, 9);
        aseqDrawPicture(canvas.bits(), 2, 1, picture, d, nullptr, nullptr);
        EXPECT_EQ(canvas.pixels, expected(d, 2, 1, 10, 9, kSample, OMRect(0, 0, 10, 9)).pixels);
        EXPECT_EQ(aseqDrawnWidth(picture, d), d & 4 ? 3 : 5);
    }
    // Direction 1 puts column 0 at the right edge; 5 turns row r into column r.
    Bytes one(5, 3), five(3, 5);
    aseqDrawPicture(one.bits(), 0, 0, picture, 1, nullptr, nullptr);
    aseqDrawPicture(five.bits(), 0, 0, picture, 5, nullptr, nullptr);
    EXPECT_EQ(one.at(4, 0), 1);
    EXPECT_EQ(five.at(1, 0), 7);
    EXPECT_EQ(five.at(2, 2), 9);
}

TEST(AseqDraw, ClipsCutRunsAtEveryEdge)
{
    // Each row holds a literal run and a repeat run longer than the clip
    // steps, so every edge cuts through both kinds.
    tools::RlePicture wide{12, 4, {}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 12; ++c)
            wide.pixels.push_back(c < 5 ? 10 + c + r : c < 7 ? T : 40 + r);
    const std::vector<uint8_t> cel = encode(wide);
    const AseqPicture picture = view(cel);
    const struct {
        int32_t x, y;
        OMRect clip;
    } cases[] = {
        {3, 2, OMRect(5, 0, 40, 40)},    // left edge through the literal run
        {3, 2, OMRect(0, 0, 12, 40)},    // right edge through the repeat run
        {3, 2, OMRect(0, 4, 40, 5)},     // one row only
        {3, 2, OMRect(6, 3, 11, 14)},    // a window inside
        {-4, -3, OMRect(0, 0, 40, 40)},  // hanging over the canvas's top left
        {10, 7, OMRect(0, 0, 40, 40)},   // hanging over its bottom right
    };
    for (int d = 0; d < kAseqDirections; ++d)
        for (const auto& k : cases) {
            SCOPED_TRACE("direction " + std::to_string(d) + " at " + std::to_string(k.x) + "," +
                         std::to_string(k.y) + " clip " + std::to_string(k.clip.left()) + "," +
                         std::to_string(k.clip.top()));
            Bytes canvas(16, 13);
            aseqDrawPicture(canvas.bits(), k.x, k.y, picture, d, &k.clip, nullptr);
            EXPECT_EQ(canvas.pixels, expected(d, k.x, k.y, 16, 13, wide, k.clip).pixels);
        }
}

TEST(AseqDraw, NothingOutsideTheClipOrCanvasOrForBadData)
{
    const std::vector<uint8_t> cel = encode(kSample);
    const AseqPicture picture = view(cel);
    const Bytes untouched(10, 9);
    const OMRect misses(20, 20, 30, 30);
    for (int d : {0, 3, 6, 8, 200}) {
        Bytes canvas(10, 9);
        aseqDrawPicture(canvas.bits(), 1, 1, picture, d, &misses, nullptr);
        aseqDrawPicture(canvas.bits(), 12, 1, picture, d, nullptr, nullptr);
        aseqDrawPicture(canvas.bits(), 1, -9, picture, d, nullptr, nullptr);
        if (d >= kAseqDirections)
            aseqDrawPicture(canvas.bits(), 1, 1, picture, d, nullptr, nullptr);
        EXPECT_EQ(canvas.pixels, untouched.pixels) << "direction " << d;
    }
    // Cut short inside row 1: row 0 is drawn, the rest is not.
    std::vector<uint8_t> shortened(cel.begin(), cel.begin() + 6 + 8 + 1);
    Bytes canvas(10, 9);
    aseqDrawPicture(canvas.bits(), 0, 0, view(shortened), 0, nullptr, nullptr);
    EXPECT_EQ(canvas.at(0, 0), 1);
    EXPECT_EQ(canvas.at(4, 0), 4);
    EXPECT_EQ(canvas.at(0, 1), kGround);
    EXPECT_FALSE(aseqPictureAt(cel.data(), cel.data() + 5));
}

TEST(AseqDraw, DeepPixelsFromTheChannelMasks)
{
    OMColor colors[256];
    colors[1] = OMColor(0xFF00, 0x8000, 0x0800);
    colors[2] = OMColor(0, 0, 0);   // pure black stays a drawn colour
    const tools::RlePicture pic{3, 1, {1, T, 2}};
    const std::vector<uint8_t> cel = encode(pic);
    const struct {
        int depth;
        uint32_t masks[3];
        uint32_t ground, one;
    } cases[] = {
        {16, {0x7C00, 0x03E0, 0x001F}, 0x5555, 0x7C00 | 0x0200 | 0x01},
        {16, {0xF800, 0x07E0, 0x001F}, 0x5555, 0xF800 | 0x0400 | 0x01},
        {24, {0xFF0000, 0x00FF00, 0x0000FF}, 0x555555, 0xFF8008},
        {32, {0xFF0000, 0x00FF00, 0x0000FF}, 0x55555555, 0xFF8008},
        {32, {0x0000FF, 0x00FF00, 0xFF0000}, 0x55555555, 0x0880FF},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE("depth " + std::to_string(k.depth) + " red " + std::to_string(k.masks[0]));
        AseqDeepPixels deep;
        deep.setUp(k.depth, k.masks[0], k.masks[1], k.masks[2]);
        deep.setPalette(colors);
        const int bpp = k.depth / 8;
        std::vector<uint8_t> row(size_t(bpp * 3));
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = uint8_t(k.ground >> (8 * (i % size_t(bpp))));
        AseqCanvasBits bits{row.data(), int32_t(row.size()), 3, 1, k.depth};
        aseqDrawPicture(bits, 0, 0, view(cel), 0, nullptr, &deep);
        auto pixel = [&](int x) {
            uint32_t v = 0;
            for (int i = 0; i < bpp; ++i)
                v |= uint32_t(row[size_t(x * bpp + i)]) << (8 * i);
            return v;
        };
        EXPECT_EQ(pixel(0), k.one);
        EXPECT_EQ(pixel(1), k.ground);
        EXPECT_EQ(pixel(2), 0u);
        EXPECT_EQ(deep.value(2), 0u);
    }
}

TEST(AseqDraw, ThreeByteWriterKeepsTheBitsOutsideTheMasks)
{
    OMColor colors[256];
    colors[3] = OMColor(0xFF00, 0xFF00, 0xFF00);
    AseqDeepPixels deep;
    deep.setUp(24, 0x00F000, 0x000F00, 0x0000F0);
    deep.setPalette(colors);
    EXPECT_EQ(deep.keepMask() & 0xFFFFFF, 0xFF000Fu);
    const std::vector<uint8_t> cel = encode({1, 1, {3}});
    std::vector<uint8_t> row = {0x0A, 0x00, 0xBB};
    aseqDrawPicture({row.data(), 3, 1, 1, 24}, 0, 0, view(cel), 0, nullptr, &deep);
    EXPECT_EQ(row, (std::vector<uint8_t>{0xFA, 0xFF, 0xBB}));
}

TEST(AseqDraw, HitTestIsTheInverseOfTheDrawing)
{
    const std::vector<uint8_t> cel = encode(kSample);
    const AseqPicture picture = view(cel);
    for (int d = 0; d < kAseqDirections; ++d) {
        Bytes canvas(aseqDrawnWidth(picture, d), aseqDrawnHeight(picture, d));
        aseqDrawPicture(canvas.bits(), 0, 0, picture, d, nullptr, nullptr);
        for (int32_t v = -1; v <= canvas.height; ++v)
            for (int32_t u = -1; u <= canvas.width; ++u) {
                int32_t c = 0, r = 0;
                const bool inside = aseqImagePoint(picture, d, u, v, c, r);
                const bool drawn = inside && u >= 0 && v >= 0 && u < canvas.width && v < canvas.height &&
                                   canvas.at(u, v) != kGround;
                EXPECT_EQ(inside && aseqPicturePixel(picture, c, r), drawn)
                    << "direction " << d << " at " << u << "," << v;
            }
    }
    int32_t c = 0, r = 0;
    EXPECT_FALSE(aseqImagePoint(picture, 8, 0, 0, c, r));
}

TEST(AseqDraw, RecolorChangesFilledRunsOnly)
{
    std::vector<uint8_t> cel = encode(kSample);
    uint8_t table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = uint8_t(i);
    table[7] = 0x70;
    table[3] = 0x30;
    table[0] = 0x99;   // a transparent run's marker byte is not a colour
    aseqRecolorPicture(cel.data() + 6, cel.data() + cel.size(), 5, 3, table);
    Bytes canvas(5, 3);
    aseqDrawPicture(canvas.bits(), 0, 0, view(cel), 0, nullptr, nullptr);
    EXPECT_EQ(canvas.pixels, (std::vector<uint8_t>{1, 2, 0x30, kGround, 4, 0x70, 0x70, 0x70, 0x70, kGround,
                                                   kGround, kGround, 9, 8, 6}));
}

} // namespace
