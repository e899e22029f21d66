// RSelList: typing folded into the sorted list (a table of keys and the
// outcome), entries, moving and scrolling, fonts, and on the headless stage
// its drawing, its rows under the mouse and a handler that deletes it.
#include "Assessment/rsellist.h"

#include "Assessment/startupdefaults.h"
#include "omfont.h"
#include "omistreammem.h"
#include "omscriptargs.h"
#include "omtworld.h"
#include "rvar.h"
#include "tests/assessment/assessmentrun.h"
#include "tests/assessment/trinketfixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

std::vector<uint8_t>& fontBytes()
{
    static std::vector<uint8_t> bytes;
    return bytes;
}

OMIStream* serveFont(int16_t id)
{
    if (id != 300 && id != 301)
        return nullptr;
    // 301: data that is no font.
    static const uint8_t damaged[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    if (id == 301)
        return new OMIStreamMem(int32_t(sizeof damaged), const_cast<uint8_t*>(damaged));
    return new OMIStreamMem(int32_t(fontBytes().size()), fontBytes().data());
}

class RSelListTest : public assessmenttest::TrinketTest {
protected:
    void SetUp() override
    {
        TrinketTest::SetUp();
        RVarTable::instance().reset();
        fontBytes() = assessmenttest::blockFont(10);
        startupDefaults().selListFontLoader = &serveFont;
    }
    void TearDown() override
    {
        startupDefaults().selListFontLoader = nullptr;
        RVarTable::instance().clear();
        TrinketTest::TearDown();
    }
    // A list at (100, 100), 200 x 60, holding the names.
    RSelList* list(const Names& names)
    {
        auto* l = make<RSelList>("RSelList", "100", "100", "200", "60");
        if (!l)
            return nullptr;
        events.watch(l, {"entrySelected", "listFull"});
        for (const std::string& name : names)
            call(l, "addListEntry", {name.c_str()});
        return l;
    }
    // Feeds keys: a character, or "\b" for deleteChar; RESULT of the last.
    static int32_t type(RSelList* l, const std::string& keys)
    {
        int32_t result = -1;
        for (char c : keys) {
            if (c == '\b') {
                call(l, "deleteChar", {});
                continue;
            }
            const char text[2] = {c, 0};
            call(l, "addChar", {text});
            result = RVarTable::instance().at(RVarTable::kResult)->integer();
        }
        return result;
    }
    static std::string prop(OMScriptableObject* o, const char* name) { return o->getProperty(name); }
};

TEST_F(RSelListTest, TypingMatchesOrOpensANewName)
{
    struct Case {
        Names names;
        std::string keys;
        int32_t mode;
        int32_t highlighted;
        std::string typed;
        int32_t result;
        int32_t valid;
        Names after;
    };
    Names ninetyNine;
    for (int i = 0; i < 99; ++i)
        ninetyNine.push_back("N" + std::to_string(100 + i));
    const std::vector<Case> cases = {
        {{"Aa", "Bc", "Bd"}, "b", 1, 1, "B", 0, 1, {"Aa", "Bc", "Bd"}},
        {{"Aa", "Bc", "Bd"}, "bd", 1, 2, "Bd", 0, 1, {"Aa", "Bc", "Bd"}},
        {{"Aa", "Bc", "Bd"}, "bdx", 2, 3, "Bdx", 0, 1, {"Aa", "Bc", "Bd", "Bdx"}},
        {{"Aa", "Bc", "Bd"}, "bdx\b", 1, 2, "Bd", 0, 1, {"Aa", "Bc", "Bd"}},
        {{"Aa", "Bc", "Bd"}, "b\b", 0, 1, "", 0, 1, {"Aa", "Bc", "Bd"}},
        {{"Aa", "Bc"}, "ab", 2, 1, "Ab", 0, 1, {"Aa", "Ab", "Bc"}},
        {{"Aa", "Bc"}, "ab\b\b", 0, 0, "", 0, 1, {"Aa", "Bc"}},
        // Letters after a blank become capitals, the others small.
        {{}, "aNN b", 2, 0, "Ann B", 0, 1, {"Ann B"}},
        {{}, " ", 0, 0, "", 2, 0, {}},
        {{}, "a  ", 2, 0, "A ", 3, 1, {"A "}},
        {{}, "abcdefghijklm", 2, 0, "Abcdefghijkl", 1, 1, {"Abcdefghijkl"}},
        {ninetyNine, "x", 0, 0, "", 4, 1, ninetyNine},
        {ninetyNine, "n1", 1, 0, "N1", 0, 1, ninetyNine},
    };
    for (const Case& c : cases) {
        RSelList* l = list(c.names);
        ASSERT_TRUE(l);
        EXPECT_EQ(type(l, c.keys), c.result) << c.keys;
        EXPECT_EQ(l->getMode(), c.mode) << c.keys;
        EXPECT_EQ(l->getHighlighted(), c.highlighted) << c.keys;
        EXPECT_EQ(l->getTypedText(), c.typed) << c.keys;
        EXPECT_EQ(prop(l, "entryIsValid"), std::to_string(c.valid)) << c.keys;
        EXPECT_EQ(l->getNames(), c.after) << c.keys;
        delete l;
    }
}

TEST_F(RSelListTest, EntriesAndTheFullList)
{
    RSelList* l = list({"Bo", "Al", "Cy"});
    ASSERT_TRUE(l);
    EXPECT_EQ(l->getNames(), (Names{"Al", "Bo", "Cy"}));
    EXPECT_EQ(prop(l, "currentEntry"), "Al");
    // A long name is kept to 12 characters; deleting it is noticed.
    call(l, "addListEntry", {"Abcdefghijklmnopqrst"});
    EXPECT_EQ(l->getNames()[0], "Abcdefghijkl");
    call(l, "deleteEntry", {});
    EXPECT_EQ(prop(l, "notifyDeleted"), "1");
    EXPECT_EQ(prop(l, "deletedEntry"), "Abcdefghijkl");

    // A provisional name keeps the highlight when a name comes in before
    // it, so that typing goes on into it; deleting it is not noticed.
    type(l, "d");
    EXPECT_EQ(prop(l, "entryIsNew"), "1");
    call(l, "addListEntry", {"Ba"});
    type(l, "a");
    EXPECT_EQ(l->getNames(), (Names{"Al", "Ba", "Bo", "Cy", "Da"}));
    call(l, "deleteEntry", {});
    EXPECT_EQ(prop(l, "notifyDeleted"), "0");
    EXPECT_EQ(prop(l, "deletedEntry"), "");
    EXPECT_EQ(l->getNames(), (Names{"Al", "Ba", "Bo", "Cy"}));
    EXPECT_EQ(l->getMode(), RSelList::kBrowsing);
    EXPECT_EQ(l->getHighlighted(), 3);

    // startNewEntry in each mode. Browsing: an empty name at the top.
    call(l, "startNewEntry", {});
    EXPECT_EQ(l->getMode(), RSelList::kEditing);
    EXPECT_EQ(l->getHighlighted(), 0);
    EXPECT_EQ(l->getNames()[0], "");
    EXPECT_EQ(prop(l, "entryIsValid"), "0");
    EXPECT_EQ(prop(l, "canDeleteChar"), "1");
    type(l, "bo");
    EXPECT_EQ(l->getNames()[0], "Bo");
    EXPECT_EQ(prop(l, "entryIsValid"), "0");
    type(l, "b");
    EXPECT_EQ(prop(l, "entryIsValid"), "1");
    type(l, "\b\b\b");
    EXPECT_EQ(l->getMode(), RSelList::kBrowsing);
    EXPECT_EQ(l->getNames(), (Names{"Al", "Ba", "Bo", "Cy"}));
    // Matching: the typed text before the highlighted name.
    type(l, "bo");
    call(l, "startNewEntry", {});
    EXPECT_EQ(l->getMode(), RSelList::kEditing);
    EXPECT_EQ(l->getNames(), (Names{"Al", "Ba", "Bo", "Bo", "Cy"}));
    EXPECT_EQ(l->getHighlighted(), 2);
    EXPECT_EQ(prop(l, "entryIsValid"), "0");
    call(l, "deleteEntry", {});
    // A trailing blank is not kept: "Bo " is Bo again, not a look-alike.
    type(l, "bo ");
    EXPECT_EQ(l->getNames(), (Names{"Al", "Ba", "Bo", "Bo ", "Cy"}));
    call(l, "startNewEntry", {});
    EXPECT_EQ(l->getTypedText(), "Bo");
    EXPECT_EQ(l->getNames(), (Names{"Al", "Ba", "Bo", "Bo", "Cy"}));
    EXPECT_EQ(prop(l, "entryIsValid"), "0");
    call(l, "deleteEntry", {});
    // A new name: editing from there on, and again nothing changes.
    type(l, "z");
    EXPECT_EQ(l->getMode(), RSelList::kNewName);
    call(l, "startNewEntry", {});
    EXPECT_EQ(l->getMode(), RSelList::kEditing);
    call(l, "startNewEntry", {});
    EXPECT_EQ(l->getMode(), RSelList::kEditing);
    EXPECT_EQ(l->getNames(), (Names{"Al", "Ba", "Bo", "Cy", "Z"}));
    delete l;

    // With 99 names: "listFull" from addListEntry and startNewEntry.
    Names full;
    for (int i = 0; i < 99; ++i)
        full.push_back("N" + std::to_string(100 + i));
    l = list(full);
    ASSERT_TRUE(l);
    take();
    EXPECT_EQ(prop(l, "listIsFull"), "1");
    call(l, "addListEntry", {"Zed"});
    call(l, "startNewEntry", {});
    EXPECT_EQ(take(), (std::vector<std::string>{"listFull", "listFull"}));
    EXPECT_EQ(l->getNames(), full);
    delete l;
}

TEST_F(RSelListTest, MovesAndScrollsWithinTheList)
{
    Names ten;
    for (char c = 'A'; c < 'K'; ++c)
        ten.push_back(std::string(1, c));
    RSelList* l = list(ten);
    ASSERT_TRUE(l);
    // At the top nothing goes up.
    EXPECT_EQ(prop(l, "canMoveHighlightUp"), "0");
    EXPECT_EQ(prop(l, "canScrollListUp"), "0");
    call(l, "scrollListLineUp", {});
    call(l, "moveHighlightUp", {});
    EXPECT_EQ(l->getFirstVisible(), 0);
    EXPECT_EQ(l->getHighlighted(), 0);
    // Down past the window: the highlight is centred.
    for (int i = 0; i < 3; ++i)
        call(l, "moveHighlightDown", {});
    EXPECT_EQ(l->getHighlighted(), 3);
    EXPECT_EQ(l->getFirstVisible(), 2);
    // A line down drags the highlight along when it falls above.
    call(l, "scrollListLineDown", {});
    call(l, "scrollListLineDown", {});
    EXPECT_EQ(l->getFirstVisible(), 4);
    EXPECT_EQ(l->getHighlighted(), 4);
    call(l, "scrollListPageDown", {});
    EXPECT_EQ(l->getFirstVisible(), 7);
    EXPECT_EQ(l->getHighlighted(), 7);
    // At the bottom nothing goes down.
    EXPECT_EQ(prop(l, "canScrollListDown"), "0");
    call(l, "scrollListPageDown", {});
    EXPECT_EQ(l->getFirstVisible(), 7);
    for (int i = 0; i < 5; ++i)
        call(l, "moveHighlightDown", {});
    EXPECT_EQ(l->getHighlighted(), 9);
    EXPECT_EQ(prop(l, "canMoveHighlightDown"), "0");
    // A page up moves the highlight to the window's last line.
    call(l, "scrollListPageUp", {});
    EXPECT_EQ(l->getFirstVisible(), 4);
    EXPECT_EQ(l->getHighlighted(), 6);
    call(l, "scrollListLineUp", {});
    EXPECT_EQ(l->getHighlighted(), 5);
    call(l, "scrollListPageUp", {});
    call(l, "scrollListPageUp", {});
    EXPECT_EQ(l->getFirstVisible(), 0);
    EXPECT_EQ(l->getHighlighted(), 2);
    // Writing currentEntry centres the name; nothing moves while typing.
    l->setProperty("currentEntry", "H");
    EXPECT_EQ(l->getHighlighted(), 7);
    EXPECT_EQ(l->getFirstVisible(), 6);
    type(l, "c");
    call(l, "moveHighlightDown", {});
    EXPECT_EQ(l->getHighlighted(), 2);
    EXPECT_EQ(prop(l, "canMoveHighlightDown"), "0");
    delete l;

    // On a list shorter than the window the first line stays 0.
    l = list({"Al", "Bo"});
    l->setProperty("currentEntry", "Bo");
    EXPECT_EQ(l->getHighlighted(), 1);
    EXPECT_EQ(l->getFirstVisible(), 0);
    l->setProperty("currentEntry", "Q");
    EXPECT_EQ(l->getHighlighted(), 0);
    delete l;
}

TEST_F(RSelListTest, FontsAndTheirSizes)
{
    RSelList* l = list({});
    ASSERT_TRUE(l);
    EXPECT_STREQ(l->getFont()->className(), "OMSysFont");
    const int32_t systemHeight = l->getLineHeight();
    EXPECT_GT(systemHeight, 0);
    // Size and style leave the system font alone.
    l->setProperty("textSize", "30");
    EXPECT_EQ(l->getLineHeight(), systemHeight);

    // The bitmap font from the loader; its size cannot change either.
    l->setProperty("textFontID", "300");
    EXPECT_STREQ(l->getFont()->className(), "OMNFNTFont");
    EXPECT_EQ(l->getLineHeight(), 12);
    l->setProperty("textSize", "30");
    l->setProperty("textStyle", "1");
    EXPECT_EQ(l->getLineHeight(), 12);
    EXPECT_EQ(l->getProperty("textFontID"), std::string(""));
    // Damaged data, or an id the loader lacks, keeps the font.
    l->setProperty("textFontID", "301");
    l->setProperty("textFontID", "302");
    EXPECT_STREQ(l->getFont()->className(), "OMNFNTFont");
    EXPECT_EQ(l->getLineHeight(), 12);

    // A TrueType face with the default size, which a size then changes.
    l->setProperty("textFont", "Arial");
    EXPECT_STREQ(l->getFont()->className(), "OMTTFont");
    EXPECT_EQ(prop(l, "textFont"), "Arial");
    const int32_t defaultSize = l->getFont()->getSize();
    EXPECT_EQ(prop(l, "textSize"), std::to_string(defaultSize));
    const int32_t defaultHeight = l->getLineHeight();
    l->setProperty("textSize", "0");
    EXPECT_EQ(prop(l, "textSize"), std::to_string(defaultSize));
    l->setProperty("textSize", std::to_string(defaultSize * 3).c_str());
    EXPECT_EQ(prop(l, "textSize"), std::to_string(defaultSize * 3));
    EXPECT_GT(l->getLineHeight(), defaultHeight);
    l->setProperty("textStyle", "1");
    EXPECT_EQ(prop(l, "textStyle"), "1");

    // Visible lines above 0 only; colours by palette index.
    l->setProperty("visibleLines", "0");
    EXPECT_EQ(prop(l, "visibleLines"), "3");
    l->setProperty("visibleLines", "5");
    EXPECT_EQ(prop(l, "visibleLines"), "5");
    l->setProperty("matchedTextColor", "300");
    EXPECT_EQ(prop(l, "matchedTextColor"), "1");
    l->setProperty("matchedTextColor", "40");
    EXPECT_EQ(prop(l, "matchedTextColor"), "40");
    delete l;
}

class RSelListStageTest : public RSelListTest {
protected:
    // Distinct colours and the bitmap font: lines 12 high, the descent 2.
    RSelList* shownList(const Names& names)
    {
        RSelList* l = list(names);
        if (!l)
            return nullptr;
        l->setProperty("textFontID", "300");
        const char* colours[][2] = {{"highlightedBackgroundColor", "20"}, {"listBackgroundColor", "21"},
                                    {"matchedTextColor", "22"},          {"normalTextColor", "23"},
                                    {"selectedTextColor", "24"}};
        for (const auto& c : colours)
            l->setProperty(c[0], c[1]);
        stage.run(2);
        return l;
    }
    // A pixel of the glyph of row r, and one of the row left of the text.
    uint32_t ink(int32_t row) { return stage.offscreen(112, 100 + row * 12 + 6); }
    uint32_t margin(int32_t row) { return stage.offscreen(104, 100 + row * 12 + 6); }
};

TEST_F(RSelListStageTest, DrawsRowsBarAndMatchedText)
{
    RSelList* l = shownList({"Aa", "Bc", "Bd", "Ce"});
    ASSERT_TRUE(l);
    // Browsing: the first row highlighted in the selected colour.
    EXPECT_EQ(ink(0), 24u);
    EXPECT_EQ(margin(0), 20u);
    EXPECT_EQ(ink(1), 23u);
    EXPECT_EQ(margin(1), 21u);
    EXPECT_EQ(ink(2), 23u);
    // The bar starts a descent below the row's top.
    EXPECT_EQ(stage.offscreen(104, 101), 21u);
    EXPECT_EQ(stage.offscreen(104, 102), 20u);
    EXPECT_EQ(stage.offscreen(104, 113), 20u);
    EXPECT_EQ(stage.offscreen(104, 114), 21u);

    // Typing b: "Bc" is highlighted, its B in the matched colour.
    type(l, "b");
    stage.run(2);
    EXPECT_EQ(ink(0), 23u);
    EXPECT_EQ(margin(0), 21u);
    EXPECT_EQ(ink(1), 22u);
    EXPECT_EQ(margin(1), 20u);
    // A new name is drawn in the matched colour throughout.
    type(l, "\bz");
    stage.run(2);
    EXPECT_EQ(l->getNames()[4], "Z");
    EXPECT_EQ(l->getFirstVisible(), 2);
    EXPECT_EQ(ink(2), 22u);
    EXPECT_EQ(margin(2), 20u);
    EXPECT_EQ(ink(0), 23u);
    delete l;
}

TEST_F(RSelListStageTest, ClicksPickRowsAndDoubleClicksSelect)
{
    RSelList* l = shownList({"Aa", "Bc", "Bd", "Ce", "Di"});
    ASSERT_TRUE(l);
    take();
    // Row = (y - top - descent) / line height.
    struct Click {
        int32_t y;
        int32_t highlighted;
    };
    for (const Click& c : {Click{101, 0}, Click{113, 0}, Click{114, 1}, Click{137, 2}, Click{150, 2}}) {
        mouse.down(150, c.y);
        mouse.up(150, c.y);
        EXPECT_EQ(l->getHighlighted(), c.highlighted) << c.y;
    }
    // Scrolled to the end, a click on a row picks the name shown there.
    call(l, "scrollListPageDown", {});
    mouse.down(150, 120);
    mouse.up(150, 120);
    EXPECT_EQ(prop(l, "currentEntry"), "Ce");
    // A click clears the typing and ends the matching.
    type(l, "d");
    EXPECT_EQ(l->getMode(), RSelList::kMatching);
    mouse.down(150, 108);
    mouse.up(150, 108);
    EXPECT_EQ(l->getMode(), RSelList::kBrowsing);
    EXPECT_EQ(l->getTypedText(), "");
    EXPECT_EQ(prop(l, "currentEntry"), "Bd");
    take();

    // "entrySelected" on a double click over a row only.
    mouse.move(150, 120);
    stage.world().doubleClick();
    EXPECT_EQ(take(), std::vector<std::string>{"entrySelected"});
    delete l;
    l = shownList({"Aa"});
    take();
    mouse.move(150, 120);
    stage.world().doubleClick();
    mouse.move(150, 104);
    stage.world().doubleClick();
    EXPECT_EQ(take(), std::vector<std::string>{"entrySelected"});
    // Nothing picks rows while a new name is typed.
    type(l, "q");
    mouse.down(150, 104);
    mouse.up(150, 104);
    EXPECT_EQ(l->getMode(), RSelList::kNewName);
    delete l;
}

TEST_F(RSelListStageTest, AHandlerMayDeleteTheList)
{
    RSelList* l = shownList({"Aa", "Bc"});
    ASSERT_TRUE(l);
    struct Deleter {
        RSelList* list;
        void fire() { delete list; }
    } deleter{l};
    const OMMethodLink<Deleter> link(&deleter, &Deleter::fire);
    l->setEventHandler("entrySelected", &link, nullptr);
    mouse.move(150, 106);
    stage.world().doubleClick();
    stage.run(2);
    EXPECT_EQ(OMTrinketWorld::getDefaultWorld()->getTrinkets().count(), 0);
}

} // namespace
