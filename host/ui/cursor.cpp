/*
 * Turns cursor resources into ARGB pictures and keeps the current cursor and the show counter. One
 * CursorState holds that pair together with the list of cursors made from resources, and the list
 * decides what destroyCursor may free. setCursor, showCursor and destroyCursor tell the display
 * through changed(), and only when the current handle or the visibility really changes.
 * resetCursors clears the pair without telling it.
 */
#include "host/ui/cursor.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include <string>

#include "host/system/eventlog.h"
#include "host/system/input_state.h"
#include "host/ui/display.h"

namespace host {

struct Cursor {
    // Stays 0 for a cursor made from a resource; loadSystemCursor fills it in for the others.
    int systemId = 0;
    CursorImage image;
};

namespace {

struct CursorState {
    // Owns the cursors made from resources. System cursors never enter it, so destroyCursor passes
    // them by.
    std::vector<Cursor*> made;
    HCURSOR current = nullptr;
    int showCount = 0;
};

CursorState& state()
{
    // Never freed, so code that runs during exit can still use it.
    static CursorState& s = *new CursorState();
    return s;
}

// The arrow must stay first: loadSystemCursor falls back to index 0 for an id it does not find.
constexpr std::array<int, 4> kSystemIds = {IDC_ARROW, IDC_IBEAM, IDC_WAIT, IDC_CROSS};

// Resource fields are little-endian and may lie at odd addresses, so they are put together byte by
// byte.
uint16_t u16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t u32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

void changed()
{
    display().cursorChanged();
}

} // namespace

HCURSOR loadSystemCursor(int id)
{
    // The array is never freed or moved, so a system cursor's handle is the same address on each
    // call and can be compared.
    static std::array<Cursor, kSystemIds.size()>& system = *new std::array<Cursor, kSystemIds.size()>();
    std::size_t index = 0;
    for (std::size_t i = 0; i < kSystemIds.size(); ++i) {
        if (kSystemIds[i] == id)
            index = i;
    }
    system[index].systemId = kSystemIds[index];
    return &system[index];
}

int systemCursorId(HCURSOR cursor)
{
    return cursor ? cursor->systemId : 0;
}

HCURSOR createCursorFromResource(const uint8_t* data, size_t size)
{
    // Hot spot, then a BITMAPINFOHEADER.
    constexpr size_t kHeader = 4 + 40;
    if (!data || size < kHeader)
        return nullptr;
    const uint8_t* info = data + 4;
    const uint32_t headerSize = u32(info);
    const int32_t width = int32_t(u32(info + 4));
    const int32_t doubledHeight = int32_t(u32(info + 8));
    const uint16_t planes = u16(info + 12);
    const uint16_t bits = u16(info + 14);
    const uint32_t compression = u32(info + 16);
    const uint32_t colorsUsed = u32(info + 32);
    // The subtraction cannot wrap, since size is at least 44 here. The limits on width and height
    // keep the offsets computed below small.
    if (headerSize < 40 || headerSize > size - 4 || width <= 0 || width > 256 || doubledHeight <= 0 ||
        doubledHeight > 512 || doubledHeight % 2 != 0 || planes != 1 || compression != 0)
        return nullptr;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return nullptr;
    const int32_t height = doubledHeight / 2;
    uint64_t tableEntries = 0;
    // Zero colours used means a full table, 16 entries at 4 bits. Above 8 bits the count is
    // ignored and the pixels follow the header directly.
    if (bits <= 8)
        tableEntries = colorsUsed ? colorsUsed : (1u << bits);
    if (tableEntries > 256)
        return nullptr;
    // Rows are padded to 4 bytes: 32 pixels at 4 bits take 16 bytes in the image and 4 in the
    // mask.
    const uint64_t colorPitch = ((uint64_t(width) * bits + 31) / 32) * 4;
    const uint64_t maskPitch = ((uint64_t(width) + 31) / 32) * 4;
    const uint64_t tableOffset = 4 + uint64_t(headerSize);
    const uint64_t colorOffset = tableOffset + tableEntries * 4;
    const uint64_t maskOffset = colorOffset + colorPitch * uint64_t(height);
    // This one test covers every read below. For 32 x 32 at 4 bits with a 40-byte header the table
    // is at 44, the image at 108 and the mask at 620, so 748 bytes are needed.
    if (maskOffset + maskPitch * uint64_t(height) > size)
        return nullptr;

    auto* cursor = new Cursor();
    CursorImage& img = cursor->image;
    img.width = width;
    img.height = height;
    // A hot spot outside the picture is pulled to its last column or row.
    img.hotX = std::min<int32_t>(u16(data), width - 1);
    img.hotY = std::min<int32_t>(u16(data + 2), height - 1);
    img.argb.assign(size_t(width) * size_t(height), 0);
    for (int32_t y = 0; y < height; ++y) {
        // Rows are stored bottom-up.
        const uint8_t* colorRow = data + colorOffset + colorPitch * uint64_t(height - 1 - y);
        const uint8_t* maskRow = data + maskOffset + maskPitch * uint64_t(height - 1 - y);
        for (int32_t x = 0; x < width; ++x) {
            uint32_t rgb = 0;
            uint32_t value = 0;
            switch (bits) {
            case 1: value = (colorRow[x / 8] >> (7 - x % 8)) & 1; break;
            case 4: value = (colorRow[x / 2] >> (x % 2 ? 0 : 4)) & 0xF; break;
            case 8: value = colorRow[x]; break;
            case 24: rgb = uint32_t(colorRow[x * 3]) | uint32_t(colorRow[x * 3 + 1]) << 8 | uint32_t(colorRow[x * 3 + 2]) << 16; break;
            case 32: rgb = u32(colorRow + x * 4) & 0xFFFFFF; break;
            default: break;
            }
            if (bits <= 8) {
                // An index past a short colour table leaves the pixel black instead of reading
                // into the image bits.
                if (value < tableEntries) {
                    const uint8_t* e = data + tableOffset + uint64_t(value) * 4;
                    rgb = uint32_t(e[0]) | uint32_t(e[1]) << 8 | uint32_t(e[2]) << 16;
                }
            }
            // The leftmost pixel is the highest bit of its byte.
            const bool transparent = (maskRow[x / 8] >> (7 - x % 8)) & 1;
            uint32_t& out = img.argb[size_t(y) * size_t(width) + size_t(x)];
            if (!transparent)
                out = 0xFF000000u | rgb;
            else if (rgb != 0)
                out = 0xFF000000u;  // inverts the screen: shown black
            else
                out = 0;
        }
    }
    state().made.push_back(cursor);
    return cursor;
}

int lookupCursorIdFromDirectory(const uint8_t* data, size_t size)
{
    constexpr size_t kHeader = 6;
    constexpr size_t kEntry = 14;
    if (!data || size < kHeader || u16(data) != 0 || u16(data + 2) != 2)
        return 0;
    const uint16_t count = u16(data + 4);
    if (count == 0 || kHeader + size_t(count) * kEntry > size)
        return 0;
    int best = 0;
    int bestDistance = 0;
    for (uint16_t i = 0; i < count; ++i) {
        const uint8_t* e = data + kHeader + size_t(i) * kEntry;
        const int w = u16(e);
        // The stored height counts image and mask together, so 64 stands for a 32-pixel cursor.
        const int h = u16(e + 2) / 2;
        const int id = u16(e + 12);
        const int distance = std::abs(w - 32) + std::abs(h - 32);
        // Id 0 is passed over because 0 is the answer for "none found"; the strict comparison
        // keeps the first of equals.
        if (id != 0 && (best == 0 || distance < bestDistance)) {
            best = id;
            bestDistance = distance;
        }
    }
    return best;
}

void destroyCursor(HCURSOR cursor)
{
    auto& made = state().made;
    auto it = std::find(made.begin(), made.end(), cursor);
    if (it == made.end())
        return;
    made.erase(it);
    // The current handle is dropped before the delete, so the state never points at a freed
    // cursor.
    if (state().current == cursor) {
        state().current = nullptr;
        changed();
    }
    delete cursor;
}

const CursorImage& cursorImage(HCURSOR cursor)
{
    static const CursorImage none;
    return cursor ? cursor->image : none;
}

HCURSOR setCursor(HCURSOR cursor)
{
    const HCURSOR old = state().current;
    if (old != cursor) {
        state().current = cursor;
        changed();
    }
    return old;
}

HCURSOR getCursor()
{
    return state().current;
}

int showCursor(bool show)
{
    CursorState& s = state();
    // Only crossing between -1 and 0 matters to the display: going from 0 to -1 reports a change,
    // from -1 to -2 does not, and with no cursor set nothing does.
    const bool before = isCursorVisible();
    s.showCount += show ? 1 : -1;
    if (before != isCursorVisible())
        changed();
    return s.showCount;
}

int cursorShowCount()
{
    return state().showCount;
}

bool isCursorVisible()
{
    return state().current && state().showCount >= 0;
}

void setCursorPos(int32_t x, int32_t y)
{
    logEvent("pointer", std::to_string(x) + " " + std::to_string(y));
    setAsyncMousePosition(x, y);
    display().warpPointer(x, y);
}

// Cursors made from resources stay alive and in the list.
void resetCursors()
{
    state().current = nullptr;
    state().showCount = 0;
}

} // namespace host
