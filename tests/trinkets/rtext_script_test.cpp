// The text trinket through scripts: its creation texts and state strings,
// the three programs' interfaces and their properties, and a script run by
// "qvmps run" showing a text on the stage.
#include "rtext.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "host/ui/png.h"
#include "omcomponent.h"
#include "omcursor.h"
#include "omfont.h"
#include "omprofile.h"
#include "omscriptargs.h"
#include "rtexttest.h"
#include "tests/enginetest.h"
#include "tests/host/temp_folder.h"
#include "tests/support/tool_run.h"
#include "trinkettest.h"

namespace {

using enginetest::ProfileScope;
using rtexttest::blockFont;
using trinkettest::Stage;

// The fixed-metrics font, and a second one, handed out by number; fonts by
// name come back as the second one. Every request is noted.
std::unique_ptr<OMNFNTFont> gBlock;
// Any number but 1 gives this font, so a test can tell a newly chosen font from the block font
// that make() sets.
std::unique_ptr<OMNFNTFont> gOther;
std::vector<std::string> gAsked;
// Makes numberedFont answer null while still noting the request. SetUp clears it, so a test that
// stops halfway does not leave later tests without fonts.
bool gNoFont = false;

// Returns a bare pointer, since the global keeps the font. It must stay alive as long as a text
// uses it, which holds because the fonts are replaced in SetUp, before a test makes its texts.
OMFont* numberedFont(int16_t number)
{
    gAsked.push_back("number " + std::to_string(number));
    if (gNoFont)
        return nullptr;
    return number == 1 ? gBlock.get() : gOther.get();
}
OMFont* namedFont(const char* name, int32_t style, int32_t size)
{
    gAsked.push_back(std::string("name ") + name + " " + std::to_string(style) + " " + std::to_string(size));
    return gOther.get();
}
// Notes the request and hands out no cursor, enough for tests that ask which number was wanted.
OMCursor* noCursor(int16_t number)
{
    gAsked.push_back("cursor " + std::to_string(number));
    return nullptr;
}

// A stage whose texts find the fonts through the hooks.
class RTextScriptTest : public testing::Test {
protected:
    // The hooks are static to RText and so shared by all texts. They are set here, before a test
    // creates one, because make() chooses a font by number straight away.
    void SetUp() override
    {
        gBlock = blockFont();
        gOther = blockFont();
        gAsked.clear();
        gNoFont = false;
        RText::setNFNTURL(numberedFont);
        RText::setFontHook(namedFont);
        RText::setCursorHook(noCursor);
    }
    // Left in place, the hooks would also serve texts of tests that don't use this fixture.
    void TearDown() override
    {
        RText::setNFNTURL(nullptr);
        RText::setFontHook(nullptr);
        RText::setCursorHook(nullptr);
    }

    // A text made from a creation text and given the block font.
    static RText* make(const char* creation)
    {
        // The cast gives null both when creation fails and when the object is of another class.
        // The expectation reports it without stopping the test, so callers check the pointer too.
        // The caller owns the text.
        auto* text = dynamic_cast<RText*>(OMComponentRegistration::createFromString("RText", creation));
        EXPECT_NE(text, nullptr) << creation;
        if (text)
            set(*text, "font", {"1"});
        return text;
    }
    static std::string state(RText& text)
    {
        OMScriptResult out;
        text.stateString(out);
        return out.text();
    }
    // setProperty with further arguments after the value.
    static void set(RText& text, const char* name, std::vector<const char*> values)
    {
        // Arguments are kept in a static list, so those of an earlier call must go first;
        // otherwise a one-value font property could be taken for a longer form. The first value is
        // passed to setProperty itself, so the vector must not be empty.
        OMScriptArgs::clear();
        for (size_t i = 1; i < values.size(); ++i)
            OMScriptArgs::add(values[i]);
        text.setProperty(name, values[0]);
    }

    // Built before SetUp and destroyed after TearDown, so texts made in a test have a world around
    // them; without one RText can't be created.
    Stage stage_;
};

TEST_F(RTextScriptTest, CreationTextsAndStateStringsKeepTheirForm)
{
    struct Case {
        const char* creation;
        int32_t anchored;
        OMRect bounds;
        const char* state;
    };
    // Each character is 10 wide and a line is 20 high. "AB CD" is thus 50 by 20, and centred on
    // 320,240 it runs from 295,230 to 345,250. Four numbers after the text give an anchored one,
    // more give a box with width and height: 100 50 200 80 ends at 300,130. An empty trailing
    // argument still counts as absent.
    const Case cases[] = {
        // An anchored, centred text reports its bounds' corner, not the point.
        {"\"AB CD\" 5 320 240 1", 1, OMRect(295, 230, 345, 250), "\"AB CD\" 5 295 230 1"},
        {"ABC 7 10 20 0", 1, OMRect(10, 20, 40, 40), "\"ABC\" 7 10 20 0"},
        {"ABC 7 10 20 0 \"\"", 1, OMRect(10, 20, 40, 40), "\"ABC\" 7 10 20 0"},
        {"\"AB CD\" 5 100 50 200 80 1", 0, OMRect(100, 50, 300, 130), "\"AB CD\" 5 100 50 200 80 1"},
        {"ABC 3 10 20 30 40", 0, OMRect(10, 20, 40, 60), "\"ABC\" 3 10 20 30 40 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.creation);
        std::unique_ptr<RText> text(make(c.creation));
        ASSERT_TRUE(text);
        EXPECT_EQ(text->isAnchored(), c.anchored);
        EXPECT_EQ(text->getBounds(), c.bounds);
        EXPECT_EQ(state(*text), c.state);
        // The state string is itself a creation text of the same form.
        std::unique_ptr<RText> again(make(c.state));
        ASSERT_TRUE(again);
        EXPECT_EQ(again->isAnchored(), c.anchored);
        EXPECT_STREQ(again->getText(), text->getText());
        // A centred anchored text is left out because its state holds the corner, which creation
        // takes as the middle: 295 with a width of 50 would give a left edge of 270 the second
        // time.
        if (!c.anchored || !text->getCenter()) {
            EXPECT_EQ(state(*again), c.state);
        }
    }
}

TEST_F(RTextScriptTest, PointMovesOnlyAnAnchoredText)
{
    std::unique_ptr<RText> anchored(make("ABCDEFGHIJ 5 320 240 1"));
    std::unique_ptr<RText> boxed(make("ABCDEFGHIJ 5 100 100 200 50 0"));
    // The first pass draws both texts and leaves them clean, so the dirty state and the restore
    // region checked below come from the moves alone.
    stage_.run(1);
    anchored->setProperty("pointX", "420");
    EXPECT_EQ(anchored->getBounds(), OMRect(370, 230, 470, 250));
    anchored->setProperty("pointY", "40");
    EXPECT_EQ(anchored->getBounds(), OMRect(370, 30, 470, 50));
    // The point reads back as it was set, not as the corner of the bounds: 420, where the left
    // edge is 420 - 50 = 370.
    EXPECT_STREQ(anchored->getProperty("pointX"), "420");
    EXPECT_STREQ(anchored->getProperty("pointY"), "40");
    EXPECT_EQ(anchored->drawState(), OMTrinket::kDirty);
    // Two moves leave two old places to restore, 270,230 to 370,250 and 370,230 to 470,250. The
    // region may not reach beyond the frame around those and the final place.
    EXPECT_TRUE(stage_.world().getRestoreRegion().boundingBox().isInside(OMRect(270, 30, 470, 250)));
    boxed->setProperty("pointX", "5");
    boxed->setProperty("pointY", "6");
    EXPECT_EQ(boxed->getBounds(), OMRect(100, 100, 300, 150));
    stage_.run(1);
    EXPECT_EQ(stage_.shown(400, 40), 5u);
    EXPECT_EQ(stage_.shown(300, 240), 255u) << "the old place restored";
    EXPECT_EQ(stage_.shown(150, 130), 5u) << "the boxed text where it was";
}

TEST_F(RTextScriptTest, TheMeasuresDescribeOneLine)
{
    // The box is 60 wide and the text wraps in it, yet textWidth is that of the whole text on one
    // line: 14 characters of 10 make 140. The height is ascent 14 plus descent 6, without the
    // leading of 2.
    std::unique_ptr<RText> text(make("\"AAAA BBBB CCCC\" 5 100 100 60 100 1"));
    EXPECT_STREQ(text->getProperty("textWidth"), "140");
    EXPECT_STREQ(text->getProperty("textHeight"), "20");
    EXPECT_STREQ(text->getProperty("fontAscent"), "14");
    EXPECT_STREQ(text->getProperty("fontDescent"), "6");
    EXPECT_STREQ(text->getProperty("fontLeading"), "2");
    EXPECT_STREQ(text->getProperty("wrap"), "1");
    text->setProperty("wrap", "0");
    EXPECT_EQ(text->getWrap(), 0);
}

TEST_F(RTextScriptTest, TextAndUserDataReadBackCutToTheResultBuffer)
{
    std::unique_ptr<RText> text(make("AB 5 0 0 0"));
    EXPECT_STREQ(text->getProperty("userData"), "") << "nothing written before any was set";
    // User data keeps its quotes, while the text property loses one surrounding pair.
    text->setProperty("userData", "kept as given \"quoted\"");
    EXPECT_STREQ(text->getProperty("userData"), "kept as given \"quoted\"");
    text->setProperty("text", "\"A B\"");
    EXPECT_STREQ(text->getProperty("text"), "A B");
    const std::string longText(300, 'A');
    // The text itself is stored at its full 300 characters. Reading through getProperty gives the
    // first 255, so a script that copies a text this way can lose its end while getText() still
    // has it.
    text->setProperty("text", longText.c_str());
    EXPECT_EQ(std::string(text->getText()), longText);
    EXPECT_EQ(std::string(text->getProperty("text")), longText.substr(0, 255));
    text->setProperty("userData", longText.c_str());
    EXPECT_EQ(std::string(text->getProperty("userData")), longText.substr(0, 255));
}

TEST_F(RTextScriptTest, TheFontPropertysFourForms)
{
    struct Case {
        std::vector<const char*> values;
        const char* asked;
        int16_t colorIndex;
    };
    // The number of values decides what the first one means: with four it is the colour index
    // before name, style and size; with three it is the size, followed by name and style; with two
    // it is the colour index before a font number; alone it is the font number. Empty values at
    // the end do not count, so 4 with three empty ones is still number 4. Forms without a colour
    // leave index 5.
    const Case cases[] = {
        {{"9", "Face", "1", "24"}, "name Face 1 24", 9},
        {{"24", "Face", "2"}, "name Face 2 24", 5},
        {{"9", "3"}, "number 3", 9},
        {{"4"}, "number 4", 5},
        {{"4", "", "", ""}, "number 4", 5},
    };
    for (const Case& c : cases) {
        std::unique_ptr<RText> text(make("AB 5 0 0 0"));
        // make() has already asked for font 1, and that request must not count.
        gAsked.clear();
        set(*text, "font", c.values);
        EXPECT_EQ(gAsked, std::vector<std::string>({c.asked})) << c.asked;
        EXPECT_EQ(text->getColorIndex(), c.colorIndex) << c.asked;
        EXPECT_EQ(text->getFont(), gOther.get()) << c.asked;
    }

    // Without NFNTURL a number chooses nothing, but the colour index is set.
    RText::setNFNTURL(nullptr);
    // With the hook gone, make()'s own request for font 1 has no effect either, so the text has
    // the font it was created with.
    std::unique_ptr<RText> text(make("AB 5 0 0 0"));
    OMFont* before = text->getFont();
    set(*text, "font", {"9", "3"});
    EXPECT_EQ(text->getFont(), before);
    EXPECT_EQ(text->getColorIndex(), 9);
}

TEST_F(RTextScriptTest, TheCursorPropertyIgnoresZero)
{
    std::unique_ptr<RText> text(make("AB 5 0 0 0"));
    gAsked.clear();
    text->setProperty("cursor", "0");
    EXPECT_TRUE(gAsked.empty());
    text->setProperty("cursor", "130");
    EXPECT_EQ(gAsked, std::vector<std::string>({"cursor 130"}));
    // With no hook the text makes a cursor of the given number itself and then owns it. Negative
    // numbers are accepted; 0 is the one value tested that changes nothing.
    RText::setCursorHook(nullptr);
    text->setProperty("cursor", "-2");
    ASSERT_NE(text->getCursor(), nullptr);
    EXPECT_EQ(text->getCursor()->getNumber(), -2);
    EXPECT_TRUE(text->ownsCursor());
}

// The entries each program declares after the trinket base's: "p" a
// property read and written, "r" read-only, "w" write-only, "m" a method.
std::vector<std::string> ownEntries(OMTrinket& trinket, int32_t baseCount)
{
    std::vector<std::string> names;
    int32_t index = 0;
    // Relies on the base's entries coming first in the list: the first baseCount are stepped over
    // and the rest keep their declared order, which the expected lists also fix.
    for (OMListIterator<OMScriptableEntry> it(trinket.getEntries()); it.item(); it.next(), ++index) {
        if (index < baseCount)
            continue;
        OMScriptableEntry* entry = it.item();
        std::string kind = "m";
        if (entry->getKind() == OMScriptableEntry::kProperty) {
            // A property without a handler can't be written and one without a getter can't be
            // read. Both count as "p" when present. The cast is valid because the kind was checked
            // first.
            const auto* property = static_cast<OMScriptableProperty*>(entry);
            kind = !property->getHandler() ? "r" : !property->getGetter() ? "w" : "p";
        }
        names.push_back(std::string(entry->getName()) + " " + kind);
    }
    return names;
}

TEST_F(RTextScriptTest, EachProgramDeclaresItsOwnInterface)
{
    struct Case {
        OMProgramProfile profile;
        std::vector<std::string> entries;
    };
    const Case cases[] = {
        {OMProgramProfile::creative,
         {"center p", "colorIndex p", "fontAscent r", "fontDescent r", "fontLeading r", "pointX p", "pointY p",
          "text p", "textHeight r", "textWidth r", "userData p", "wrap p", "cursor w", "font w", "stamp m"}},
        {OMProgramProfile::assessment,
         {"colorIndex p", "fontAscent r", "fontDescent r", "fontLeading r", "text p", "textHeight r",
          "textWidth r", "userData p", "wrap p", "setFont m"}},
        {OMProgramProfile::reporter,
         {"center p", "color w", "cursor w", "font w", "fontAscent r", "fontDescent r", "fontLeading r",
          "outline p", "outlineColor w", "pointX p", "pointY p", "text p", "textHeight r", "textWidth r",
          "userData p", "wrap p", "stamp m", "unstamp m"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(OMProgramProfileName(c.profile));
        // The profile has to be in force before the trinkets are made, since it decides which
        // entries they declare.
        ProfileScope profile(c.profile);
        std::unique_ptr<trinkettest::BoxTrinket> base(stage_.box("base", OMRect(0, 0, 1, 1)));
        std::unique_ptr<RText> text(make("AB 5 0 0 0"));
        ASSERT_TRUE(text);
        // The box trinket's entry count is used as the base's, so this works as long as that class
        // adds no entries of its own.
        EXPECT_EQ(ownEntries(*text, base->getEntries().count()), c.entries);
        EXPECT_NE(text->findEntry("x"), nullptr) << "the base's x";
    }
}

TEST_F(RTextScriptTest, ThePreAssessmentsSetFontByArgumentCount)
{
    ProfileScope profile(OMProgramProfile::assessment);
    struct Case {
        std::vector<const char*> arguments;
        const char* asked;
        int16_t colorIndex;
    };
    // The colour comes last here, unlike in the font property, where it comes first: four
    // arguments are name, style, size, colour, and two are number, colour. Left out, it stays at
    // 5. A size can't be confused with a colour, because three arguments end in the size.
    const Case cases[] = {
        {{"Face", "1", "24", "9"}, "name Face 1 24", 9},
        {{"Face", "2", "18"}, "name Face 2 18", 5},
        {{"3", "9"}, "number 3", 9},
        {{"4"}, "number 4", 5},
    };
    for (const Case& c : cases) {
        std::unique_ptr<RText> text(make("AB 5 0 0 0"));
        gAsked.clear();
        // invokeMethod takes a variable argument list closed by OMScriptArgsEnd, so a vector can't
        // be passed on and each length needs its own call.
        c.arguments.size() == 1   ? text->invokeMethod("setFont", c.arguments[0], OMScriptArgsEnd)
        : c.arguments.size() == 2 ? text->invokeMethod("setFont", c.arguments[0], c.arguments[1], OMScriptArgsEnd)
        : c.arguments.size() == 3
            ? text->invokeMethod("setFont", c.arguments[0], c.arguments[1], c.arguments[2], OMScriptArgsEnd)
            : text->invokeMethod("setFont", c.arguments[0], c.arguments[1], c.arguments[2], c.arguments[3],
                                 OMScriptArgsEnd);
        EXPECT_EQ(gAsked, std::vector<std::string>({c.asked})) << c.asked;
        EXPECT_EQ(text->getColorIndex(), c.colorIndex) << c.asked;
    }
}

TEST_F(RTextScriptTest, TheReportersColoursOutlineAndStamp)
{
    ProfileScope profile(OMProgramProfile::reporter);
    std::unique_ptr<RText> text(make("AB 5 0 0 0"));
    set(*text, "color", {"65535", "65535", "0"});
    // An index of -1 marks a colour given by components. Three values choose that form and a
    // single value chooses an index, as the 7 below does.
    EXPECT_EQ(text->getColor().getIndex(), -1);
    EXPECT_EQ(text->getColor().getRed(), 0xFFFF);
    EXPECT_EQ(text->getColor().getGreen(), 0xFFFF);
    EXPECT_EQ(text->getColor().getBlue(), 0);
    set(*text, "color", {"7"});
    EXPECT_EQ(text->getColorIndex(), 7);
    set(*text, "outlineColor", {"0", "100", "70000"});
    EXPECT_EQ(text->getOutlineColor().getGreen(), 100);
    // 70000 is more than a 16-bit component holds, so it is cut to 65535 and does not wrap round
    // to 4464.
    EXPECT_EQ(text->getOutlineColor().getBlue(), 0xFFFF) << "held at the component's top";
    text->setProperty("outline", "2");
    EXPECT_STREQ(text->getProperty("outline"), "2");
    EXPECT_EQ(text->getColorIndex(), 7) << "the outline changes nothing drawn";
    text->invokeMethod("stamp", OMScriptArgsEnd);
    EXPECT_EQ(text->isFree(), 1);
    text->invokeMethod("unstamp", OMScriptArgsEnd);
    EXPECT_EQ(text->isFree(), 0);
}

TEST_F(RTextScriptTest, TheCreativeStampTakesNoCanvasFromScripts)
{
    std::unique_ptr<RText> text(make("AB 5 40 50 0"));
    stage_.run(1);
    // The first argument stands where a canvas would be given. A number from a script must not be
    // used as one, so the text stays at its place, clean and not free. The pass before this makes
    // the clean state meaningful.
    text->invokeMethod("stamp", "12345678", "10", "10", OMScriptArgsEnd);
    EXPECT_EQ(text->getBounds(), OMRect(40, 50, 60, 70));
    EXPECT_EQ(text->drawState(), OMTrinket::kClean);
    EXPECT_EQ(text->isFree(), 0);
}

TEST_F(RTextScriptTest, OnlyTheReporterWarnsOfAMissingFont)
{
    for (const OMProgramProfile p : {OMProgramProfile::creative, OMProgramProfile::reporter}) {
        ProfileScope profile(p);
        std::unique_ptr<RText> text(make("AB 5 40 50 0"));
        // Set after make(), so the text starts with a font and then loses it when number 2 gives
        // null. The bounds shrink to the bare point 40,50.
        gNoFont = true;
        // The capture covers both the property and the following pass, so the warning is caught
        // whether it comes on choosing the font or on drawing.
        testing::internal::CaptureStderr();
        text->setProperty("font", "2");
        stage_.run(1);
        const std::string said = testing::internal::GetCapturedStderr();
        gNoFont = false;
        EXPECT_EQ(text->getFont(), nullptr);
        EXPECT_EQ(text->getBounds(), OMRect(40, 50, 40, 50)) << "nothing to measure";
        EXPECT_STREQ(text->getProperty("textWidth"), "0");
        EXPECT_EQ(said.find("No font installed") != std::string::npos, p == OMProgramProfile::reporter) << said;
    }
}

TEST(RTextScriptStagelessTest, WithoutAStageNoTextIsMade)
{
    // A world left by an earlier test would let the text be made and hide what is tested, hence
    // the check beforehand.
    ASSERT_EQ(OMTrinketWorld::getDefaultWorld(), nullptr);
    EXPECT_EQ(OMComponentRegistration::createFromString("RText", "AB 5 0 0 0"), nullptr);
}

// qvmps run: a script makes a text that the capture shows in the system
// font's fixed height.
TEST(RTextRunTest, AScriptsTextShowsOnTheStage)
{
    hosttest::TempFolder folder;
    // The script says the size and then waits without end, so that the stage is still showing when
    // the capture is taken after 50.
    hosttest::writeText(folder / "text.mps",
                        "t=RText \"HELLO THERE\" 0 100 100 0\nget t textHeight h\nget t width w\nsay h w\nwait\n");
    hosttest::writeText(folder / "input.txt", "after 50 capture stage\n");
    // The input and capture settings go in through the environment of this one command, and both
    // output streams end up in out.txt for the checks and the failure messages.
    const std::string command = "cd '" + folder.path() + "' && QVHOST_TIMELINE=input.txt QVHOST_CAPTURE_DIR=. " +
                                testsupport::toolCommand("qvmps") + " run --time-limit 500 text.mps >out.txt 2>&1";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    // 124 is the exit status of a run ended by its time limit, the expected end for a script that
    // waits for ever.
    EXPECT_EQ(WEXITSTATUS(raw), 124) << hosttest::readText(folder / "out.txt");
    const std::string said = hosttest::readText(folder / "out.txt");
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test.
    // The height must be 16, and the width begins after these three characters.
    ASSERT_EQ(said.rfind("16 ", 0), 0u) << said;
    const int width = std::atoi(said.c_str() + 3);
    ASSERT_GT(width, 0);
    const auto shown = host::readPng(folder / "stage.png");
    ASSERT_TRUE(shown);
    int inside = 0;
    int outside = 0;
    // The scan takes in a margin of 10 to the left, above and to the right of the bounds and 14
    // below, so black pixels that stray over an edge are counted as outside.
    for (int y = 90; y < 130; ++y) {
        for (int x = 90; x < 110 + width; ++x) {
            const bool black = shown->pixel(x, y) == 0x000000u;
            const bool within = x >= 100 && x < 100 + width && y >= 100 && y < 116;
            (within ? inside : outside) += black ? 1 : 0;
        }
    }
    EXPECT_GT(inside, 20) << "the text in palette index 0, black";
    EXPECT_EQ(outside, 0) << "nothing outside its bounds";
}

} // namespace
