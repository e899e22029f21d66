// Modal and modeless dialogs: the procedure's messages, the controls made
// from the template, the mouse and the keyboard, the owner, the headless
// answers and the event log.
#include "tests/host/dialogtest.h"

#include <filesystem>

#include "host/drawing/font.h"
#include "host/ui/display.h"
#include "tools/lib/container_writer.h"

namespace {

using namespace dialogtest;

// Shows small dialogs built in memory and compares what their procedure received, what the call
// returned and what was logged or drawn. Commands come from a scripted user, which replaces the
// display and feeds one mouse or key action per pass of the loop, or else from the host's own
// answers, steered by the dialog-answers setting. Most tests share recordingProc, which notes
// messages in one global record and ends the dialog with a result that depends on the id. A test
// that compares several runs separately must clear that record between them.
host::INT_PTR endWithIdProc(host::HWND dialog, uint32_t message, host::WPARAM wParam, host::LPARAM)
{
    if (message == host::WM_COMMAND) {
        record().commands.push_back(host::loWord(wParam));
        // Button ids from buttonsDialog start at 101, which recordingProc would not end on. The id
        // itself is the result here, so the return value names the button pressed.
        host::endDialog(dialog, host::loWord(wParam));
        return 1;
    }
    return message == host::WM_INITDIALOG;
}

TEST_F(DialogTest, TheProcedureGetsTheFontThenInitThenRawCommandIds)
{
    // The setting gives the dialog's number, then the ids to press in order: 1601 flips the check
    // box and leaves the dialog open, 1002 ends it with 1.
    useSettings({{"dialog-answers", "9:1601,1002"}});
    EXPECT_EQ(run(questionDialog(), nullptr, 1234), 1);
    const Record& r = record();
    EXPECT_EQ(r.messages, (std::vector<uint32_t>{host::WM_SETFONT, host::WM_INITDIALOG, host::WM_COMMAND,
                                                 host::WM_COMMAND}));
    EXPECT_TRUE(r.fontBeforeInit);
    EXPECT_EQ(r.initParam, 1234);
    EXPECT_EQ(r.initFocus, 1601);  // the first tab stop
    EXPECT_EQ(r.commands, (std::vector<int>{1601, 1002}));
    // The procedure reads the box during its command, so the flip must come before the message.
    EXPECT_EQ(r.checkStates, (std::vector<uint32_t>{host::BST_CHECKED}));

    // Without a font the procedure gets no WM_SETFONT.
    record() = Record();
    useSettings({{"dialog-answers", "9:1001"}});
    EXPECT_EQ(run(questionDialog(true, false)), 2);
    EXPECT_EQ(record().messages, (std::vector<uint32_t>{host::WM_INITDIALOG, host::WM_COMMAND}));
}

TEST_F(DialogTest, ACheckBoxFlipsWithoutClosing)
{
    ScriptedUser& u = user(join({click(1601), click(1601), click(1002)}));
    EXPECT_EQ(run(questionDialog()), 1);
    EXPECT_TRUE(u.done());
    EXPECT_EQ(record().commands, (std::vector<int>{1601, 1601, 1002}));
    EXPECT_EQ(record().checkStates, (std::vector<uint32_t>{host::BST_CHECKED, host::BST_UNCHECKED}));
}

TEST_F(DialogTest, APressDraggedOffItsButtonDoesNothing)
{
    // The release lands near the dialog's lower left corner, still in the dialog but off the
    // button. Escape follows because the dialog is still open and the script would otherwise run
    // out.
    user(join({{moveTo(1001), press(true)},
               {[] {
                   const host::RECT r = host::getWindowRect(activeDialog());
                   host::inputMouseMove(r.left + 5, r.bottom - 5);
               }},
               {press(false)},
               key(host::VK_ESCAPE)}));
    EXPECT_EQ(run(questionDialog()), 0);
    EXPECT_EQ(record().commands, (std::vector<int>{host::IDCANCEL}));
}

TEST_F(DialogTest, TheKeyboard)
{
    const int K = 'K', X = 'X', R = 'R', T = 'T';
    // Focus starts on 1601 and Tab goes on to 1001 and 1002, so two Tabs reach Exit, and Shift+Tab
    // from the start wraps round to it. The letter T moves the focus to the check box after the
    // text without pressing it, and Enter there falls to the default button. Results follow
    // recordingProc: 1001 gives 2, 1002 gives 1, Escape gives 0.
    const struct {
        const char* what;
        std::vector<ScriptedUser::Action> keys;
        std::vector<int> commands;
        host::INT_PTR result;
    } rows[] = {
        {"Escape is IDCANCEL", key(host::VK_ESCAPE), {2}, 0},
        {"Enter is the default button", key(host::VK_RETURN), {1001}, 2},
        {"Enter on a focused button is that button",
         join({key(host::VK_TAB), key(host::VK_TAB), key(host::VK_RETURN)}), {1002}, 1},
        {"Shift+Tab goes back round", join({withKey(host::VK_SHIFT, host::VK_TAB), key(host::VK_RETURN)}), {1002}, 1},
        {"letters press their controls", join({key(K), key(X)}), {1601, 1002}, 1},
        {"Alt with a letter", withKey(host::VK_MENU, R), {1001}, 2},
        {"Space presses the focused check box", join({key(host::VK_SPACE), key(host::VK_ESCAPE)}), {1601, 2}, 0},
        {"a text's letter only moves the focus", join({key(T), key(host::VK_RETURN)}), {1001}, 2},
    };
    for (const auto& row : rows) {
        // Keys still down or queued when the last dialog ended are forgotten.
        host::resetInput();
        host::clearQueue();
        record() = Record();
        user(row.keys);
        EXPECT_EQ(run(questionDialog()), row.result) << row.what;
        EXPECT_EQ(record().commands, row.commands) << row.what;
    }
}

TEST_F(DialogTest, TheOwnerIsDisabledWhileTheDialogRuns)
{
    host::WindowClass ownerClass;
    ownerClass.name = "Owner";
    ownerClass.procedure = &host::defWindowProc;
    ASSERT_TRUE(host::registerClass(ownerClass));
    host::HWND owner = host::createWindow("Owner", "", host::WS_POPUP | host::WS_VISIBLE, 0, 0, 640, 480, nullptr);
    ASSERT_EQ(host::getActiveWindow(), owner);
    record().owner = owner;
    useSettings({{"dialog-answers", "9:1601,1001"}});
    EXPECT_EQ(run(questionDialog(), owner), 2);
    // The owner's state is noted at each command before endDialog is called: once for 1601 and
    // once for 1001.
    EXPECT_EQ(record().ownerDisabled, (std::vector<bool>{true, true}));
    EXPECT_FALSE(host::getWindowStyle(owner) & host::WS_DISABLED);
    EXPECT_EQ(host::getActiveWindow(), owner);
    EXPECT_EQ(host::findWindow(host::kDialogClassName, nullptr), nullptr);
}

TEST_F(DialogTest, QuitEndsTheDialogAndIsPostedAgain)
{
    user({[] { host::postQuitMessage(7); }});
    // No command ended the dialog, so it returns 0. The quit it took from the queue must be posted
    // again with its code 7, or the program's outer loop would never see it.
    EXPECT_EQ(run(questionDialog()), 0);
    host::MSG msg;
    ASSERT_TRUE(host::peekMessage(msg, nullptr, 0, 0, host::PM_REMOVE));
    EXPECT_EQ(msg.message, host::WM_QUIT);
    EXPECT_EQ(msg.wParam, 7u);
}

TEST_F(DialogTest, HeadlessAnswersComeFromTheSettingInOrder)
{
    // Spaces around numbers are ignored, and the entries "bad" and "x:" are skipped without
    // spoiling the others. Dialog 9 gets 1601 twice and then 1001, dialog 12 gets 1002.
    useSettings({{"dialog-answers", " 9 : 1601, 1601,1001 ; 12:1002;bad;x:"}});
    EXPECT_EQ(run(questionDialog()), 2);
    EXPECT_EQ(run(questionDialog(), nullptr, 0, 12), 1);
    // Its ids used up, dialog 9 is answered by its way out.
    EXPECT_EQ(run(questionDialog()), 1);
    EXPECT_EQ(logged("dialog"), (std::vector<std::string>{"9 \"Question\" pressed 1601 1601 1001 -> 2",
                                                           "12 \"Question\" pressed 1002 -> 1",
                                                           "9 \"Question\" pressed 1002 -> 1"}));
}

TEST_F(DialogTest, TheHeadlessDefaultIsTheWayOutNeverARetry)
{
    // Ids count from 101 in label order. With several buttons, the leaving or refusing one is
    // pressed, even where it comes second; a lone OK is pressed as well. A lone Retry or Continue
    // is not: the dialog gets IDCANCEL, though no button has that id.
    const struct {
        std::vector<const char*> labels;
        int pressed;
    } rows[] = {
        {{"&Retry", "E&xit"}, 102},
        {{"&Continue", "E&xit"}, 102},
        {{"&Retry", "Cancel"}, 102},
        {{"&Yes", "&No"}, 102},
        {{"OK", "Cancel"}, 102},
        {{"&Abort", "&Retry", "&Ignore"}, 101},
        {{"&OK"}, 101},
        {{"&Retry"}, host::IDCANCEL},
        {{"&Continue"}, host::IDCANCEL},
    };
    for (const auto& row : rows) {
        record() = Record();
        const std::vector<uint8_t> bytes = bytesOf(buttonsDialog(row.labels));
        EXPECT_EQ(host::dialogBoxIndirectParam(bytes.data(), bytes.size(), nullptr, &endWithIdProc, 0, 3),
                  row.pressed)
            << row.labels.front();
        EXPECT_EQ(record().commands, std::vector<int>{row.pressed}) << row.labels.front();
    }
}

TEST_F(DialogTest, ADialogThatNeverEndsIsGivenUp)
{
    record().neverEnds = true;
    // With neverEnds set, recordingProc returns before it reaches endDialog, so the dialog would
    // take answers for ever. The host stops after kMaxDialogPresses commands and returns -1.
    EXPECT_EQ(run(questionDialog()), -1);
    EXPECT_EQ(record().commands.size(), size_t(host::kMaxDialogPresses));
}

TEST_F(DialogTest, DialogsThatCannotBeShown)
{
    const uint8_t junk[] = {1, 2, 3};
    EXPECT_EQ(host::dialogBoxIndirectParam(junk, sizeof junk, nullptr, &recordingProc, 0, 5), -1);
    tools::DialogResource unknownClass = questionDialog();
    unknownClass.controls[1].windowClass = {};
    unknownClass.controls[1].windowClass.text = "NoSuchClass";
    EXPECT_EQ(run(unknownClass, nullptr, 0, 6), -1);
    // A control that cannot be made stops the dialog before WM_INITDIALOG, and no dialog window
    // may be left behind.
    EXPECT_EQ(std::count(record().messages.begin(), record().messages.end(), host::WM_INITDIALOG), 0);
    EXPECT_EQ(host::findWindow(host::kDialogClassName, nullptr), nullptr);
    EXPECT_EQ(logged("dialog"), (std::vector<std::string>{"5 cannot be shown", "6 cannot be shown"}));
}

TEST_F(DialogTest, TheProgramsDialogResources)
{
    std::vector<tools::ContainerResource> resources = {{"DIALOG", 4011, "", bytesOf(questionDialog())}};
    std::vector<uint8_t> container;
    std::string error;
    ASSERT_TRUE(tools::writeContainer(resources, tools::ContainerOptions(), container, error)) << error;
    // The stream is a temporary, so the file is closed, with its data written out, at the end of
    // this statement and before the resources are loaded. Its name is the program file's name with
    // .rsc added.
    std::ofstream(folder_ / "program.rsc", std::ios::binary)
        .write(reinterpret_cast<const char*>(container.data()), std::streamsize(container.size()));
    host::Instance program;
    program.programFile = folder_ / "program";

    ASSERT_TRUE(host::loadDialogResource(&program, 4011));
    EXPECT_EQ(*host::loadDialogResource(&program, 4011), bytesOf(questionDialog()));
    useSettings({{"dialog-answers", "4011:1001"}});
    EXPECT_EQ(host::dialogBoxParam(&program, 4011, nullptr, &recordingProc, 0), 2);
    EXPECT_EQ(host::dialogBoxParam(&program, 4012, nullptr, &recordingProc, 0), -1);
    EXPECT_EQ(logged("dialog"),
              (std::vector<std::string>{"4011 \"Question\" pressed 1001 -> 2", "4012 cannot be shown"}));
}

TEST_F(DialogTest, ControlsFollowTheTemplate)
{
    tools::DialogResource d = questionDialog(true);
    // A title may be a number instead of text. It becomes three bytes, FF and then the number with
    // its low byte first, so 0x1234 reads FF 34 12.
    d.controls[0].title = {};
    d.controls[0].title.ordinal = 0x1234;
    d.controls[3].id = 70000;
    const std::vector<uint8_t> bytes = bytesOf(d);
    host::HWND dialog = host::createDialogIndirectParam(bytes.data(), bytes.size(), nullptr, &recordingProc, 0);
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(host::isWindowVisible(dialog));
    EXPECT_EQ(host::getWindowText(dialog), "Question");

    const struct {
        const char* className;
        std::string text;
        int id;
    } rows[] = {
        {"Static", std::string("\xFF\x34\x12", 3), -1},
        {"Button", "&Keep", 1601},
        {"Button", "&Retry", 1001},
        {"Button", "E&xit", 70000},
    };
    host::HWND child = host::getTopWindow(dialog);
    const host::LRESULT font = host::sendMessage(dialog, host::WM_GETFONT, 0, 0);
    // Without this check the children's fonts could match the dialog's by all being 0.
    EXPECT_NE(font, 0);
    for (const auto& row : rows) {
        ASSERT_TRUE(child);
        EXPECT_EQ(host::getClassName(child), row.className);
        EXPECT_EQ(host::getWindowText(child), row.text);
        EXPECT_EQ(host::getDlgCtrlID(child), row.id);
        EXPECT_EQ(host::getDlgItem(dialog, row.id), child);
        EXPECT_EQ(host::sendMessage(child, host::WM_GETFONT, 0, 0), font);
        child = host::getNextWindow(child);
    }
    EXPECT_EQ(child, nullptr);
    EXPECT_EQ(host::getDlgItem(dialog, 4), nullptr);
    EXPECT_TRUE(host::destroyWindow(dialog));
}

// The colour of a screen pixel.
host::RgbQuad screenAt(const host::PixelBuffer& screen, int32_t x, int32_t y)
{
    return screen.colorOf(screen.pixel(x, y));
}

TEST_F(DialogTest, DialogsAreDrawnInTheirWindows)
{
    tools::DialogResource d = questionDialog();
    d.style |= host::WS_VISIBLE;
    const std::vector<uint8_t> bytes = bytesOf(d);
    host::HWND dialog = host::createDialogIndirectParam(bytes.data(), bytes.size(), nullptr, &recordingProc, 0);
    ASSERT_TRUE(dialog);
    host::checkDlgButton(dialog, 1601, host::BST_CHECKED);
    // No message loop runs here to deliver paint messages, so the dialog and its children are
    // painted at once.
    host::redrawWindow(dialog, nullptr,
                       host::RDW_INVALIDATE | host::RDW_ERASE | host::RDW_ALLCHILDREN | host::RDW_UPDATENOW);
    const host::PixelBuffer screen = host::composeScreen();
    const host::RgbQuad grey{192, 192, 192, 0}, black{0, 0, 0, 0}, white{255, 255, 255, 0};

    const host::POINT origin = host::clientToScreen(dialog, host::POINT{0, 0});
    EXPECT_EQ(screenAt(screen, origin.x + 1, origin.y + 1), grey);
    // The default button wears a black frame; the other one a white top edge.
    const host::RECT retry = host::getWindowRect(host::getDlgItem(dialog, 1001));
    EXPECT_EQ(screenAt(screen, retry.left, retry.top), black);
    const host::RECT exit = host::getWindowRect(host::getDlgItem(dialog, 1002));
    EXPECT_EQ(screenAt(screen, exit.left + 2, exit.top), white);
    // The check box's box is white with a black mark inside.
    const host::RECT keep = host::getWindowRect(host::getDlgItem(dialog, 1601));
    // The box is 13 pixels high and centred in the control: in one 17 pixels high it starts (17 -
    // 13) / 2 = 2 pixels down.
    const int32_t boxTop = keep.top + (keep.bottom - keep.top - 13) / 2;
    EXPECT_EQ(screenAt(screen, keep.left + 2, boxTop + 2), white);
    int marks = 0;
    for (int32_t y = boxTop + 3; y < boxTop + 10; ++y)
        for (int32_t x = keep.left + 3; x < keep.left + 10; ++x)
            marks += screenAt(screen, x, y) == black;
    // The loops cover 7 by 7 pixels inside the box. The mark takes 21 of these 49; the count is
    // checked, not the shape.
    EXPECT_EQ(marks, 21);
    // The static text has ink.
    host::HWND text = host::getTopWindow(dialog);
    const host::RECT t = host::getWindowRect(text);
    int ink = 0;
    for (int32_t y = t.top; y < t.bottom; ++y)
        for (int32_t x = t.left; x < t.right; ++x)
            ink += screenAt(screen, x, y) == black;
    EXPECT_GT(ink, 20);
    host::destroyWindow(dialog);
}

TEST_F(DialogTest, HeadlessDialogsAreCaptured)
{
    // The old world must be gone before the next is built. Assigning alone would build the new one
    // first and destroy the old one after it.
    world_.reset();
    world_ = std::make_unique<uitest::HeadlessWorld>("", folder_.path());
    useSettings({{"capture-dir", folder_.path()}, {"dialog-answers", "9:1002"}});
    EXPECT_EQ(run(questionDialog()), 1);
    EXPECT_TRUE(std::filesystem::exists(folder_ / "dialog-9.png"));
}

} // namespace
