// Dialog layout: MulDiv's rounding, dialog units from the template's font
// (or the system font), the client and window rectangles, the position
// relative to the owner, DS_ABSALIGN, DS_CENTER and the desktop's edges.
#include "host/ui/dialog_layout.h"

#include <gtest/gtest.h>

#include "host/drawing/font.h"
#include "host/ui/dialog_metrics.h"
#include "host/ui/dialog_template.h"
#include "host/ui/window.h"
#include "tools/lib/dialog_template_writer.h"

namespace host {

// Found by the assertions through the argument's namespace.
bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Lets a failed comparison print the four edges.
std::ostream& operator<<(std::ostream& out, const RECT& r)
{
    return out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

} // namespace host

namespace {

// Every layout below is fitted to this desktop, so the expected positions use 640 and 480.
constexpr host::RECT kDesktop{0, 0, 640, 480};
constexpr uint32_t kPopupCaption = 0x80C00000;

// Writes the description to bytes and parses them again, so the tests lay out what the real parser
// delivers. A failed parse is recorded and an empty template returned, which lets the caller go on
// without reading an empty result. ASSERT_TRUE cannot be used here, as it returns no value.
host::DialogTemplate parsed(const tools::DialogResource& d)
{
    const std::vector<uint8_t> bytes = tools::writeDialogTemplate(d);
    auto t = host::parseDialogTemplate(bytes.data(), bytes.size());
    EXPECT_TRUE(t);
    return t ? *t : host::DialogTemplate();
}

// Sizes and positions are in dialog units. Each dialog gets the same single button at (4, 8), 40
// by 16, so that a layout has one item whose rectangle can be checked.
tools::DialogResource dialog(int16_t x, int16_t y, int16_t cx, int16_t cy, uint32_t style = kPopupCaption)
{
    tools::DialogResource d;
    d.style = style;
    d.x = x;
    d.y = y;
    d.cx = cx;
    d.cy = cy;
    tools::DialogControl c;
    c.windowClass.ordinal = tools::kClassButton;
    c.x = 4;
    c.y = 8;
    c.cx = 40;
    c.cy = 16;
    d.controls.push_back(c);
    return d;
}

TEST(DialogLayout, MulDivRoundsHalvesAwayFromZero)
{
    // 5 * 3 / 2 is 7.5 and gives 8, and -7.5 gives -8; 9 * 13 / 8 is 14.625 and gives 15. A zero
    // divisor and a result beyond 32 bits both give -1. The last row shows that only the result
    // must fit: the product 0x7FFFFFFF * 3 overflows 32 bits, yet the quotient is returned.
    const struct {
        int32_t a, b, c, result;
    } rows[] = {
        {5, 3, 2, 8}, {-5, 3, 2, -8}, {5, -3, 2, -8}, {7, 6, 4, 11}, {10, 6, 4, 15},
        {9, 13, 8, 15}, {1, 1, 0, -1}, {0x7FFFFFFF, 2, 1, -1}, {0x7FFFFFFF, 3, 3, 0x7FFFFFFF},
    };
    for (const auto& row : rows)
        EXPECT_EQ(host::mulDiv(row.a, row.b, row.c), row.result) << row.a << " " << row.b << " " << row.c;
}

TEST(DialogLayout, UnitsComeFromThePinnedTableWhateverFacesAreInstalled)
{
    // Without a font: the system font's, as it measures.
    const std::unique_ptr<host::Font> system = host::createSystemFont();
    const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // Integer rounding of the average over 52 letters: an extent of 338 is 6.5 per letter, 338 /
    // 26 = 13, and (13 + 1) / 2 = 7.
    EXPECT_EQ(host::kSystemFaceMetrics.averageWidth, (system->textExtent(letters, 52) / 26 + 1) / 2);
    EXPECT_EQ(host::kSystemFaceMetrics.height, system->metrics().height);

    // A template without a font and one with a size of 0 points both take the system font's 6 by
    // 16. Face names match in any case, and an unknown face at 8 points gets the same units as MS
    // Sans Serif.
    const struct {
        const char* face;
        int16_t points;
        int32_t x, y;
    } rows[] = {
        {nullptr, 0, 6, 16},
        {"MS Sans Serif", 8, 6, 13},
        {"ms sans serif", 8, 6, 13},
        {"A Face No Machine Has", 8, 6, 13},
        {"MS Sans Serif", 10, 7, 16},
        {"Arial", 12, 9, 19},
        {"Arial", 0, 6, 16},
    };
    for (const auto& row : rows) {
        tools::DialogResource d = dialog(0, 0, 100, 50);
        // A null face leaves the font unset, so the written template carries none.
        if (row.face)
            d.font = tools::DialogFont{row.points, 400, false, 1, row.face};
        const host::DialogTemplate t = parsed(d);
        const host::DialogBaseUnits units = host::dialogBaseUnits(t);
        EXPECT_EQ(units.x, row.x) << (row.face ? row.face : "no font") << " " << row.points;
        EXPECT_EQ(units.y, row.y) << (row.face ? row.face : "no font") << " " << row.points;
        // The font the dialog sends its controls reports the same cell
        // height, which the controls take for their own fonts.
        const std::unique_ptr<host::Font> font = host::createDialogFont(t);
        ASSERT_TRUE(font);
        EXPECT_EQ(font->metrics().height, row.y);
        EXPECT_EQ(font->metrics().aveCharWidth, row.x);
        EXPECT_EQ(font->metrics().ascent + font->metrics().descent, row.y);
    }
}

TEST(DialogLayout, ATemplatesFontDrawsWithItsFaceNoWiderThanTheUnits)
{
    tools::DialogResource d = dialog(0, 0, 100, 50);
    // The description has no font yet at this point, so the dialog must draw with the system face.
    EXPECT_EQ(host::createDialogFont(parsed(d))->faceName(), host::createSystemFont()->faceName());

    // Whatever face stands in for the named one, its letters are no wider on
    // average than the units the layout takes, so texts fit their controls.
    const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    for (const char* face : {"MS Sans Serif", "Arial", "Times New Roman", "Courier New"}) {
        d.font = tools::DialogFont{8, 0, false, 1, face};
        host::LogFont named;
        // 8 * 96 / 72 is 10.67, rounded to 11. The minus sign asks for the height of the
        // characters, not of the cell.
        named.height = -11;  // 8 points at 96 dpi
        named.faceName = face;
        const std::unique_ptr<host::Font> font = host::createDialogFont(parsed(d));
        const std::unique_ptr<host::Font> same = host::createFont(named);
        ASSERT_TRUE(font && same);
        EXPECT_EQ(font->faceName(), same->faceName()) << face;
        // 6 is the horizontal unit expected for MS Sans Serif at 8 points in the test above. A
        // narrower face is allowed, a wider one would cut off texts.
        EXPECT_LE((font->textExtent(letters, 52) / 26 + 1) / 2, 6) << face;
    }
}

TEST(DialogLayout, RectanglesInPixels)
{
    const host::DialogBaseUnits units{6, 13};
    const host::DialogTemplate t = parsed(dialog(8, 16, 100, 40));
    const host::DialogLayout layout = host::layoutDialog(t, units, nullptr, kDesktop);
    // A horizontal unit is a quarter of the base width and a vertical one an eighth of the base
    // height: 100 * 6 / 4 = 150 and 40 * 13 / 8 = 65.
    EXPECT_EQ(layout.client, (host::RECT{0, 0, 150, 65}));
    // The client area's corner at (12, 26); the window adds its caption and
    // its frame around it.
    const host::RECT frame = host::adjustWindowRect(host::RECT{12, 26, 162, 91}, kPopupCaption);
    EXPECT_EQ(layout.window, frame);
    ASSERT_EQ(layout.items.size(), 1u);
    // Items are relative to the client area, not to the screen: the button's edges 4, 8, 44 and 24
    // become 6, 13, 66 and 39.
    EXPECT_EQ(layout.items[0], (host::RECT{6, 13, 66, 39}));
    EXPECT_EQ(host::mapDialogUnits(host::RECT{4, 8, 44, 24}, units), (host::RECT{6, 13, 66, 39}));
}

TEST(DialogLayout, WhereTheDialogGoes)
{
    const host::DialogBaseUnits units{4, 8};   // one pixel per unit
    const host::POINT owner{100, 50};
    // Adjusting an empty rectangle leaves just the frame: left and top are negative or zero, right
    // and bottom the widths on the far sides. Subtracting inset.left from a window's left edge
    // therefore gives its client corner.
    const host::RECT inset = host::adjustWindowRect(host::RECT{0, 0, 0, 0}, kPopupCaption);
    // The owner's corner is added, 100 + 20 = 120, unless style bit 0x1 makes the position
    // absolute. Bit 0x800 ignores the position and centres the whole window, frame included. A
    // dialog at 600 that is 100 wide is pushed back until its frame ends at 640. One larger than
    // the desktop is put with its window corner at (0, 0), which keeps the caption in view.
    const struct {
        const char* what;
        tools::DialogResource d;
        bool withOwner;
        host::POINT clientCorner;
    } rows[] = {
        {"no owner: the screen", dialog(20, 30, 100, 50), false, {20, 30}},
        {"the owner's client area", dialog(20, 30, 100, 50), true, {120, 80}},
        {"absolute", dialog(20, 30, 100, 50, kPopupCaption | 0x1), true, {20, 30}},
        {"centred", dialog(20, 30, 100, 50, kPopupCaption | 0x800), true,
         {(640 - 100 - (inset.right - inset.left)) / 2 - inset.left,
          (480 - 50 - (inset.bottom - inset.top)) / 2 - inset.top}},
        {"kept on the desktop", dialog(600, 470, 100, 50), false,
         {640 - 100 - inset.right, 480 - 50 - inset.bottom}},
        {"larger than the desktop", dialog(-50, 10, 900, 600), false, {-inset.left, -inset.top}},
    };
    for (const auto& row : rows) {
        const host::DialogLayout layout =
            host::layoutDialog(parsed(row.d), units, row.withOwner ? &owner : nullptr, kDesktop);
        EXPECT_EQ(layout.window.left - inset.left, row.clientCorner.x) << row.what;
        EXPECT_EQ(layout.window.top - inset.top, row.clientCorner.y) << row.what;
        // Moving must not change the size: even the dialog 900 wide keeps its full width.
        EXPECT_EQ(layout.window.right - layout.window.left, row.d.cx + inset.right - inset.left) << row.what;
    }
}

} // namespace
