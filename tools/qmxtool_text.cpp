// qmxtool text DATA FONT TEXT: loads font FONT with fntNew, prints its
// measures of TEXT, draws TEXT on a cleared working screen at x 0 with the
// baseline at ascent + 1, and prints the rows the font spans over the
// text's width: '#' where the text set the pixel, '.' elsewhere.
#include "tools/qmxtool.h"

#include "qmxfont.h"
#include "wscreen.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace qmxtool {

namespace {

// The working screen's rows 0 to rows - 1, columns 0 to 639.
std::vector<uint8_t> screenRows(int rows)
{
    std::vector<uint8_t> out;
    const VSCREENROWS screen = LockVScreen();
    if (screen.row0) {
        for (int r = 0; r < rows; ++r)
            out.insert(out.end(), screen.row(r), screen.row(r) + kScreenWidth);
    }
    UnlockVScreen();
    return out;
}

} // namespace

int textScreen(const std::vector<std::string>& args)
{
    char* end = nullptr;
    const long number = std::strtol(args[2].c_str(), &end, 10);
    if (args[2].empty() || *end || number < -32768 || number > 32767) {
        std::fprintf(stderr, "qmxtool: %s: FONT is a resource number\n", args[2].c_str());
        return kUsageError;
    }
    const int16_t font = fntNew(int16_t(number));
    if (font == kNoFont) {
        std::fprintf(stderr, "qmxtool: font %ld cannot be loaded\n", number);
        return kUsageError;
    }
    const char* text = args[3].c_str();
    const int width = fntStringLength(font, text);
    const int ascent = fntGetAscent(font);
    const int descent = fntGetDescent(font);
    std::printf("width %d ascent %d descent %d\n", width, ascent, descent);

    const int rows = std::clamp(ascent + descent, 0, int(kScreenHeight));
    const int columns = std::clamp(width, 0, int(kScreenWidth));
    EraseOffScreen();
    const std::vector<uint8_t> before = screenRows(rows);
    // A colour that shows on the cleared screen.
    int16_t colour = 0;
    while (!before.empty() && colour < 255 && gColorTable[colour] == before[0])
        ++colour;
    fntDrawString(font, text, 0, int16_t(ascent + 1), colour);
    const std::vector<uint8_t> after = screenRows(rows);
    fntDispose(font);

    std::string line;
    for (int r = 0; r < rows && !after.empty(); ++r) {
        line.clear();
        for (int c = 0; c < columns; ++c) {
            const size_t at = size_t(r) * kScreenWidth + size_t(c);
            line += after[at] != before[at] ? '#' : '.';
        }
        std::printf("%s\n", line.c_str());
    }
    return 0;
}

} // namespace qmxtool
