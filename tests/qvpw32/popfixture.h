#pragma once
// The grown-ups' overlay's resources for the tests that open it: one-colour
// pictures sized as the demo's (a 480 x 360 panel centred at (80, 60), 80 x
// 60 main buttons in rows of four, 80 x 40 back and print buttons), a host
// whose reactions last three frames, block fonts (font 1018 with the two
// level marks), short texts, and a board palette unlike the screen's.
#include "quitfixture.h"

#include "tests/qmx/screencolours.h"

#include <string>
#include <vector>

namespace popfixture {

using animtest::Step;

constexpr int kPanelX = 80;
constexpr int kPanelY = 60;
constexpr int16_t kScreenPalette = 700;

// Button colours: at rest, pressed, the option's second state.
constexpr int kRestColour = 100;
constexpr int kPressedColour = 101;
constexpr int kAlternateColour = 102;

// A board palette that differs from the screen's at every index.
inline shelltest::Rgb boardColour(int i)
{
    return shelltest::Rgb{uint8_t(255 - i), uint8_t(i), uint8_t(i / 2)};
}

// A button: a marker, rest (step 1), pressed, back to rest; the second
// state (step 4), pressed, back to rest.
inline std::vector<uint8_t> button(int width, int height)
{
    const std::vector<Step> steps = {{0, 0, -1, 0}, {0, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, -2, 0},
                                     {0, 0, 2, 0},  {0, 0, 1, 0}, {0, 0, -2, 0}};
    return animtest::block(animtest::animation(steps, {animtest::solid(width, height, kRestColour),
                                                       animtest::solid(width, height, kPressedColour),
                                                       animtest::solid(width, height, kAlternateColour)}));
}

// The host: standing at step 1; reaction n from step n + 1, two cels and
// the end marker.
inline std::vector<uint8_t> host()
{
    std::vector<Step> steps(20, Step{0, 0, -1, 0});
    steps[1].frame = 0;
    for (int n : {1, 7, 14}) {
        steps[size_t(n + 1)].frame = 1;
        steps[size_t(n + 2)].frame = 0;
    }
    return animtest::block(animtest::animation(steps, {animtest::solid(60, 120, 60), animtest::solid(60, 120, 61)}));
}

// The overlay's block font; font 1018 adds the level marks 30 (a block)
// and 31 (a frame).
inline std::vector<uint8_t> font(bool marks)
{
    if (!marks)
        return quitfixture::font();
    return quitfixture::font({{30, {{"#####", "#####", "#####", "#####", "#####"}, 0, 6}},
                              {31, {{"#####", "#...#", "#...#", "#...#", "#####"}, 0, 6}}});
}

inline std::vector<uint8_t> picture(int width, int height, int colour, int steps = 2)
{
    return quitfixture::picture(width, height, colour, steps);
}

// The focus text: a menu page and sections of one, two and one pages; the
// movement text: three pages.
constexpr const char* kFocusText = "&0,0,1,2,1\n&1\n&T,10,10,400,300,0,12,l\nMenu\n"
                                   "&2\n&T,10,10,400,300,0,12,l\nOne\n"
                                   "&3\n&T,10,10,400,300,0,12,l\nTwo a\n"
                                   "&4\n&T,10,10,400,300,0,12,l\nTwo b\n"
                                   "&5\n&T,10,10,400,300,0,12,l\nThree\n&6\n";
constexpr const char* kMovementText = "&0,0,3,0,0\n&1\n&T,10,10,400,300,0,12,l\nMove 1\n"
                                      "&2\n&T,10,10,400,300,0,12,l\nMove 2\n"
                                      "&3\n&T,10,10,400,300,0,12,l\nMove 3\n&4\n";

inline std::vector<tools::ContainerResource> resources()
{
    using quitfixture::text;
    std::vector<tools::ContainerResource> r = quitfixture::resources();
    // The quit overlay's font is font 1014 of both.
    r.erase(std::remove_if(r.begin(), r.end(), [](const tools::ContainerResource& c) { return c.type == "NFNT"; }),
            r.end());
    auto add = [&r](const char* type, int id, std::vector<uint8_t> bytes) {
        r.push_back({type, uint16_t(id), "", std::move(bytes)});
    };
    add("ASEQ", 22301, picture(480, 360, 80));
    add("ASEQ", 22300, host());
    for (int id : {22302, 22377, 22303, 22304, 22305, 22308, 22312, 22313, 22310, 22306, 22307, 22309})
        add("ASEQ", id, button(80, 60));
    for (int id : {22320, 22361, 22375, 22376})
        add("ASEQ", id, button(80, 40));
    for (int id : {22321, 22322, 22323, 22330, 22331})
        add("ASEQ", id, button(60, 30));
    for (int id = 22351; id <= 22357; ++id)
        add("ASEQ", id, picture(40, 40, 90 + id - 22351));
    add("ASEQ", 22360, picture(640, 480, 81));
    add("ASEQ", 22374, picture(640, 480, 82));
    add("QVGB", 22374, shelltest::qvgb(boardColour));
    add("QVGB", kScreenPalette, shelltest::qvgb(shelltest::plainColour));
    add("NFNT", 1012, font(false));
    add("NFNT", 1014, font(false));
    add("NFNT", 1018, font(true));
    add("TEXT", 1001, text(kFocusText));
    add("TEXT", 1002, text(kMovementText));
    for (int id = 4001; id <= 4005; ++id)
        add("TEXT", id, text("Game " + std::to_string(id - 4000)));
    add("TEXT", 4009, text("Levels"));
    add("TEXT", 22378, text("Progress of "));
    return r;
}

// The middle of main button i.
inline int buttonX(int i)
{
    return kPanelX + 50 + 90 * (i % 4) + 40;
}
inline int buttonY(int i)
{
    return kPanelY + 30 + 70 * (i / 4) + 30;
}

} // namespace popfixture

namespace popfixture {

// The screen underneath: background picture 700 with palette 700, and an
// object drawn over it that only the saved screen holds.
constexpr int16_t kScreenPicture = 700;
inline tools::ContainerResource screenPicture()
{
    return {"ASEQ", uint16_t(kScreenPicture), "", picture(640, 480, 40, 1)};
}

// Points of the pages' buttons.
struct Point {
    int x;
    int y;
};
constexpr Point kBack = {464, 370};
constexpr Point kProgressBack = {580, 428};
constexpr Point kBoardBack = {572, 412};
constexpr Point kPrint = {484, 412};
constexpr Point kSection[3] = {{134, 365}, {198, 365}, {262, 365}};
constexpr Point kPrev = {164, 365};
constexpr Point kNext = {228, 365};
// Level mark k of levels-page row i.
inline Point mark(int i, int k)
{
    return {324 + 32 * k + 2, 173 + 30 * i - 2};
}

} // namespace popfixture
