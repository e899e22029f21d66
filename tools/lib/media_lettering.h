#pragma once
// Text drawn into generated pictures: one face file, opened at each pixel
// size asked for, its glyphs rendered once (monochrome, through host/'s
// FreeType face) and kept.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/drawing/mono_face.h"

namespace tools {

// A rectangle of a picture; right and bottom exclusive.
struct CelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

class Lettering {
public:
    explicit Lettering(std::string fontPath) : path_(std::move(fontPath)) {}

    const std::string& fontPath() const { return path_; }
    // False, with the reason in error, when the face cannot be opened at px.
    bool ready(int px, std::string& error);
    // Only for sizes that are ready.
    int ascent(int px);
    int descent(int px);
    int width(int px, const std::string& text);
    // Writes the text's ink as value into pixels (a width x height picture,
    // row by row), the top of its line at y and its pen starting at x, only
    // inside clip and only over pixels that are not transparent (-1).
    void draw(std::vector<int>& pixels, int width, int height, int px, int x, int y, const std::string& text,
              int value, const CelRect& clip);

private:
    struct Size {
        std::unique_ptr<host::MonoFace> face;
        std::map<uint8_t, host::MonoGlyph> glyphs;
    };
    const host::MonoGlyph& glyph(Size& size, uint8_t character);

    std::string path_;
    std::map<int, Size> sizes_;
};

} // namespace tools
