/*
 * Searches a colour table for the entry closest to a colour and supplies the fixed entries of the
 * 8-bit system palette.
 */
#include "host/drawing/color.h"

namespace host {

namespace {

// The static colours of the 8-bit screen: entries 0 to 9, then 246 to 255.
constexpr PaletteEntry kStaticColors[20] = {
    {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},
    {0, 0, 128, 0},     {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0},
    {192, 220, 192, 0}, {164, 200, 240, 0},
    {255, 251, 240, 0}, {160, 160, 164, 0}, {128, 128, 128, 0}, {255, 0, 0, 0},
    {0, 255, 0, 0},     {255, 255, 0, 0},   {0, 0, 255, 0},     {255, 0, 255, 0},
    {0, 255, 255, 0},   {255, 255, 255, 0},
};

} // namespace

int nearestIndex(const RgbQuad* table, int count, uint8_t red, uint8_t green, uint8_t blue)
{
    int best = -1;
    int bestDistance = 0;
    for (int i = 0; i < count; ++i) {
        const int dr = int(table[i].red) - red;
        const int dg = int(table[i].green) - green;
        const int db = int(table[i].blue) - blue;
        const int distance = dr * dr + dg * dg + db * db;
        // The strict comparison keeps the lowest index among equals, and best < 0 accepts the
        // first entry at whatever distance. The largest distance, 3 * 255 * 255 = 195075, fits an
        // int.
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
            if (distance == 0)
                break;
        }
    }
    return best;
}

// out needs room for count entries. Indices outside 0 to 255, negative ones included, are filled
// with black as well.
void getSystemPaletteEntries(int first, int count, PaletteEntry* out)
{
    for (int i = 0; i < count; ++i) {
        const int index = first + i;
        if (index >= 0 && index < 10)
            out[i] = kStaticColors[index];
        else if (index >= 246 && index < 256)
            out[i] = kStaticColors[index - 236];
        else
            out[i] = PaletteEntry{};
    }
}

} // namespace host
