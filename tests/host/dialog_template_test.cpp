// DIALOG templates read back from the writer: plain and extended, with and
// without a font, every field; truncated or damaged templates give nothing.
#include "host/ui/dialog_template.h"

#include <gtest/gtest.h>

#include <vector>

#include "tools/lib/dialog_template_writer.h"

namespace {

// Writes dialogs to template bytes and parses them again, so writer and reader must agree on the
// layout. The sample's two flags choose the plain or extended form, with or without a font, and
// its values differ enough for a field read from the wrong place to show. The round trip compares
// field by field; the truncation and damage tests cut or alter such bytes and expect an empty
// result.
tools::DialogResource sample(bool extended, bool font)
{
    tools::DialogResource d;
    d.extended = extended;
    // The plain layout has no room for a help id, so the sample leaves it 0 there and the round
    // trip can compare it in both forms.
    d.helpId = extended ? 99 : 0;
    d.style = 0x80C80880;
    d.exStyle = 0x101;
    d.x = -7;
    d.y = 8;
    d.cx = 210;
    d.cy = 95;
    d.menu.ordinal = 12;
    d.windowClass.text = "Cls";
    d.title = "Caf\xC3\xA9 \xE2\x82\xAC \xE4\xB8\xAD";  // é, the euro sign, a character code page 1252 lacks
    if (font)
        d.font = tools::DialogFont{9, uint16_t(extended ? 700 : 0), extended, uint8_t(extended ? 2 : 1), "Arial"};
    tools::DialogControl a;
    a.style = 0x50010001;
    a.exStyle = 0x4;
    a.helpId = extended ? 5 : 0;
    a.x = 1;
    a.y = 2;
    a.cx = 50;
    a.cy = 14;
    // 70000 needs more than 16 bits, which an extended item's id has and a plain one's has not.
    a.id = extended ? 70000 : 1001;
    a.windowClass.ordinal = tools::kClassButton;
    a.title.text = "&Retry";
    tools::DialogControl b;
    b.style = 0x5000000E;
    b.id = 0xFFFF;
    b.windowClass.text = "Static";
    b.title.ordinal = 4321;
    b.creationData = {9, 8, 7};
    d.controls = {a, b};
    return d;
}

TEST(DialogTemplate, ReadsWhatTheWriterWrote)
{
    for (bool extended : {false, true}) {
        for (bool font : {false, true}) {
            SCOPED_TRACE(std::string(extended ? "extended" : "plain") + (font ? " with a font" : " without a font"));
            const std::vector<uint8_t> bytes = tools::writeDialogTemplate(sample(extended, font));
            const auto t = host::parseDialogTemplate(bytes.data(), bytes.size());
            ASSERT_TRUE(t);
            EXPECT_EQ(t->extended, extended);
            EXPECT_EQ(t->helpId, extended ? 99u : 0u);
            // The sample's style lacks the font bit 0x40; the writer sets it when there is a font,
            // so 0x80C80880 comes back as 0x80C808C0.
            EXPECT_EQ(t->style, font ? 0x80C808C0u : 0x80C80880u);
            EXPECT_EQ(t->exStyle, 0x101u);
            EXPECT_EQ(t->x, -7);
            EXPECT_EQ(t->y, 8);
            EXPECT_EQ(t->cx, 210);
            EXPECT_EQ(t->cy, 95);
            EXPECT_TRUE(t->menu.present);
            EXPECT_EQ(t->menu.ordinal, 12);
            EXPECT_EQ(t->windowClass.text, "Cls");
            // The text comes back in code page 1252, one byte a character: E9 for é, 80 for the
            // euro sign and a question mark for the third, which has no byte there.
            EXPECT_EQ(t->title, "Caf\xE9 \x80 ?");
            EXPECT_EQ(t->hasFont, font);
            if (font) {
                EXPECT_EQ(t->pointSize, 9);
                EXPECT_EQ(t->faceName, "Arial");
                EXPECT_EQ(t->weight, extended ? 700 : 0);
                EXPECT_EQ(t->italic, extended);
                // A plain template stores the font's size and face alone, so the charset 1 given
                // by the sample is lost and reads as 0.
                EXPECT_EQ(t->charset, extended ? 2 : 0);
            }
            ASSERT_EQ(t->items.size(), 2u);
            const host::DialogItemTemplate& a = t->items[0];
            EXPECT_EQ(a.style, 0x50010001u);
            EXPECT_EQ(a.exStyle, 0x4u);
            EXPECT_EQ(a.helpId, extended ? 5u : 0u);
            EXPECT_EQ(a.cx, 50);
            EXPECT_EQ(a.id, extended ? 70000u : 1001u);
            EXPECT_EQ(a.windowClass.ordinal, host::kButtonAtom);
            EXPECT_EQ(a.title.text, "&Retry");
            EXPECT_TRUE(a.creationData.empty());
            const host::DialogItemTemplate& b = t->items[1];
            EXPECT_EQ(b.id, 0xFFFFu);
            EXPECT_FALSE(b.windowClass.ordinal);
            EXPECT_EQ(b.windowClass.text, "Static");
            EXPECT_EQ(b.title.ordinal, 4321);
            EXPECT_EQ(b.creationData, (std::vector<uint8_t>{9, 8, 7}));
        }
    }
}

TEST(DialogTemplate, AbsentNamesAndNoControls)
{
    tools::DialogResource d;
    const std::vector<uint8_t> bytes = tools::writeDialogTemplate(d);
    const auto t = host::parseDialogTemplate(bytes.data(), bytes.size());
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->menu.present);
    EXPECT_FALSE(t->windowClass.present);
    EXPECT_EQ(t->title, "");
    EXPECT_TRUE(t->items.empty());
}

TEST(DialogTemplate, EveryTruncationGivesNothing)
{
    for (bool extended : {false, true}) {
        for (bool font : {false, true}) {
            const std::vector<uint8_t> bytes = tools::writeDialogTemplate(sample(extended, font));
            for (size_t size = 0; size < bytes.size(); ++size) {
                // A copy of exactly that size, so that reading past it shows.
                const std::vector<uint8_t> part(bytes.begin(), bytes.begin() + std::ptrdiff_t(size));
                EXPECT_FALSE(host::parseDialogTemplate(part.data(), part.size())) << size;
            }
        }
    }
}

TEST(DialogTemplate, DamagedTemplates)
{
    std::vector<uint8_t> bytes = tools::writeDialogTemplate(sample(true, true));
    bytes[0] = 2;   // an extended template's version must be 1
    EXPECT_FALSE(host::parseDialogTemplate(bytes.data(), bytes.size()));
    EXPECT_FALSE(host::parseDialogTemplate(nullptr, 10));

    // A control count the bytes cannot hold.
    std::vector<uint8_t> plain = tools::writeDialogTemplate(sample(false, false));
    // The plain header holds two 32-bit styles, then the 16-bit control count at offset 8. Both
    // bytes set to FF claim 65535 controls where two follow.
    plain[8] = 0xFF;
    plain[9] = 0xFF;
    EXPECT_FALSE(host::parseDialogTemplate(plain.data(), plain.size()));

    // A title that never ends.
    tools::DialogResource d;
    std::vector<uint8_t> open = tools::writeDialogTemplate(d);
    // With no font and no controls the title comes last, so the two bytes cut off are its
    // terminating zero. The letters a and b then run to the end of the data without one.
    open.resize(open.size() - 2);
    open.insert(open.end(), {'a', 0, 'b', 0});
    EXPECT_FALSE(host::parseDialogTemplate(open.data(), open.size()));
}

} // namespace
