#pragma once
// One TrueType face file at one pixel size, its glyphs rendered one bit per
// pixel, for the tools that turn outlines into pictures and bitmap fonts.
// Unlike createFont, nothing is substituted: a face that cannot be opened is
// an error.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace host {

struct MonoGlyph {
    int32_t left = 0;     // from the pen to the image's first column
    int32_t top = 0;      // from the baseline up to the image's first row
    int32_t width = 0;
    int32_t rows = 0;
    int32_t advance = 0;  // whole pixels
    // width x rows bytes from the top-left, 1 for ink; empty for a blank.
    std::vector<uint8_t> ink;
};

class MonoFace {
public:
    ~MonoFace();
    MonoFace(const MonoFace&) = delete;
    MonoFace& operator=(const MonoFace&) = delete;

    // The face of the file at an em size of pixelSize pixels. Null, with the
    // reason in error, when FreeType cannot open it or it has no outlines.
    static std::unique_ptr<MonoFace> open(const std::string& path, int32_t pixelSize, std::string& error);

    // The face's ascender and descender at this size, in pixels (both >= 0).
    int32_t ascent() const;
    int32_t descent() const;
    // The glyph of a Unicode character; false when the face has none.
    bool glyph(uint32_t unicode, MonoGlyph& out) const;

private:
    struct Impl;
    explicit MonoFace(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// The file of the installed face whose PostScript name or family name is
// exactly this one, its regular style first. Nothing when none is installed.
std::optional<std::string> fontFileOf(const std::string& face);

// The version of the FreeType library in use ("2.12.1").
std::string freeTypeVersion();

} // namespace host
