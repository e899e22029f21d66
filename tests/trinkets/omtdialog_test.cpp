// The stage dialog on a headless stage, its DIALOG resources in a program
// resource container written at test time: the panel and controls made
// from a template, the engine's print question with its caption,
// accelerator keys, the modal state around it, script creation and the
// numbered dialogs handed over to it.
#include "omtdialog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "host/audio/test/testwavedevice.h"
#include "host/system/eventlog.h"
#include "host/ui/dialog.h"
#include "host/ui/window.h"
#include "omanimation.h"
#include "omapp.h"
#include "omcomponent.h"
#include "omdialog.h"
#include "omresource.h"
#include "omscriptargs.h"
#include "omtdialogctl.h"
#include "rtbitmap.h"
#include "rvar.h"
#include "tests/enginetest.h"
#include "tests/trinkets/trinkettest.h"
#include "tools/lib/bmp_writer.h"
#include "tools/lib/container_writer.h"
#include "tools/lib/dialog_description.h"
#include "tools/lib/dialog_template_writer.h"
#include "tools/lib/file_bytes.h"

namespace {

constexpr uint32_t kChild = 0x50000000;  // WS_CHILD | WS_VISIBLE

tools::DialogControl control(uint16_t atom, uint32_t style, int16_t x, int16_t y, int16_t cx, int16_t cy,
                             uint32_t id, const std::string& title)
{
    tools::DialogControl c;
    c.windowClass.ordinal = atom;
    c.style = kChild | style;
    c.x = x;
    c.y = y;
    c.cx = cx;
    c.cy = cy;
    c.id = id;
    c.title.text = title;
    return c;
}

std::vector<uint8_t> dialogBytes(const std::vector<tools::DialogControl>& controls)
{
    tools::DialogResource d;
    d.style = 0x80C80000 | tools::kDialogSetFont;  // popup, caption, modal frame
    d.cx = 160;
    d.cy = 80;
    d.title = "Question";
    d.font = tools::DialogFont{8, 0, false, 1, "Arial"};
    d.controls = controls;
    return tools::writeDialogTemplate(d);
}

// The dialog's cursor animation: none in these tests.
OMIStream* noSequence(int16_t)
{
    return nullptr;
}

int32_t gDismissed = -2;
void recordResult(OMLinkArgument)
{
    gDismissed = OMTrinketDialog::getResult();
}

class StageDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = std::filesystem::temp_directory_path() / ("omtdialog_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        tools::BmpImage image;
        image.width = 30;
        image.height = 20;
        image.bitsPerPixel = 8;
        image.palette = {0x000000, 0x0000FF};
        image.pixels.assign(30 * 20, 1);
        tools::BmpOptions options;
        options.fileHeader = false;
        std::vector<uint8_t> bitmap;
        std::string error;
        ASSERT_TRUE(tools::writeBmp(image, options, bitmap, error)) << error;
        okDialog_ = dialogBytes({control(tools::kClassButton, 0, 60, 55, 40, 14, 1002, "&OK"),
                                 control(tools::kClassStatic, 0, 10, 10, 140, 10, 100, "First line"),
                                 control(tools::kClassStatic, 0, 10, 25, 140, 10, 101, "Record && Playback")});
        tools::DialogControl picture = control(tools::kClassStatic, 14, 10, 40, 20, 20, 102, "");
        picture.title.ordinal = 7;
        const std::vector<uint8_t> mixed = dialogBytes({
            control(tools::kClassButton, 3, 10, 10, 60, 10, 200, "Check"),      // auto check box
            control(tools::kClassButton, 9, 10, 22, 60, 10, 201, "Radio"),      // auto radio button
            control(tools::kClassButton, 7, 80, 5, 70, 30, 202, "Group"),       // group box
            control(tools::kClassStatic, 4, 10, 34, 10, 10, 203, ""),           // black rectangle
            picture,
        });
        // The engine's print question, from its description.
        std::vector<uint8_t> description;
        ASSERT_TRUE(tools::readFileBytes(std::string(QV_SOURCE_DIR) + "/ompp/resources/dialog3200.dlg", description));
        tools::DialogResource print;
        ASSERT_TRUE(tools::parseDialogDescription(std::string(description.begin(), description.end()), print, error))
            << error;
        ASSERT_TRUE(tools::writeContainerFile((folder_ / "dialogs.rsc").string(),
                                              {{"DIALOG", 10, "", okDialog_},
                                               {"DIALOG", 11, "", mixed},
                                               {"DIALOG", 12, "", std::vector<uint8_t>(18, 0xEE)},
                                               {"DIALOG", 3200, "", tools::writeDialogTemplate(print)},
                                               {"BITMAP", 7, "", bitmap}},
                                              {}, error))
            << error;
        saved_ = OMApp::getInstanceHandle()->programFile;
        OMApp::getInstanceHandle()->programFile = (folder_ / "dialogs").string();
        OMResourceModule::deleteDefaultModule();
        gDismissed = -2;
        OMAnimation::setSourceHook(&noSequence);
    }
    void TearDown() override
    {
        delete OMTrinketDialog::getCurrent();
        OMAnimation::setSourceHook(nullptr);
        OMResourceModule::deleteDefaultModule();
        OMApp::getInstanceHandle()->programFile = saved_;
        std::filesystem::remove_all(folder_);
    }
    static void linkResult()
    {
        const OMFunctionLink link(&recordResult, 0);
        OMTrinketDialog::setDismissLink(&link);
    }
    template <class T>
    static int count(OMTrinketDialog* dialog)
    {
        int n = 0;
        for (OMListIterator<OMTrinket> it(dialog->getMembers()); OMTrinket* t = it.item(); it.next())
            n += dynamic_cast<T*>(t) ? 1 : 0;
        return n;
    }

    std::vector<uint8_t> okDialog_;
    std::filesystem::path folder_;
    std::string saved_;
};

TEST_F(StageDialog, ATemplateGivesACentredPanelOfItsControls)
{
    trinkettest::Stage stage;
    ASSERT_EQ(OMTrinketDialog::create(10, 1, &stage.world()), 1);
    OMTrinketDialog* dialog = OMTrinketDialog::getCurrent();
    ASSERT_TRUE(dialog);
    // The outer size of the same template laid out by the dialog manager.
    host::HWND window = host::createDialogIndirectParam(okDialog_.data(), okDialog_.size(), nullptr,
                                                        [](host::HWND, uint32_t, host::WPARAM, host::LPARAM) {
                                                            return host::INT_PTR(0);
                                                        },
                                                        0);
    ASSERT_TRUE(window);
    const host::RECT outer = host::getWindowRect(window);
    host::destroyWindow(window);
    const int32_t w = outer.right - outer.left, h = outer.bottom - outer.top;
    // The same on every machine: 160 x 80 units of 6 x 13 pixels' base
    // units (an 8-point face), a 3-pixel frame and an 18-pixel caption.
    EXPECT_EQ(w, 240 + 2 * 3);
    EXPECT_EQ(h, 130 + 2 * 3 + 18);
    EXPECT_EQ(dialog->getBounds(), OMRect((640 - w) / 2, (480 - h) / 2, (640 - w) / 2 + w, (480 - h) / 2 + h));
    EXPECT_EQ(count<OMTDialogButton>(dialog), 1);
    EXPECT_EQ(count<OMTDialogText>(dialog), 2);
    std::vector<std::string> texts;
    for (OMListIterator<OMTrinket> it(dialog->getMembers()); OMTrinket* t = it.item(); it.next()) {
        EXPECT_TRUE(t->isVisible());
        EXPECT_TRUE(t->getBounds().isInside(dialog->getBounds()));
        if (auto* text = dynamic_cast<OMTDialogText*>(t))
            texts.push_back(text->getLines().front());
    }
    EXPECT_EQ(texts, std::vector<std::string>({"First line", "Record && Playback"}));
    EXPECT_EQ(dialog->getZ(), OMTrinket::kTopLayerZ + 1);
    EXPECT_TRUE(dialog->hasKeyFocus());
    // A second creation builds nothing.
    EXPECT_EQ(OMTrinketDialog::create(11, 1, &stage.world()), 0);
    EXPECT_EQ(OMTrinketDialog::getCurrent(), dialog);
}

TEST_F(StageDialog, ThePrintQuestionShowsItsCaptionAndEachLineWhole)
{
    trinkettest::Stage stage;
    ASSERT_EQ(OMTrinketDialog::create(3200, 1, &stage.world()), 1);
    OMTrinketDialog* dialog = OMTrinketDialog::getCurrent();
    ASSERT_TRUE(dialog);
    std::vector<std::vector<std::string>> texts;
    for (OMListIterator<OMTrinket> it(dialog->getMembers()); OMTrinket* t = it.item(); it.next())
        if (auto* text = dynamic_cast<OMTDialogText*>(t))
            texts.push_back(text->getLines());
    EXPECT_EQ(texts, (std::vector<std::vector<std::string>>{{"Make sure your printer is on."},
                                                            {"Click on OK when you are ready to print."}}));
    stage.run(3);
    // Under the frame, the caption's band: its own colour, not the panel's,
    // with the caption's letters in another at its left.
    const OMRect b = dialog->getBounds();
    const uint32_t panel = stage.offscreen(b.left() + 5, b.bottom() - 5);
    const uint32_t band = stage.offscreen(b.right() - 10, b.top() + 6);
    EXPECT_NE(band, panel);
    int letters = 0;
    for (int32_t y = b.top() + 4; y < b.top() + 20; ++y)
        for (int32_t x = b.left() + 4; x < b.left() + 40; ++x)
            letters += stage.offscreen(x, y) != band && stage.offscreen(x, y) != panel ? 1 : 0;
    EXPECT_GT(letters, 10);
}

TEST_F(StageDialog, ChecksAndRadiosAreSkippedGroupBoxesAndPicturesShown)
{
    trinkettest::Stage stage;
    ASSERT_EQ(OMTrinketDialog::create(11, 1, &stage.world()), 1);
    OMTrinketDialog* dialog = OMTrinketDialog::getCurrent();
    EXPECT_EQ(dialog->getMembers().count(), 2);
    EXPECT_EQ(count<OMTDialogButton>(dialog), 1);
    ASSERT_EQ(count<RTBitmap>(dialog), 1);
    for (OMListIterator<OMTrinket> it(dialog->getMembers()); OMTrinket* t = it.item(); it.next()) {
        if (auto* bitmap = dynamic_cast<RTBitmap*>(t))
            EXPECT_EQ(bitmap->getResourceId(), 7);
        else
            EXPECT_EQ(t->getKind(), 202);
    }
}

TEST_F(StageDialog, AcceleratorsDismissEnterAndEscapeDoNot)
{
    struct Case {
        const char* keys;
        int32_t result;
    };
    const Case cases[] = {{"o", 1002}, {"O", 1002}, {"Ctrl+O", 1002}, {"Enter", -2}, {"Escape", -2}, {"x", -2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        trinkettest::Stage stage(std::string("pass 2 key ") + c.keys + "\n");
        gDismissed = -2;
        ASSERT_EQ(OMTrinketDialog::create(10, 1, &stage.world()), 1);
        linkResult();
        stage.run(5);
        EXPECT_EQ(gDismissed, c.result);
        EXPECT_EQ(OMTrinketDialog::getCurrent() == nullptr, c.result != -2);
        delete OMTrinketDialog::getCurrent();
    }
}

TEST_F(StageDialog, AClickOnTheButtonDismissesWithItsId)
{
    OMRect b;
    {
        trinkettest::Stage stage;
        ASSERT_EQ(OMTrinketDialog::create(10, 1, &stage.world()), 1);
        for (OMListIterator<OMTrinket> it(OMTrinketDialog::getCurrent()->getMembers()); OMTrinket* t = it.item();
             it.next()) {
            if (dynamic_cast<OMTDialogButton*>(t))
                b = t->getBounds();
        }
        delete OMTrinketDialog::getCurrent();
    }
    trinkettest::Stage stage("pass 2 click " + std::to_string(b.left() + 3) + " " + std::to_string(b.top() + 3) + "\n");
    ASSERT_EQ(OMTrinketDialog::create(10, 1, &stage.world()), 1);
    linkResult();
    stage.run(5);
    EXPECT_EQ(gDismissed, 1002);
    EXPECT_EQ(OMTrinketDialog::getCurrent(), nullptr);
}

TEST_F(StageDialog, TheStageIsFrozenWhileUpAndGivenBackAsItWas)
{
    trinkettest::Stage stage;
    std::unique_ptr<trinkettest::BoxTrinket> box(stage.box("box", OMRect(0, 0, 20, 20)));
    box->setFlags(OMTrinket::kNoKeys);
    int ran = 0;
    auto count = [](OMLinkArgument a) { ++*reinterpret_cast<int*>(a); };
    const OMFunctionLink task(count, reinterpret_cast<OMLinkArgument>(&ran));
    OMIdleHook running(&task, 5);
    OMIdleHook stopped(&task, 6);
    stage.app().addIdleHook(&running);
    stage.app().addIdleHook(&stopped);
    stopped.suspend();
    stage.world().setDefaultTrinketFlags(OMTrinket::kNoDrag);

    ASSERT_EQ(OMTrinketDialog::create(10, 1, &stage.world()), 1);
    EXPECT_TRUE(running.isSuspended());
    EXPECT_EQ(box->getFlags(), OMTrinket::kAllFlags);
    EXPECT_FALSE(stage.world().getIdleHook()->isSuspended());
    EXPECT_EQ(OMTrinketDialog::getCurrent()->getFlags() & OMTrinket::kAllFlags, 0);
    EXPECT_EQ(stage.world().getDialogFlush(), 1);
    EXPECT_EQ(stage.world().getShowCursors(), 0);
    OMTrinketDialog::getCurrent()->dismiss(1002);

    EXPECT_FALSE(running.isSuspended());
    EXPECT_TRUE(stopped.isSuspended());
    EXPECT_EQ(box->getFlags(), OMTrinket::kNoKeys);
    EXPECT_EQ(stage.world().getDefaultTrinketFlags(), OMTrinket::kNoDrag);
    EXPECT_EQ(stage.world().getDialogFlush(), 0);
    EXPECT_EQ(stage.world().getShowCursors(), 1);
}

TEST_F(StageDialog, SoundRestsAndThePanelIsShownWhileFlushingIsOff)
{
    trinkettest::Stage stage;
    auto device = std::make_unique<host::TestWaveOutDevice>();
    host::TestWaveOutDevice* sound = device.get();
    std::unique_ptr<host::WaveOutDevice> previous = host::useWaveOutDevice(std::move(device));
    stage.world().disableFlush();
    stage.settle();
    stage.paintWindow(20);

    ASSERT_EQ(OMTrinketDialog::create(10, 1, &stage.world()), 1);
    EXPECT_TRUE(sound->isPaused());
    stage.world().update();
    const OMRect panel = OMTrinketDialog::getCurrent()->getBounds();
    const int32_t x = panel.left() + 4, y = panel.top() + 4;
    EXPECT_NE(stage.shown(x, y), 20u) << "the panel reaches the window";
    EXPECT_EQ(stage.shown(x, y), stage.offscreen(x, y));
    OMTrinketDialog::getCurrent()->dismiss(1002);

    EXPECT_FALSE(sound->isPaused());
    EXPECT_EQ(sound->operations(), (std::vector<std::string>{"pause", "restart"}));
    // Flushing is the program's again: the stage without the panel stays
    // off the window.
    stage.paintWindow(20);
    stage.world().update();
    EXPECT_EQ(stage.shown(x, y), 20u);
    EXPECT_EQ(stage.world().isFlushEnabled(), 0);
    host::useWaveOutDevice(std::move(previous));
}

TEST_F(StageDialog, AnEmptyDialogFreezesAtOnceAndSuspendsAtShow)
{
    trinkettest::Stage stage;
    std::unique_ptr<trinkettest::BoxTrinket> box(stage.box("box", OMRect(0, 0, 20, 20)));
    int ran = 0;
    auto count = [](OMLinkArgument a) { ++*reinterpret_cast<int*>(a); };
    const OMFunctionLink task(count, reinterpret_cast<OMLinkArgument>(&ran));
    OMIdleHook running(&task, 5);
    stage.app().addIdleHook(&running);

    enginetest::ProfileScope creative(OMProgramProfile::creative);
    auto* dialog = dynamic_cast<OMTrinketDialog*>(
        OMComponentRegistration::create("OMTrinketDialog", "100", "50", "300", "200", OMScriptArgsEnd));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->getBounds(), OMRect(100, 50, 300, 200));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(box->getFlags(), OMTrinket::kAllFlags);
    EXPECT_FALSE(running.isSuspended());
    // A second creation hands back the first.
    EXPECT_EQ(OMComponentRegistration::create("OMTrinketDialog", "10", "0", "200", "100", OMScriptArgsEnd), dialog);
    dialog->show();
    EXPECT_TRUE(running.isSuspended());
    dialog->dismiss(3);
    EXPECT_FALSE(running.isSuspended());
    EXPECT_EQ(box->getFlags(), 0);
    // Trinkets made afterwards respond.
    std::unique_ptr<trinkettest::BoxTrinket> later(stage.box("later", OMRect(30, 0, 50, 20)));
    EXPECT_EQ(later->getFlags(), 0);

    // "10 0 200 100" is dialog 10, not an empty one.
    auto* numbered = dynamic_cast<OMTrinketDialog*>(
        OMComponentRegistration::create("OMTrinketDialog", "10", "0", "200", "100", OMScriptArgsEnd));
    ASSERT_TRUE(numbered);
    EXPECT_EQ(numbered->getResourceId(), 10);
    EXPECT_TRUE(numbered->isVisible());
}

TEST_F(StageDialog, ADamagedTemplateGivesTheStageBackAtOnce)
{
    trinkettest::Stage stage;
    std::unique_ptr<trinkettest::BoxTrinket> box(stage.box("box", OMRect(0, 0, 20, 20)));
    EXPECT_EQ(OMTrinketDialog::create(12, 1, &stage.world()), 1);
    EXPECT_EQ(OMTrinketDialog::getCurrent(), nullptr);
    EXPECT_EQ(box->getFlags(), 0);
}

TEST_F(StageDialog, NumberedDialogsShowOnTheStageOnceEnabled)
{
    trinkettest::Stage stage("pass 2 key o\n");
    host::openEventLog((folder_ / "events.log").string());
    const int16_t savedEnabled = stageDialogsEnabled;
    stageDialogsEnabled = 1;
    lastDialogResult = 7;
    EXPECT_EQ(runDialog(10), 7);
    OMTrinketDialog* dialog = OMTrinketDialog::getCurrent();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->getResourceId(), 10);
    EXPECT_FALSE(dialog->isMovable());
    // A second request while it is up builds nothing.
    EXPECT_EQ(runDialog(11), 7);
    EXPECT_EQ(OMTrinketDialog::getCurrent(), dialog);
    stage.run(5);
    EXPECT_EQ(OMTrinketDialog::getCurrent(), nullptr);
    EXPECT_EQ(lastDialogResult, 1);  // the button 1002
    stageDialogsEnabled = savedEnabled;
    host::openEventLog("");
    std::ifstream in(folder_ / "events.log");
    std::vector<std::string> events;
    for (std::string line; std::getline(in, line);) {
        if (const size_t at = line.find("stage-dialog "); at != std::string::npos)
            events.push_back(line.substr(at));
    }
    EXPECT_EQ(events, std::vector<std::string>({"stage-dialog 10 shown", "stage-dialog 10 -> 1002"}));
}

TEST_F(StageDialog, AScriptOwnedDialogAnswersThroughRESULTAndItsVariable)
{
    trinkettest::Stage stage;
    enginetest::ProfileScope creative(OMProgramProfile::creative);
    auto* dialog = dynamic_cast<OMTrinketDialog*>(
        OMComponentRegistration::create("OMTrinketDialog", "100", "50", "300", "200", OMScriptArgsEnd));
    ASSERT_TRUE(dialog);
    RVarTable& vars = RVarTable::instance();
    vars.init();
    vars.setTrinket("question", dialog);
    int dismissed = 0;
    auto count = [](OMLinkArgument a) { ++*reinterpret_cast<int*>(a); };
    const OMFunctionLink handler(count, reinterpret_cast<OMLinkArgument>(&dismissed));
    dialog->setEventHandler("dismissed", &handler, nullptr);
    dialog->invokeMethod("addButton", "110", "60", "170", "80", "&Yes", "6", OMScriptArgsEnd);
    dialog->invokeMethod("addText", "110", "90", "290", "120", "Go on?", OMScriptArgsEnd);
    ASSERT_EQ(dialog->getMembers().count(), 2);
    dialog->invokeMethod("show", OMScriptArgsEnd);
    ASSERT_EQ(OMTrinketDialog::getCurrent(), dialog);

    dialog->dismiss(6);
    EXPECT_EQ(OMTrinketDialog::getCurrent(), nullptr);
    EXPECT_EQ(dismissed, 1);
    EXPECT_EQ(vars.at(vars.find("RESULT"))->integer(), 6);
    EXPECT_EQ(vars.at(vars.find("question"))->integer(), 6);
    vars.clear();
}

} // namespace
