// WSCREEN: the palette from QVGB resources and the colour remap every
// picture goes through at load.
#include "wscreen.h"

#include "qmxhooks.h"

#include "host/ui/display.h"

#include <cstring>

LOGPALETTE gPalTable;
host::HPALETTE gPalette;
host::HPALETTE gOldPal;
uint8_t gColorTable[256];

namespace {

constexpr uint16_t kPaletteVersion = 0x300;
constexpr int kStaticLow = 10;     // entries 0 to 9 are the system's
constexpr int kStaticHigh = 246;   // and so are 246 to 255
// A QVGB resource: 256 entries of three 2-byte components, of which only
// the first byte is the colour value.
constexpr uint32_t kQvgbEntrySize = 6;
constexpr uint32_t kQvgbSize = 256 * kQvgbEntrySize;

// The start-up remap of picture indices 0 to 15 and 246 to 255.
constexpr uint8_t kStartLow[16] = {0xFF, 0x00, 0xF8, 0x07, 0xF9, 0xFA, 0x04, 0xFE,
                                   0xFD, 0xFB, 0x0A, 0x00, 0xFF, 0xFF, 0xFF, 0xFC};
constexpr uint8_t kStartHigh[10] = {0x0B, 0x0C, 0xFF, 0xF7, 0xF8, 0x0D, 0x0E, 0x0F, 0x00, 0x00};
// Palette slots 10 to 15 take the colours of these entries, and the picture
// indices 10 to 15 this remap, unless a static colour matches.
constexpr uint8_t colorMap[6] = {10, 246, 247, 251, 252, 253};
constexpr uint8_t kFallbackLow[6] = {0x0A, 0x00, 0xFF, 0xFF, 0xFF, 0xFC};

struct Rgb {
    uint8_t red, green, blue;
};

Rgb resourceColor(const uint8_t* qvgb, int i)
{
    const uint8_t* e = qvgb + size_t(i) * kQvgbEntrySize;
    return Rgb{e[0], e[2], e[4]};
}

host::PaletteEntry entryOf(Rgb c)
{
    return host::PaletteEntry{c.red, c.green, c.blue, host::PC_NOCOLLAPSE};
}

// The first static entry (0 to 9, then 246 to 255) of exactly this colour.
int staticMatch(Rgb c)
{
    auto same = [&](int j) {
        const host::PaletteEntry& e = gPalTable.palPalEntry[j];
        return e.red == c.red && e.green == c.green && e.blue == c.blue;
    };
    for (int j = 0; j < kStaticLow; ++j)
        if (same(j))
            return j;
    for (int j = kStaticHigh; j < 256; ++j)
        if (same(j))
            return j;
    return -1;
}

// Palette slot i takes colour c, or the grey (j, j, j) when a static entry
// j holds c, in which case the picture index remaps to j.
void matchStatic(int i, Rgb c)
{
    const int j = staticMatch(c);
    if (j >= 0) {
        gColorTable[i] = uint8_t(j);
        gPalTable.palPalEntry[i] = entryOf(Rgb{uint8_t(j), uint8_t(j), uint8_t(j)});
    } else {
        gPalTable.palPalEntry[i] = entryOf(c);
    }
}

void selectAndRealize()
{
    if (!hScrnDC)
        return;
    if (gOldPal)
        host::selectPalette(hScrnDC, gOldPal, false);
    host::deletePalette(gPalette);
    gPalette = host::createPalette(gPalTable.palPalEntry, gPalTable.palNumEntries);
    gOldPal = host::selectPalette(hScrnDC, gPalette, false);
    host::realizePalette(hScrnDC);
}

} // namespace

void InitPalette()
{
    gPalTable.palVersion = kPaletteVersion;
    gPalTable.palNumEntries = 256;
    for (host::PaletteEntry& e : gPalTable.palPalEntry)
        e = host::PaletteEntry{0, 0, 0, host::PC_NOCOLLAPSE};

    for (int i = 0; i < 256; ++i)
        gColorTable[i] = uint8_t(i);
    std::memcpy(gColorTable, kStartLow, sizeof kStartLow);
    std::memcpy(gColorTable + kStaticHigh, kStartHigh, sizeof kStartHigh);
    gColorTable[255] = 0;
    gColorTable[0] = 255;

    // A black palette realised on the screen leaves the system palette with
    // its static colours and black between, which the table then reads.
    host::HDC screen = host::getDC(nullptr);
    host::HPALETTE black = host::createPalette(gPalTable.palPalEntry, 256);
    host::HPALETTE previous = host::selectPalette(screen, black, false);
    host::realizePalette(screen);
    host::selectPalette(screen, previous, false);
    host::deletePalette(black);
    host::releaseDC(nullptr, screen);
    host::getSystemPalette(gPalTable.palPalEntry);
}

void SetupPalette(int16_t number)
{
    if (number == 0)
        return;
    HGLOBAL handle = nullptr;
    void* data = nullptr;
    // Through the program's own search, as the cache loads.
    const SHELLBUILD& build = ShellBuild();
    if (build.loadResource)
        build.loadResource("QVGB", number, &handle, &data);
    if (!data)
        return;
    if (xSizeResource(handle) < kQvgbSize) {
        build.unloadResource(handle);
        return;
    }
    const auto* qvgb = static_cast<const uint8_t*>(data);

    if (gUseDib || gNumColors != 256) {
        for (int i = 0; i < 256; ++i) {
            gPalTable.palPalEntry[i] = entryOf(resourceColor(qvgb, i));
            gColorTable[i] = uint8_t(i);
        }
    } else {
        for (int i = kStaticLow; i < kStaticHigh; ++i) {
            gColorTable[i] = uint8_t(i);
            matchStatic(i, resourceColor(qvgb, i));
        }
        if (number != kTitlePalette && number != kOpeningPalette) {
            for (int i = kStaticLow; i < kStaticLow + 6; ++i) {
                gColorTable[i] = kFallbackLow[i - kStaticLow];
                matchStatic(i, resourceColor(qvgb, colorMap[i - kStaticLow]));
            }
        }
    }
    build.unloadResource(handle);

    selectAndRealize();
    if (gUseWING && hVScreenDC) {
        host::RgbQuad colors[256];
        for (int i = 0; i < 256; ++i) {
            const host::PaletteEntry& e = gPalTable.palPalEntry[i];
            colors[i] = host::RgbQuad{e.blue, e.green, e.red, 0};
        }
        host::wingSetDIBColorTable(hVScreenDC, 0, 256, colors);
    } else if (hVScreenDC) {
        host::selectPalette(hVScreenDC, gPalette, false);
        host::realizePalette(hVScreenDC);
    }
}

void CleanUpPalette()
{
    if (hScrnDC && gOldPal)
        host::selectPalette(hScrnDC, gOldPal, false);
    gOldPal = nullptr;
    host::deletePalette(gPalette);
    gPalette = nullptr;
}
