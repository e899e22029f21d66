#pragma once
// The numbers that decide where a window's frame and a dialog's controls
// fall, in one table, so that a dialog lays out alike on every machine
// whatever faces it has installed: the non-client sizes of every window,
// and for a template's font the cell height and average character width
// that its dialog units come from. Text is still drawn with the nearest
// installed face; only the layout reads these numbers.
#include <cstdint>
#include <memory>

namespace host {

class Font;

inline constexpr int32_t kCaptionHeight = 18;
inline constexpr int32_t kSizingFrame = 4;  // WS_THICKFRAME
inline constexpr int32_t kDialogFrame = 3;  // WS_DLGFRAME without a sizing frame
inline constexpr int32_t kThinBorder = 1;   // WS_BORDER alone

struct DialogFaceMetrics {
    // The average width of the 52 letters A-Z and a-z, rounded: the
    // horizontal base unit.
    int32_t averageWidth = 0;
    // The cell height (ascent + descent): the vertical base unit.
    int32_t height = 0;
};

// The stock system font's, for a template without a font of its own.
inline constexpr DialogFaceMetrics kSystemFaceMetrics{6, 16};

// A template's font of a point size on a 96-dpi screen, whatever its face,
// weight and slant; the system font's for sizes below 1.
DialogFaceMetrics dialogFaceMetrics(int32_t pointSize);

// The font reports the pinned cell height and average width as its
// metrics; everything else, drawing included, is the font's own.
std::unique_ptr<Font> pinFontMetrics(std::unique_ptr<Font> font, DialogFaceMetrics pinned);

} // namespace host
