// Readable dialog descriptions: the statements and their defaults, the
// control kinds, texts with quotes and escapes, and the errors with their
// line numbers.
#include "tools/lib/dialog_description.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using tools::DialogResource;

// WS_CHILD | WS_VISIBLE, which each control here has without its description naming them.
constexpr uint32_t kChildVisible = 0x50000000;

TEST(DialogDescription, ReadsADialogAndItsControls)
{
    // In a raw string the doubled quotes and the \n reach the parser as typed, so it is the parser
    // that turns them into one quote and a line feed. The lower-case pushbutton checks that
    // keywords ignore case.
    const char* text = R"(# The CD dialog
DIALOG 5, 6, 240, 84
CAPTION "Quillmoor"
FONT 8, "MS Sans Serif"

LTEXT "Say ""hi""\nthere", -1, 10, 10, 220, 8
DEFPUSHBUTTON "&Retry", 1001, 60, 63, 50, 14
pushbutton "E&xit", 1002, 130, 63, 50, 14, WS_DISABLED | 0x4000
AUTOCHECKBOX "Keep", 1601, 10, 40, 100, 10
CONTROL 4321, 7, STATIC, SS_BITMAP, 1, 2, 3, 4, WS_EX_CLIENTEDGE
CONTROL "x", 8, "MyClass", 0x12, 1, 2, 3, 4
CONTROL "y", 9, 0x85, WS_TABSTOP, 1, 2, 3, 4
)";
    DialogResource d;
    std::string error;
    ASSERT_TRUE(tools::parseDialogDescription(text, d, error)) << error;
    EXPECT_FALSE(d.extended);
    EXPECT_EQ(d.x, 5);
    EXPECT_EQ(d.cy, 84);
    // The FONT statement does not put DS_SETFONT (0x40) into the style here; the template writer
    // adds that bit when it finds a font.
    EXPECT_EQ(d.style, 0x80C80080u);  // the default: modal frame, popup, caption, system menu
    EXPECT_EQ(d.title, "Quillmoor");
    ASSERT_TRUE(d.font);
    EXPECT_EQ(d.font->pointSize, 8);
    EXPECT_EQ(d.font->face, "MS Sans Serif");
    // An ASSERT, because the loop below indexes the controls by row and must not run past them.
    ASSERT_EQ(d.controls.size(), 7u);

    // The rows follow the order of the description. A style is the child and visible bits, the
    // statement's own defaults and the written styles combined: for the disabled button 0x50000000
    // | 0x10000 | 0x08000000 | 0x4000 = 0x58014000. CONTROL brings no tab stop of its own, so "y"
    // has one just because WS_TABSTOP is written.
    const struct {
        uint32_t style;
        uint32_t exStyle;
        // The id -1 is kept as 32 bits, which makes it 0xFFFFFFFF.
        uint32_t id;
        // Set for the predefined classes, such as 0x80 for a button and 0x82 for a static; a class
        // given by name leaves it empty and fills className instead.
        std::optional<uint16_t> classAtom;
        std::string className;
        std::string title;
        // A number in place of the quoted title names a resource, so the title text stays empty.
        std::optional<uint16_t> titleOrdinal;
    } rows[] = {
        {kChildVisible | 0x20000 | 0x0, 0, 0xFFFFFFFF, 0x82, "", "Say \"hi\"\nthere", {}},
        {kChildVisible | 0x10000 | 0x1, 0, 1001, 0x80, "", "&Retry", {}},
        {kChildVisible | 0x10000 | 0x08000000 | 0x4000, 0, 1002, 0x80, "", "E&xit", {}},
        {kChildVisible | 0x10000 | 0x3, 0, 1601, 0x80, "", "Keep", {}},
        {kChildVisible | 0xE, 0x200, 7, 0x82, "", "", 4321},
        {kChildVisible | 0x12, 0, 8, {}, "MyClass", "x", {}},
        {kChildVisible | 0x10000, 0, 9, 0x85, "", "y", {}},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        const tools::DialogControl& c = d.controls[i];
        EXPECT_EQ(c.style, rows[i].style) << i;
        EXPECT_EQ(c.exStyle, rows[i].exStyle) << i;
        EXPECT_EQ(c.id, rows[i].id) << i;
        EXPECT_EQ(c.windowClass.ordinal, rows[i].classAtom) << i;
        EXPECT_EQ(c.windowClass.text, rows[i].className) << i;
        EXPECT_EQ(c.title.text, rows[i].title) << i;
        EXPECT_EQ(c.title.ordinal, rows[i].titleOrdinal) << i;
    }
    EXPECT_EQ(d.controls[1].x, 60);
    EXPECT_EQ(d.controls[1].cy, 14);
}

TEST(DialogDescription, ExtendedHeaderStatements)
{
    // After DIALOGEX, FONT takes weight, italic and charset as well. The plain DIALOG refuses such
    // extra arguments, as one row of the error test shows.
    const char* text = "dialogex 0,0,10,10\n"
                       "STYLE WS_POPUP | DS_CENTER\n"
                       "EXSTYLE WS_EX_TOPMOST\n"
                       "FONT 9, \"Arial\", 700, 1, 0\n"
                       "CLASS \"Mine\"\n"
                       "MENU 12\n";
    DialogResource d;
    std::string error;
    ASSERT_TRUE(tools::parseDialogDescription(text, d, error)) << error;
    EXPECT_TRUE(d.extended);
    // STYLE replaces the default style instead of adding to it: WS_POPUP 0x80000000 | DS_CENTER
    // 0x800, with no caption or system menu bits left.
    EXPECT_EQ(d.style, 0x80000800u);
    EXPECT_EQ(d.exStyle, 0x8u);
    ASSERT_TRUE(d.font);
    EXPECT_EQ(d.font->weight, 700);
    EXPECT_TRUE(d.font->italic);
    EXPECT_EQ(d.font->charset, 0);
    // A quoted name goes to the text and a bare number, as for MENU, to the ordinal.
    EXPECT_EQ(d.windowClass.text, "Mine");
    EXPECT_EQ(d.menu.ordinal, 12);
}

TEST(DialogDescription, ErrorsNameTheLine)
{
    const struct {
        const char* text;
        const char* error;
    } rows[] = {
        {"", "no DIALOG or DIALOGEX statement"},
        {"CAPTION \"x\"", "line 1: CAPTION: the description must start with DIALOG or DIALOGEX"},
        {"DIALOG 0, 0, 10", "line 1: DIALOG: expected x, y, cx, cy"},
        {"DIALOG 0, 0, 10, 70000", "line 1: DIALOG: argument 4: expected a number from -32768 to 32767"},
        {"DIALOG 0,0,1,1\nDIALOG 0,0,1,1", "line 2: DIALOG: a second dialog"},
        {"DIALOG 0,0,1,1\n\n# c\nBUTTON \"a\", 1, 1, 1, 1, 1", "line 4: BUTTON: unknown statement"},
        {"DIALOG 0,0,1,1\nSTYLE WS_POPUP | WS_NOPE", "line 2: STYLE: unknown style WS_NOPE"},
        {"DIALOG 0,0,1,1\nSTYLE WS_POPUP |", "line 2: STYLE: argument 1: expected a style after |"},
        {"DIALOG 0,0,1,1\nCAPTION \"open", "line 2: CAPTION: text without its closing quote"},
        {"DIALOG 0,0,1,1\nCAPTION \"a\\q\"", "line 2: CAPTION: unknown escape \\q"},
        {"DIALOG 0,0,1,1\nFONT 8, \"A\", 400", "line 2: FONT: expected points, \"face\""},
        {"DIALOG 0,0,1,1\nLTEXT \"a\", 1, 2, 3", "line 2: LTEXT: expected \"text\", id, x, y, cx, cy[, styles[, exstyles]]"},
        {"DIALOG 0,0,1,1\nLTEXT a, 1, 2, 3, 4, 5", "line 2: LTEXT: argument 1: expected a text in quotes"},
        {"DIALOG 0,0,1,1\nCONTROL \"a\", 1, WIDGET, 0, 1, 2, 3, 4", "line 2: CONTROL: unknown control class WIDGET"},
    };
    for (const auto& row : rows) {
        // A fresh dialog and error for each row, so nothing left by one failure can satisfy the
        // next.
        DialogResource d;
        std::string error;
        EXPECT_FALSE(tools::parseDialogDescription(row.text, d, error)) << row.text;
        // The whole message is compared, so a change of wording in the parser has to be made here
        // too.
        EXPECT_EQ(error, row.error) << row.text;
    }
}

} // namespace
