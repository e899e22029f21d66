// The text trinket as program code uses it: its text and quotes, the
// anchored and boxed layouts, the drawn lines and their breaking, colours on
// 8 and 32 bits, fonts and their hooks, the cursor and the destroy link.
#include "rtext.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "omcanvs.h"
#include "omcursor.h"
#include "omfont.h"
#include "omtworld.h"
#include "rtexttest.h"
#include "trinkettest.h"

namespace {

using rtexttest::blockFont;
using rtexttest::inkBands;
using trinkettest::Stage;

// A palette index that an untouched canvas is not expected to hold, so that inkBands finds the
// text and nothing else.
constexpr int16_t kInk = 5;

// Hooks record what they were asked and hand out the fonts and cursors the
// test gives them.
struct HookLog {
    std::vector<std::string> calls;
    // Borrowed, like the cursor: the test that sets it must keep the font alive while texts use
    // it.
    OMFont* font = nullptr;
    OMCursor* cursor = nullptr;
};
HookLog hooks;

OMFont* numberedFont(int16_t number)
{
    hooks.calls.push_back("number " + std::to_string(number));
    return hooks.font;
}
OMFont* namedFont(const char* name, int32_t style, int32_t size)
{
    hooks.calls.push_back(std::string("name ") + name + " " + std::to_string(style) + " " + std::to_string(size));
    return hooks.font;
}
// Says "hooked" for the font the hooks currently hand out and "other" for the rest. With no font
// set in hooks, each real font is "other".
void releasedFont(OMFont* font)
{
    hooks.calls.push_back(std::string("release ") + (font == hooks.font ? "hooked" : "other"));
}
OMCursor* hookedCursor(int16_t number)
{
    hooks.calls.push_back("cursor " + std::to_string(number));
    return hooks.cursor;
}

// Installs the hooks for one test and takes them out again.
class HookScope {
public:
    HookScope(bool numbers, bool names, bool release, bool cursors)
    {
        // Clears the log and both pointers, so a test sets hooks.font or hooks.cursor after
        // creating the scope, not before.
        hooks = {};
        RText::setNFNTURL(numbers ? numberedFont : nullptr);
        RText::setFontHook(names ? namedFont : nullptr);
        RText::setFontReleaseHook(release ? releasedFont : nullptr);
        RText::setCursorHook(cursors ? hookedCursor : nullptr);
    }
    // Takes out the hooks but leaves the log, which can therefore be read after the scope has
    // ended. A text declared after the scope is destroyed first, while its release hook is still
    // in place.
    ~HookScope()
    {
        RText::setNFNTURL(nullptr);
        RText::setFontHook(nullptr);
        RText::setFontReleaseHook(nullptr);
        RText::setCursorHook(nullptr);
    }
};

TEST(RTextTest, OnePairOfSurroundingQuotesIsLeftOut)
{
    Stage stage;
    auto font = blockFont();
    struct Case {
        const char* given;
        const char* kept;
    };
    // A pair needs two quotes, so a lone one stays, as does one at just one end. Three quotes lose
    // the outer two and keep the middle one, and doubled quotes lose one layer.
    const Case cases[] = {
        {"\"HELLO THERE\"", "HELLO THERE"}, {"\"\"", ""},       {"\"OPEN", "\"OPEN"}, {"CLOSE\"", "CLOSE\""},
        {"\"", "\""},                       {"\"\"\"", "\""}, {"\"\"A\"\"", "\"A\""}, {"PLAIN", "PLAIN"},
    };
    RText text("FIRST", OMPoint(0, 0), font.get(), kInk, 0, nullptr);
    for (const Case& c : cases) {
        text.setText(c.given);
        EXPECT_STREQ(text.getText(), c.kept) << c.given;
    }
    // The text is still PLAIN from the last case of the loop.
    text.setText(nullptr);
    EXPECT_STREQ(text.getText(), "PLAIN") << "null changes nothing";
    RText made("\"AB\"", OMRect(0, 0, 50, 50), font.get(), kInk, 0, nullptr);
    EXPECT_STREQ(made.getText(), "AB") << "the constructors too";
}

TEST(RTextTest, AnAnchoredTextsBoundsFollowItsTextPointAndCenter)
{
    Stage stage;
    auto font = blockFont();
    RText text("ABCDEFGHIJ", OMPoint(320, 240), font.get(), kInk, 1, nullptr);
    EXPECT_EQ(text.isAnchored(), 1);
    // Ten characters of 10 make 100 by 20. Centred, the point 320,240 is the middle and the corner
    // is 320 - 50, 240 - 10; after setCenter(0) the same point is the top left corner.
    EXPECT_EQ(text.getBounds(), OMRect(270, 230, 370, 250));
    text.setCenter(0);
    EXPECT_EQ(text.getBounds(), OMRect(320, 240, 420, 260));
    text.setText("ABC");
    EXPECT_EQ(text.getBounds(), OMRect(320, 240, 350, 260));
    text.setCenter(1);
    EXPECT_EQ(text.getBounds(), OMRect(305, 230, 335, 250)) << "half of 30 either side";
    // The text has to be on the stage once before it moves, or there would be no old area to
    // restore.
    stage.run(1);
    text.setPoint(OMPoint(100, 50));
    EXPECT_EQ(text.getBounds(), OMRect(85, 40, 115, 60));
    // The region holds just the old place. The new one is covered by the dirty state, which has
    // the text drawn in the next pass.
    EXPECT_EQ(stage.world().getRestoreRegion().boundingBox(), OMRect(305, 230, 335, 250)) << "the old area";
    EXPECT_EQ(text.drawState(), OMTrinket::kDirty);
}

TEST(RTextTest, ABoxedTextKeepsItsBoundsWhateverItsCenterOrText)
{
    Stage stage;
    auto font = blockFont();
    RText text("AB", OMRect(100, 100, 300, 150), font.get(), kInk, 0, nullptr);
    EXPECT_EQ(text.isAnchored(), 0);
    // The flag given to the constructor was 0, yet center is 1: for a boxed text that argument is
    // the wrap flag, and center starts at 1.
    EXPECT_EQ(text.getCenter(), 1);
    for (int32_t center : {0, 1}) {
        text.setCenter(center);
        text.setText("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
        text.setPoint(OMPoint(5, 5));
        EXPECT_EQ(text.getBounds(), OMRect(100, 100, 300, 150)) << center;
    }
}

TEST(RTextTest, DrawsEachLayoutWhereItsArithmeticPutsIt)
{
    Stage stage;
    auto font = blockFont();
    struct Case {
        const char* name;
        const char* text;
        bool anchored;
        OMRect box;  // anchored: the point in left and top
        // The centre flag for an anchored text, the wrap flag for a boxed one. Without wrapping, a
        // boxed line starts at the left edge; with it, each line is centred across.
        int32_t flag;
        // One rectangle for each line. Ink runs from 14 above the baseline to 6 below it, so
        // baseline 129 gives 115 to 135. A single wrapped line has its baseline at the box's
        // middle: 120 in the last case, hence 106 to 126, where the unwrapped formula would give
        // 124.
        std::vector<OMRect> ink;
    };
    const Case cases[] = {
        // Ink from the pen's left edge less the left offset: 'x' is drawn 2
        // to the right of its pen, so its ink starts at the bounds.
        {"anchored, left offset", "xA", true, OMRect(100, 100, 0, 0), 0, {OMRect(100, 100, 118, 120)}},
        {"anchored, centred", "ABCDEFGHIJ", true, OMRect(320, 240, 0, 0), 1, {OMRect(270, 230, 370, 250)}},
        // Baseline 100 + (50 + 14 - 6) div 2 = 129.
        {"one line in a box", "AB", false, OMRect(100, 100, 300, 150), 0, {OMRect(100, 115, 120, 135)}},
        // Baseline 100 + (10 + 14 - 6) div 2 = 109.
        {"not clipped to the box", "ABCDEF", false, OMRect(100, 100, 130, 110), 0, {OMRect(100, 95, 160, 115)}},
        // h = 22; two lines: baselines 150 - 11 and 150 + 11; centred
        // across: 100 + (100 - 90) div 2 and 100 + (100 - 40) div 2.
        {"two wrapped lines", "AAAA BBBB CCCC", false, OMRect(100, 100, 200, 200), 1,
         {OMRect(105, 125, 195, 145), OMRect(130, 147, 170, 167)}},
        // Three lines: the middle baseline at the box's middle, 150.
        {"three wrapped lines", "AAAA BBBB CCCC", false, OMRect(100, 100, 160, 200), 1,
         {OMRect(110, 114, 150, 134), OMRect(110, 136, 150, 156), OMRect(110, 158, 150, 178)}},
        // One word wider than the box: one line reaching past both sides.
        {"a word wider than the box", "WIDEWORD", false, OMRect(100, 100, 140, 140), 1, {OMRect(80, 106, 160, 126)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<RText> text;
        if (c.anchored)
            text = std::make_unique<RText>(c.text, OMPoint(c.box.left(), c.box.top()), font.get(), kInk, c.flag,
                                           nullptr);
        else
            text = std::make_unique<RText>(c.text, c.box, font.get(), kInk, c.flag, nullptr);
        // A new canvas for each case, so that ink of the one before can't be counted.
        OMMemCanvas canvas(640, 480, 8);
        OMFont* before = canvas.getFont();
        text->drawTo(&canvas);
        EXPECT_EQ(inkBands(canvas, uint32_t(kInk)), c.ink);
        EXPECT_EQ(canvas.getFont(), before) << "the canvas's font is given back";
        EXPECT_EQ(canvas.getTextColor().getIndex(), kInk) << "the text colour stays set";
        // For an anchored text the bounds are the ink. A boxed text keeps its box even where the
        // ink runs past it, so the comparison would fail there.
        if (c.anchored) {
            EXPECT_EQ(text->getBounds(), c.ink[0]);
        }
    }
}

TEST(RTextTest, LinesBreakAtSpacesOnly)
{
    Stage stage;
    auto font = blockFont();
    struct Case {
        const char* text;
        int32_t width;
        // Each line is its start and length in the text. The space at a break belongs to neither
        // line: 0,9 is followed by 10,4, leaving out position 9. An empty text still gives one
        // line, of length 0.
        std::vector<RTextLine> lines;
    };
    // With 10 to a character, "AA BB" is 50 wide. It fits a box of 50 but not one of 49, where
    // each word then gets its own line. A word that is too wide is kept whole.
    const Case cases[] = {
        {"AAAA BBBB CCCC", 100, {{0, 9}, {10, 4}}},
        {"AA BB CC", 50, {{0, 5}, {6, 2}}},            // a candidate exactly as wide as the box joins
        {"AA BB CC", 49, {{0, 2}, {3, 2}, {6, 2}}},
        {"  AA BB", 30, {{0, 4}, {5, 2}}},             // the first line keeps its leading spaces
        {"AA  BB  ", 100, {{0, 8}}},                   // the last word takes the trailing spaces
        {"AA BB  ", 50, {{0, 2}, {3, 4}}},             // ... and is measured with them
        {"AA-BB,CC", 10, {{0, 8}}},                    // no other character breaks
        {"WIDEWORD", 10, {{0, 8}}},
        {"", 10, {{0, 0}}},
        {"   ", 10, {{0, 3}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RText::breakLines(c.text, *font, c.width), c.lines) << '"' << c.text << "\" in " << c.width;
}

TEST(RTextTest, ColoursDrawAsIndexOrComponentsOnEightAndThirtyTwoBits)
{
    Stage stage;
    auto font = blockFont();
    RText text("A", OMPoint(0, 0), font.get(), OMColor(0xFFFF, 0xFFFF, 0), 0, nullptr);
    EXPECT_EQ(text.getColorIndex(), -1);
    OMMemCanvas deep(20, 20, 32);
    text.drawTo(&deep);
    // Pixels on 32 bits are read as red, green, blue from the top byte down; the 16-bit components
    // are cut to their upper 8 bits.
    EXPECT_EQ(deep.getPixels().pixel(5, 5), 0xFFFF00u);
    OMMemCanvas flat(20, 20, 8);
    text.drawTo(&flat);
    const uint32_t shown = flat.getPixels().pixel(5, 5);
    // The index found for the colour is not fixed here. It is looked up in the canvas's palette
    // and the entry's components are compared, which is what matters on 8 bits.
    const OMColor entry = flat.getPaletteEntry(int(shown));
    EXPECT_EQ(entry.getRed() >> 8, 0xFF);
    EXPECT_EQ(entry.getGreen() >> 8, 0xFF);
    EXPECT_EQ(entry.getBlue() >> 8, 0) << "the palette's yellow";

    text.setColorIndex(249);
    EXPECT_EQ(text.getColorIndex(), 249);
    // On 8 bits the index itself is stored, while the 32-bit canvas gets the colour of that
    // palette entry, red for 249.
    text.drawTo(&flat);
    EXPECT_EQ(flat.getPixels().pixel(5, 5), 249u);
    text.drawTo(&deep);
    EXPECT_EQ(deep.getPixels().pixel(5, 5), 0xFF0000u) << "the palette entry's colour";
}

TEST(RTextTest, FontsComeFromTheHooksOrAreMadeAndOwned)
{
    Stage stage;
    auto font = blockFont();
    auto other = blockFont();
    {
        // Just the release hook is in place, so fonts by name must be made by the text itself,
        // while the log shows which fonts are given back.
        HookScope scope(false, false, true, false);
        RText text("AB", OMPoint(0, 0), font.get(), kInk, 0, nullptr);
        text.setFont(int16_t(7));
        EXPECT_EQ(text.getFont(), font.get()) << "no font by number without NFNTURL";
        EXPECT_TRUE(hooks.calls.empty());
        // A face that can't be found still gives a font, with the size and style asked for. The
        // text made it and so has to delete it.
        text.setFont("NoSuchFace", OMFont::kBold, 30);
        ASSERT_NE(text.getFont(), nullptr);
        EXPECT_TRUE(text.ownsFont());
        EXPECT_STREQ(text.getFont()->className(), "OMTTFont");
        EXPECT_EQ(text.getFont()->getSize(), 30);
        EXPECT_EQ(text.getFont()->getStyle(), OMFont::kBold);
        // A font that the text does not own goes to the release hook when it is replaced.
        // hooks.font is null here, so the log calls it "other".
        EXPECT_EQ(hooks.calls, std::vector<std::string>({"release other"})) << "the given font was not owned";
        text.setFont(other.get());
        EXPECT_FALSE(text.ownsFont()) << "the made font was deleted, not released";
        EXPECT_EQ(text.getBounds(), OMRect(0, 0, 20, 20));
        // Setting the font already in use must not release it, as the text would then go on with a
        // font it had given back.
        text.setFont(other.get());
        text.setFont(static_cast<OMFont*>(nullptr));
        EXPECT_EQ(hooks.calls.size(), 1u) << "the same font or none changes nothing";
    }
    {
        HookScope scope(true, true, true, false);
        hooks.font = other.get();
        RText text("AB", OMRect(0, 0, 50, 50), font.get(), kInk, 0, nullptr);
        text.setFont(int16_t(12));
        text.setFont("Face", 2, 18);
        EXPECT_EQ(text.getFont(), other.get());
        EXPECT_FALSE(text.ownsFont());
        // The old font is released before the next one is asked for. A hook may therefore be asked
        // for the very font that was just given back, as happens with "Face" here.
        EXPECT_EQ(hooks.calls,
                  std::vector<std::string>({"release other", "number 12", "release hooked", "name Face 2 18"}));
    }
    // The text was destroyed at the end of the block, before the scope took out the hook, and the
    // log survives both.
    EXPECT_EQ(hooks.calls.back(), "release hooked") << "destruction releases the font";
}

TEST(RTextTest, DestructionFiresTheLinkAndGivesTheCanvasItsDefaultFont)
{
    Stage stage;
    auto font = blockFont();
    std::vector<OMScriptableObject*> fired;
    struct Catcher {
        std::vector<OMScriptableObject*>* fired;
        void take(OMLinkArgument value) { fired->push_back(reinterpret_cast<OMScriptableObject*>(value)); }
    } catcher{&fired};
    auto* text = new RText("AB", OMPoint(0, 0), font.get(), kInk, 0, nullptr);
    OMMethodLink<Catcher> link(&catcher, &Catcher::take, 0);
    text->setDestroyLink(&link);
    // The text holds its own copy, so the caller's link may go out of scope while the text lives
    // on.
    EXPECT_NE(text->getDestroyLink(), &link) << "a clone is kept";
    OMCanvas* canvas = stage.world().getOffscreenCanvas();
    OMFont* standard = canvas->getFont();
    // The world's canvas now uses the text's font. Deleting the text must put the default back, or
    // the canvas would keep pointing at a font that its owner may free next.
    canvas->setFont(font.get());
    delete text;
    // The link passes the text's address as its argument. The pointer is compared here and not
    // followed, since the text is gone.
    EXPECT_EQ(fired, std::vector<OMScriptableObject*>({text}));
    EXPECT_EQ(canvas->getFont(), standard);

    // A text made without a font takes the world canvas's.
    RText plain("AB", OMPoint(0, 0), nullptr, kInk, 0, nullptr);
    EXPECT_EQ(plain.getFont(), standard);
    EXPECT_EQ(plain.getBounds().height(), standard->getAscent() + standard->getDescent());
}

TEST(RTextTest, TheCursorNumberMakesOrFetchesACursor)
{
    Stage stage;
    auto font = blockFont();
    {
        HookScope scope(false, false, false, false);
        RText text("AB", OMPoint(0, 0), font.get(), kInk, 0, nullptr);
        text.setCursorNumber(0);
        EXPECT_EQ(text.getCursor(), nullptr);
        // With no hook the text makes the cursor and owns it, and the same cursor serves for
        // dragging.
        text.setCursorNumber(-3);
        ASSERT_NE(text.getCursor(), nullptr);
        EXPECT_TRUE(text.ownsCursor());
        EXPECT_EQ(text.getCursor()->getNumber(), -3);
        EXPECT_EQ(text.getDragCursor(), text.getCursor());
        text.setCursorNumber(0);
        EXPECT_EQ(text.getCursor()->getNumber(), -3) << "0 changes nothing";
    }
    {
        HookScope scope(false, false, false, true);
        // Lives on the stack and is declared before the text, so it outlasts it. The text must not
        // delete it, which is why ownsCursor() has to be false.
        OMCursor given;
        hooks.cursor = &given;
        RText text("AB", OMPoint(0, 0), font.get(), kInk, 0, nullptr);
        text.setCursorNumber(-2);
        // The hook is asked again although it gives the same cursor; the number is passed on, not
        // compared with what the text already has.
        text.setCursorNumber(-4);
        EXPECT_EQ(text.getCursor(), &given);
        EXPECT_EQ(text.getDragCursor(), &given);
        EXPECT_FALSE(text.ownsCursor());
        EXPECT_EQ(hooks.calls, std::vector<std::string>({"cursor -2", "cursor -4"}));
    }
}

} // namespace
