#pragma once
// A bitmap font of fixed metrics for the text trinket's tests, written by the
// NFNT writer: ascent 14, descent 6, leading 2; every capital letter a solid
// block 10 wide and 20 high with an advance of 10, the space an advance of
// 10 without ink, and 'x' a block 6 wide drawn 2 to the right of the pen.
// So a text of n capitals measures n x 10 by 20 and inks exactly its bounds.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "omcanvs.h"
#include "omistream.h"
#include "omistreammem.h"
#include "omnfnt.h"
#include "omrect.h"
#include "tools/lib/nfnt_writer.h"

namespace rtexttest {

constexpr int kAscent = 14;
constexpr int kDescent = 6;
constexpr int kLeading = 2;

inline std::unique_ptr<OMNFNTFont> blockFont()
{
    tools::NfntFont font;
    font.firstChar = 0;
    font.lastChar = 127;
    font.ascent = kAscent;
    font.descent = kDescent;
    font.leading = kLeading;
    const std::vector<std::string> block(kAscent + kDescent, std::string(10, '#'));
    for (int c = 'A'; c <= 'Z'; ++c)
        font.glyphs[c] = {block, 0, 10};
    font.glyphs[' '] = {{}, 0, 10};
    font.glyphs['x'] = {std::vector<std::string>(kAscent + kDescent, std::string(6, '#')), 2, 10};
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(tools::writeNfnt(font, bytes, error)) << error;
    OMIStreamMem stream(int32_t(bytes.size()), bytes.data());
    return std::make_unique<OMNFNTFont>(&stream);
}

// The rows and columns of one colour on an 8-bit canvas: the bounding box of
// each band of rows that holds it, from the top.
inline std::vector<OMRect> inkBands(OMMemCanvas& canvas, uint32_t ink)
{
    std::vector<OMRect> bands;
    const host::PixelBuffer& pixels = canvas.getPixels();
    bool inBand = false;
    for (int32_t y = 0; y < canvas.getHeight(); ++y) {
        int32_t left = -1;
        int32_t right = -1;
        for (int32_t x = 0; x < canvas.getWidth(); ++x) {
            if (pixels.pixel(x, y) != ink)
                continue;
            if (left < 0)
                left = x;
            right = x + 1;
        }
        if (left < 0) {
            inBand = false;
            continue;
        }
        if (!inBand) {
            bands.emplace_back(left, y, right, y + 1);
            inBand = true;
            continue;
        }
        OMRect& band = bands.back();
        band.set(std::min(band.left(), left), band.top(), std::max(band.right(), right), y + 1);
    }
    return bands;
}

} // namespace rtexttest
