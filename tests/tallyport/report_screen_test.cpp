// The command buttons on the reporter's screen, built in the test program
// over the fake plug-in: which dialog each gate shows, the form file and the
// browser's event-log line, and the messages without a browser or a
// writable temporary folder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "omanimation.h"
#include "omapp.h"
#include "omistreammem.h"
#include "ompalurl.h"
#include "omtworld.h"
#include "rtext.h"
#include "tests/tallyport/infolder.h"
#include "tests/tallyport/plugintest.h"
#include "tests/trinkets/standardtrinkettest.h"
#include "tools/lib/aseq_writer.h"
#include "ttlform.h"
#include "ttlmain.h"
#include "ttlplugin.h"
#include "ttlres.h"
#include "ttlscene.h"
#include "ttlscreen.h"

namespace {

// Every picture: four 20 x 20 frames, resting on the first.
const std::vector<uint8_t>& pictureData()
{
    // Built at the first call and kept for the whole run. The checks are EXPECT because ASSERT
    // returns without a value, which a lambda giving back a vector cannot do.
    static const std::vector<uint8_t> data = [] {
        tools::AseqDescription description;
        std::string error;
        std::vector<uint8_t> out;
        EXPECT_TRUE(tools::parseAseqDescription("sequence\nstep 0 0 -4 0\nstep 0 0 0 0\nstep 0 0 -1 0\n"
                                                "image 20 20 10\nimage 20 20 11\nimage 20 20 12\nimage 20 20 13\n",
                                                description, error))
            << error;
        EXPECT_TRUE(tools::writeAseq(description, out, error)) << error;
        return out;
    }();
    return data;
}

// The ids asked for, in order, kept across tests until cleared. It is a global because the hook is
// a plain function with no fixture to write to.
std::vector<int16_t> picturesAsked;

OMIStream* pictureSource(int16_t id)
{
    picturesAsked.push_back(id);
    return new OMIStreamMem(int32_t(pictureData().size()), pictureData().data());
}

OMIStream* paletteSource(int16_t)
{
    static const std::vector<uint8_t> data = reportertest::palette(1, {1, 2, 3});
    return new OMIStreamMem(int32_t(data.size()), data.data());
}

constexpr const char* kNoBrowser = "You must have a browser installed before you can use this feature.";

// Each test gets a folder with its own temporary folder, settings, url file and one plug-in, and a
// screen built over them with the picture and palette hooks in place. choose() rebuilds that
// screen for a given choice; dialogShown(), message(), formFiles() and the event log then tell
// what a button did.
class ReportScreenTest : public reportertest::InFolderTest {
protected:
    void SetUp() override
    {
        InFolderTest::SetUp();
        std::filesystem::create_directory(work / "tmp");
        if (const char* old = std::getenv("TMPDIR"))
            savedTmp_ = old;
        ::setenv("TMPDIR", (work / "tmp").c_str(), 1);
        settings({});
        work.text("lanternNook.txt", "https://lantern.example.com/\r\n");
        // Ann is the plug-in's player 1 but row 0 of the list on the screen, so taking a row for a
        // player number would give Bob.
        plugins.install("QVPW.pol", "Bob\nAnn\n");
        app_ = std::make_unique<OMApp>(0, OMRect(0, 0, 640, 480), 8);
        reporterStage = new OMTrinketWorld(OMRect(0, 0, 640, 480), new OMPaletteURL, 1, -1, -1, 8, 0);
        reporterStage->activate();
        // The hooks come before build(), so the screen's own pictures can be served by them too.
        OMAnimation::setSourceHook(&pictureSource);
        OMAnimation::setPaletteHook(&paletteSource);
        build();
    }
    void TearDown() override
    {
        // The screen goes before the stage it was built on, and the stage before the application;
        // the hooks are taken out only after all three.
        tearDownScreen();
        delete reporterStage;
        reporterStage = nullptr;
        app_.reset();
        OMAnimation::setSourceHook(nullptr);
        OMAnimation::setPaletteHook(nullptr);
        clearFirstScene();
        if (savedTmp_)
            ::setenv("TMPDIR", savedTmp_->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        InFolderTest::TearDown();
    }

    // The browser logged, and the registry file's lines.
    void settings(const std::string& registry)
    {
        work.text("registry.reg", "REGEDIT4\n\n" + registry);
        // With browser set to log, an opened address is written to the event log as url-open,
        // marked (not started).
        useSettings({{"browser", "log"}, {"registry", work / "registry.reg"}});
    }
    void build()
    {
        // A failed ASSERT leaves only build(), with built_ still false, so the teardown does not
        // destroy a screen that was not built.
        ASSERT_TRUE(buildReporterScreen(plugins.path()));
        built_ = true;
    }
    void tearDownScreen()
    {
        // The flag lets this run when no screen stands; the plug-ins and the exit link are cleared
        // in either case.
        if (built_)
            destroyReporterScreen();
        built_ = false;
        unloadProductPlugins();
        OMApp::setExitLink(nullptr);
    }
    // A screen with the product and the player (a list row, or none) chosen.
    void choose(bool product, int32_t row)
    {
        tearDownScreen();
        build();
        if (product)
            setCurrentProduct(0);
        if (row >= 0)
            onUserPressed(reinterpret_cast<OMLinkArgument>(userRow(row)));
    }
    // The dialog picture of the last dialog shown, or 0.
    int16_t dialogShown()
    {
        // Searched from the newest, since the list may hold older dialogs; a caller that needs 0
        // for no dialog must clear picturesAsked first.
        for (auto it = picturesAsked.rbegin(); it != picturesAsked.rend(); ++it) {
            if (*it >= 12010 && *it <= 12060)
                return *it;
        }
        return 0;
    }
    std::string message()
    {
        // The cast gives null when the dialog holds a picture and not a text, and the message is
        // then empty.
        RText* text = dynamic_cast<RText*>(dialogContent());
        return text ? text->getText() : "";
    }
    std::vector<std::string> formFiles()
    {
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(work / "tmp"))
            files.push_back(entry.path().string());
        // directory_iterator gives no fixed order, so the paths are sorted to make them
        // comparable.
        std::sort(files.begin(), files.end());
        return files;
    }

    plugintest::PluginFolder plugins;

private:
    std::unique_ptr<OMApp> app_;
    std::optional<std::string> savedTmp_;
    bool built_ = false;
};

TEST_F(ReportScreenTest, TheGatesAskInOrder)
{
    // Both form buttons need a player and then ask to confirm (12040); without one the picture
    // depends on whether a product was chosen (12010) or not (12030). The lantern button asks only
    // when a product is chosen: 12020 without a player, 12050 with one.
    const struct {
        bool product;
        int32_t row;
        int16_t formDialog;
        int16_t lanternDialog;  // 0: the page opens at once
    } rows[] = {
        {false, -1, 12030, 0},
        {true, -1, 12010, 12020},
        {true, 0, 12040, 12050},
        {false, 0, 12040, 0},  // one product: a player can be chosen without it
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "product " << row.product << " row " << row.row);
        choose(row.product, row.row);
        for (auto hit : {&personalisationButtonHit, &rewardsButtonHit}) {
            picturesAsked.clear();
            hit(0);
            EXPECT_TRUE(isDialogOpen());
            EXPECT_EQ(dialogShown(), row.formDialog);
            closeDialog();
        }
        picturesAsked.clear();
        // The log grows over all the rows, so the press is judged by the difference from this
        // count.
        const size_t opened = logged("url-open").size();
        lanternNookButtonHit(0);
        EXPECT_EQ(dialogShown(), row.lanternDialog);
        EXPECT_EQ(isDialogOpen(), row.lanternDialog != 0);
        EXPECT_EQ(logged("url-open").size(), opened + (row.lanternDialog == 0 ? 1 : 0));
        closeDialog();
    }
    EXPECT_EQ(logged("url-open").back(), "https://lantern.example.com/ (not started)");
    EXPECT_TRUE(formFiles().empty()) << "no form without OK";
}

TEST_F(ReportScreenTest, EachFormIsANewPrivateFileOpenedInTheBrowser)
{
    choose(true, 0);  // Ann, the plug-in's player 1
    // Opened directly to have a dialog that writeReportForm must close; the second call below runs
    // with none open and must work as well.
    showDialogPicture(12040, nullptr);
    writeReportForm("https://progress.example.com/rewards");
    EXPECT_FALSE(isDialogOpen()) << "the dialog closes first";
    writeReportForm("https://progress.example.com/rewards");
    const std::vector<std::string> files = formFiles();
    ASSERT_EQ(files.size(), 2u);
    std::vector<std::string> expected;
    for (const std::string& file : files) {
        struct stat status {};
        ASSERT_EQ(::stat(file.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0600u);
        const std::string page = hosttest::readText(file);
        EXPECT_NE(page.find("action=\"https://progress.example.com/rewards\""), std::string::npos);
        EXPECT_NE(page.find("name=user value=\"Ann\""), std::string::npos);
        expected.push_back(file + " (not started)");
    }
    // The file names vary, so the order of opening need not be the sorted order of the files.
    std::vector<std::string> opened = logged("url-open");
    std::sort(opened.begin(), opened.end());
    EXPECT_EQ(opened, expected);
}

TEST_F(ReportScreenTest, OkOnTheConfirmationSendsTheFormToItsUrlFilesAddress)
{
    work.text("personalization.txt", "https://progress.example.com/personalization\r\n");
    choose(true, 0);
    personalisationButtonHit(0);
    ASSERT_EQ(dialogShown(), 12040);
    // The OK button's picture lies at its point, (395, 170).
    standardtest::Mouse mouse(*reporterStage);
    // The pictures are 20 x 20, so the button reaches from (395, 170) to (414, 189) and this point
    // lies 5 pixels inside. Down and up on it make the click.
    mouse.down(400, 175);
    mouse.up(400, 175);
    EXPECT_FALSE(isDialogOpen());
    const std::vector<std::string> files = formFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_NE(hosttest::readText(files[0]).find("action=\"https://progress.example.com/personalization\">\n"),
              std::string::npos);
    EXPECT_EQ(logged("url-open"), std::vector<std::string>{files[0] + " (not started)"});
}

TEST_F(ReportScreenTest, TheCommandButtonsClickWhenTheResourcesHoldTheClick)
{
    // No resource file holds the sound yet, so the buttons must keep -1 and not take an id whose
    // WAVE cannot be found.
    giveCommandButtonsClicks();
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(commandButton(i)->getClickSoundID(), -1) << "no WAVE, no click and no message";
    work.container("tally.rsc", {{"WAVE", kCommandClickSound, "", reportertest::bytes("RIFF")}});
    appendResourceFile("tally.rsc");
    giveCommandButtonsClicks();
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(commandButton(i)->getClickSoundID(), kCommandClickSound);
    EXPECT_EQ(productButton(0)->getClickSoundID(), -1);
    EXPECT_TRUE(logged("message-box").empty());
}

TEST_F(ReportScreenTest, WithoutABrowserBothButtonsSaySo)
{
    // @=- removes the key's default value, which holds the command for opening http addresses, so
    // the key is there but names no browser.
    settings("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\http\\shell\\open\\command]\n@=-\n");
    choose(true, 0);
    writeReportForm("https://progress.example.com/rewards");
    EXPECT_EQ(formFiles().size(), 1u) << "the form is written";
    EXPECT_EQ(message(), kNoBrowser);
    closeDialog();
    openBrowserAt();
    EXPECT_EQ(message(), kNoBrowser);
    EXPECT_TRUE(logged("url-open").empty());
    // The key stays without its value: each asked and was told no command.
    const std::vector<std::string> failed = logged("url-open-failed");
    ASSERT_EQ(failed.size(), 2u);
    EXPECT_EQ(failed[0].substr(0, formFiles()[0].size()), formFiles()[0]);
    EXPECT_EQ(failed[1], "https://lantern.example.com/ no-command");
}

TEST_F(ReportScreenTest, AnUnwritableTemporaryFolderOpensNothing)
{
    ::setenv("TMPDIR", (work / "none").c_str(), 1);
    // TMPDIR now names a folder that was not created; TearDown() puts the saved value back, so the
    // test need not.
    choose(true, 0);
    writeReportForm("https://progress.example.com/rewards");
    EXPECT_EQ(message(), "Unable to write the report.");
    EXPECT_TRUE(logged("url-open").empty());
    // formFiles() lists the folder made in SetUp(), so this shows that the form was not put there
    // instead.
    EXPECT_TRUE(formFiles().empty());
}

} // namespace
