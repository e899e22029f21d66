// The reporter's screen on a headless stage over fake plug-ins: the product
// buttons, the player list (sorted, paged, chosen), the scroll bar, the
// product choice that refills the list, and the dialog layer that alone
// answers the mouse while it is open.
#include "ttlscreen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "omapp.h"
#include "omistreammem.h"
#include "rtext.h"
#include "rwslider.h"
#include "tests/host/dialogtest.h"
#include "tests/tallyport/plugintest.h"
#include "tests/tallyport/reporterrun.h"
#include "tests/trinkets/standardtrinkettest.h"
#include "ttlmain.h"
#include "ttlplugin.h"
#include "ttlscene.h"

namespace {

using Lines = std::vector<std::string>;

// The id is ignored, so every scene gets the same palette. The bytes are static because the stream
// is given a pointer into them.
OMIStream* servePalette(int16_t)
{
    static const std::vector<uint8_t> bytes = reportertest::palette(1, {200, 100, 50});
    return new OMIStreamMem(int32_t(bytes.size()), bytes.data());
}

// Where the test's pictures (reportertest::screenPictures) put the buttons.
OMPoint productAt(int product)
{
    // Buttons stand 100 apart from x = 10, and the added 40 and 15 bring the point inside the
    // button: product 2 is clicked at (250, 25).
    return OMPoint(10 + 100 * product + 40, 10 + 15);
}
OMPoint commandAt(int index)
{
    return OMPoint(10 + 100 * index + 40, 60 + 15);
}

class ReporterScreenTest : public dialogtest::DialogTest {
protected:
    // A test can call buildReporterScreen once this is done: reporterStage has to point at a live
    // stage, and the backdrop, the pictures and the palette hook have to be in place before the
    // screen asks for them.
    void SetUp() override
    {
        DialogTest::SetUp();
        stage = std::make_unique<trinkettest::Stage>();
        reporterStage = &stage->world();
        mouse = std::make_unique<standardtest::Mouse>(stage->world());
        blocks.add(kReporterScene, reportertest::backdrop(200));
        for (tools::ContainerResource& picture : reportertest::screenPictures())
            blocks.add(int16_t(picture.id), std::move(picture.data));
        OMAnimation::setPaletteHook(&servePalette);
        clearFirstScene();
    }
    // The order matters. The screen goes first, while its stage and plug-ins still exist; the
    // mouse works on the stage's world, so it goes before the stage; and reporterStage is cleared
    // before the stage it points into is deleted.
    void TearDown() override
    {
        destroyReporterScreen();
        OMApp::setExitLink(nullptr);
        unloadProductPlugins();
        mouse.reset();
        reporterStage = nullptr;
        stage.reset();
        OMAnimation::setPaletteHook(nullptr);
        DialogTest::TearDown();
    }

    void click(const OMPoint& at)
    {
        mouse->down(at.x(), at.y());
        mouse->up(at.x(), at.y());
    }
    // Clicks the middle of the row's present bounds, so the row should be on the page shown at
    // that moment.
    void clickRow(int32_t row)
    {
        const OMRect& b = userRow(row)->getBounds();
        click(OMPoint((b.left() + b.right()) / 2, (b.top() + b.bottom()) / 2));
    }
    // The texts of the visible rows, top to bottom.
    Lines shownRows()
    {
        Lines out;
        std::vector<RText*> shown;
        // Walks all the row slots, not just the first userCount() of them. Each slot is used
        // without a null check, so a built screen is required: after destruction userRow returns
        // null.
        for (int32_t row = 0; row < kMaxUserRows; ++row) {
            if (userRow(row)->isVisible())
                shown.push_back(userRow(row));
        }
        // The slots are ordered by their place on the stage, so the result shows what a user would
        // read from top to bottom, whatever the slot order.
        std::sort(shown.begin(), shown.end(), [](RText* a, RText* b) { return a->getBounds().top() < b->getBounds().top(); });
        for (RText* row : shown)
            out.push_back(row->getText());
        return out;
    }
    // The visible rows drawn red.
    Lines redRows()
    {
        Lines out;
        for (int32_t row = 0; row < kMaxUserRows; ++row) {
            RText* text = userRow(row);
            // Channels have 16 bits, so 65535 is full red. Green and blue are not looked at.
            if (text->isVisible() && text->getColor().getRed() == 65535)
                out.push_back(text->getText());
        }
        return out;
    }

    std::unique_ptr<trinkettest::Stage> stage;
    std::unique_ptr<standardtest::Mouse> mouse;
    standardtest::Blocks blocks;
    plugintest::PluginFolder plugins;
};

TEST_F(ReporterScreenTest, RowsSortWithoutRegardToCaseAndAClickChoosesThePlayer)
{
    plugins.install("QV1G.pol", "bob\nAnna\ncarl\n");
    ASSERT_TRUE(buildReporterScreen(plugins.path()));
    EXPECT_EQ(userCount(), 3);
    EXPECT_EQ(shownRows(), (Lines{"Anna", "bob", "carl"}));
    // A row's kind is the player's index in the plug-in's own answer, not its place in the sorted
    // list: Anna is answered second, so the top row has kind 1.
    EXPECT_EQ(userRow(0)->getKind(), 1);
    EXPECT_EQ(userRow(1)->getKind(), 0);
    EXPECT_EQ(userRow(1)->getBounds().left(), 243);
    // Rows are 28 apart and start at y = 233, so row 1 begins at 261.
    EXPECT_EQ(userRow(1)->getBounds().top(), 233 + 28);
    EXPECT_EQ(currentProduct(), -1) << "no product is chosen";
    EXPECT_EQ(chosenPlayer(), -1);

    clickRow(1);
    // The chosen player is also given by plug-in index. Row 1 shows bob, who was answered first,
    // so the result is 0 and not 1.
    EXPECT_EQ(chosenPlayer(), 0) << "one product: no product message";
    EXPECT_EQ(redRows(), Lines{"bob"});
    clickRow(2);
    EXPECT_EQ(chosenPlayer(), 2);
    EXPECT_EQ(redRows(), Lines{"carl"});
    EXPECT_FALSE(isDialogOpen());
    EXPECT_TRUE(logged("message-box").empty());
}

TEST_F(ReporterScreenTest, TheWindowIsClearedInTheScreensColour)
{
    plugins.install("QV1G.pol", "bob\n");
    ASSERT_TRUE(buildReporterScreen(plugins.path()));
    // (255, 227, 156) on the 8-bit scale, in 16-bit channels.
    const OMColor& colour = stage->world().getCanvas()->getBackgroundColor();
    EXPECT_EQ(colour.getRed(), 65535);
    // A factor of 257 spreads 8 bits over 16, taking 255 to 65535 exactly; 227 becomes 58339 and
    // 156 becomes 40092.
    EXPECT_EQ(colour.getGreen(), 227 * 257);
    EXPECT_EQ(colour.getBlue(), 156 * 257);
}

TEST_F(ReporterScreenTest, EqualNamesKeepTheirOrder)
{
    plugins.install("QV1G.pol", "b\nB\na\nb\n");
    ASSERT_TRUE(buildReporterScreen(plugins.path()));
    // The three names that differ only in case stay as the plug-in gave them, at indexes 0, 1 and
    // 3, so the sort has to be stable. The kinds below tell the two equal "b" rows apart.
    EXPECT_EQ(shownRows(), (Lines{"a", "b", "B", "b"}));
    EXPECT_EQ(userRow(1)->getKind(), 0);
    EXPECT_EQ(userRow(2)->getKind(), 1);
    EXPECT_EQ(userRow(3)->getKind(), 3);
}

TEST_F(ReporterScreenTest, TheScrollBarPagesThroughTheList)
{
    // A page holds 8 rows, so the largest first row is the count less 8: 20 players give 12, and
    // 150, cut to 100, give 92. Moving to 5 shows rows 5 to 12. A list of 5 fits on one page, so
    // even position 99 leaves rows 0 to 4. An empty list has no slider, and its last row is -1.
    const struct {
        const char* answers;
        int32_t count;
        bool slider;
        int32_t maximum;   // of the list's pages
        int32_t position;  // moved to
        int32_t first, last;
    } cases[] = {
        {"!count 20", 20, true, 12, 12, 12, 19},
        {"!count 20", 20, true, 12, 5, 5, 12},
        // The slider's own smallest maximum is not 0: the page stays.
        {"!count 5", 5, true, 0, 99, 0, 4},
        {"!count 0", 0, false, 0, 0, 0, -1},
        // At most 100 rows.
        {"!count 150", 100, true, 92, 92, 92, 99},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answers);
        plugins.install("QVPW.pol", c.answers);
        ASSERT_TRUE(buildReporterScreen(plugins.path()));
        EXPECT_EQ(userCount(), c.count);
        ASSERT_EQ(userListSlider() != nullptr, c.slider);
        if (c.slider) {
            // A maximum of 0 in the table means the list can't scroll, not that the slider reports
            // 0, so the check is left out there.
            if (c.maximum > 0) {
                EXPECT_EQ(userListSlider()->getMaximum(), c.maximum);
            }
            EXPECT_EQ(userListSlider()->getStep(), 8);
            EXPECT_EQ(userListSlider()->getBounds().left(), 389);
            userListSlider()->setPosition(c.position);
        }
        EXPECT_EQ(firstVisibleRow(), c.first);
        EXPECT_EQ(lastVisibleRow(), c.last);
        Lines expected;
        // With first 0 and last -1 the loop doesn't run, so the empty list expects no visible
        // rows.
        for (int32_t row = c.first; row <= c.last; ++row)
            expected.push_back(userRow(row)->getText());
        EXPECT_EQ(shownRows(), expected);
        // Each case installs a plug-in under the same name, so the screen and the loaded plug-in
        // have to go before the next round builds again.
        destroyReporterScreen();
        unloadProductPlugins();
        clearFirstScene();
    }
}

TEST_F(ReporterScreenTest, AfterAScrollOnlyTheChosenPlayersRowIsRed)
{
    plugins.install("QVPW.pol", "!count 20");
    ASSERT_TRUE(buildReporterScreen(plugins.path()));
    clickRow(2);
    // The name is kept before scrolling, so the later checks follow the player and not a place on
    // the stage.
    const std::string chosen = userRow(2)->getText();
    userListSlider()->setPosition(1);
    EXPECT_EQ(redRows(), Lines{chosen});
    // This page is rows 5 to 12, which leaves the chosen row 2 out, so nothing is red. Position 1
    // above shows rows 1 to 8 and still includes it.
    userListSlider()->setPosition(5);
    EXPECT_EQ(redRows(), Lines{});
    userListSlider()->setPosition(0);
    EXPECT_EQ(redRows(), Lines{chosen});
}

TEST_F(ReporterScreenTest, ProductButtonsShowWhetherTheirProductIsInstalled)
{
    plugins.install("QV1G.pol", "bob\n");
    ASSERT_TRUE(buildReporterScreen(plugins.path()));
    ProductButton* missing = productButton(0);
    ProductButton* installed = productButton(2);
    EXPECT_EQ(missing->getVisibleFrame(), ProductButton::kDisabledFrame);
    EXPECT_EQ(missing->isTouchy(), 0);
    EXPECT_EQ(installed->getVisibleFrame(), ProductButton::kNormalFrame);
    EXPECT_EQ(installed->getKind(), 2);

    click(productAt(0));
    EXPECT_EQ(lastPressedButton(), nullptr) << "a disabled button takes no click";
    EXPECT_EQ(currentProduct(), -1);
    // The hover handlers are called directly, without the mouse, so this checks that the button
    // itself keeps its disabled frame.
    missing->onFlyOn();
    EXPECT_EQ(missing->getVisibleFrame(), ProductButton::kDisabledFrame);
    installed->onFlyOn();
    EXPECT_EQ(installed->getVisibleFrame(), ProductButton::kHoverFrame);
    installed->onFlyOff();
    EXPECT_EQ(installed->getVisibleFrame(), ProductButton::kNormalFrame);

    click(productAt(2));
    EXPECT_EQ(lastPressedButton(), installed);
    EXPECT_EQ(currentProduct(), 2);
    EXPECT_EQ(installed->isSelected(), 1);
    EXPECT_EQ(installed->getOverlay()->getBounds().top(), 45) << "the overlay shows";
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(commandButton(i)->isEnabled(), 1) << i;
}

TEST_F(ReporterScreenTest, ChoosingAProductRefillsTheListAndClearsTheChosenPlayer)
{
    plugins.install("QVPW.pol", "bob\nAnna\n");
    plugins.install("QV1G.pol", "zed\nyan\nxi\n");
    ASSERT_TRUE(buildReporterScreen(plugins.path()));
    // The list is filled before any product is chosen: QVPW.pol is product 0 and comes ahead of
    // QV1G.pol, product 2.
    EXPECT_EQ(shownRows(), (Lines{"Anna", "bob"})) << "the first installed product's players";

    clickRow(0);
    // With two products installed, a click on a player is refused until a product is chosen, since
    // the list alone doesn't settle which one is meant.
    EXPECT_EQ(chosenPlayer(), -1) << "two products and none chosen";
    ASSERT_TRUE(isDialogOpen());
    EXPECT_STREQ(static_cast<RText*>(dialogContent())->getText(), "You must select a product first");
    click(OMPoint(395 + 30, 170 + 15));
    EXPECT_FALSE(isDialogOpen()) << "OK closes it";

    click(productAt(2));
    EXPECT_EQ(currentProduct(), 2);
    EXPECT_EQ(shownRows(), (Lines{"xi", "yan", "zed"}));
    clickRow(1);
    // The plug-in answers zed, yan, xi, so yan has index 1 and, after sorting, also stands on row
    // 1.
    EXPECT_EQ(chosenPlayer(), 1);
    EXPECT_EQ(redRows(), Lines{"yan"});

    click(productAt(0));
    EXPECT_EQ(productButton(2)->isSelected(), 0);
    EXPECT_EQ(productButton(0)->isSelected(), 1);
    EXPECT_EQ(shownRows(), (Lines{"Anna", "bob"}));
    // A player's index has meaning only within one plug-in's answer, so changing the product has
    // to drop the choice; otherwise the old index would point at somebody else in the new list.
    EXPECT_EQ(chosenPlayer(), -1);
    EXPECT_EQ(redRows(), Lines{});
    clickRow(1);
    EXPECT_EQ(chosenPlayer(), 0);
}

TEST_F(ReporterScreenTest, WhileADialogIsOpenOnlyItsButtonsAnswer)
{
    plugins.install("QVPW.pol", "bob\n");
    plugins.install("QV2G.pol", "ann\n");
    ASSERT_TRUE(buildReporterScreen(plugins.path()));
    // Opening a dialog changes the stage's default flags for trinkets; the value is kept here to
    // check that closing puts it back.
    const int32_t capture = reporterStage->getDefaultTrinketFlags();

    click(commandAt(3));
    ASSERT_TRUE(isDialogOpen());
    EXPECT_EQ(dialogContent()->getBounds().left(), 178);
    EXPECT_EQ(dialogContent()->getZ(), 10000);
    EXPECT_EQ(dialogPanel()->getZ(), 999);
    click(productAt(3));
    clickRow(0);
    EXPECT_EQ(currentProduct(), -1) << "the product buttons are off";
    EXPECT_EQ(chosenPlayer(), -1);
    // Flags of 0 let a trinket answer the mouse, and kAllFlags turns it off. The dialog's own
    // buttons keep 0 while those of the screen are switched, and closing returns them to 0.
    EXPECT_EQ(dialogOkButton()->getFlags(), 0);
    EXPECT_EQ(productButton(0)->getFlags(), OMTrinket::kAllFlags);

    click(OMPoint(185 + 30, 170 + 15));
    EXPECT_FALSE(isDialogOpen()) << "Cancel closes it";
    EXPECT_EQ(dialogOkButton(), nullptr);
    // Closing deletes the button that was just pressed, so the record of the last press has to be
    // cleared or it would point at freed memory.
    EXPECT_EQ(lastPressedButton(), nullptr) << "not the deleted Cancel button";
    EXPECT_EQ(productButton(0)->getFlags(), 0);
    EXPECT_EQ(reporterStage->getDefaultTrinketFlags(), capture);
    click(productAt(3));
    EXPECT_EQ(currentProduct(), 3) << "the screen answers again";
    EXPECT_TRUE(logged("message-box").empty());
}

TEST_F(ReporterScreenTest, WithoutProductsTheAlertEndsTheProgram)
{
    EXPECT_FALSE(buildReporterScreen(plugins.path()));
    EXPECT_EQ(logged("message-box"),
              Lines{"\"Alert\" \"You currently have none of our products installed.\" pressed 1 -> 1"});
    // A failed build cleans up after itself: the buttons, the rows and the exit link are already
    // gone, without a call of destroyReporterScreen.
    EXPECT_EQ(productButton(0), nullptr) << "the screen is gone";
    EXPECT_EQ(userRow(0), nullptr);
    EXPECT_EQ(OMApp::getExitLink(), nullptr);
}

TEST_F(ReporterScreenTest, AFailedPlayerQueryIsAnInternalError)
{
    // The cases fail at different steps: the count query, the query for a name, and a plug-in that
    // has no query entry.
    const struct {
        const char* answers;
        const char* variant;
    } cases[] = {{"!count-fails", "FAKE"}, {"!name-fails\nbob", "FAKE"}, {"bob", "NOZNT"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answers);
        plugins.install("QV1G.pol", c.answers, c.variant);
        // The build runs in a child process that exits with 1, so this process never holds a
        // screen and the loop needs no cleanup between cases.
        EXPECT_EXIT(buildReporterScreen(plugins.path()), testing::ExitedWithCode(1), "");
    }
}

} // namespace
