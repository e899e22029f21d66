#pragma once
// Fonts as the system's text functions see them: a font is made from a
// logical font description (CreateFontIndirect) or is the stock system font;
// it answers its text metrics, text extents and ABC widths, and writes text
// into a pixel buffer in one colour on a transparent background (TextOut in
// transparent mode).
//
// TrueType faces come from FreeType through fontconfig. Glyphs are rendered
// without anti-aliasing, and the metrics are taken the way GDI takes them
// (ascent and descent from the font's Windows ascent and descent, external
// leading from the horizontal header's line gap), so that layouts keep the
// sizes they were made with. The system font is a fixed bitmap face of its
// own: height 16, ascent 13, descent 3, no leading.
//
// Texts are bytes in the Windows Latin-1 code page.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "host/drawing/color.h"
#include "host/drawing/pixels.h"
#include "host/drawing/region.h"

namespace host {

// Font weights.
inline constexpr int32_t FW_DONTCARE = 0;
inline constexpr int32_t FW_NORMAL = 400;
inline constexpr int32_t FW_BOLD = 700;

// What a font is asked to be.
struct LogFont {
    // Below 0: the character height (the em size) in pixels; above 0: the
    // cell height (ascent + descent); 0: a default size.
    int32_t height = 0;
    int32_t weight = FW_DONTCARE;  // FW_BOLD and up: bold
    bool italic = false;
    bool underline = false;
    // Empty: the system's default face.
    std::string faceName;
};

struct TextMetrics {
    int32_t height = 0;           // ascent + descent
    int32_t ascent = 0;
    int32_t descent = 0;
    int32_t internalLeading = 0;  // height - the em size
    int32_t externalLeading = 0;  // extra space between lines
    int32_t aveCharWidth = 0;
    int32_t maxCharWidth = 0;
};

// A character's left bearing (a), ink width (b) and right bearing (c);
// a + b + c is its advance.
struct AbcWidths {
    int32_t a = 0;
    int32_t b = 0;
    int32_t c = 0;
};

class Font {
public:
    virtual ~Font() = default;

    // The face actually used ("System" for the stock font).
    virtual const std::string& faceName() const = 0;
    virtual const TextMetrics& metrics() const = 0;
    // The advance of the text (GetTextExtentPoint32's width).
    virtual int32_t textExtent(const char* text, size_t length) const = 0;
    virtual AbcWidths charAbcWidths(uint8_t character) const = 0;
    // Writes the text with the top of its cells at y and the first cell at
    // x, in one colour; pixels between the strokes are left alone. Clipped
    // to the buffer and to the clip region when one is given. An invalid
    // colour draws nothing.
    virtual void drawText(PixelBuffer& dst, int32_t x, int32_t y, const char* text, size_t length, ColorRef color,
                          const Region* clip = nullptr) const = 0;
};

// A TrueType font for the description; the nearest installed face when the
// named one is missing (as the system's font mapper does). Null only when no
// TrueType face can be opened at all.
std::unique_ptr<Font> createFont(const LogFont& logFont);
// The stock system font.
std::unique_ptr<Font> createSystemFont();

// Whether a TrueType family of exactly this name (case counts) is installed.
// A family that fontconfig declares a metric twin of an installed one
// counts as installed ("Arial" through "Liberation Sans").
bool isTrueTypeFamilyInstalled(const std::string& family);

// Font files added for this process (AddFontResource): their families count
// as installed and are preferred over the system's faces of the same name.
// Each add counts; a remove takes one back. False when the file is not a
// TrueType font (add) or was never added (remove).
bool addFontResource(const std::string& hostPath);
bool removeFontResource(const std::string& hostPath);

} // namespace host
