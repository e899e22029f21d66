// qvaseq draw and hit on a headless stage of the chosen depth: 8-bit images
// are decoded into the canvas, deep ones come from the animation's prepared
// canvas through the keyed copy, as on a deep stage.
#include "qvaseq_draw.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "host/ui/png.h"
#include "omanimation.h"
#include "omapp.h"
#include "omcanvs.h"
#include "omcolor.h"
#include "omistream.h"
#include "ompalurl.h"
#include "omtworld.h"
#include "tools/lib/file_bytes.h"

namespace {

// Succeeds only when strtol consumes the whole text, so "12x" and "" are refused and value keeps
// what it held.
bool number(const char* text, int32_t& value)
{
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!*text || *end)
        return false;
    value = int32_t(v);
    return true;
}

// "AxB" or "A,B".
bool pair(const char* text, char separator, int32_t& a, int32_t& b)
{
    // Splits at the first separator: "640x480" gives 640 and 480, while "1,2,3" fails because
    // "2,3" is not a whole number.
    const char* split = std::strchr(text, separator);
    if (!split)
        return false;
    const std::string first(text, split);
    return number(first.c_str(), a) && number(split + 1, b);
}

void fillBackground(OMMemCanvas& canvas, const QvaseqDrawRequest& r, const OMColor* table)
{
    // At depth 8 the background number is passed on as it stands; a deeper canvas gets the red,
    // green and blue of that table entry.
    if (r.depth == 8) {
        canvas.clear(OMColor(int32_t(r.background)));
        return;
    }
    const OMColor& c = table[r.background];
    canvas.clear(OMColor(c.getRed(), c.getGreen(), c.getBlue()));
}

// An 8-bit canvas's colour table takes the palette as it stands.
void setColorTable(OMMemCanvas& canvas, const OMColor* table)
{
    host::RgbQuad entries[256];
    // Keeps the high byte of each component, so 0x8040 becomes 0x80. The quad lists blue first.
    for (int i = 0; i < 256; ++i)
        entries[i] = host::RgbQuad{uint8_t(table[i].getBlue() >> 8), uint8_t(table[i].getGreen() >> 8),
                                   uint8_t(table[i].getRed() >> 8), 0};
    canvas.getPixels().setColorTable(0, 256, entries);
}

int draw(OMAnimation& animation, const QvaseqDrawRequest& r, const OMColor* table)
{
    // Bit 4 of the direction exchanges width and height: a 30 by 20 image drawn with direction 4
    // gets a 20 by 30 canvas unless --size was given.
    const bool swap = r.direction & 4;
    const int32_t drawnWidth = swap ? animation.getImageHeight(r.image) : animation.getImageWidth(r.image);
    const int32_t drawnHeight = swap ? animation.getImageWidth(r.image) : animation.getImageHeight(r.image);
    const int32_t width = r.width > 0 ? r.width : drawnWidth;
    const int32_t height = r.height > 0 ? r.height : drawnHeight;
    if (width <= 0 || height <= 0) {
        std::fprintf(stderr, "qvaseq: image %d draws nothing\n", r.image);
        return 1;
    }
    OMMemCanvas out(width, height, r.depth);
    if (r.depth == 8)
        setColorTable(out, table);
    // Has to come before the image, whose transparent pixels leave the background showing.
    fillBackground(out, r, table);
    if (r.depth == 8) {
        animation.drawImageTo(r.image, r.x, r.y, &out, OMRect(0, 0, width, height));
    } else if (OMMemCanvas* prepared = animation.getImageCanvas(r.image)) {
        out.blt(prepared, 0, 0, prepared->getWidth(), prepared->getHeight(), r.x, r.y,
                OMCanvasTransparentBlt | 0x00CC0020u, nullptr);
    }
    if (!host::writePng(r.out, out.getPixels())) {
        std::fprintf(stderr, "qvaseq: cannot write %s\n", r.out.c_str());
        return 1;
    }
    return 0;
}

// The image shown from a record put first in the sequence, so that the
// hit test reads it.
int hit(OMAnimation& animation, const QvaseqDrawRequest& r)
{
    // The draw direction was already set by qvaseqDrawEntry; this record only selects the image,
    // and setFrame(0) then makes it current.
    animation.insertFrame(int16_t(r.image), 0, 0, 0, 0);
    animation.setFrame(0, true);
    // X and Y count from the animation's own position, which is added because the test is given
    // stage coordinates.
    std::printf("%d\n", animation.hitTestPixel(animation.getX() + r.x, animation.getY() + r.y) ? 1 : 0);
    return 0;
}

} // namespace

QvaseqDrawRequest& qvaseqDrawRequest()
{
    // One request for the whole run: qvaseqDrawParse fills it before the engine starts, and
    // programEntry and qvaseqDrawEntry read it from inside WinMain.
    static QvaseqDrawRequest request;
    return request;
}

// Returns 0 when the request is ready, 1 when a file failed and the message is already printed,
// and 2 when the caller should print the usage.
int qvaseqDrawParse(int argc, char** argv)
{
    QvaseqDrawRequest& r = qvaseqDrawRequest();
    r.hit = std::strcmp(argv[1], "hit") == 0;
    std::vector<const char*> plain;
    std::string palette;
    for (int i = 3; i < argc; ++i) {
        const std::string option = argv[i];
        const bool hasValue = i + 1 < argc;
        // The --palette branch sets no result of its own and relies on this starting value.
        bool ok = hasValue;
        if (option == "--image" && hasValue)
            ok = number(argv[++i], r.image);
        else if (option == "--direction" && hasValue)
            ok = number(argv[++i], r.direction);
        else if (option == "--depth" && hasValue && !r.hit)
            ok = number(argv[++i], r.depth);
        else if (option == "--palette" && hasValue && !r.hit)
            palette = argv[++i];
        else if (option == "--background" && hasValue && !r.hit)
            ok = number(argv[++i], r.background);
        else if (option == "--size" && hasValue && !r.hit)
            ok = pair(argv[++i], 'x', r.width, r.height) && r.width > 0 && r.height > 0;
        else if (option == "--at" && hasValue && !r.hit)
            ok = pair(argv[++i], ',', r.x, r.y);
        else if (option.rfind("--", 0) == 0)
            ok = false;
        else
            plain.push_back(argv[i]), ok = true;
        // Refused here are unknown options, those lacking a value and the draw-only ones given to
        // hit. Only a double dash marks an option, so hit can take -5 as a coordinate.
        if (!ok)
            return 2;
    }
    const bool depthOk = r.depth == 8 || r.depth == 16 || r.depth == 24 || r.depth == 32;
    // The background indexes the 256-entry table in fillBackground, hence its limit of 255.
    if (r.image < 0 || r.direction < 0 || r.direction > 255 || !depthOk || r.background < 0 || r.background > 255)
        return 2;
    // For hit, x and y are the point to test; for draw they hold the image's place from --at.
    if (r.hit) {
        if (plain.size() != 2 || !number(plain[0], r.x) || !number(plain[1], r.y))
            return 2;
    } else {
        if (plain.size() != 1)
            return 2;
        r.out = plain[0];
    }
    r.file = argv[2];
    if (!tools::readFileBytes(r.file, r.block)) {
        std::fprintf(stderr, "qvaseq: cannot read %s\n", r.file.c_str());
        return 1;
    }
    if (!palette.empty()) {
        // A longer file passes; a shorter one is refused here, before the engine starts and
        // loadPaletteTable reads it.
        if (!tools::readFileBytes(palette, r.palette) || r.palette.size() < OMPalette::kDataSize) {
            std::fprintf(stderr, "qvaseq: %s is not a palette of 256 entries\n", palette.c_str());
            return 1;
        }
    }
    // Set last, so programEntry chooses draw and hit only for a request that parsed completely.
    r.active = true;
    return 0;
}

// Runs inside WinMain; status refers to the field of qvaseqRequest() that runEngine returns as the
// exit code.
void qvaseqDrawEntry(int& status)
{
    QvaseqDrawRequest& r = qvaseqDrawRequest();
    auto* app = new OMApp(2, OMRect(0, 0, 640, 480), 8);
    {
        OMTrinketWorld world(OMRect(0, 0, 640, 480), new OMPaletteURL, 0, -1, -1, r.depth, 0);
        // The palette goes into the cache first (deep stages), where the
        // animation takes it from at placement.
        OMColor table[256];
        // The system colours serve as the table when no --palette was given.
        OMCanvas::getSystemColors(table);
        if (!r.palette.empty())
            loadPaletteTable(new OMIStreamMem(int32_t(r.palette.size()), r.palette.data()), table);
        OMAnimation::setUseASEQPosition(0);
        // The stream reads from the static request's block, which outlives the animation.
        auto animation = std::make_unique<OMAnimation>(
            new OMIStreamMem(int32_t(r.block.size()), r.block.data()), 0, 0, &world);
        animation->setDrawDirection(r.direction);
        // Tested before the image number, so a bad block is reported as such and not as a missing
        // image. Valid images run from 0 to the count less one.
        if (animation->isEmpty()) {
            std::printf("%s: not a valid ASEQ block\n", r.file.c_str());
            status = 1;
        } else if (r.image >= animation->getImageCount()) {
            std::fprintf(stderr, "qvaseq: %s has no image %d\n", r.file.c_str(), r.image);
            status = 1;
        } else {
            status = r.hit ? hit(*animation, r) : draw(*animation, r, table);
        }
        // The animation was built on the world, so it goes first, then the palette; the world ends
        // with this block, and the app is deleted after it.
        animation.reset();
        // Only a deep stage with a --palette file has a palette to release here; otherwise the
        // pointer is null.
        if (OMPalette* palette = r.palette.empty() || r.depth == 8 ? nullptr : OMPalette::latest())
            palette->release();
        std::fflush(stdout);
    }
    delete app;
}
