/*
 * Renders text as one colour of ink into a picture of colour indices. ready opens the face at one
 * pixel size and keeps it in sizes_; measuring and drawing look that size up with at, which throws
 * std::out_of_range unless ready has succeeded for it first. width and draw share one glyph cache
 * per size and add up the same advances.
 */
#include "tools/lib/media_lettering.h"

#include "host/drawing/font_face.h"

#include <algorithm>

namespace tools {

bool Lettering::ready(int px, std::string& error)
{
    if (sizes_.count(px))
        return true;
    std::unique_ptr<host::MonoFace> face = host::MonoFace::open(path_, px, error);
    if (!face)
        return false;
    // Stored only after the open succeeds, so a failed size leaves no entry that would make the
    // next call return true.
    sizes_[px].face = std::move(face);
    return true;
}

int Lettering::ascent(int px)
{
    return sizes_.at(px).face->ascent();
}

int Lettering::descent(int px)
{
    return sizes_.at(px).face->descent();
}

const host::MonoGlyph& Lettering::glyph(Size& size, uint8_t character)
{
    auto it = size.glyphs.find(character);
    if (it == size.glyphs.end()) {
        host::MonoGlyph g;
        if (!size.face->glyph(host::unicodeOfAnsi(character), g))
            size.face->glyph('?', g);
        // A character the face refuses is kept under its own code with the '?' glyph, so the
        // fallback runs once per character and size.
        it = size.glyphs.emplace(character, std::move(g)).first;
    }
    return it->second;
}

int Lettering::width(int px, const std::string& text)
{
    Size& size = sizes_.at(px);
    int w = 0;
    for (char c : text)
        w += glyph(size, uint8_t(c)).advance;
    return w;
}

void Lettering::draw(std::vector<int>& pixels, int width, int height, int px, int x, int y, const std::string& text,
                     int value, const CelRect& clip)
{
    Size& size = sizes_.at(px);
    const int baseline = y + size.face->ascent();
    const int left = std::max(clip.left, 0);
    const int top = std::max(clip.top, 0);
    // Cutting clip to the picture keeps the pixel index below in range for text that starts or
    // runs outside it.
    const int right = std::min(clip.right, width);
    const int bottom = std::min(clip.bottom, height);
    int pen = x;
    for (char c : text) {
        const host::MonoGlyph& g = glyph(size, uint8_t(c));
        for (int row = 0; row < g.rows; ++row) {
            // With y 10, ascent 9 and g.top 7, the glyph's first row lands on 10 + 9 - 7 = 12.
            const int py = baseline - g.top + row;
            if (py < top || py >= bottom)
                continue;
            for (int col = 0; col < g.width; ++col) {
                const int px2 = pen + g.left + col;
                if (px2 < left || px2 >= right || !g.ink[size_t(row) * size_t(g.width) + size_t(col)])
                    continue;
                int& pixel = pixels[size_t(py) * size_t(width) + size_t(px2)];
                if (pixel >= 0)
                    pixel = value;
            }
        }
        pen += g.advance;
    }
}

} // namespace tools
