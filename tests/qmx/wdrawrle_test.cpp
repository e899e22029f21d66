// RLE cels drawn into the screen buffer, compared pixel by pixel with the
// picture they were written from: at every edge of the clip rectangle, with
// skip runs, in all three buffer kinds; malformed cels; the colour remap at
// load; and the raw pixel functions, which all stay inside the buffer.
#include "shelltest.h"

#include "rlecel.h"

#include "tools/lib/rle_writer.h"

#include <algorithm>
#include <cstring>

using namespace shelltest;
using tools::kRleTransparent;
using tools::RlePicture;
using tools::RleRun;

namespace {

constexpr uint8_t kGround = 3;
const Buffer kAllBuffers[] = {Buffer::WinGTopDown, Buffer::WinGBottomUp, Buffer::Dib};

// A buffer image, row by row from the top.
using Image = std::vector<uint8_t>;

Image groundImage()
{
    Image image(size_t(kScreenWidth) * kScreenHeight);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = uint8_t(kGround + i % 7);
    return image;
}

void loadImage(const Image& image)
{
    const VSCREENROWS rows = LockVScreen();
    ASSERT_NE(rows.row0, nullptr);
    for (int y = 0; y < kScreenHeight; ++y)
        std::memcpy(rows.row(y), image.data() + size_t(y) * kScreenWidth, kScreenWidth);
    UnlockVScreen();
}

// Whether the buffer holds the image, and where it first does not.
testing::AssertionResult holds(const Image& image)
{
    const VSCREENROWS rows = LockVScreen();
    testing::AssertionResult result = testing::AssertionSuccess();
    for (int y = 0; y < kScreenHeight && result; ++y) {
        const uint8_t* want = image.data() + size_t(y) * kScreenWidth;
        if (std::memcmp(rows.row(y), want, kScreenWidth) == 0)
            continue;
        for (int x = 0; x < kScreenWidth; ++x)
            if (rows.row(y)[x] != want[x]) {
                result = testing::AssertionFailure() << "(" << x << ", " << y << ") holds " << int(rows.row(y)[x])
                                                     << ", not " << int(want[x]);
                break;
            }
    }
    UnlockVScreen();
    return result;
}

// The picture drawn by hand into the image: its opaque pixels inside the
// clip and the buffer.
void drawReference(Image& image, const RlePicture& picture, int x, int y)
{
    for (int py = 0; py < picture.height; ++py)
        for (int px = 0; px < picture.width; ++px) {
            const int value = picture.pixels[size_t(py) * picture.width + px];
            const int bx = x + px;
            const int by = y + py;
            if (value != kRleTransparent && bx >= std::max<int>(gClipLeft, 0) &&
                bx < std::min<int>(gClipRight, kScreenWidth) && by >= std::max<int>(gClipTop, 0) &&
                by < std::min<int>(gClipBottom, kScreenHeight))
                image[size_t(by) * kScreenWidth + bx] = uint8_t(value);
        }
}

// A picture of every run kind: transparent holes, stretches of one colour
// and literal pixels, different in every row.
RlePicture mixedPicture(int width, int height)
{
    RlePicture picture;
    picture.width = width;
    picture.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int value;
            if ((x / 5 + y) % 4 == 0)
                value = kRleTransparent;
            else if ((x / 6) % 2)
                value = 40 + y % 50;
            else
                value = 60 + (x * 7 + y * 3) % 190;
            picture.pixels.push_back(value);
        }
    return picture;
}

// Runs longer than one run can hold: 300 transparent, 280 of one colour,
// then literal pixels, in each row.
RlePicture widePicture()
{
    RlePicture picture;
    picture.width = 620;
    picture.height = 3;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            picture.pixels.push_back(x < 300 ? kRleTransparent : x < 580 ? 90 + y : 100 + (x + y) % 2);
    return picture;
}

std::vector<uint8_t> encode(const RlePicture& picture)
{
    std::vector<uint8_t> cel;
    std::string error;
    EXPECT_TRUE(tools::writeRleCel(picture, cel, error)) << error;
    return cel;
}

void setClip(int left, int top, int right, int bottom)
{
    gClipLeft = int16_t(left);
    gClipTop = int16_t(top);
    gClipRight = int16_t(right);
    gClipBottom = int16_t(bottom);
}

class DrawTest : public ShellTest {
protected:
    void drawAndCompare(const RlePicture& picture, int x, int y)
    {
        const std::vector<uint8_t> cel = encode(picture);
        Image image = groundImage();
        loadImage(image);
        DrawRLEPic(int16_t(x), int16_t(y), cel.data(), uint32_t(cel.size()));
        drawReference(image, picture, x, y);
        EXPECT_TRUE(holds(image)) << "at (" << x << ", " << y << ")";
    }
};

TEST_F(DrawTest, TheEncoderWritesEveryRunKind)
{
    RlePicture picture;
    picture.width = 9;
    picture.height = 1;
    picture.pixels = {kRleTransparent, kRleTransparent, 5, 5, 5, 5, 1, 2, 2};
    picture.firstWord = 0x1234;
    EXPECT_EQ(encode(picture),
              (std::vector<uint8_t>{0x34, 0x12, 9, 0, 1, 0, 0, 2, 255, 5, 4, 3, 1, 2, 2}));
    EXPECT_EQ(encode(widePicture()).size(), 6u + 3 * (2 + 2 + 3 + 3 + 1 + 40));
}

TEST_F(DrawTest, ACelAtEveryEdgeOfTheClipIsDrawnPixelForPixel)
{
    const RlePicture picture = mixedPicture(37, 23);
    // Left edge, across it, right edge (x + w = right), across it, beyond,
    // wholly left of it, inside; the same for the rows.
    const int xs[] = {100, 90, 263, 280, 300, 63, 150};
    const int ys[] = {50, 40, 177, 190, 200, 27, 100};
    for (Buffer kind : kAllBuffers) {
        SCOPED_TRACE(bufferName(kind));
        openScreen(kind);
        setClip(100, 50, 300, 200);
        for (int x : xs)
            for (int y : ys)
                drawAndCompare(picture, x, y);
        TermVScreen();
    }
}

TEST_F(DrawTest, SkipRunsLeaveTheBufferAndLongRunsAreSplit)
{
    openScreen(Buffer::WinGTopDown);
    cClearClip();
    drawAndCompare(widePicture(), 10, 300);
    // Across the buffer's right edge and across the two halves.
    drawAndCompare(widePicture(), 100, 478);
    drawAndCompare(mixedPicture(37, 23), -10, -5);
    drawAndCompare(mixedPicture(37, 23), 620, 950);
}

TEST_F(DrawTest, AClipBeyondTheBufferIsCutToIt)
{
    openScreen(Buffer::Dib);
    setClip(-100, -100, 2000, 2000);
    drawAndCompare(mixedPicture(37, 23), 630, 955);
    drawAndCompare(mixedPicture(37, 23), -20, -10);
}

TEST_F(DrawTest, MalformedCelsStayInsideTheirRectangle)
{
    using Kind = RleRun::Kind;
    struct Row {
        const char* name;
        int width, height;
        std::vector<RleRun> runs;
        size_t cut;   // bytes dropped from the end
        // The rows drawn, from the cel's corner: -1 leaves the pixel.
        std::vector<std::vector<int>> drawn;
    };
    const Row rows[] = {
        {"cut inside a literal run", 4, 2,
         {{Kind::Fill, 4, 7, {}}, {Kind::Literal, 0, 0, {1, 2}}, {Kind::Literal, 0, 0, {3, 4}}},
         1, {{7, 7, 7, 7, -1}, {1, 2, -1, -1, -1}}},
        {"cut in a run's header", 4, 2, {{Kind::Fill, 4, 7, {}}, {Kind::Fill, 4, 8, {}}}, 1,
         {{7, 7, 7, 7, -1}, {-1, -1, -1, -1, -1}}},
        {"run over the row's end", 4, 2, {{Kind::Fill, 6, 9, {}}, {Kind::Literal, 0, 0, {1, 2, 3, 4, 5}}}, 0,
         {{9, 9, 9, 9, -1}, {1, 2, 3, 4, -1}}},
        {"empty runs", 3, 1,
         {{Kind::Skip, 0, 0, {}}, {Kind::Fill, 0, 5, {}}, {Kind::Literal, 0, 0, {6}}, {Kind::Skip, 1, 0, {}},
          {Kind::Fill, 1, 4, {}}},
         0, {{6, -1, 4, -1}}},
        {"width 0", 0, 3, {{Kind::Fill, 4, 7, {}}}, 0, {{-1, -1}, {-1, -1}, {-1, -1}}},
        {"more rows than data", 2, 400, {{Kind::Fill, 2, 7, {}}}, 0, {{7, 7, -1}, {-1, -1, -1}}},
    };
    openScreen(Buffer::WinGTopDown);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<uint8_t> cel = tools::rleCelFromRuns(row.width, row.height, row.runs);
        cel.resize(cel.size() - row.cut);
        // Wholly inside the clip (fast path) and across its left edge.
        for (int x : {200, 99}) {
            SCOPED_TRACE(x);
            setClip(100, 0, 640, 960);
            Image image = groundImage();
            loadImage(image);
            DrawRLEPic(int16_t(x), 40, cel.data(), uint32_t(cel.size()));
            for (size_t r = 0; r < row.drawn.size(); ++r)
                for (size_t c = 0; c < row.drawn[r].size(); ++c) {
                    const int bx = x + int(c);
                    const int value = row.drawn[r][c];
                    if (value >= 0 && bx >= gClipLeft)
                        image[(40 + r) * kScreenWidth + size_t(bx)] = uint8_t(value);
                }
            EXPECT_TRUE(holds(image));
        }
    }
}

TEST_F(DrawTest, ACelShorterThanItsHeaderDrawsNothing)
{
    openScreen(Buffer::WinGTopDown);
    cClearClip();
    const Image image = groundImage();
    loadImage(image);
    const uint8_t cel[] = {0, 0, 4, 0, 1};
    DrawRLEPic(10, 10, cel, sizeof cel);
    DrawRLEPic(10, 10, nullptr, 100);
    EXPECT_TRUE(holds(image));
}

TEST_F(DrawTest, RecolourRemapsFillsAndLiteralsOnly)
{
    openScreen(Buffer::WinGTopDown);
    cClearClip();
    for (int i = 0; i < 256; ++i)
        gColorTable[i] = uint8_t(255 - i);
    RlePicture picture = mixedPicture(37, 23);
    std::vector<uint8_t> cel = encode(picture);
    RecolorRLEPic(cel.data(), uint32_t(cel.size()));
    for (int& value : picture.pixels)
        if (value != kRleTransparent)
            value = 255 - value;
    drawAndCompare(picture, 30, 30);
    // The same runs as before: only colour bytes changed.
    const std::vector<uint8_t> original = encode(mixedPicture(37, 23));
    ASSERT_EQ(cel.size(), original.size());

    // A cel cut short is remapped up to where its data ends.
    std::vector<uint8_t> cut = tools::rleCelFromRuns(4, 2, {{RleRun::Kind::Fill, 4, 7, {}},
                                                           {RleRun::Kind::Literal, 0, 0, {1, 2, 3}}});
    cut.resize(cut.size() - 1);
    RecolorRLEPic(cut.data(), uint32_t(cut.size()));
    EXPECT_EQ(cut[7], 255 - 7);
    EXPECT_EQ(cut[10], 1);   // the literal run is incomplete: left alone
}

TEST_F(DrawTest, SaveAndRestoreAnArea)
{
    for (Buffer kind : kAllBuffers) {
        SCOPED_TRACE(bufferName(kind));
        openScreen(kind);
        const Image image = groundImage();
        loadImage(image);
        std::vector<uint8_t> area(8 + 10 * 5 + 16, 0xEE);
        xSaveArea(FRAME{100, 100, 110, 105}, area.data());
        EXPECT_EQ(area[8], image[100 * kScreenWidth + 100]);
        EXPECT_EQ(area[8 + 49], image[104 * kScreenWidth + 109]);
        EXPECT_EQ(area[8 + 50], 0xEE);
        xSolidBox(FRAME{95, 95, 120, 110}, 0);
        xRestoreArea(area.data());
        EXPECT_TRUE(holds([&] {
            Image painted = image;
            for (int y = 95; y < 110; ++y)
                for (int x = 95; x < 120; ++x)
                    if (!(x >= 100 && x < 110 && y >= 100 && y < 105))
                        painted[size_t(y) * kScreenWidth + x] = gColorTable[0];
            return painted;
        }()));
        // The stored frame is empty now: a second restore does nothing.
        FRAME stored;
        std::memcpy(&stored, area.data(), sizeof stored);
        EXPECT_EQ(stored.xR, stored.xL);
        EXPECT_EQ(stored.yB, stored.yT);
        xPutPixel(100, 100, 99);
        xRestoreArea(area.data());
        EXPECT_EQ(xGetPixel(100, 100), 99);
        TermVScreen();
    }
}

TEST_F(DrawTest, AnAreaAcrossTheBuffersEdgeKeepsItsLayout)
{
    openScreen(Buffer::WinGBottomUp);
    const Image image = groundImage();
    loadImage(image);
    // 10 x 10 around the bottom-left corner: a quarter lies inside.
    std::vector<uint8_t> area(8 + 100, 0xEE);
    xSaveArea(FRAME{-5, 955, 5, 965}, area.data());
    EXPECT_EQ(area[8 + 0], 0xEE);
    EXPECT_EQ(area[8 + 5], image[955 * kScreenWidth + 0]);
    EXPECT_EQ(area[8 + 4 * 10 + 9], image[959 * kScreenWidth + 4]);
    EXPECT_EQ(area[8 + 5 * 10 + 5], 0xEE);
    xSolidBox(FRAME{0, 950, 10, 960}, 0);
    xRestoreArea(area.data());
    EXPECT_EQ(xGetPixel(0, 955), image[955 * kScreenWidth + 0]);
    EXPECT_EQ(xGetPixel(4, 959), image[959 * kScreenWidth + 4]);
    EXPECT_EQ(xGetPixel(5, 959), gColorTable[0]);
}

TEST_F(DrawTest, PixelsAndBoxesStayInsideTheBuffer)
{
    for (Buffer kind : kAllBuffers) {
        SCOPED_TRACE(bufferName(kind));
        openScreen(kind);
        Image image = groundImage();
        loadImage(image);
        // Written as given, without the remap; outside the buffer nothing.
        gColorTable[200] = 17;
        xPutPixel(639, 959, 200);
        image[size_t(959) * kScreenWidth + 639] = 200;
        for (const auto& [x, y] : {std::pair{-1, 0}, {640, 0}, {0, -1}, {0, 960}})
            xPutPixel(int16_t(x), int16_t(y), 1);
        EXPECT_EQ(xGetPixel(639, 959), 200);
        EXPECT_EQ(xGetPixel(640, 5), 0);
        EXPECT_EQ(xGetPixel(-1, 5), 0);
        // A box is remapped and cut to the buffer.
        xSolidBox(FRAME{-10, -10, 3, 2}, 200);
        xSolidBox(FRAME{630, 955, 700, 1000}, 200);
        xSolidBox(FRAME{5, 5, 5, 9}, 200);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                image[size_t(y) * kScreenWidth + x] = 17;
        for (int y = 955; y < 960; ++y)
            for (int x = 630; x < 640; ++x)
                image[size_t(y) * kScreenWidth + x] = 17;
        EXPECT_TRUE(holds(image));
        TermVScreen();
    }
}

TEST_F(DrawTest, BlockCopiesGoTopRowFirstAndStayInside)
{
    for (Buffer kind : kAllBuffers) {
        SCOPED_TRACE(bufferName(kind));
        openScreen(kind);
        Image image = groundImage();
        loadImage(image);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                xPutPixel(int16_t(200 + x), int16_t(200 + y), uint8_t(10 * y + x));
        // One row down over itself, top row first: the first row runs down.
        if (kind == Buffer::Dib)
            TransBlt(gDib, 200, 200, 4, 4, 200, 201);
        else
            WINGTransBlt(200, 200, 4, 4, 200, 201);
        for (int y = 201; y < 205; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(xGetPixel(int16_t(200 + x), int16_t(y)), x) << y;
        // Reaching past the buffer on either side: only what fits, the
        // source's top-left 3 x 2 pixels.
        CopyArea(-2, -3, 5, 6, 630, 955);
        EXPECT_EQ(xGetPixel(632, 958), image[0]);
        EXPECT_EQ(xGetPixel(634, 959), image[size_t(1) * kScreenWidth + 2]);
        TermVScreen();
    }
    // Without the WinG buffer its copy does nothing.
    openScreen(Buffer::Dib);
    xPutPixel(0, 0, 1);
    xPutPixel(0, 1, 2);
    WINGTransBlt(0, 0, 1, 1, 0, 1);
    EXPECT_EQ(xGetPixel(0, 1), 2);
}

} // namespace
