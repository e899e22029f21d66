#pragma once
// The quit overlay's resources, both programs' looks, for the tests that
// open it: a panel of one colour, buttons of their own colours, a font whose
// every character is a small block, the preschool program's texts (yes keys
// "j"/"J", no keys "k"/"K", which are neither program's fixed keys) and
// short sounds (the goodbyes last a second).
#include "tests/qmx/animtest.h"
#include "tests/qmx/qmxtest.h"

#include "tools/lib/nfnt_writer.h"
#include "tools/lib/sound_writer.h"

#include "qmxhooks.h"
#include "wapplic.h"

#include <map>
#include <string>
#include <vector>

namespace quitfixture {

constexpr int kPanelWidth = 300;
constexpr int kPanelHeight = 150;
constexpr int kButtonWidth = 60;
constexpr int kButtonHeight = 30;
constexpr int kPanelColour = 70;
// Where the panel lies: centred, 20 pixels above the middle.
constexpr int kPanelX = (640 - kPanelWidth) / 2;
constexpr int kPanelY = (480 - kPanelHeight) / 2 - 20;

inline std::vector<uint8_t> picture(int width, int height, int colour, int steps = 1)
{
    return animtest::block(
        animtest::animation(std::vector<animtest::Step>(size_t(steps)), {animtest::solid(width, height, colour)}));
}

// Every character from 32 to 126 a 3 x 6 block, 4 wide, and the extra
// glyphs given.
inline std::vector<uint8_t> font(const std::map<int, tools::NfntGlyph>& extra = {})
{
    tools::NfntFont f;
    f.ascent = 6;
    f.descent = 1;
    f.byteOrder = tools::NfntByteOrder::LittleEndian;
    f.missingMark = tools::NfntMissingMark::OlderLibrary;
    for (int c = 32; c < 127; ++c)
        f.glyphs[c] = {{"###", "###", "###", "###", "###", "###"}, 0, 4};
    for (const auto& [code, glyph] : extra)
        f.glyphs[code] = glyph;
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(tools::writeNfnt(f, out, error)) << error;
    return out;
}

inline std::vector<uint8_t> text(const std::string& s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

// A sound of n samples at 11025 a second.
inline std::vector<uint8_t> sound(size_t n)
{
    return tools::writeWave(std::vector<uint8_t>(n, 0x90), 11025);
}

// A sound player on the virtual clock: the goodbyes (21006, 21099) last a
// second, the rest 100 ms; the sounds started, in order.
struct TestPlayer {
    std::vector<int16_t> started;
    uint32_t ends = 0;
};
inline TestPlayer player;

inline void playerStart(int16_t number)
{
    player.started.push_back(number);
    player.ends = timerGetMilliSecondCount() + (number == 21006 || number == 21099 ? 1000 : 100);
}

inline void playerStop()
{
    player.ends = 0;
}

inline int16_t playerTest()
{
    return int32_t(player.ends - timerGetMilliSecondCount()) > 0 ? 1 : 0;
}

inline const SOUNDPLAYER kTestPlayer = {playerStart, playerStop, playerTest, nullptr};

// The overlay's resources of both programs.
inline std::vector<tools::ContainerResource> resources()
{
    return {
        {"ASEQ", 22002, "", picture(kPanelWidth, kPanelHeight, kPanelColour, 2)},
        {"ASEQ", 22001, "", picture(kButtonWidth, kButtonHeight, 71)},
        {"ASEQ", 22000, "", picture(kButtonWidth, kButtonHeight, 72)},
        {"ASEQ", 22011, "", picture(kButtonWidth, kButtonHeight, 73)},
        {"ASEQ", 22010, "", picture(kButtonWidth, kButtonHeight, 74)},
        {"NFNT", 1014, "", font()},
        {"TEXT", 4012, "", text("jJ")},
        {"TEXT", 4013, "", text("kK")},
        {"TEXT", 4014, "", text("Do you want")},
        {"TEXT", 4015, "", text("to stop")},
        {"TEXT", 4016, "", text("playing")},
        {"TEXT", 4017, "", text("now?")},
        {"WAVE", 21135, "", sound(2205)},
        {"WAVE", 21006, "", sound(11025)},
        {"WAVE", 21024, "", sound(2205)},
        {"WAVE", 21099, "", sound(11025)},
    };
}

// The stage points of the buttons' middles in either look.
inline int buttonY(bool launcher)
{
    return kPanelY + kPanelHeight - (launcher ? 10 : 15) - kButtonHeight / 2;
}
inline int yesX()
{
    return kPanelX + 60 + kButtonWidth / 2;
}
inline int noX()
{
    return kPanelX + kPanelWidth - 60 - kButtonWidth / 2;
}

} // namespace quitfixture
