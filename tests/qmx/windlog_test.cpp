// The system dialogs, shown from the test program's resources by host/'s
// dialogs and pressed by the headless answers: results by button id, the
// check box, Escape and the dialog manager's keys, centring, and the
// procedure's own answers on a live dialog.
#include "hostdialogs.h"
#include "toyprogram.h"

#include "host/system/input_state.h"

using namespace qmxtest;

namespace {

constexpr int16_t kDlgSoundDriver = 3040;   // the test resources': 1601, 1001 Continue, 1002 Exit

class SystemDialogTest : public DialogTest {};

TEST_F(SystemDialogTest, ResultsFollowTheButtonIds)
{
    struct Row {
        int16_t number;
        int id;
        int16_t result;
        int16_t yesNo;
    };
    const Row rows[] = {
        {kDlgCDNotFound, kIdOk, 1, 1},        // Exit
        {kDlgCDNotFound, kIdCancel, 0, 2},    // Retry
        {kDlgCDUnreadable, kIdOk, 1, 1},      // Retry
        {kDlgCDUnreadable, kIdCancel, 0, 2},  // Exit
        {kDlgNoMemory, kIdOk, 1, 1},
        {kDlgSoundDriver, kIdAccept, 1, 1},
        {kDlgSoundDriver, kIdDecline, 0, 2},
        // Ids of no control in the dialog answer by their number all the same.
        {kDlgCDNotFound, kIdAccept, 1, 1},
        {kDlgCDNotFound, kIdDecline, 0, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.number << " " << row.id);
        const std::string id = std::to_string(row.id);
        answer(std::to_string(row.number) + ":" + id + "," + id + "," + id);
        EXPECT_EQ(DoSystemDialog(row.number), row.result);
        EXPECT_EQ(cYNDialog(row.number), row.yesNo);
        EXPECT_EQ(cContinueDialog(row.number), 0);
        const std::string line =
            std::to_string(row.number) + " \"Quillmoor\" pressed " + id + " -> " + std::to_string(row.result);
        EXPECT_EQ(dialogsLogged(), std::vector<std::string>(3, line));
        forgetLogged();
    }
    EXPECT_EQ(countCalls("dialog shown"), int(std::size(rows)) * 3);
}

TEST_F(SystemDialogTest, ABuildWithLetterAnswersAnswersYOrN)
{
    struct Row {
        int16_t number;
        const char* answers;
        int16_t letter;
    };
    const Row rows[] = {
        {kDlgSoundDriver, "3040:1001", 'y'},
        {kDlgSoundDriver, "3040:1002", 'n'},
        {kDlgCDNotFound, "3099:1", 'y'},
        {kDlgCDNotFound, "3099:2", 'n'},
        {3250, "3250:1001", 'c'},
        {3250, "3250:2", 'r'},
        {3300, "", 'r'},   // no such dialog
    };
    toy::program().build = LauncherShell(nullptr, nullptr, nullptr, nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.answers);
        answer(row.answers);
        EXPECT_EQ(cYNDialog(row.number), row.letter);
    }
    toy::clear();
    answer("3040:1001");
    EXPECT_EQ(cYNDialog(kDlgSoundDriver), 1);
}

TEST_F(SystemDialogTest, OtherCommandsLeaveTheDialogOpen)
{
    answer("3040:0,3,1000,1600,1602,2000,1001");
    EXPECT_EQ(DoSystemDialog(kDlgSoundDriver), 1);
    EXPECT_EQ(dialogsLogged(),
              std::vector<std::string>{"3040 \"Quillmoor\" pressed 0 3 1000 1600 1602 2000 1001 -> 1"});

    // The procedure's answers on the live dialog: 0 for what it leaves to
    // the dialog manager; the notification in the high word does not
    // change the id.
    forgetLogged();
    dialogWatcher() = [](host::HWND dialog) {
        EXPECT_EQ(SystemDialogProc(dialog, host::WM_COMMAND, 3, 0), 0);
        EXPECT_EQ(SystemDialogProc(dialog, host::WM_PAINT, 0, 0), 0);
        EXPECT_EQ(SystemDialogProc(dialog, host::WM_COMMAND, 0x10000 | kIdAccept, 0), 1);
    };
    EXPECT_EQ(DoSystemDialog(kDlgSoundDriver), 1);
    EXPECT_EQ(dialogsLogged(), std::vector<std::string>{"3040 \"Quillmoor\" -> 1"}) << "nothing was pressed";
}

TEST_F(SystemDialogTest, TheCheckBoxFlipsBitZeroAndKeepsTheDialogOpen)
{
    struct Row {
        const char* answers;
        int16_t before;
        int16_t after;
        int16_t yesNo;
    };
    const Row rows[] = {
        {"3040:1601,1001", 2, 3, 1},
        {"3040:1601,1601,1002", 2, 2, 2},
        {"3040:1601,1601,1601,1001", 1, 0, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.answers);
        int16_t flag = row.before;
        CheckBox = &flag;
        answer(row.answers);
        EXPECT_EQ(cYNDialog(kDlgSoundDriver), row.yesNo);
        EXPECT_EQ(flag, row.after);
    }

    // The box's own mark follows the clicks too.
    int16_t flag = 0;
    CheckBox = &flag;
    answer("");
    dialogWatcher() = [](host::HWND dialog) {
        host::HWND box = host::getDlgItem(dialog, kIdCheckBox);
        ASSERT_NE(box, nullptr);
        host::sendMessage(box, host::BM_CLICK, 0, 0);
        EXPECT_EQ(host::isDlgButtonChecked(dialog, kIdCheckBox), host::BST_CHECKED);
        EXPECT_TRUE(host::isWindow(dialog));
    };
    EXPECT_EQ(cYNDialog(kDlgSoundDriver), 2);   // then the way out: Exit
    EXPECT_EQ(flag, 1);

    // No flag to flip: the click is ignored.
    CheckBox = nullptr;
    answer("3040:1601,1001");
    dialogWatcher() = nullptr;
    EXPECT_EQ(cYNDialog(kDlgSoundDriver), 1);
}

TEST_F(SystemDialogTest, EscapeEnterAndMnemonicsGoThroughTheButtonIds)
{
    struct Row {
        int16_t number;
        uint32_t message;
        host::WPARAM key;
        int16_t yesNo;
    };
    const Row rows[] = {
        {kDlgCDNotFound, host::WM_KEYDOWN, host::VK_ESCAPE, 2},     // id 2: Retry here
        {kDlgCDUnreadable, host::WM_KEYDOWN, host::VK_ESCAPE, 2},   // id 2: Exit here
        {kDlgNoMemory, host::WM_KEYDOWN, host::VK_ESCAPE, 2},
        {kDlgSoundDriver, host::WM_KEYDOWN, host::VK_ESCAPE, 2},
        {kDlgCDNotFound, host::WM_KEYDOWN, host::VK_RETURN, 2},     // the default button, Retry
        {kDlgCDUnreadable, host::WM_KEYDOWN, host::VK_RETURN, 1},   // Retry
        {kDlgNoMemory, host::WM_KEYDOWN, host::VK_RETURN, 1},       // Exit
        {kDlgCDNotFound, host::WM_CHAR, 'x', 1},                    // E&xit
        {kDlgCDUnreadable, host::WM_CHAR, 'x', 2},
        {kDlgCDNotFound, host::WM_CHAR, 'r', 2},                    // &Retry
        {kDlgCDUnreadable, host::WM_CHAR, 'R', 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.number << " " << row.message << " " << row.key);
        dialogWatcher() = [&](host::HWND dialog) {
            host::MSG msg;
            msg.hwnd = dialog;
            msg.message = row.message;
            msg.wParam = row.key;
            EXPECT_TRUE(host::isDialogMessage(dialog, msg));
        };
        EXPECT_EQ(cYNDialog(row.number), row.yesNo);
    }

    // Closing the window is Escape.
    dialogWatcher() = [](host::HWND dialog) { host::sendMessage(dialog, host::WM_CLOSE, 0, 0); };
    EXPECT_EQ(DoSystemDialog(kDlgNoMemory), 0);
}

TEST_F(SystemDialogTest, InitCentresOnTheDesktopWithoutResizing)
{
    struct Row {
        int width, height;   // the screen
    };
    const Row rows[] = {{640, 480}, {1024, 768}, {641, 481}, {800, 600},
                        {200, 480},   // narrower than the dialog
                        {640, 60},    // lower than the dialog
                        {100, 50}};
    std::vector<host::RECT> seen;
    dialogWatcher() = [&](host::HWND dialog) { seen.push_back(host::getWindowRect(dialog)); };
    for (const Row& row : rows) {
        host::setScreenFormat(host::ScreenFormat{row.width, row.height, 8, 1});
        DoSystemDialog(kDlgCDUnreadable);
    }
    ASSERT_EQ(seen.size(), std::size(rows));
    const int32_t width = seen[0].right - seen[0].left;
    const int32_t height = seen[0].bottom - seen[0].top;
    ASSERT_GT(width, 200);
    ASSERT_GT(height, 60);
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(testing::Message() << rows[i].width << "x" << rows[i].height);
        EXPECT_EQ(seen[i].right - seen[i].left, width);
        EXPECT_EQ(seen[i].bottom - seen[i].top, height);
        EXPECT_EQ(seen[i].left, std::max(rows[i].width / 2 - width / 2, 0));
        EXPECT_EQ(seen[i].top, std::max(rows[i].height / 2 - height / 2, 0));
    }
}

TEST_F(SystemDialogTest, ADialogThatCannotBeShownFails)
{
    EXPECT_EQ(DoSystemDialog(935), kDialogFailed);
    EXPECT_EQ(cYNDialog(935), 2);
    EXPECT_EQ(cContinueDialog(935), 0);
    EXPECT_EQ(dialogsLogged(), std::vector<std::string>(3, "935 cannot be shown"));
    EXPECT_EQ(countCalls("dialog shown"), 0);
}

TEST_F(SystemDialogTest, UnansweredDialogsTakeTheWayOutNeverARetry)
{
    EXPECT_EQ(cYNDialog(kDlgCDNotFound), 1);      // Exit
    EXPECT_EQ(cYNDialog(kDlgCDUnreadable), 2);    // Exit
    EXPECT_EQ(DoSystemDialog(kDlgNoMemory), 1);   // Exit, the only button
    EXPECT_EQ(cYNDialog(kDlgSoundDriver), 2);     // Exit
    // A dialog its answers never end is given up with the failure result.
    std::string clicks = "3040:1601";
    for (int i = 1; i < host::kMaxDialogPresses; ++i)
        clicks += ",1601";
    answer(clicks);
    EXPECT_EQ(DoSystemDialog(kDlgSoundDriver), kDialogFailed);
}

TEST_F(SystemDialogTest, StopAlertShowsNothing)
{
    EXPECT_EQ(cStopAlert(3080), 3080);
    EXPECT_EQ(cStopAlert(kDlgCDNotFound), kDlgCDNotFound);
    EXPECT_TRUE(callsWithoutPump().empty());
    EXPECT_TRUE(dialogsLogged().empty());
}

} // namespace
