// The stage dialog's button and text controls on a headless stage with a
// fixed-metric font: captions and their accelerators, text wrapping, the
// button's looks by pixels and its press, drag and release.
#include "omtdialogctl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/trinkets/menutest.h"

namespace {

using Lines = std::vector<std::string>;

TEST(DialogButton, CaptionsAndAccelerators)
{
    menutest::MenuStage stage;
    struct Case {
        const char* text;
        const char* caption;
        int32_t index;
        int32_t accelerator;
    };
    const Case cases[] = {
        {"E&xit", "Exit", 1, 'x'},
        {"&OK", "OK", 0, 'O'},
        {"Exit&", "Exit", 4, 0},           // points at the end: no letter
        {"Record && Play", "Record & Play", 7, '&'}, // the second "&" stays
        {"\"&Go\"", "Go", 0, 'G'},
        {"Plain", "Plain", -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        OMTDialogButton button(OMRect(10, 10, 90, 40), c.text, 7, nullptr, &stage.world());
        EXPECT_EQ(button.getText(), c.caption);
        EXPECT_EQ(button.getAcceleratorIndex(), c.index);
        EXPECT_EQ(button.getAccelerator(), c.accelerator);
        EXPECT_EQ(button.getKind(), 7);
    }
}

TEST(DialogText, WrapsAtSpacesLineEndsAndTooWideWords)
{
    menutest::MenuStage stage;
    std::unique_ptr<OMNFNTFont> font = menutest::blockFont();
    const int32_t four = font->getTextWidth("aaaa");
    struct Case {
        const char* name;
        const char* text;
        int32_t width;
        Lines lines;
    };
    const Case cases[] = {
        {"CR", "One\rTwo", 400, {"One", "Two"}},
        {"two CRs leave a blank line", "One\r\rTwo", 400, {"One", "", "Two"}},
        {"CR LF is two line ends", "One\r\nTwo", 400, {"One", "", "Two"}},
        {"ampersands mean nothing", "Record && Playback", 400, {"Record && Playback"}},
        {"quotes dropped", "\"Hello\"", 400, {"Hello"}},
        {"a too-wide word loses the character at the break", "aaaaaaaa aa", four, {"aaaa", "aaa", "aa"}},
        {"the last word is cut to fit", "aaaaaa", four, {"aaaa"}},
        {"narrower than any character", "ab cd", 1, {"", "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OMTDialogText text(OMRect(0, 0, c.width, 200), c.text, font.get(), &stage.world());
        EXPECT_EQ(text.getLines(), c.lines);
        EXPECT_FALSE(text.isTouchy());
    }
    OMTDialogText empty(OMRect(0, 0, 100, 100), nullptr, font.get(), &stage.world());
    EXPECT_TRUE(empty.getLines().empty());
}

TEST(DialogText, DrawsLinesThatFitAboveTheBottom)
{
    menutest::MenuStage stage;
    std::unique_ptr<OMNFNTFont> font = menutest::blockFont();
    stage.paintWindow(0);
    // Lines are 15 pixels apart; a box 20 high shows the first two
    // baselines (12 and 27 > 20: only the first).
    OMTDialogText text(OMRect(100, 100, 300, 120), "Aa\rBb\rCc", font.get(), &stage.world());
    text.show();
    stage.run(3);
    EXPECT_EQ(stage.grey(101, 105), 0);            // black letter
    EXPECT_NE(stage.grey(101, 117), 0);            // second line not drawn
}

class ButtonInput : public ::testing::Test {
protected:
    struct Run {
        Lines log;
        int32_t look;
    };
    Run press(const std::string& timeline, bool withLink)
    {
        menutest::MenuStage stage(timeline);
        OMTDialogButton button(OMRect(100, 100, 180, 130), "&OK", 3, nullptr, &stage.world());
        button.show();
        button.declareInterface();
        if (withLink)
            button.setHitLink(stage.logLink("link"));
        trinkettest::Entry hit(&stage.log, "hit");
        OMMethodLink<trinkettest::Entry> handler(&hit, &trinkettest::Entry::fire);
        button.setEventHandler("hit", &handler, nullptr);
        stage.run(8);
        return {stage.log.lines, button.getLook()};
    }
};

TEST_F(ButtonInput, ReleaseOverTheButtonFiresItsLinkOrHit)
{
    struct Case {
        const char* name;
        const char* timeline;
        bool link;
        Lines log;
    };
    const Case cases[] = {
        {"click", "pass 1 click 110 110\n", false, {"hit"}},
        {"click with a link", "pass 1 click 110 110\n", true, {"link"}},
        {"dragged off and released outside", "pass 1 press 110 110\npass 2 move 300 300\npass 3 release 300 300\n",
         true, {}},
        {"dragged off and back", "pass 1 press 110 110\npass 2 move 300 300\npass 3 move 120 120\npass 4 release 120 120\n",
         true, {"link"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Run run = press(c.timeline, c.link);
        EXPECT_EQ(run.log, c.log);
        EXPECT_EQ(run.look, OMTDialogButton::kRaised);
    }
}

TEST(DialogButton, LooksFollowThePointerAndShowByPixels)
{
    menutest::MenuStage stage("pass 3 press 110 110\npass 5 move 300 300\n");
    OMTDialogButton button(OMRect(100, 100, 180, 130), "", 3, nullptr, &stage.world());
    button.show();
    stage.run(2);
    // Raised: white top-left, dark grey inner and black outer bottom-right.
    EXPECT_EQ(stage.grey(100, 100), 255);
    EXPECT_EQ(stage.grey(178, 128), 128);
    EXPECT_EQ(stage.grey(179, 129), 0);
    EXPECT_EQ(stage.grey(140, 115), 192);
    stage.run(2);
    EXPECT_EQ(button.getLook(), OMTDialogButton::kPressed);
    // Pressed: black outline, dark grey inside it, grey face.
    EXPECT_EQ(stage.grey(100, 100), 0);
    EXPECT_EQ(stage.grey(101, 101), 128);
    EXPECT_EQ(stage.grey(179, 129), 0);
    EXPECT_EQ(stage.grey(140, 115), 192);
    stage.run(2);
    EXPECT_EQ(button.getLook(), OMTDialogButton::kRaised);
    EXPECT_EQ(stage.grey(100, 100), 255);
}

} // namespace
