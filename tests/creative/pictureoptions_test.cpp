// The picture-options panel over a test activity, on the demo install's
// files: the items the product pairs offer and the page arrows, each
// mode's background by the products installed, the ways
// out (an item and its clip, done, Escape, Enter), the saved pictures
// after the items and their choice, and the paint-pot mixer.
#include "Creative/pickopts/pictureoptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Creative/painttools.h"
#include "Creative/picturethumbnail.h"
#include "Creative/resourcefiles.h"
#include "Creative/screenlayout.h"
#include "Creative/studiousers.h"
#include "host/system/clock.h"
#include "Creative/expandedstream.h"
#include "omanimation.h"
#include "omcanvs.h"
#include "omistream.h"
#include "ompalurl.h"
#include "omresfile.h"
#include "tests/creative/creativeprogram.h"
#include "tests/creative/studiostage.h"

namespace {

using creativetest::EventLog;

int keysSeen = 0;
void countKey(OMLinkArgument) { ++keysSeen; }

// Allows the panel and keeps a key link of its own.
class OptionsActivity : public StudioActivity {
public:
    OptionsActivity()
    {
        optionsEnabled = true;
        const OMFunctionLink key(&countKey, 0);
        setActivityKeyLink(&key);
    }
    void handler(int32_t) override {}
    static StudioActivity* make() { return new OptionsActivity; }
};

class PictureOptions : public creativetest::CreativeProgram {
protected:
    void SetUp() override
    {
        CreativeProgram::SetUp();
        keysSeen = 0;
        setFlags(1, 0);
    }
    void TearDown() override { setFlags(0, 0); }

    static void setFlags(int32_t first, int32_t second)
    {
        for (int32_t& flag : productFlags)
            flag = 0;
        productFlags[0] = first;
        productFlags[2] = second;
        updateProductFlags();
    }

    // The stage with the activity on it and the demo's files open.
    std::unique_ptr<creativetest::StudioStage> makeStage(const std::string& timeline = "")
    {
        auto stage = std::make_unique<creativetest::StudioStage>(timeline);
        setupSearchPath((creativetest::windowsPath(root_ + "/e/data") + "\\").c_str());
        openResourceFile("CMSpeech");
        openResourceFile("PickOpts");
        activityFactories[0] = &OptionsActivity::make;
        switchActivity(0);
        stage->run(2);
        return stage;
    }
    static void finish()
    {
        switchActivity(-1);
        closeResourceFile("PickOpts");
        closeResourceFile("CMSpeech");
    }
    // Asks for the panel in the mode and lets the idle task raise it.
    static PictureOptionsPanel* open(creativetest::StudioStage& stage, int32_t mode)
    {
        pictureOptionsMode = mode;
        pictureOptionsResult = -5;
        pictureOptionsRequested = true;
        stage.run(2);
        return pictureOptionsPanel;
    }
    static int32_t position(PictureOptionsPanel* panel, int16_t id) { return panel->getLayout()->findObject(id); }
    // The item pictures the icons show, 0 for a hidden icon.
    static std::vector<int32_t> shownItems(PictureOptionsPanel* panel)
    {
        std::vector<int32_t> items;
        for (int32_t k = 0; k < panel->getSlotCount(); ++k) {
            OMAnimation* icon = panel->getIcon(k);
            items.push_back(icon && icon->isVisible() ? icon->getVisibleFrame() : 0);
        }
        return items;
    }
};

std::vector<int32_t> range(int32_t first, int32_t count)
{
    std::vector<int32_t> v;
    for (int32_t i = 0; i < count; ++i)
        v.push_back(first + i);
    return v;
}

TEST_F(PictureOptions, ProductPairsChooseTheItemsAndTheArrowsWrapWithinThem)
{
    struct Case {
        const char* name;
        int32_t first, second;
        int32_t savedStart;
        int32_t firstItem, itemCount;
        std::vector<int32_t> pageStarts;  // opening, then after each next arrow, then one back
    };
    const Case cases[] = {
        {"first product", 1, 0, -1, 0, 7, {0, 0, 0, 0}},
        {"both products", 1, 1, -1, 0, 14, {0, 7, 0, 7}},
        {"second product", 0, 1, -1, 7, 14, {7, 7, 7, 7}},
        {"second product, saved start on the first page", 0, 1, 0, 7, 14, {7, 7, 7, 7}},
        {"first product, saved start on the second page", 1, 0, 7, 0, 7, {0, 0, 0, 0}},
        {"both products, saved start kept", 1, 1, 7, 0, 14, {7, 0, 7, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setFlags(c.first, c.second);
        auto stage = makeStage();
        pictureOptionsPageStart[0] = c.savedStart;
        PictureOptionsPanel* panel = open(*stage, 0);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->getFirstItem(), c.firstItem);
        EXPECT_EQ(panel->getItemCount(), c.itemCount);
        std::vector<int32_t> starts{panel->getPageStart()};
        EXPECT_EQ(shownItems(panel), range(panel->getPageStart() + 1, 7));
        panel->buttonEnd(position(panel, 29052));
        starts.push_back(panel->getPageStart());
        panel->buttonEnd(position(panel, 29052));
        starts.push_back(panel->getPageStart());
        panel->buttonEnd(position(panel, 29053));
        starts.push_back(panel->getPageStart());
        EXPECT_EQ(starts, c.pageStarts);
        EXPECT_EQ(shownItems(panel), range(starts.back() + 1, 7));
        // Only the pages of both products need the arrows.
        EXPECT_EQ(panel->getLayout()->getObjectSprite(position(panel, 29052), 0)->isVisible() != 0,
                  c.first && c.second);
        finish();
    }
}

TEST_F(PictureOptions, EachModeShowsOneBackgroundForTheProductsInstalled)
{
    // The pictures' pair is products 0 and 2, the music's 1 and 3; the
    // colour mixer follows no pair.
    struct Case {
        int32_t mode;
        std::vector<int32_t> installed;
        int16_t background;
    };
    const Case cases[] = {
        {0, {0}, 15000}, {0, {2}, 15003}, {0, {0, 2}, 15001}, {0, {0, 1, 2, 3}, 15001},
        {1, {0}, 15000}, {1, {0, 1, 2, 3}, 15001},
        {2, {0}, 15001}, {2, {2}, 15001}, {2, {0, 2}, 15001}, {2, {0, 1, 2, 3}, 15001},
        {5, {1}, 15001}, {5, {3}, 15002}, {5, {0, 1, 2, 3}, 15001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + ", " + std::to_string(c.installed.size()) + " products");
        for (int32_t& flag : productFlags)
            flag = 0;
        for (int32_t p : c.installed)
            productFlags[p] = 1;
        updateProductFlags();
        auto stage = makeStage();
        PictureOptionsPanel* panel = open(*stage, c.mode);
        ASSERT_NE(panel, nullptr);
        std::vector<int16_t> shown;
        for (int16_t id = 15000; id <= 15003; ++id)
            for (int32_t i = 0; panel->getLayout()->getObjectId(i) != 0; ++i)
                if (panel->getLayout()->getObjectId(i) == id) {
                    StudioAnimation* picture = panel->getLayout()->getObjectSprite(i, 0);
                    if (picture && picture->isVisible())
                        shown.push_back(id);
                }
        EXPECT_EQ(shown, std::vector<int16_t>{c.background});
        finish();
    }
}

TEST_F(PictureOptions, EachWayOutLeavesItsResultAndGivesTheKeysBack)
{
    struct Case {
        const char* name;
        int32_t mode;
        std::string timeline;  // from 1000, when the panel is up
        int32_t item;          // chosen at 1000 (-2: none)
        int32_t result;
        std::vector<int> clips;  // the panel's clips, in order
        bool upAfterChoice;      // still up right after the choice
    };
    const Case cases[] = {
        {"item 3: its clip, then the panel goes", 0, "", 3, 3, {16190, 16203}, true},
        {"done", 0, "", -1, -1, {16190}, false},
        {"Escape", 0, "at 1000 key Escape\n", -2, -5, {16190}, false},
        {"Enter stops the first instruction and the list", 2, "at 1100 key Enter\nat 1300 key Escape\n", -2, -5,
         {15600}, false},
        {"mode 4 sounds its choice and goes at once", 4, "", 2, 2, {22201, 29047}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventLog log;
        auto stage = makeStage(c.timeline);
        OMLink* activityKeys = studioStage->getKeyLink();
        const void* keyTarget = activityKeys ? activityKeys->getTarget() : nullptr;
        stage->runUntil(1000 - 200);
        PictureOptionsPanel* panel = open(*stage, c.mode);
        ASSERT_NE(panel, nullptr);
        EXPECT_NE(studioStage->getKeyLink()->getTarget(), keyTarget);
        stage->runUntil(1000);
        if (c.item != -2) {
            panel->choose(c.item);
            stage->run(2);
            EXPECT_EQ(pictureOptionsPanel != nullptr, c.upAfterChoice);
        }
        stage->runUntil(4000);
        EXPECT_EQ(pictureOptionsPanel, nullptr);
        EXPECT_FALSE(pictureOptionsUp);
        EXPECT_EQ(pictureOptionsResult, c.result);
        std::vector<int> clips;
        for (const std::string& line : log.lines("sound")) {
            const int id = std::stoi(line.substr(6));
            if (id != 29052)
                clips.push_back(id);
        }
        EXPECT_EQ(clips, c.clips);
        // The activity's key link is the stage's again, and its keys reach it.
        ASSERT_NE(studioStage->getKeyLink(), nullptr);
        EXPECT_EQ(studioStage->getKeyLink()->getTarget(), keyTarget);
        EXPECT_EQ(keysSeen, 0);
        finish();
    }
}

TEST_F(PictureOptions, SavedPicturesFollowTheItemsOldestFirst)
{
    struct Case {
        int32_t mode;
        std::vector<int32_t> numbers;  // the thumbnails' picture numbers
    };
    // Two calendar pages (the last at place 3) and three paintings (the
    // last at place 1, so the oldest wraps from 13).
    for (const Case& c : {Case{0, {13 + 14, 14 + 14, 1 + 14}}, Case{1, {2, 3, 13 + 14, 14 + 14, 1 + 14}}}) {
        SCOPED_TRACE(c.mode);
        setFlags(1, 1);
        auto stage = makeStage();
        studioUserFile = new StudioUserFile((root_ + "/c/install/users/user3.dat").c_str());
        studioUserFile->readRecord();
        studioUserFile->record.calendarPictureCount = 2;
        studioUserFile->record.calendarPictureLast = 3;
        studioUserFile->record.paintingPictureCount = 3;
        studioUserFile->record.paintingPictureLast = 1;
        PictureOptionsPanel* panel = open(*stage, c.mode);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->getTotal(), 14 + int32_t(c.numbers.size()));
        std::vector<int32_t> numbers;
        for (PictureThumbnail* t : panel->getThumbnails()) {
            numbers.push_back(t->getPictureNumber());
            EXPECT_FALSE(t->isVisible());
        }
        EXPECT_EQ(numbers, c.numbers);
        // The page after the items shows them; the icons there are hidden.
        panel->buttonEnd(position(panel, 29052));
        panel->buttonEnd(position(panel, 29052));
        EXPECT_EQ(panel->getPageStart(), 14);
        EXPECT_TRUE(panel->getThumbnails()[0]->isVisible());
        EXPECT_EQ(shownItems(panel), std::vector<int32_t>(7, 0));
        // A saved picture's choice carries its number + 14 and ends at once.
        panel->getThumbnails()[0]->getMouseDownLink()->fire();
        stage->run(3);
        EXPECT_EQ(pictureOptionsPanel, nullptr);
        EXPECT_EQ(pictureOptionsResult, c.numbers[0] + 14);
        EXPECT_EQ(pictureOptionsPageStart[c.mode], 14);
        finish();
    }
}

TEST_F(PictureOptions, PotsMixTheSwatchTowardTheirColourInTwentySteps)
{
    auto stage = makeStage();
    // The demo palette, as a painting activity's snapshot would hold it.
    OMMemCanvas canvas(4, 4, 8);
    OMColor colors[256];
    if (OMIStream* palette = loadASEQFromResource(OMResFile::openResource(15000, "QVGB", -1))) {
        loadPaletteTable(palette, colors);
        canvas.setPalette(colors);
    }
    snapshotPalette(&canvas);
    const uint8_t start = 16;
    pictureOptionsColour = start;
    PictureOptionsPanel* panel = open(*stage, 2);
    ASSERT_NE(panel, nullptr);
    const int32_t swatch = position(panel, 15510);
    auto swatchColour = [&] {
        stage->run(1);
        const OMRect r = panel->getLayout()->getObjectRect(swatch);
        return studioStage->getOffscreenCanvas()->getPixels().pixel(r.left() + 8, r.top() + 8) & 0xFF;
    };
    EXPECT_EQ(swatchColour(), start);

    struct Pot {
        int16_t id;
        uint8_t colour;
    };
    uint8_t before = start;
    for (const Pot& pot : {Pot{15511, 191}, Pot{15516, 58}}) {
        SCOPED_TRACE(pot.id);
        const int32_t p = position(panel, pot.id);
        OMColor from;
        paletteColor(from, before);
        OMColor to;
        paletteColor(to, pot.colour);
        // The first click moves one twentieth of the way from the swatch's
        // present colour (or further when that gives the same index).
        panel->buttonClick(p);
        uint8_t expected = pot.colour;
        for (int32_t s = 1; s < 20; ++s) {
            const auto mix = [&](uint16_t a, uint16_t b) { return uint16_t((a * (20 - s) + b * s) / 20); };
            const uint8_t n = nearestColor(mix(from.getRed(), to.getRed()), mix(from.getGreen(), to.getGreen()),
                                           mix(from.getBlue(), to.getBlue()));
            if (n != before) {
                expected = n;
                break;
            }
        }
        EXPECT_EQ(pictureOptionsColour, expected);
        EXPECT_EQ(swatchColour(), expected);
        for (int i = 1; i < 20; ++i)
            panel->buttonClick(p);
        EXPECT_EQ(pictureOptionsColour, pot.colour);
        // The swatch is made again each time, so it shows the latest colour.
        EXPECT_EQ(swatchColour(), pot.colour);
        before = pot.colour;
    }
    panel->choose(-1);
    stage->run(3);
    EXPECT_EQ(pictureOptionsColour, 58);
    finish();
}

} // namespace
