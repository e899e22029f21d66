// Alerts and numbered dialogs: the answers of the buttons, showDialog's
// and lastDialogId, the always-system dialogs, the hand-over to the stage
// and its completion, the owner of a system dialog, the check box flag, the
// engine's own dialog resources and the resource lookup's default dialog.
#include "omdialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/ui/dialog.h"
#include "host/ui/dialog_message_box.h"
#include "host/ui/window.h"
#include "omalert.h"
#include "omapp.h"
#include "omlink.h"
#include "omresdialog.h"
#include "omtestprogram.h"
#include "omutil.h"
#include "tests/host/dialogtest.h"
#include "tools/lib/container_writer.h"
#include "tools/lib/dialog_description.h"
#include "tools/lib/file_bytes.h"

namespace {

using dialogtest::ScriptedUser;

// The engine's numbered dialogs, from their descriptions in the source tree.
constexpr int32_t kEngineDialogs[] = {1101, 1103, 3200, 4002, 4011, 4012, 5000, 5001, 5002, 5003};
// Test dialogs: 77 with the check box 1601 and OK (1); 78 larger than the
// screen.
constexpr int32_t kCheckDialog = 77;
constexpr int32_t kHugeDialog = 78;

// Turns a dialog's text description into the binary template that a container holds. ASSERT checks
// need a function returning void, so EXPECT is used, and after a failure the work goes on with
// whatever was read.
std::vector<uint8_t> engineDialog(int32_t number)
{
    std::vector<uint8_t> text;
    const std::string path = std::string(QV_SOURCE_DIR) + "/ompp/resources/dialog" + std::to_string(number) + ".dlg";
    EXPECT_TRUE(tools::readFileBytes(path, text)) << path;
    tools::DialogResource d;
    std::string error;
    EXPECT_TRUE(tools::parseDialogDescription(std::string(text.begin(), text.end()), d, error)) << path << error;
    return tools::writeDialogTemplate(d);
}

// cx and cy are dialog units, which scale with the font, so 600 by 400 comes out larger than the
// 640 by 480 desktop.
std::vector<uint8_t> testDialog(int16_t cx, int16_t cy)
{
    tools::DialogResource d;
    d.style = 0x80C80080;
    d.cx = cx;
    d.cy = cy;
    d.title = "Test";
    d.font = tools::DialogFont{8, 0, false, 1, "MS Sans Serif"};
    d.controls = {dialogtest::control(0x80, 0x3 | dialogtest::kTabStop, 1601, "&Keep", 10, 10, 100, 10),
                  dialogtest::control(0x80, 0x1 | dialogtest::kTabStop, 1, "OK", 10, 30, 50, 14)};
    return tools::writeDialogTemplate(d);
}

// The stage's dialog as the trinket dialog will be: one at a time.
struct FakeStage : OMStageDialogs {
    std::vector<int32_t> created;
    std::vector<int32_t> idsWhenCreated;
    bool up = false;
    int dragDisabled = 0;
    int linkSets = 0;
    std::unique_ptr<OMLink> link;
    int32_t result = -1;

    // Records the request before deciding, so refused ones are counted too, together with the
    // lastDialogId already set at that moment.
    bool create(int32_t number) override
    {
        created.push_back(number);
        idsWhenCreated.push_back(lastDialogId);
        if (up)
            return false;
        up = true;
        return true;
    }
    void disableDrag() override { ++dragDisabled; }
    // Keeps a clone, which the unique_ptr owns and frees when it is replaced; null clears it.
    void setDismissLink(const OMLink* l) override
    {
        link.reset(l ? l->clone() : nullptr);
        ++linkSets;
    }
    int32_t getResult() override { return result; }

    // The result is set and the stage freed before the link fires, because firing leads to the
    // code that asks getResult for the button.
    void dismiss(int32_t button)
    {
        result = button;
        up = false;
        if (link)
            link->fire();
    }
};

// Writes a container with the engine's dialogs and the two test dialogs for each test and points
// the program at it. The stage, the check flag, the last answer and the last number are globals,
// so SetUp resets them to keep one test from seeing another's.
class OMDialogTest : public dialogtest::DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        std::vector<tools::ContainerResource> resources;
        for (int32_t number : kEngineDialogs)
            resources.push_back({"DIALOG", uint16_t(number), "", engineDialog(number)});
        resources.push_back({"DIALOG", uint16_t(kCheckDialog), "", testDialog(150, 60)});
        resources.push_back({"DIALOG", uint16_t(kHugeDialog), "", testDialog(600, 400)});
        std::vector<uint8_t> container;
        std::string error;
        ASSERT_TRUE(tools::writeContainer(resources, tools::ContainerOptions(), container, error)) << error;
        ASSERT_TRUE(tools::writeFileBytes(folder_ / "dialogs.rsc", container));
        savedProgram_ = omtest::programInstance().programFile;
        // The name is given without its extension, while the file is written as dialogs.rsc; the
        // lookup adds the ending.
        omtest::programInstance().programFile = folder_ / "dialogs";
        stageDialogsEnabled = 0;
        lastDialogResult = 0;
        lastDialogId = 0;
        setStageDialogs(nullptr);
        setDialogCheckFlag(nullptr);
    }
    void TearDown() override
    {
        // The stage and the flag are locals of the test body and already gone here, so the
        // pointers to them must not stay registered.
        setStageDialogs(nullptr);
        setDialogCheckFlag(nullptr);
        stageDialogsEnabled = 0;
        omtest::programInstance().programFile = savedProgram_;
        DialogTest::TearDown();
    }

    std::string savedProgram_;
};

// showDialog gives runDialog's answer minus 1, so Escape on 4011 gives 0 from one and -1 from the
// other. The answer follows the button's number: 1 and 1001 give 2, 1002 gives 1, and 2 gives 0.
TEST_F(OMDialogTest, AnswersFollowTheButtons)
{
    const struct {
        int32_t number;
        int pressed;
        int32_t answer;
    } rows[] = {
        {4011, 1001, 2},  // Retry
        {4011, 1002, 1},  // Exit
        {4011, 2, 0},     // Escape
        {3200, 1002, 1},  // OK
        {3200, 1001, 2},  // Cancel
        {kCheckDialog, 1, 2},
    };
    for (const auto& row : rows) {
        const std::string key = std::to_string(row.number) + ":" + std::to_string(row.pressed);
        // Scripts two presses, one for runDialog and one for showDialog below.
        useSettings({{"dialog-answers", key + "," + std::to_string(row.pressed)}});
        EXPECT_EQ(runDialog(row.number), row.answer) << key;
        EXPECT_EQ(showDialog(row.number), row.answer - 1) << key;
        EXPECT_EQ(lastDialogId, row.number);
    }
    useSettings({{"dialog-answers", "4011:1001,1001"}});
    // The notice answers 0 and runDialogNumber gives back the dialog's number, although the
    // scripted Retry makes runDialog answer 2.
    EXPECT_EQ(showNoticeDialog(4011), 0);
    EXPECT_EQ(runDialogNumber(4011), 4011);
    EXPECT_EQ(logged("dialog").size(), 14u);
}

// No answers are scripted, so each dialog is ended by the button the headless run picks itself.
// The log also holds the title from the template, so a changed title or button in a description
// shows up here.
TEST_F(OMDialogTest, TheEngineDialogsAnswerTheirWayOut)
{
    const struct {
        int32_t number;
        const char* shown;
        int32_t answer;
    } rows[] = {
        {1101, "1101 \"Quillmoor\" pressed 1 -> 2", 2},
        {1103, "1103 \"Quillmoor\" pressed 1 -> 2", 2},
        {3200, "3200 \"Print\" pressed 1001 -> 2", 2},
        {4002, "4002 \"Quillmoor\" pressed 1002 -> 1", 1},
        {4011, "4011 \"Quillmoor\" pressed 1002 -> 1", 1},
        {4012, "4012 \"Quillmoor\" pressed 1002 -> 1", 1},
        {5000, "5000 \"Quillmoor\" pressed 1001 -> 2", 2},
        {5003, "5003 \"Quillmoor\" pressed 1001 -> 2", 2},
    };
    for (const auto& row : rows)
        EXPECT_EQ(runDialog(row.number), row.answer) << row.number;
    std::vector<std::string> expected;
    for (const auto& row : rows)
        expected.push_back(row.shown);
    EXPECT_EQ(logged("dialog"), expected);
}

TEST_F(OMDialogTest, TheResourceLookupShowsTheRealDialog)
{
    // Removing the hook lets the lookup reach the real dialog. The checks in between are EXPECTs,
    // which do not leave the function, so the old hook is put back at the end.
    const OMResourceDialogHook previous = setResourceDialogHook(nullptr);
    // Only one press is scripted: the first showing of 4011 takes 1001, Retry, and the second
    // falls back to the unscripted 1002, Exit.
    useSettings({{"dialog-answers", "4011:1001"}});
    EXPECT_EQ(runResourceDialog(kDialogCDUnreadable), kDialogAnswerRetry);
    EXPECT_EQ(runResourceDialog(kDialogCDUnreadable), kDialogAnswerExit);
    EXPECT_EQ(runResourceDialog(kDialogNoMemory), kDialogAnswerExit);
    EXPECT_EQ(logged("dialog"), (std::vector<std::string>{"4011 \"Quillmoor\" pressed 1001 -> 2",
                                                           "4011 \"Quillmoor\" pressed 1002 -> 1",
                                                           "4012 \"Quillmoor\" pressed 1002 -> 1"}));
    setResourceDialogHook(previous);
}

TEST_F(OMDialogTest, SomeDialogsStaySystemDialogsOnTheStage)
{
    FakeStage stage;
    setStageDialogs(&stage);
    stageDialogsEnabled = 1;
    for (int32_t number : {4011, 4012, 5000, 5003}) {
        EXPECT_EQ(runDialog(number), number == 4011 || number == 4012 ? 1 : 2) << number;
        stage.up = false;
    }
    EXPECT_TRUE(stage.created.empty());
    EXPECT_EQ(logged("dialog").size(), 4u);
    // Any other dialog goes to the stage.
    runDialog(3200);
    EXPECT_EQ(stage.created, std::vector<int32_t>{3200});
    EXPECT_EQ(logged("dialog").size(), 4u);
}

// On the stage a request returns at once with the stored lastDialogResult, and the user's answer
// arrives later through the dismiss link. Buttons map as for system dialogs: 1 and 1001 to 2, 1002
// to 1, while 5 and -1 give 0.
TEST_F(OMDialogTest, StageDialogsAnswerTheLastStoredAnswerAtOnce)
{
    FakeStage stage;
    setStageDialogs(&stage);
    stageDialogsEnabled = 1;
    const struct {
        int32_t button;
        int32_t answer;
    } rows[] = {{1, 2}, {1001, 2}, {1002, 1}, {5, 0}, {-1, 0}};
    for (const auto& row : rows) {
        // 7 is no answer a button gives, so the 6 from showDialog proves that the old value was
        // read and that opening the dialog did not change it.
        lastDialogResult = 7;
        lastDialogId = 0;
        EXPECT_EQ(showDialog(3200), 6);   // the stored answer, minus 1
        EXPECT_EQ(stage.idsWhenCreated.back(), 3200);   // recorded before the dialog was made
        EXPECT_EQ(lastDialogResult, 7);
        stage.dismiss(row.button);
        EXPECT_EQ(lastDialogResult, row.answer) << row.button;
    }
    EXPECT_EQ(stage.dragDisabled, 5);
    EXPECT_EQ(stage.linkSets, 5);
    EXPECT_TRUE(logged("dialog").empty());

    // While a stage dialog is up, another request builds nothing and leaves
    // the one that is up its own dismissal.
    EXPECT_EQ(runDialog(3200), lastDialogResult);
    // The call before found the stage free, raised both counts to 6 and left its dialog up. This
    // one is recorded as the seventh request but refused, so the counts stay.
    EXPECT_EQ(runDialog(1101), lastDialogResult);
    EXPECT_EQ(stage.dragDisabled, 6);
    EXPECT_EQ(stage.linkSets, 6);
    EXPECT_EQ(stage.created.size(), 7u);
}

TEST_F(OMDialogTest, WithoutARegisteredStageEveryDialogIsASystemDialog)
{
    stageDialogsEnabled = 1;
    useSettings({{"dialog-answers", "3200:1002"}});
    EXPECT_EQ(runDialog(3200), 1);
    EXPECT_EQ(logged("dialog"), std::vector<std::string>{"3200 \"Print\" pressed 1002 -> 1"});
}

// What the user's first action saw while a system dialog was up.
struct WhileUp {
    OMApp* app = nullptr;
    bool frameDisabled = false;
    int frames = 0;
    int32_t nestedAnswer = -5;
    int32_t lastId = 0;
    host::RECT dialog;
};

// One record shared by the scripted actions and the test body. It outlives a test, so each test
// that uses it first assigns a fresh WhileUp.
WhileUp& whileUp()
{
    static WhileUp w;
    return w;
}

// The first action runs while the dialog is up and active, and notes what the program looks like
// at that moment. The second presses Escape, which ends the dialog with 0.
std::vector<ScriptedUser::Action> lookThenEscape()
{
    return dialogtest::join({{[] {
                                 WhileUp& w = whileUp();
                                 w.app = OMApp::getApp();
                                 w.frameDisabled =
                                     w.app && (host::getWindowStyle(w.app->getFrame()) & host::WS_DISABLED);
                                 w.dialog = host::getWindowRect(host::getActiveWindow());
                                 w.lastId = lastDialogId;
                                 // Nothing more while a system dialog is up.
                                 w.nestedAnswer = runDialog(4011);
                             }},
                             dialogtest::key(host::VK_ESCAPE)});
}

// A modal dialog disables its owner while it is up and must enable it again on the way out. The
// nested request answers 0 without being shown or logged, and the outer Escape gives 0, which
// showDialog turns into -1.
TEST_F(OMDialogTest, TheApplicationsFrameOwnsTheDialog)
{
    whileUp() = WhileUp();
    OMApp app(2, getScreenRect(0), 8);
    user(lookThenEscape());
    EXPECT_EQ(showDialog(4011), -1);
    EXPECT_EQ(whileUp().app, &app);
    EXPECT_TRUE(whileUp().frameDisabled);
    EXPECT_EQ(whileUp().nestedAnswer, 0);
    EXPECT_EQ(whileUp().lastId, 4011);
    EXPECT_EQ(OMApp::getApp(), &app);
    EXPECT_FALSE(host::getWindowStyle(app.getFrame()) & host::WS_DISABLED);
    // Only the first dialog was shown.
    EXPECT_EQ(logged("dialog"), std::vector<std::string>{"4011 \"Quillmoor\" pressed 2 -> 0"});
}

// With no frame to own the dialog, an application object is made just for the time it is up, and
// it is gone when runDialog returns.
TEST_F(OMDialogTest, WithoutAnApplicationATemporaryOneOwnsTheDialog)
{
    whileUp() = WhileUp();
    ASSERT_EQ(OMApp::getApp(), nullptr);
    user(lookThenEscape());
    EXPECT_EQ(runDialog(4011), 0);
    ASSERT_NE(whileUp().app, nullptr);
    EXPECT_TRUE(whileUp().frameDisabled);
    EXPECT_EQ(OMApp::getApp(), nullptr);
    // Centred on the desktop.
    const host::RECT d = whileUp().dialog;
    // left + right is twice the centre, so 640 means a centre of 320. The tolerance of 1 covers an
    // odd width, which cannot be centred exactly.
    EXPECT_NEAR(d.left + d.right, 640, 1);
    EXPECT_NEAR(d.top + d.bottom, 480, 1);
}

// Centring alone would give a negative corner, for instance (640 - 900) / 2 = -130, and push the
// title off the screen.
TEST_F(OMDialogTest, ADialogLargerThanTheDesktopOpensAtItsCorner)
{
    whileUp() = WhileUp();
    user(lookThenEscape());
    EXPECT_EQ(runDialog(kHugeDialog), 0);
    EXPECT_EQ(whileUp().dialog.left, 0);
    EXPECT_EQ(whileUp().dialog.top, 0);
}

TEST_F(OMDialogTest, TheCheckBoxTogglesTheDesignatedFlag)
{
    // Three presses of 1601 take the flag from 0 to 1, 0 and 1, and button 1 then closes the
    // dialog. The script is written twice because the dialog runs twice, first with no flag set.
    const std::string answers = std::to_string(kCheckDialog) + ":1601,1601,1601,1;";
    useSettings({{"dialog-answers", answers + answers}});
    EXPECT_EQ(runDialog(kCheckDialog), 2);   // no flag: nothing happens
    int32_t flag = 0;
    setDialogCheckFlag(&flag);
    EXPECT_EQ(runDialog(kCheckDialog), 2);
    EXPECT_EQ(flag, 1);
}

// A null title becomes "Alert". The box returns the Win32 code of the pressed button: 1 for OK
// when nothing is scripted, 6 for Yes from the "box" answer.
TEST_F(OMDialogTest, AlertBoxes)
{
    EXPECT_EQ(alertBox("Unable to open dump file", 0x3000, "TAVRIN Fatal Error!"), host::IDOK);
    useSettings({{"dialog-answers", "box:6"}});
    EXPECT_EQ(alertBox("Sure?", host::MB_YESNO, nullptr), host::IDYES);
    EXPECT_EQ(logged("message-box"),
              (std::vector<std::string>{"\"TAVRIN Fatal Error!\" \"Unable to open dump file\" pressed 1 -> 1",
                                        "\"Alert\" \"Sure?\" pressed 6 -> 6"}));
}

TEST_F(OMDialogTest, AboutWithoutALinkShowsTheProductAndVersion)
{
    OMApp app(0, OMRect(0, 0, 320, 240), 8);
    const std::string product = app.getProductName() + " " + app.getProductVersion();
    app.about();
    EXPECT_EQ(logged("message-box"), std::vector<std::string>{"\"About\" \"" + product + "\" pressed 1 -> 1"});

    // The frame's about command does the same; with a link only the link runs.
    host::sendMessage(app.getFrame(), host::WM_SYSCOMMAND, 0x200, 0);
    int fired = 0;
    const OMFunctionLink link([](OMLinkArgument counter) { ++*reinterpret_cast<int*>(counter); },
                              reinterpret_cast<OMLinkArgument>(&fired));
    app.setAboutLink(&link);
    host::sendMessage(app.getFrame(), host::WM_SYSCOMMAND, 0x200, 0);
    EXPECT_EQ(fired, 1);
    // These are the two boxes from before the link was set, one from the direct call and one from
    // the frame's command.
    EXPECT_EQ(logged("message-box").size(), 2u);
    EXPECT_FALSE(app.isSuspended());
}

} // namespace
