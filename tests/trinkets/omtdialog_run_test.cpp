// "qvmps run" with a dialog built by a script and pressed by the timeline:
// the answer reaches RESULT and the owning variable, the dialog goes, and
// the stage answers clicks again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/host/temp_folder.h"
#include "tests/trinkets/toolrun.h"

namespace {

using trinkettest::runTool;

TEST(TrinketDialogRun, TheTimelinePressesAScriptsDialog)
{
    hosttest::TempFolder folder;
    // The dialog's cursor is the program's animation 1.
    hosttest::writeText(folder / "cursor.txt", "sequence\nstep 0 0 0 0\nstep 0 0 -1 0\nimage 8 8 3\n");
    ASSERT_EQ(runTool(folder, "qvaseq' write cursor.aseq cursor.txt"), 0) << hosttest::readText(folder / "out.txt");
    ASSERT_EQ(runTool(folder, "qvrc' write ui.rsc ASEQ:1=cursor.aseq"), 0) << hosttest::readText(folder / "out.txt");
    ASSERT_EQ(runTool(folder, "qvrc' write other.rsc ASEQ:2=cursor.aseq"), 0) << hosttest::readText(folder / "out.txt");
    hosttest::writeText(folder / "ask.mps", "d=OMTrinketDialog 100 50 300 200\n"
                                            "play d addButton 110 60 170 80 &Yes 6\n"
                                            "play d addText 110 90 290 120 Go\n"
                                            "set d dismissed onDone\nplay d show\nwait\n"
                                            "procedure onDone\n[\nsay RESULT\n"
                                            "b=TestBox 400 400 50 40 0\nset b mouseDown onBox\n]\n"
                                            "procedure onBox\n[\nsay box d\nquit\n]\n");
    // The tool inherits the host settings of the test's environment.
    setenv("QVHOST_TIMELINE", "input.txt", 1);
    setenv("QVHOST_EVENT_LOG", "events.txt", 1);
    struct Row {
        const char* name;
        const char* press;
        const char* resources;
    };
    // Where no container named holds animation 1, the tool's own serves.
    for (const Row& row : {Row{"a click on its button", "after 100 click 140 70\n", "--res ui.rsc"},
                           Row{"its accelerator key", "after 100 key y\n", "--res ui.rsc"},
                           Row{"no container", "after 100 click 140 70\n", ""},
                           Row{"a container without the cursor", "after 100 key y\n", "--res other.rsc"}}) {
        SCOPED_TRACE(row.name);
        hosttest::writeText(folder / "input.txt", std::string("after 50 move 0 0\n") + row.press +
                                                      "after 100 click 420 420\n");
        hosttest::writeText(folder / "out.txt", "");
        hosttest::writeText(folder / "events.txt", "");
        EXPECT_EQ(runTool(folder, std::string("qvmps' run --test-classes --time-limit 5000 ") + row.resources +
                                      " ask.mps"),
                  0);
        EXPECT_EQ(hosttest::readText(folder / "out.txt"), "6\nbox 6\n");
        const std::string events = hosttest::readText(folder / "events.txt");
        EXPECT_NE(events.find("stage-dialog 0 shown"), std::string::npos) << events;
        EXPECT_NE(events.find("stage-dialog 0 -> 6"), std::string::npos) << events;
    }
    unsetenv("QVHOST_TIMELINE");
    unsetenv("QVHOST_EVENT_LOG");
}

TEST(TrinketDialogRun, ATemplateDialogsAnswerIsReadAfterItsCreation)
{
    // The template suspends the script as it is made; the next statement
    // runs once a button has dismissed it. DIALOG 3200 is the tool's own.
    hosttest::TempFolder folder;
    hosttest::writeText(folder / "ask.mps", "d=OMTrinketDialog 3200\nsay answer d RESULT\nquit\n");
    hosttest::writeText(folder / "input.txt", "after 300 key o\n");
    setenv("QVHOST_TIMELINE", "input.txt", 1);
    EXPECT_EQ(runTool(folder, "qvmps' run --profile creative --time-limit 3000 ask.mps"), 0);
    unsetenv("QVHOST_TIMELINE");
    EXPECT_EQ(hosttest::readText(folder / "out.txt"), "answer 1002 1002\n");
}

} // namespace
