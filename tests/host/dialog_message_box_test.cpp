// Message boxes: their buttons and answers, Escape, Enter on the default
// button, the headless answers and the event log, and their layout.
#include "host/ui/dialog_message_box.h"

#include "host/drawing/font.h"
#include "host/ui/dialog_layout.h"
#include "host/ui/dialog_template.h"
#include "tests/host/dialogtest.h"

namespace {

using namespace dialogtest;

using MessageBoxTest = DialogTest;

TEST_F(MessageBoxTest, HeadlessBoxesAnswerTheirWayOut)
{
    // With nobody to press a button, a box answers Cancel if it has one, else No, Abort or OK.
    // Icon and modality flags do not change the answer, and the unknown type 0x9 answers like an
    // OK box.
    const struct {
        uint32_t type;
        int answer;
    } rows[] = {
        {host::MB_OK, host::IDOK},
        {host::MB_OKCANCEL, host::IDCANCEL},
        {host::MB_ABORTRETRYIGNORE, host::IDABORT},
        {host::MB_YESNOCANCEL, host::IDCANCEL},
        {host::MB_YESNO, host::IDNO},
        {host::MB_RETRYCANCEL, host::IDCANCEL},
        {host::MB_YESNO | host::MB_DEFBUTTON1 | host::MB_ICONQUESTION | host::MB_TASKMODAL, host::IDNO},
        {0x9, host::IDOK},
    };
    for (const auto& row : rows)
        EXPECT_EQ(host::messageBox(nullptr, "Text", "Caption", row.type), row.answer) << row.type;
}

TEST_F(MessageBoxTest, TheSettingAnswersBoxes)
{
    // The numbers are button ids, used up in order, one per box: 4 is Retry for the first and 6 is
    // Yes for the second.
    useSettings({{"dialog-answers", "box:4,6"}});
    EXPECT_EQ(host::messageBox(nullptr, "Try again?", nullptr, host::MB_RETRYCANCEL), host::IDRETRY);
    EXPECT_EQ(host::messageBox(nullptr, "Sure?\nReally", "Q", host::MB_YESNO), host::IDYES);
    // A null caption appears as "Error", and a line break in the text is written as a backslash
    // and an n, so each box stays on one log line.
    EXPECT_EQ(logged("message-box"), (std::vector<std::string>{"\"Error\" \"Try again?\" pressed 4 -> 4",
                                                                "\"Q\" \"Sure?\\nReally\" pressed 6 -> 6"}));
}

TEST_F(MessageBoxTest, TheKeyboard)
{
    const int Y = 'Y';
    const struct {
        // The third row proves that Escape left the box open: had it closed the box, the Y after
        // it could not have given Yes. The fourth shows that Enter follows the default button flag
        // and not the first button.
        const char* what;
        uint32_t type;
        std::vector<ScriptedUser::Action> keys;
        int answer;
    } rows[] = {
        {"Escape in an OK box is OK", host::MB_OK, key(host::VK_ESCAPE), host::IDOK},
        {"Escape is Cancel", host::MB_OKCANCEL, key(host::VK_ESCAPE), host::IDCANCEL},
        {"Escape does nothing without Cancel", host::MB_YESNO, join({key(host::VK_ESCAPE), key(Y)}), host::IDYES},
        {"Enter is the default button", host::MB_YESNO | host::MB_DEFBUTTON2, key(host::VK_RETURN), host::IDNO},
        {"Enter without a choice is the first", host::MB_ABORTRETRYIGNORE, key(host::VK_RETURN), host::IDABORT},
    };
    for (const auto& row : rows) {
        // Key states and messages left from one row could answer the next box, so both are cleared
        // first.
        host::resetInput();
        host::clearQueue();
        // The keys are scripted before the box opens, because messageBox does not return until it
        // is answered.
        user(row.keys);
        EXPECT_EQ(host::messageBox(nullptr, "Text", "Caption", row.type), row.answer) << row.what;
    }
}

TEST_F(MessageBoxTest, AClickAnswers)
{
    // The actions run while the box is up. The button is looked up inside the second one because
    // its window does not exist when the list is made. The pointer goes to the corner first, so
    // the move onto No is a real one.
    user({[] { host::inputMouseMove(0, 0); },
          [] {
              // The No button: the second of the box's buttons.
              host::HWND box = host::getActiveWindow();
              host::HWND first = host::getDlgItem(box, host::IDYES);
              host::HWND no = host::getDlgItem(box, host::IDNO);
              ASSERT_TRUE(first && no);
              const host::RECT r = host::getWindowRect(no);
              // The centre of the button in screen coordinates, where the press and release that
              // follow will land.
              host::inputMouseMove((r.left + r.right) / 2, (r.top + r.bottom) / 2);
          },
          press(true), press(false)});
    EXPECT_EQ(host::messageBox(nullptr, "Text", "Caption", host::MB_YESNO), host::IDNO);
}

// The box while it is up: centred, the text above a centred row of buttons,
// wide enough for its widest line.
TEST_F(MessageBoxTest, Layout)
{
    struct Seen {
        host::RECT box, text, yes, no;
        std::string caption;
        bool seen = false;
    };
    // Static, so that the action can write to it without capturing anything. It is cleared on the
    // next line because it keeps its values if the test is repeated in one process.
    static Seen seen;
    seen = Seen();
    user({[] {
              host::HWND box = host::getActiveWindow();
              seen.box = host::getWindowRect(box);
              seen.caption = host::getWindowText(box);
              // The text is expected to be the topmost child; the buttons are found by their ids.
              seen.text = host::getWindowRect(host::getTopWindow(box));
              seen.yes = host::getWindowRect(host::getDlgItem(box, host::IDYES));
              seen.no = host::getWindowRect(host::getDlgItem(box, host::IDNO));
              seen.seen = true;
          },
          key(host::VK_ESCAPE)[0], key('N')[0]});
    const std::string text = "A first line that is somewhat long\nand a second";
    // The measurements are taken by the first action. Escape then has no effect on a Yes/No box,
    // and N closes it.
    EXPECT_EQ(host::messageBox(nullptr, text.c_str(), "Caption", host::MB_YESNO), host::IDNO);
    // Stops here if the action never ran, as the rectangles below would then be unset.
    ASSERT_TRUE(seen.seen);
    EXPECT_EQ(seen.caption, "Caption");
    // The middle of a 640 by 480 desktop; one pixel is allowed for halving an odd size.
    EXPECT_NEAR((seen.box.left + seen.box.right) / 2, 320, 1);
    EXPECT_NEAR((seen.box.top + seen.box.bottom) / 2, 240, 1);
    EXPECT_LT(seen.text.bottom, seen.yes.top);
    EXPECT_EQ(seen.yes.top, seen.no.top);
    EXPECT_LT(seen.yes.right, seen.no.left);
    // Equal space on both sides means that the row of buttons is centred, give or take rounding.
    EXPECT_NEAR(seen.yes.left - seen.box.left, seen.box.right - seen.no.right, 2);

    // The box's font: its template names MS Sans Serif at 8 points.
    host::DialogTemplate boxTemplate;
    boxTemplate.hasFont = true;
    boxTemplate.pointSize = 8;
    boxTemplate.faceName = "MS Sans Serif";
    const std::unique_ptr<host::Font> font = host::createDialogFont(boxTemplate);
    const std::string first = "A first line that is somewhat long";
    // The first line is the longer one, so it sets the least width; the height must hold two lines
    // of the same font.
    EXPECT_GE(seen.text.right - seen.text.left, font->textExtent(first.data(), first.size()));
    EXPECT_GE(seen.text.bottom - seen.text.top, 2 * font->metrics().height);
}

} // namespace
