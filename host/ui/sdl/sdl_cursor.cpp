/*
 * Supplies the pointer's picture and installs it in SDL. currentCursorPicture chooses between a
 * built-in shape, drawn from text rows, and the program's own image; SdlCursor::apply then
 * enlarges that picture and compares the result with the one last installed before making a new
 * SDL cursor. Pictures travel as CursorImage values, with ARGB pixels stored row by row and the
 * hot spot in the same pixel units, so scaling has to change both together.
 */
#include "host/ui/sdl/sdl_cursor.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>

namespace host {

namespace {

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// 'X' black, 'o' white, anything else clear.
CursorImage drawCursor(int32_t hotX, int32_t hotY, std::initializer_list<const char*> rows)
{
    CursorImage image;
    image.height = int32_t(rows.size());
    // The longest row sets the width. A shorter row is allowed: the pixels it doesn't reach keep
    // the clear value the buffer is filled with.
    for (const char* row : rows)
        image.width = std::max(image.width, int32_t(std::strlen(row)));
    image.hotX = hotX;
    image.hotY = hotY;
    image.argb.assign(size_t(image.width) * size_t(image.height), 0);
    int32_t y = 0;
    for (const char* row : rows) {
        for (int32_t x = 0; row[x]; ++x) {
            uint32_t& out = image.argb[size_t(y) * size_t(image.width) + size_t(x)];
            out = row[x] == 'X' ? kBlack : row[x] == 'o' ? kWhite : 0;
        }
        ++y;
    }
    return image;
}

// The hot spot 0, 0 is the arrow's tip, the top left pixel.
CursorImage arrow()
{
    return drawCursor(0, 0, {
        "X...........",
        "XX..........",
        "XoX.........",
        "XooX........",
        "XoooX.......",
        "XooooX......",
        "XoooooX.....",
        "XooooooX....",
        "XoooooooX...",
        "XooooooooX..",
        "XoooooooooX.",
        "XooooooXXXXX",
        "XoooXooX....",
        "XooXXooX....",
        "XoX..XooX...",
        "XX...XooX...",
        "X.....XooX..",
        "......XooX..",
        ".......XX...",
    });
}

// The hot spot is the exact centre of the 13 x 21 picture: column 6, row 10.
CursorImage hourglass()
{
    return drawCursor(6, 10, {
        "XXXXXXXXXXXXX",
        "XoooooooooooX",
        "XXXXXXXXXXXXX",
        ".XoooooooooX.",
        ".XoooooooooX.",
        ".XoXoXoXoXoX.",
        "..XoXoXoXoX..",
        "...XoXoXoX...",
        "....XoXoX....",
        ".....XoX.....",
        ".....XoX.....",
        ".....XoX.....",
        "....XoooX....",
        "...XoooooX...",
        "..XoooXoooX..",
        ".XoooXoXoooX.",
        ".XooXoXoXooX.",
        ".XoXoXoXoXoX.",
        "XXXXXXXXXXXXX",
        "XoooooooooooX",
        "XXXXXXXXXXXXX",
    });
}

// With 18 rows there is no middle one; the hot spot takes row 9, the lower of the two central
// rows, on the stem's column 4.
CursorImage textBeam()
{
    return drawCursor(4, 9, {
        ".ooo.ooo.",
        "oXXXoXXXo",
        ".oooXooo.",
        "...oXo...",
        "...oXo...",
        "...oXo...",
        "...oXo...",
        "...oXo...",
        "...oXo...",
        "...oXo...",
        "...oXo...",
        "...oXo...",
        "...oXo...",
        "...oXo...",
        "...oXo...",
        ".oooXooo.",
        "oXXXoXXXo",
        ".ooo.ooo.",
    });
}

// The black lines cross at column 9, row 9 of the 19 x 19 picture, which is also the hot spot.
CursorImage crossHair()
{
    return drawCursor(9, 9, {
        "........oXo........",
        "........oXo........",
        "........oXo........",
        "........oXo........",
        "........oXo........",
        "........oXo........",
        "........oXo........",
        "........oXo........",
        "oooooooooXooooooooo",
        "XXXXXXXXXXXXXXXXXXX",
        "oooooooooXooooooooo",
        "........oXo........",
        "........oXo........",
        "........oXo........",
        "........oXo........",
        "........oXo........",
        "........oXo........",
        "........oXo........",
        "........oXo........",
    });
}

} // namespace

const CursorImage& systemCursorImage(int id)
{
    // Built on the first call and never deleted, so the references handed out stay valid even
    // while static objects are destroyed at exit. The order in the array must match the indexes in
    // the switch below.
    static const std::array<CursorImage, 4>& images =
        *new std::array<CursorImage, 4>{arrow(), hourglass(), textBeam(), crossHair()};
    switch (id) {
    case IDC_WAIT: return images[1];
    case IDC_IBEAM: return images[2];
    case IDC_CROSS: return images[3];
    default: return images[0];
    }
}

CursorImage scaleCursorImage(const CursorImage& image, int scale)
{
    // Returning here for a scale of 1 or less also keeps zero out of the divisions below.
    if (scale <= 1 || image.argb.empty())
        return image;
    CursorImage out;
    out.width = image.width * scale;
    out.height = image.height * scale;
    out.hotX = image.hotX * scale;
    out.hotY = image.hotY * scale;
    out.argb.resize(size_t(out.width) * size_t(out.height));
    // Integer division repeats source pixels without blending: at scale 2, output columns 4 and 5
    // both read source column 2, and a hot spot of 6, 10 becomes 12, 20.
    for (int32_t y = 0; y < out.height; ++y) {
        const uint32_t* from = image.argb.data() + size_t(y / scale) * size_t(image.width);
        uint32_t* to = out.argb.data() + size_t(y) * size_t(out.width);
        for (int32_t x = 0; x < out.width; ++x)
            to[x] = from[x / scale];
    }
    return out;
}

bool sameCursorImage(const CursorImage& a, const CursorImage& b)
{
    // The hot spot counts as part of the picture because an SDL cursor has it fixed at creation;
    // the same pixels with another hot spot need a new cursor.
    return a.width == b.width && a.height == b.height && a.hotX == b.hotX && a.hotY == b.hotY && a.argb == b.argb;
}

CursorImage currentCursorPicture(bool& visible)
{
    visible = isCursorVisible();
    if (!visible)
        return CursorImage();
    const HCURSOR current = getCursor();
    const int id = systemCursorId(current);
    // A nonzero id means a system shape; zero sends the lookup to the cursor's own image.
    const CursorImage& picture = id ? systemCursorImage(id) : cursorImage(current);
    return picture.argb.empty() ? systemCursorImage(IDC_ARROW) : picture;
}

void SdlCursor::release()
{
    if (cursor_) {
        // The default cursor is set first so that the one being freed is no longer in use.
        // Clearing the pointer makes a second release do nothing, and makes a later apply build a
        // cursor even if the picture equals the one still held in shown_.
        SDL_SetCursor(SDL_GetDefaultCursor());
        SDL_FreeCursor(cursor_);
        cursor_ = nullptr;
    }
}

void SdlCursor::apply(bool visible, const CursorImage& picture, int scale)
{
    // Hiding keeps cursor_ and shown_, so showing the same picture again only has to switch the
    // pointer back on.
    if (!visible) {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    CursorImage scaled = scaleCursorImage(picture, std::max(scale, 1));
    if (!cursor_ || !sameCursorImage(scaled, shown_)) {
        // The surface borrows the pixels of scaled instead of copying them, so scaled must stay in
        // place until the surface is freed. The pitch is in bytes: a 13 pixel wide picture at
        // scale 2 has rows of 26 * 4 = 104.
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(scaled.argb.data(), scaled.width, scaled.height,
                                                                  32, scaled.width * 4, SDL_PIXELFORMAT_ARGB8888);
        SDL_Cursor* made = surface ? SDL_CreateColorCursor(surface, scaled.hotX, scaled.hotY) : nullptr;
        if (surface)
            SDL_FreeSurface(surface);
        // If SDL could not make the cursor, the previous one and its picture stay, so the next
        // apply with this picture tries again. On success the new cursor is set before the old one
        // is freed.
        if (made) {
            SDL_SetCursor(made);
            if (cursor_)
                SDL_FreeCursor(cursor_);
            cursor_ = made;
            shown_ = std::move(scaled);
        }
    }
    SDL_ShowCursor(SDL_ENABLE);
}

} // namespace host
