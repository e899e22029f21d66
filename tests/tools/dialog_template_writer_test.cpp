// The DIALOG template writer: the plain and extended layouts byte by byte,
// the font fields and DS_SETFONT, controls on 4-byte boundaries with atoms,
// names, ordinal titles and creation data, and UTF-8 to UTF-16.
#include "tools/lib/dialog_template_writer.h"

#include "tests/host/le_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using tools::DialogControl;
using tools::DialogFont;
using tools::DialogResource;

using lebytes::get16;
using lebytes::get32;

// The UTF-16 text at an offset, as ASCII, and the offset after its zero.
std::string text(const Bytes& b, size_t& at)
{
    std::string out;
    for (uint16_t unit = get16(b, at); unit != 0; unit = get16(b, at)) {
        out += char(unit);
        at += 2;
    }
    at += 2;
    return out;
}

DialogControl button(uint32_t id, const char* title)
{
    DialogControl c;
    c.style = 0x50010000;
    c.x = 10;
    c.y = 20;
    c.cx = 50;
    c.cy = 14;
    c.id = id;
    c.windowClass.ordinal = tools::kClassButton;
    c.title.text = title;
    return c;
}

TEST(DialogTemplateWriter, PlainTemplateWithoutAFont)
{
    DialogResource d;
    d.style = 0x80C80880 | tools::kDialogSetFont;  // cleared: no font given
    d.exStyle = 0x11;
    d.x = -3;
    d.y = 4;
    d.cx = 200;
    d.cy = 90;
    d.title = "Ab";
    d.controls.push_back(button(0x12345, "&OK"));
    const Bytes b = tools::writeDialogTemplate(d);

    EXPECT_EQ(get32(b, 0), 0x80C80880u);
    EXPECT_EQ(get32(b, 4), 0x11u);
    EXPECT_EQ(get16(b, 8), 1);
    EXPECT_EQ(int16_t(get16(b, 10)), -3);
    EXPECT_EQ(get16(b, 12), 4);
    EXPECT_EQ(get16(b, 14), 200);
    EXPECT_EQ(get16(b, 16), 90);
    EXPECT_EQ(get16(b, 18), 0);  // no menu
    EXPECT_EQ(get16(b, 20), 0);  // the standard class
    size_t at = 22;
    EXPECT_EQ(text(b, at), "Ab");
    EXPECT_EQ(at, 28u);
    // The control starts on the next 4-byte boundary.
    at = 28;
    EXPECT_EQ(get32(b, at), 0x50010000u);
    EXPECT_EQ(get32(b, at + 4), 0u);
    EXPECT_EQ(get16(b, at + 8), 10);
    EXPECT_EQ(get16(b, at + 14), 14);
    EXPECT_EQ(get16(b, at + 16), 0x2345);  // 16 bits of the id
    EXPECT_EQ(get16(b, at + 18), 0xFFFF);
    EXPECT_EQ(get16(b, at + 20), 0x80);
    at += 22;
    EXPECT_EQ(text(b, at), "&OK");
    EXPECT_EQ(get16(b, at), 0);  // no creation data
    EXPECT_EQ(b.size(), at + 2);
}

TEST(DialogTemplateWriter, ExtendedTemplateWithAFont)
{
    DialogResource d;
    d.extended = true;
    d.helpId = 77;
    d.exStyle = 0x8;
    d.style = 0x80C80080;
    d.cx = 100;
    d.cy = 50;
    d.menu.ordinal = 300;
    d.windowClass.text = "Own";
    d.title = "T";
    d.font = DialogFont{9, 700, true, 2, "Face"};
    DialogControl c = button(0x12345, "x");
    c.helpId = 5;
    c.exStyle = 0x200;
    c.windowClass = {};
    c.windowClass.text = "Custom";
    c.title = {};
    c.title.ordinal = 4321;
    c.creationData = {1, 2, 3};
    d.controls.push_back(c);
    const Bytes b = tools::writeDialogTemplate(d);

    EXPECT_EQ(get16(b, 0), 1);
    EXPECT_EQ(get16(b, 2), 0xFFFF);
    EXPECT_EQ(get32(b, 4), 77u);
    EXPECT_EQ(get32(b, 8), 0x8u);
    EXPECT_EQ(get32(b, 12), 0x80C800C0u);  // DS_SETFONT added
    EXPECT_EQ(get16(b, 16), 1);
    EXPECT_EQ(get16(b, 22), 100);
    EXPECT_EQ(get16(b, 26), 0xFFFF);
    EXPECT_EQ(get16(b, 28), 300);
    size_t at = 30;
    EXPECT_EQ(text(b, at), "Own");
    EXPECT_EQ(text(b, at), "T");
    EXPECT_EQ(get16(b, at), 9);
    EXPECT_EQ(get16(b, at + 2), 700);
    EXPECT_EQ(b.at(at + 4), 1);
    EXPECT_EQ(b.at(at + 5), 2);
    at += 6;
    EXPECT_EQ(text(b, at), "Face");
    at = (at + 3) & ~size_t(3);
    EXPECT_EQ(get32(b, at), 5u);
    EXPECT_EQ(get32(b, at + 4), 0x200u);
    EXPECT_EQ(get32(b, at + 8), 0x50010000u);
    EXPECT_EQ(get32(b, at + 20), 0x12345u);  // the whole id
    at += 24;
    EXPECT_EQ(text(b, at), "Custom");
    EXPECT_EQ(get16(b, at), 0xFFFF);
    EXPECT_EQ(get16(b, at + 2), 4321);
    EXPECT_EQ(get16(b, at + 4), 3);
    EXPECT_EQ(Bytes(b.begin() + std::ptrdiff_t(at + 6), b.end()), (Bytes{1, 2, 3}));
}

TEST(DialogTemplateWriter, EveryControlStartsOnAFourByteBoundary)
{
    DialogResource d;
    for (const char* title : {"a", "ab", "abc", "abcd"})
        d.controls.push_back(button(1, title));
    const Bytes b = tools::writeDialogTemplate(d);
    // Walk the plain layout: header 18 bytes, menu, class, empty title.
    size_t at = 24;
    for (const char* title : {"a", "ab", "abc", "abcd"}) {
        ASSERT_EQ(at % 4, 0u);
        EXPECT_EQ(get32(b, at), 0x50010000u);
        size_t t = at + 22;
        EXPECT_EQ(text(b, t), title);
        at = (t + 2 + 3) & ~size_t(3);
    }
}

TEST(DialogTemplateWriter, Utf16FromUtf8)
{
    const struct {
        std::string in;
        std::u16string out;
    } rows[] = {
        {"plain", u"plain"},
        {"caf\xC3\xA9", u"caf\u00E9"},
        {"\xE2\x82\xAC", u"\u20AC"},
        {"\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
        {"a\xE9z", u"a\u00E9z"},   // a lone Latin-1 byte stands for itself
        {"\xE2\x82", u"\u00E2\u0082"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(tools::utf16FromUtf8(row.in), row.out) << row.in;
}

} // namespace
