// Bitmap resources: bitmap files and bare headers in both row orders, the
// system colours, the transparent colour and its mask, drawing on canvases,
// resources of a library, and damaged headers.
#include "omappscope.h"
#include "ombitmap.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "host/drawing/color.h"
#include "omcanvs.h"
#include "omistream.h"
#include "omresource.h"
#include "omsearch.h"
#include "rescontainers.h"
#include "tests/host/drawing_pictures.h"
#include "tools/lib/bmp_writer.h"

using drawtest::Picture;
using restest::get32;
using restest::put32;

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t T = 252;  // the transparent index of 8-bit pictures
// Deep pixels are written as 0xRRGGBB. Pure blue is the transparent colour of deep pictures, as
// index 252 is that of 8-bit ones.
constexpr uint32_t kBlue = 0x0000FF;

// 4 x 3, 8 bits, indices of the fixed colours and the transparent one; a
// table whose entries 10 to 245 are the picture's own.
tools::BmpImage picture8()
{
    tools::BmpImage image;
    image.width = 4;
    image.height = 3;
    image.bitsPerPixel = 8;
    // Three rows of four, top row first: 1 T T 2, then T 7 7 T, then 9 8 T 1. The drawing test
    // below spells out the same pattern.
    image.pixels = {1, T, T, 2, T, 7, 7, T, 9, 8, T, 1};
    // Entry i has red i, green 255 - i and blue 7 * i cut to eight bits, so entry 1 is red 1,
    // green 254, blue 7. The entries differ from one another, and a shifted table is noticed.
    for (uint32_t i = 0; i < 256; ++i)
        image.palette.push_back((i << 16) | ((255 - i) << 8) | ((i * 7) & 0xFF));
    return image;
}

tools::BmpImage picture24()
{
    tools::BmpImage image;
    image.width = 3;
    image.height = 2;
    image.bitsPerPixel = 24;
    // Holds pure blue twice and 0x0000FE once. The latter differs from the transparent colour by
    // one step and must count as an ordinary pixel.
    image.pixels = {kBlue, 0x00FF00, 0x123456, 0x0000FE, kBlue, 0xFF00FF};
    return image;
}

Bytes bmp(const tools::BmpImage& image, const tools::BmpOptions& options = {})
{
    Bytes out;
    std::string error;
    EXPECT_TRUE(tools::writeBmp(image, options, out, error)) << error;
    return out;
}

std::unique_ptr<OMBitmap> bitmapOf(const Bytes& bytes)
{
    // The stream ends with this function, and callers often pass temporary bytes. The bitmap must
    // therefore have read and kept all it needs by the time its constructor returns.
    OMIStreamMem stream(int32_t(bytes.size()), bytes.data());
    return std::make_unique<OMBitmap>(&stream);
}

// The picture's pixel values, top row first.
std::vector<uint32_t> pixelsOf(const OMBitmap& bitmap)
{
    std::vector<uint32_t> out;
    const host::PixelBuffer* p = bitmap.getPixels();
    // Without a picture the list is empty, so a comparison with the expected pixels fails cleanly
    // and no null pointer is followed.
    if (!p)
        return out;
    for (int32_t y = 0; y < p->height(); ++y)
        for (int32_t x = 0; x < p->width(); ++x)
            out.push_back(p->pixel(x, y));
    return out;
}

std::vector<uint32_t> maskOf(OMBitmap& bitmap)
{
    // The mask is not made by loading the bitmap, so it is requested here. If there is no picture
    // there is no mask either, and the list stays empty.
    bitmap.makeMask();
    std::vector<uint32_t> out;
    const host::PixelBuffer* m = bitmap.getMaskPixels();
    if (!m)
        return out;
    for (int32_t y = 0; y < m->height(); ++y)
        for (int32_t x = 0; x < m->width(); ++x)
            out.push_back(m->pixel(x, y));
    return out;
}

TEST(OMBitmapTest, FilesAndBareHeadersInBothRowOrders)
{
    struct Case {
        bool fileHeader;
        bool topDown;
        bool zeroImageSize;
    } cases[] = {
        {true, false, false}, {true, true, false}, {false, false, true}, {false, true, true}, {true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fileHeader << c.topDown << c.zeroImageSize);
        tools::BmpOptions options;
        options.fileHeader = c.fileHeader;
        options.topDown = c.topDown;
        options.zeroImageSize = c.zeroImageSize;
        for (const tools::BmpImage& image : {picture8(), picture24()}) {
            auto bitmap = bitmapOf(bmp(image, options));
            EXPECT_EQ(bitmap->getWidth(), image.width);
            EXPECT_EQ(bitmap->getHeight(), image.height);
            EXPECT_EQ(bitmap->getBitsPerPixel(), image.bitsPerPixel);
            // The buffer counts rows from the top whatever order they are stored in, so both row
            // orders must give the same list.
            EXPECT_EQ(pixelsOf(*bitmap), image.pixels);
            ASSERT_NE(bitmap->getPixels(), nullptr);
            EXPECT_EQ(bitmap->getPixels()->isTopDown(), c.topDown);
            // The picture starts with the information header.
            EXPECT_EQ(get32(bitmap->getPicture(), 0), 40u);
        }
    }
}

TEST(OMBitmapTest, TwoHundredFiftySixColoursTakeTheSystemsStaticColours)
{
    const tools::BmpImage image = picture8();
    auto bitmap = bitmapOf(bmp(image));
    const Bytes& picture = bitmap->getPicture();
    EXPECT_EQ(get32(picture, 32), 256u);  // a colour count of 0 becomes 256
    host::PaletteEntry system[256];
    host::getSystemPaletteEntries(0, 256, system);
    const host::PixelBuffer* pixels = bitmap->getPixels();
    ASSERT_NE(pixels, nullptr);
    for (uint32_t i = 0; i < 256; ++i) {
        // The colour table follows the 40 header bytes, four bytes to an entry in the order blue,
        // green, red, zero. Entry 10 starts at 40 + 4 * 10 = 80 and holds 70, 245, 10, 0.
        const uint8_t* entry = picture.data() + 40 + 4 * i;
        // The first ten and the last ten entries are replaced by the system's colours; 10 to 245
        // keep the values of the picture.
        const host::RgbQuad expected = (i >= 10 && i < 246)
                                           ? host::RgbQuad{uint8_t(image.palette[i]), uint8_t(image.palette[i] >> 8),
                                                           uint8_t(image.palette[i] >> 16), 0}
                                           : host::RgbQuad{system[i].blue, system[i].green, system[i].red, 0};
        EXPECT_EQ((host::RgbQuad{entry[0], entry[1], entry[2], entry[3]}), expected) << i;
        EXPECT_EQ(pixels->colorOf(i), expected) << i;
    }

    // A shorter table keeps its own entries.
    tools::BmpImage small = picture8();
    // With 16 entries no replacement takes place, so entry 1 keeps blue 7, green 254, red 1. The
    // pixels use indices 1 to 12 and stay within the short table.
    small.palette.resize(16);
    small.pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    tools::BmpOptions options;
    options.colorsUsed = 16;
    auto few = bitmapOf(bmp(small, options));
    ASSERT_NE(few->getPixels(), nullptr);
    EXPECT_EQ(get32(few->getPicture(), 32), 16u);
    EXPECT_EQ(few->getPixels()->colorOf(1), (host::RgbQuad{7, 254, 1, 0}));
}

TEST(OMBitmapTest, TransparentColourByDepth)
{
    auto eight = bitmapOf(bmp(picture8()));
    EXPECT_EQ(eight->getTransparentColor().getIndex(), 252);
    EXPECT_EQ(eight->getTransparentColor().getBlue(), 0);
    auto deep = bitmapOf(bmp(picture24()));
    // An index of -1 says that the colour is given by its components. These have 16 bits with the
    // 8-bit value in the upper byte, so blue 0xFF reads 0xFF00.
    EXPECT_EQ(deep->getTransparentColor().getIndex(), -1);
    EXPECT_EQ(deep->getTransparentColor().getRed(), 0);
    EXPECT_EQ(deep->getTransparentColor().getGreen(), 0);
    EXPECT_EQ(deep->getTransparentColor().getBlue(), 0xFF00);
}

TEST(OMBitmapTest, MasksMarkExactlyTheTransparentPixels)
{
    struct Case {
        int bits;
        std::vector<uint32_t> pixels;
        std::vector<uint32_t> marked;
    } cases[] = {
        {8, {252, 251, 253, 0, 252, 124}, {1, 0, 0, 0, 1, 0}},
        // 16 bits compare the low 15.
        {16, {0x001F, 0x801F, 0x001E, 0x7C00, 0x003F, 0x0000}, {1, 1, 0, 0, 0, 0}},
        {24, {kBlue, 0x0000FE, 0x0100FF, 0xFF0000, kBlue, 0x000000}, {1, 0, 0, 0, 1, 0}},
        // 32 bits compare the low 24.
        {32, {kBlue, 0xAB0000FF, 0x0001FF, 0x0000FE, 0xFF000000, 0xFFFFFFFF}, {1, 1, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // The expected marks are listed top row first, so a mask that did not follow the picture's
        // row order would fail in one of the two runs.
        for (bool topDown : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.bits << " bits, top-down " << topDown);
            tools::BmpImage image;
            image.width = 3;
            image.height = 2;
            image.bitsPerPixel = c.bits;
            image.pixels = c.pixels;
            tools::BmpOptions options;
            options.topDown = topDown;
            options.zeroImageSize = true;
            auto bitmap = bitmapOf(bmp(image, options));
            // Checked before maskOf(), which makes the mask.
            EXPECT_EQ(bitmap->getMaskPixels(), nullptr);  // made on first need
            EXPECT_EQ(maskOf(*bitmap), c.marked);
            const host::PixelBuffer* mask = bitmap->getMaskPixels();
            ASSERT_NE(mask, nullptr);
            EXPECT_EQ(mask->bitsPerPixel(), 1);
            // Marked pixels are 1 and show as white, the others are 0 and black.
            EXPECT_EQ(mask->colorOf(0), (host::RgbQuad{0, 0, 0, 0}));
            EXPECT_EQ(mask->colorOf(1), (host::RgbQuad{255, 255, 255, 0}));
        }
    }
}

TEST(OMBitmapTest, DrawnWholeOrAroundTheTransparentColour)
{
    // Declared before the canvases, which need an application for as long as they exist.
    const omtest::AppScope app;
    auto bitmap = bitmapOf(bmp(picture8()));
    for (bool transparent : {false, true}) {
        OMMemCanvas canvas(6, 5, 8);
        canvas.clear(OMColor(3));
        canvas.setTransparent(transparent);
        canvas.draw(bitmap.get(), 1, 1);
        const Picture expected = transparent
                                     ? Picture{"333333", "313323", "337733", "398313", "333333"}
                                     : Picture{"333333", "31??23", "3?77?3", "398?13", "333333"};
        EXPECT_EQ(drawtest::picture(canvas.getPixels()), expected) << transparent;
    }

    // A deep picture on a deep canvas: pure blue leaves the canvas alone.
    auto deep = bitmapOf(bmp(picture24(), tools::BmpOptions{true, true, true, 0}));
    OMMemCanvas canvas(4, 3, 24);
    canvas.clear(OMColor(0xFF00, 0, 0));
    canvas.setTransparent(1);
    // Drawn one row down at the left edge. The two blue pixels, first of the upper row and middle
    // of the lower, leave red in place, while 0x0000FE is copied.
    canvas.draw(deep.get(), 0, 1);
    const std::vector<uint32_t> expected = {0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000,
                                            0xFF0000, 0x00FF00, 0x123456, 0xFF0000,
                                            0x0000FE, 0xFF0000, 0xFF00FF, 0xFF0000};
    std::vector<uint32_t> got;
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 4; ++x)
            got.push_back(canvas.getPixels().pixel(x, y));
    EXPECT_EQ(got, expected);
}

TEST(OMBitmapTest, ResourcesOfALibrary)
{
    restest::Folder folder;
    tools::BmpOptions bare;
    // Bitmap resources are stored without the file header, so the container gets the bare form.
    bare.fileHeader = false;
    folder.write("pictures.dll", restest::buildContainer({{"BITMAP", 5, "", bmp(picture8(), bare)}}));
    // The search path is shared by the whole process. It is emptied first so that only this folder
    // is looked in, and again at the end so that no later test sees it.
    OMSearchPath::clear();
    OMSearchPath::addDirectory(folder.winFolder().c_str(), false);
    {
        // Declared before the bitmaps that use it, so it is released after them.
        OMResourceModule library("pictures.dll");
        OMBitmap found(5, &library);
        EXPECT_EQ(found.getWidth(), 4);
        EXPECT_EQ(pixelsOf(found), picture8().pixels);
        // The library has number 5 only. A resource that is not found gives an empty bitmap with
        // all sizes 0, not an error.
        OMBitmap missing(6, &library);
        EXPECT_EQ(missing.getPixels(), nullptr);
        EXPECT_EQ(missing.getWidth(), 0);
        EXPECT_EQ(missing.getHeight(), 0);
        EXPECT_EQ(missing.getBitsPerPixel(), 0);
        EXPECT_TRUE(missing.getPicture().empty());
    }
    OMSearchPath::clear();
}

TEST(OMBitmapTest, DamagedDataGivesNoPicture)
{
    const omtest::AppScope app;
    const Bytes good = bmp(picture8());
    // The file header takes 14 bytes. The fields of the information header below are counted from
    // there: width at 4, height at 8, bits per pixel at 14, compression at 16 and colour count at
    // 32.
    const size_t info = 14;
    // Each case spoils one field of a good file. The file has exactly the bytes it needs, so a
    // height of 4 asks for one row too many, and a count of 257 moves the rows four bytes on and
    // past the end. INT32_MIN is listed because its sign cannot be turned round in 32 bits.
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
    } cases[] = {
        {"header size below 40", info + 0, 39},
        {"header size past the end", info + 0, 0xFFFFFFF0},
        {"no width", info + 4, 0},
        {"negative width", info + 4, uint32_t(-4)},
        {"no height", info + 8, 0},
        {"height INT32_MIN", info + 8, uint32_t(INT32_MIN)},
        {"rows past the end", info + 8, 4},
        {"rows past the end, top-down", info + 8, uint32_t(-4)},
        {"huge width", info + 4, 0x7FFFFFFF},
        {"7 bits per pixel", info + 14, 7},
        {"no bits per pixel", info + 14, 0},
        {"compressed", info + 16, 1},
        {"colour table past the end", info + 32, 0xFFFFFFFF},
        {"colour table pushing the rows out", info + 32, 257},
        {"not a bitmap", 0, 0x12345678},
    };
    for (const Case& c : cases) {
        Bytes bytes = good;
        // This field has only two bytes. Writing four would also overwrite the start of the
        // compression field and test something else.
        if (c.at == info + 14)
            bytes[c.at] = uint8_t(c.value), bytes[c.at + 1] = uint8_t(c.value >> 8);
        else
            put32(bytes, c.at, c.value);
        auto bitmap = bitmapOf(bytes);
        EXPECT_EQ(bitmap->getPixels(), nullptr) << c.what;
        EXPECT_TRUE(bitmap->getPicture().empty()) << c.what;
        EXPECT_EQ(bitmap->getWidth(), 0) << c.what;
        EXPECT_EQ(bitmap->getHeight(), 0) << c.what;
        EXPECT_EQ(bitmap->getBitsPerPixel(), 0) << c.what;
        // An empty bitmap has to accept the calls a caller might still make: asking for the mask
        // makes none, and drawing it must not fail.
        bitmap->makeMask();
        EXPECT_EQ(bitmap->getMaskPixels(), nullptr) << c.what;
        OMMemCanvas canvas(4, 4, 8);
        canvas.setTransparent(1);
        canvas.draw(bitmap.get(), 0, 0);
    }
    // Every cut short of the rows loses the picture.
    for (size_t size = 0; size < good.size(); ++size) {
        auto bitmap = bitmapOf(Bytes(good.begin(), good.begin() + long(size)));
        EXPECT_EQ(bitmap->getPixels(), nullptr) << size;
    }
    // A bare header must say 40.
    tools::BmpOptions bare;
    bare.fileHeader = false;
    Bytes header = bmp(picture8(), bare);
    // The first four bytes give the header's size. With no file header in front, a value other
    // than 40 is not taken for a bitmap.
    put32(header, 0, 124);
    EXPECT_EQ(bitmapOf(header)->getPixels(), nullptr);
    // No stream at all is handled like unreadable data and leaves the bitmap empty.
    OMBitmap none(nullptr);
    EXPECT_EQ(none.getPixels(), nullptr);
}

} // namespace
