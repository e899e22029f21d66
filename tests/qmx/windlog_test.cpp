// The system dialogs: results by button id, the check box, Escape,
// centring, and the procedure driven directly with messages.
#include "qmxtest.h"

using namespace qmxtest;

namespace {

class SystemDialogTest : public QmxTest {};

// A dialog window as the dialog box gives the procedure.
DLGWINDOW dialogOfSize(int32_t width, int32_t height)
{
    DLGWINDOW dialog;
    dialog.rect = host::RECT{0, 0, width, height};
    return dialog;
}

host::LRESULT send(DLGWINDOW& dialog, uint32_t message, host::WPARAM wParam = 0)
{
    return SystemDialogProc(&dialog, message, wParam, 0);
}

TEST_F(SystemDialogTest, ResultsFollowTheButtonIds)
{
    struct Row {
        int id;
        int16_t result;
        int16_t yesNo;
    };
    for (const Row& row : {Row{kIdOk, 1, 1}, Row{kIdAccept, 1, 1}, Row{kIdCancel, 0, 2}, Row{kIdDecline, 0, 2}}) {
        setDialogAnswers([id = row.id](int16_t) { return id; });
        EXPECT_EQ(DoSystemDialog(3002), row.result) << row.id;
        EXPECT_EQ(cYNDialog(3002), row.yesNo) << row.id;
        EXPECT_EQ(cContinueDialog(3002), 0) << row.id;
    }
    EXPECT_EQ(callsWithoutPump().size(), 12u);
}

TEST_F(SystemDialogTest, OtherControlsLeaveTheDialogOpen)
{
    DLGWINDOW dialog = dialogOfSize(100, 100);
    for (host::WPARAM id : {0, 3, 1000, 1600, 1602, 2000}) {
        EXPECT_EQ(send(dialog, host::WM_COMMAND, id), 0) << id;
        EXPECT_FALSE(dialog.ended) << id;
    }
    // The notification code in the high word does not change the id.
    EXPECT_EQ(send(dialog, host::WM_COMMAND, host::WPARAM(0x10000 | kIdAccept)), 1);
    EXPECT_TRUE(dialog.ended);
    EXPECT_EQ(dialog.result, 1);
    EXPECT_EQ(send(dialog, host::WM_CLOSE), 0);
}

TEST_F(SystemDialogTest, TheCheckBoxFlipsBitZeroAndKeepsTheDialogOpen)
{
    int16_t flag = 2;
    CheckBox = &flag;
    DLGWINDOW dialog = dialogOfSize(100, 100);
    EXPECT_EQ(send(dialog, host::WM_COMMAND, kIdCheckBox), 1);
    EXPECT_EQ(flag, 3);
    EXPECT_FALSE(dialog.ended);
    EXPECT_EQ(send(dialog, host::WM_COMMAND, kIdCheckBox), 1);
    EXPECT_EQ(flag, 2);

    // Through the dialog box: ticked once, then Continue.
    std::vector<int> clicks = {kIdCheckBox, kIdAccept};
    size_t next = 0;
    setDialogAnswers([&](int16_t) { return clicks.at(next++); });
    EXPECT_EQ(cYNDialog(3040), 1);
    EXPECT_EQ(flag, 3);

    // No flag to flip: the click is ignored.
    CheckBox = nullptr;
    EXPECT_EQ(send(dialog, host::WM_COMMAND, kIdCheckBox), 1);
    EXPECT_FALSE(dialog.ended);
}

TEST_F(SystemDialogTest, EscapeEndsWithZero)
{
    setDialogAnswers([](int16_t) { return kIdCancel; });
    EXPECT_EQ(DoSystemDialog(3050), 0);
    EXPECT_EQ(cYNDialog(3050), 2);
}

TEST_F(SystemDialogTest, InitCentresOnTheDesktopWithoutResizing)
{
    struct Row {
        host::RECT desktop;
        int32_t width, height;
        int32_t left, top;
    };
    const Row rows[] = {
        {{0, 0, 640, 480}, 300, 200, 170, 140},
        {{0, 0, 640, 480}, 301, 201, 170, 140},
        {{0, 0, 1024, 768}, 320, 160, 352, 304},
        {{0, 0, 640, 480}, 640, 480, 0, 0},
        {{0, 0, 640, 480}, 700, 500, 0, 0},    // larger than the desktop
        {{0, 0, 640, 480}, 100, 600, 270, 0},
    };
    for (const Row& row : rows) {
        setStandInDesktop(row.desktop);
        DLGWINDOW dialog = dialogOfSize(row.width, row.height);
        dialog.rect = host::RECT{50, 60, 50 + row.width, 60 + row.height};
        EXPECT_EQ(send(dialog, WM_INITDIALOG), 1);
        EXPECT_EQ(dialog.rect.left, row.left) << row.width << "x" << row.height;
        EXPECT_EQ(dialog.rect.top, row.top) << row.width << "x" << row.height;
        EXPECT_EQ(dialog.rect.right - dialog.rect.left, row.width);
        EXPECT_EQ(dialog.rect.bottom - dialog.rect.top, row.height);
        EXPECT_FALSE(dialog.ended);
    }
}

TEST_F(SystemDialogTest, StopAlertShowsNothing)
{
    EXPECT_EQ(cStopAlert(3080), 3080);
    EXPECT_TRUE(callsWithoutPump().empty());
}

TEST_F(SystemDialogTest, TheStandInsOwnAnswerIsTheWayOutNeverARetry)
{
    EXPECT_EQ(cYNDialog(kDlgCDNotFound), 1);     // Exit
    EXPECT_EQ(cYNDialog(kDlgCDUnreadable), 2);   // Exit
    EXPECT_EQ(DoSystemDialog(kDlgNoMemory), 1);  // Exit, the only button
    EXPECT_EQ(DoSystemDialog(935), 0);           // Escape
    // A procedure that never ends its dialog gives the failure result.
    setDialogAnswers([](int16_t) { return kIdCheckBox; });
    EXPECT_EQ(DoSystemDialog(3040), kDialogFailed);
}

} // namespace
