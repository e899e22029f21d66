#pragma once
// The dialog manager's controls: the "Button" class (push buttons, the
// default push button, check boxes, radio buttons, group boxes) and the
// "Static" class (texts, rectangles and frames), drawn in the system's grey
// three-dimensional look with the dialog's font (WM_SETFONT; the system
// font without one). Buttons take the mouse (pressed while held inside,
// pressed for good when released inside) and Space while focused; an
// automatic check box flips its mark, then tells its parent with
// WM_COMMAND (id, BN_CLICKED). Texts take "&" before a letter as its
// mnemonic and draw it underlined ("&&" is a plain "&") unless the static
// has SS_NOPREFIX; static texts wrap at spaces, a word wider than the
// control at the character that no longer fits.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/drawing/color.h"
#include "host/ui/message.h"

namespace host {

class Font;
class PixelBuffer;

// Registers "Button" and "Static" when they are not (after resetWindows,
// say).
void registerDialogControlClasses();

// The dialog's colours: the face, its light and dark edges and the text.
inline constexpr ColorRef kFaceColor = RGB(192, 192, 192);
inline constexpr ColorRef kHighlightColor = RGB(255, 255, 255);
inline constexpr ColorRef kShadowColor = RGB(128, 128, 128);
inline constexpr ColorRef kDarkShadowColor = RGB(0, 0, 0);
inline constexpr ColorRef kTextColor = RGB(0, 0, 0);

// The letter after the first single "&" of a control's text, lower-cased;
// 0 when there is none.
char mnemonicOf(std::string_view text);

// A line of laid-out text: the characters to draw and the one to underline
// (-1 for none).
struct TextLine {
    std::string text;
    int underline = -1;
};

// Lays a text out for drawing: "&" prefixes taken out when prefix is set,
// lines cut at CR, LF and CR LF, and, when wrap is set, at the last space
// that lets a line fit the width (a word too wide alone is cut where it
// stops fitting).
std::vector<TextLine> layoutText(const Font& font, std::string_view text, int32_t width, bool wrap, bool prefix);
// The widest line's width.
int32_t widestLine(const Font& font, const std::vector<TextLine>& lines);

// Draws one line with its top at y, its underlined letter included.
void drawTextLine(PixelBuffer& dst, const Font& font, int32_t x, int32_t y, const TextLine& line, ColorRef color);

} // namespace host
