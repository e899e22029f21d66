// The palette from QVGB resources and the colour remap: the start-up remap,
// static colour matching with its grey substitution on a WinG palette
// display, the slots 10 to 15 and the palettes that keep them, the DIB's
// identity remap, and the realisation on activation.
#include "shelltest.h"

#include "host/ui/input.h"
#include "host/ui/legacy_dc.h"

using namespace shelltest;

namespace {

constexpr int16_t kPalette = 500;

// The static colours of the screen.
Rgb staticColour(int j)
{
    host::PaletteEntry e;
    host::getSystemPaletteEntries(j, 1, &e);
    return Rgb{e.red, e.green, e.blue};
}

Rgb entryColour(int i)
{
    const host::PaletteEntry& e = gPalTable.palPalEntry[i];
    return Rgb{e.red, e.green, e.blue};
}

// Resource colours: plain, except these that equal static colours.
struct StaticCopy {
    int index;   // resource entry
    int j;       // the static entry with its colour
};
const StaticCopy kCopies[] = {{20, 7}, {21, 246}, {22, 0}, {245, 255}, {246, 246}, {253, 3}};

Rgb mixedColour(int i)
{
    for (const StaticCopy& c : kCopies)
        if (c.index == i)
            return staticColour(c.j);
    return plainColour(i);
}

class PaletteTest : public ShellTest {
protected:
    void open(Buffer kind, int depth = 8)
    {
        openScreen(kind, 640, 480, depth);
        openData({{"QVGB", uint16_t(kPalette), "", qvgb(mixedColour)},
                  {"QVGB", uint16_t(kOpeningPalette), "", qvgb(mixedColour)},
                  {"QVGB", uint16_t(kTitlePalette), "", qvgb(mixedColour)},
                  {"QVGB", 501, "", std::vector<uint8_t>(600, 0x40)}});
    }

    // What the window shows for a picture colour drawn with the remap.
    static Rgb shownFor(int pictureColour)
    {
        xSolidBox(FRAME{0, 0, 4, 4}, int16_t(pictureColour));
        Copy2Screen(0, 0, 4, 4);
        const host::PixelBuffer screen = host::composeScreen();
        return screenColour(screen, gXOffset - 1 + 1, gYOffset + 1);
    }
};

TEST_F(PaletteTest, TheStartUpRemapPutsThePicturesBlackOnTheSystemsBlack)
{
    open(Buffer::WinGTopDown);
    const uint8_t low[16] = {0xFF, 0x00, 0xF8, 0x07, 0xF9, 0xFA, 0x04, 0xFE,
                             0xFD, 0xFB, 0x0A, 0x00, 0xFF, 0xFF, 0xFF, 0xFC};
    const uint8_t high[10] = {0x0B, 0x0C, 0xFF, 0xF7, 0xF8, 0x0D, 0x0E, 0x0F, 0x00, 0x00};
    for (int i = 0; i < 256; ++i) {
        const int wanted = i < 16 ? low[i] : i >= 246 ? high[i - 246] : i;
        EXPECT_EQ(gColorTable[i], wanted) << i;
    }
    EXPECT_EQ(gColorTable[255], 0);
    // The table holds the system's static colours and black between.
    for (int i = 0; i < 256; ++i) {
        const bool isStatic = i < 10 || i >= 246;
        EXPECT_EQ(entryColour(i), isStatic ? staticColour(i) : Rgb{}) << i;
    }
    // The erased working screen is black.
    Copy2Screen(0, 0, kStageWidth, kStageHeight);
    EXPECT_EQ(screenColour(host::composeScreen(), 320, 240), Rgb{});
}

TEST_F(PaletteTest, WithWinGOnAPaletteDisplayStaticColoursAreMatched)
{
    open(Buffer::WinGTopDown);
    SetupPalette(kPalette);
    for (int i = 16; i < 246; ++i) {
        SCOPED_TRACE(i);
        int match = -1;
        for (const StaticCopy& c : kCopies)
            if (c.index == i)
                match = c.j;
        if (match >= 0) {
            // The picture's colour is drawn with the static entry; the slot
            // shows a grey.
            EXPECT_EQ(gColorTable[i], match);
            EXPECT_EQ(entryColour(i), (Rgb{uint8_t(match), uint8_t(match), uint8_t(match)}));
        } else {
            EXPECT_EQ(gColorTable[i], i);
            EXPECT_EQ(entryColour(i), plainColour(i));
        }
        EXPECT_EQ(gPalTable.palPalEntry[i].flags, host::PC_NOCOLLAPSE);
    }
    // Slots 10 to 15: the colours of entries 10, 246, 247, 251, 252, 253;
    // the picture indices remapped as the fallback says unless a static
    // colour matches (246's colour is static 246's, 253's static 3's).
    const int sources[6] = {10, 246, 247, 251, 252, 253};
    const int remap[6] = {0x0A, 246, 0xFF, 0xFF, 0xFF, 3};
    for (int i = 10; i < 16; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(gColorTable[i], remap[i - 10]);
        const Rgb colour = mixedColour(sources[i - 10]);
        const bool matched = remap[i - 10] == 246 || remap[i - 10] == 3;
        const uint8_t j = uint8_t(remap[i - 10]);
        const Rgb wanted = matched ? Rgb{j, j, j} : colour;
        EXPECT_EQ(entryColour(i), wanted);
    }
    // The static entries stay as they are.
    for (int j : {0, 7, 9, 246, 255})
        EXPECT_EQ(entryColour(j), staticColour(j)) << j;

    // Realised: the system palette holds the slots, and the window shows a
    // picture colour that equals a static one with the static entry.
    host::PaletteEntry system[256];
    host::getSystemPalette(system);
    for (int i = 10; i < 246; ++i)
        EXPECT_EQ((Rgb{system[i].red, system[i].green, system[i].blue}), entryColour(i)) << i;
    EXPECT_EQ(shownFor(20), staticColour(7));
    EXPECT_EQ(shownFor(30), plainColour(30));
    EXPECT_EQ(shownFor(255), Rgb{});
}

TEST_F(PaletteTest, TheOpeningAndTitlePalettesKeepSlots10To15)
{
    for (int16_t number : {kOpeningPalette, kTitlePalette}) {
        SCOPED_TRACE(number);
        open(Buffer::WinGTopDown);
        SetupPalette(number);
        for (int i = 10; i < 16; ++i) {
            EXPECT_EQ(gColorTable[i], i);
            EXPECT_EQ(entryColour(i), plainColour(i));
        }
        EXPECT_EQ(gColorTable[20], 7);
        TermVScreen();
    }
}

TEST_F(PaletteTest, WithTheDibOrWithoutAPaletteDisplayTheRemapIsTheIdentity)
{
    struct Row {
        const char* name;
        Buffer kind;
        int depth;
    };
    for (const Row& row : {Row{"DIB", Buffer::Dib, 8}, Row{"WinG, 32 bits", Buffer::WinGTopDown, 32}}) {
        SCOPED_TRACE(row.name);
        open(row.kind, row.depth);
        if (row.kind == Buffer::Dib) {
            for (int i = 0; i < 256; ++i)
                ASSERT_EQ(gColorTable[i], i) << "after CreateDib";
        }
        SetupPalette(kPalette);
        for (int i = 0; i < 256; ++i) {
            EXPECT_EQ(gColorTable[i], i);
            EXPECT_EQ(entryColour(i), mixedColour(i)) << i;
            EXPECT_EQ(gPalTable.palPalEntry[i].flags, host::PC_NOCOLLAPSE);
        }
        EXPECT_EQ(shownFor(30), plainColour(30));
        EXPECT_EQ(shownFor(20), staticColour(7));
        TermVScreen();
    }
}

TEST_F(PaletteTest, NumberZeroOrAShortResourceChangesNothing)
{
    open(Buffer::WinGTopDown);
    SetupPalette(kPalette);
    const LOGPALETTE before = gPalTable;
    uint8_t remap[256];
    std::memcpy(remap, gColorTable, sizeof remap);
    for (int16_t number : {int16_t(0), int16_t(501)}) {
        SetupPalette(number);
        EXPECT_EQ(std::memcmp(&before, &gPalTable, sizeof before), 0) << number;
        EXPECT_EQ(std::memcmp(remap, gColorTable, sizeof remap), 0) << number;
    }
}

TEST_F(PaletteTest, ThePaletteIsRealisedAgainOnActivation)
{
    open(Buffer::WinGTopDown);
    SetupPalette(kPalette);
    // Another program realises its own palette while this one is away.
    host::inputActivate(false);
    host::PaletteEntry other[256] = {};
    host::realizeSystemPalette(other);
    host::inputActivate(true);
    host::PaletteEntry system[256];
    host::getSystemPalette(system);
    for (int i = 10; i < 246; ++i)
        EXPECT_EQ((Rgb{system[i].red, system[i].green, system[i].blue}), entryColour(i)) << i;
    EXPECT_EQ(gWaitFlag, 2);
}

} // namespace

namespace {

// A program's own resource search (the launcher's build): it serves QVGB
// 700 and TEXT 5 from memory and records what it was asked.
std::vector<std::string> gSearched;
std::vector<HGLOBAL> gReleased;

HGLOBAL blockOf(const std::vector<uint8_t>& bytes)
{
    HGLOBAL mem = xGlobalAlloc(uint32_t(bytes.size()));
    std::memcpy(xLockResource(mem), bytes.data(), bytes.size());
    return mem;
}

void ownSearch(const char* type, int16_t number, HGLOBAL* handle, void** data)
{
    gSearched.push_back(std::string(type) + " " + std::to_string(number));
    *handle = nullptr;
    *data = nullptr;
    if (std::string(type) == "QVGB" && number == 700)
        *handle = blockOf(qvgb(plainColour));
    else if (std::string(type) == "TEXT" && number == 5)
        *handle = blockOf(qmxtest::bytesOf("own"));
    *data = xLockResource(*handle);
}

int16_t ownRelease(HGLOBAL handle)
{
    gReleased.push_back(handle);
    xGlobalFree(handle);
    return 0;
}

} // namespace

TEST_F(PaletteTest, AnotherBuildsSearchServesTheCacheAndThePalettes)
{
    // No data file is open: the library's own search would ask for the CD.
    openScreen(Buffer::Dib);
    gSearched.clear();
    gReleased.clear();
    toy::program().build = toy::withToyData(LauncherShell(nullptr, nullptr, ownSearch, ownRelease));

    SetupPalette(700);
    EXPECT_EQ(entryColour(100), plainColour(100));
    uint32_t size = 0;
    const void* text = QMXLoadResource(5, "TEXT", &size);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(text), size), "own");
    EXPECT_EQ(QMXLoadResource(6, "TEXT"), nullptr);
    EXPECT_EQ(gSearched, (std::vector<std::string>{"QVGB 700", "TEXT 5", "TEXT 6"}));
    ASSERT_EQ(gReleased.size(), 1u);   // the palette's block

    QMXFreeResource(5, "TEXT");
    EXPECT_EQ(gReleased.size(), 2u);
    EXPECT_TRUE(dialogsLogged().empty());
}
