// The reporter's start-up pieces in the test program: the display settings,
// the resource search over the current folder's files, the program's base
// name and the scene set-up without its hooks.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "omanimation.h"
#include "omapp.h"
#include "omistream.h"
#include "tests/host/dialogtest.h"
#include "tests/tallyport/infolder.h"
#include "tests/tallyport/reporterrun.h"
#include "ttlmain.h"
#include "ttlprocs.h"
#include "ttlres.h"
#include "ttlscene.h"

namespace {

using reportertest::bytes;

using reportertest::InFolderTest;

using QMXInitTest = InFolderTest;

// Values and section names count only when they match exactly. Lower-case "off" turns blanket from
// its default 1 to 0 and lower-case "on" turns highColor from 0 to 1, while "Off", "OFF" and "ON"
// leave the defaults standing, as does the right spelling under [Other].
TEST_F(QMXInitTest, SettingsCompareExactly)
{
    const struct {
        const char* ini;
        int32_t directDraw, highColor, blanket;
    } rows[] = {
        {nullptr, 0, 0, 1},
        {"[Total]\r\nBlanket=off\r\nHighColor=on\r\n", 0, 1, 0},
        {"[Total]\r\nBlanket=Off\r\nHighColor=ON\r\nDirectDraw=ON\r\n", 0, 0, 1},
        {"[Total]\r\nBlanket=OFF\r\nDirectDraw=on\r\n", 0, 0, 1},
        {"[Other]\r\nBlanket=off\r\nHighColor=on\r\n", 0, 0, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.ini ? row.ini : "no file");
        // Removing the file of the previous row gives the null row a folder without settings and
        // keeps one row's values out of the next.
        std::remove((work / "qmxapps.ini").c_str());
        if (row.ini)
            work.text("qmxapps.ini", row.ini);
        // DirectDraw is on by default, but the display offers no mode.
        int32_t directDraw = -1, highColor = -1, blanket = -1;
        // The three outputs start at -1, a value no row expects, so an output that QMXInit leaves
        // unwritten fails the checks below.
        EXPECT_EQ(QMXInit(640, 480, &directDraw, &highColor, &blanket), 0);
        EXPECT_EQ(directDraw, row.directDraw);
        EXPECT_EQ(highColor, row.highColor);
        EXPECT_EQ(blanket, row.blanket);
        EXPECT_EQ(QMXInit(640, 480, nullptr, nullptr, nullptr), 0) << "null pointers are passed over";
    }
    // This failing probe is why directDraw stays 0 above even where the file says "on".
    EXPECT_FALSE(OMApp::probeDirectDraw(640, 480, 8));
}

class ResourceSearchTest : public InFolderTest {
protected:
    void SetUp() override
    {
        InFolderTest::SetUp();
        // ASEQ 5 lies in both a.rsc and b.RSC with different text, so a test can tell which file
        // answered. WAVE 9 is only in b.RSC. WAVE 17 is only in files with other endings, so a
        // search under "rsc" must miss it.
        work.container("a.rsc", {{"ASEQ", 5, "", bytes("five from a")}});
        work.container("b.RSC", {{"ASEQ", 5, "", bytes("five from b")}, {"WAVE", 9, "", bytes("nine")}});
        work.container("c.rsc.old", {{"WAVE", 17, "", bytes("old")}});
        work.text("notes.txt", "not a container");
        work.container("tally.res", {{"WAVE", 17, "", bytes("other ending")}});
        work.container("deep.long", {{"WAVE", 17, "", bytes("long ending")}});
        // The extension is set after the files are written, so that the list made for it can hold
        // them.
        setResourceExtension("rsc");
    }

    static std::string contents(OMIStream* stream)
    {
        std::unique_ptr<OMIStream> owned(stream);
        if (!stream)
            return "<none>";
        // The stream is put back to its start before deliver, whose result is the number of bytes
        // then read through getData.
        stream->seek(0);
        const int32_t size = stream->deliver();
        // Resources are stored in whole units of the container's alignment.
        std::string text = size > 0 ? std::string(reinterpret_cast<const char*>(stream->getData()), size_t(size)) : "";
        // Without a zero byte find gives npos, and substr then keeps the whole text.
        return text.substr(0, text.find('\0'));
    }
};

TEST_F(ResourceSearchTest, TheListHoldsTheFilesOfTheExtensionInAnyCase)
{
    std::vector<std::string> files = resourceFiles();
    // A folder is read in no fixed order, so the names are sorted before they are compared.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"a.rsc", "b.RSC"}));
    setResourceExtension("rsc");
    EXPECT_EQ(resourceFiles().size(), 2u) << "the same extension keeps the list";
    setResourceExtension("res");
    EXPECT_EQ(resourceFiles(), std::vector<std::string>{"tally.res"});
    // "longer" is cut to "long", which is why deep.long matches.
    setResourceExtension("longer");
    EXPECT_EQ(resourceFiles(), std::vector<std::string>{"deep.long"}) << "four characters of it";
}

TEST_F(ResourceSearchTest, ASecondLookupStartsAtTheLastHit)
{
    // WAVE 9 can only be found in b.RSC, so wherever the search began, the cursor now rests there.
    // ASEQ 5 is then taken from b.RSC even when a.rsc comes first in the list.
    EXPECT_EQ(contents(getAOWaveSrc(9)), "nine");
    EXPECT_EQ(resourceCursorFile(), "b.RSC");
    EXPECT_EQ(contents(findAnimation(5)), "five from b") << "the file of the last hit first";
    // Setting "rsc" again would keep the list and its cursor, so the extension goes to "res" and
    // back to start afresh. The first file then answers, and which one that is depends on the
    // folder's order, hence the choice by front().
    setResourceExtension("res");
    setResourceExtension("rsc");
    const std::string first = resourceFiles().front();
    EXPECT_EQ(contents(findAnimation(5)), first == "a.rsc" ? "five from a" : "five from b");
    EXPECT_TRUE(logged("message-box").empty());
}

TEST_F(ResourceSearchTest, MissesAreReportedButForPalettes)
{
    EXPECT_EQ(findPalette(10000), nullptr);
    EXPECT_TRUE(logged("message-box").empty()) << "a palette miss is silent";
    EXPECT_EQ(getAOWaveSrc(17), nullptr);
    EXPECT_EQ(findResource(3, "TEXT"), nullptr);
    EXPECT_EQ(logged("message-box"), (std::vector<std::string>{"\"Alert\" \"Can't find WAVE 17\" pressed 1 -> 1",
                                                               "\"Alert\" \"Can't find TEXT 3\" pressed 1 -> 1"}));
    // The search goes round the list from the cursor. A miss has to leave the cursor in place, or
    // the next lookup would begin at another file than the last hit.
    const std::string cursor = resourceCursorFile();
    EXPECT_EQ(findAnimation(77), nullptr);
    EXPECT_EQ(resourceCursorFile(), cursor) << "a miss ends where it started";
}

TEST_F(ResourceSearchTest, AnEmptyListFindsNothing)
{
    clearResourceFiles();
    EXPECT_EQ(findAnimation(5), nullptr);
    EXPECT_EQ(logged("message-box"), std::vector<std::string>{"\"Alert\" \"Can't find ASEQ 5\" pressed 1 -> 1"});
    // A name appended by hand is enough for the search; the extension need not be set again after
    // the list was cleared.
    appendResourceFile("a.rsc");
    EXPECT_EQ(contents(findAnimation(5)), "five from a");
}

// A quoted first item runs to the closing quote, or to the end of the line if there is none, and
// an unquoted one to the first space. The ending is looked for after the last backslash only, so
// the dot in "my.dir" does not cut the path.
TEST(ProgramBaseNameTest, TheFirstItemsNameWithoutFoldersAndEnding)
{
    const struct {
        const char* line;
        const char* name;
    } rows[] = {
        {"\"C:\\PROG\\TALLY.EXE\" x", "TALLY"},
        {"\"C:\\PROG\\TALLY\" x", "TALLY"},
        {"\"C:\\my.dir\\tallyport\"", "tallyport"},
        {"\"tallyport\" --x", "tallyport"},
        {"\"C:\\PROG\\TALLY.EXE", "TALLY"},
        {"C:\\PROG\\TALLY.EXE x", "TALLY"},
        {"tallyport", "tallyport"},
        {"", ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(programBaseName(row.line), row.name) << row.line;
}

using SceneTest = InFolderTest;

// EXPECT_EXIT runs the set-up in a child process, so the test goes on after each fatal exit. The
// hooks are changed in the parent before each child starts, and the reports of both children are
// read from the log afterwards.
TEST_F(SceneTest, AMissingHookEndsTheProgramWithTheFatalReport)
{
    OMAnimation::setPaletteHook(nullptr);
    // One hook is set and the other is null in each half, so the report can only come from the
    // missing one.
    OMAnimation::setSourceHook(&findAnimation);
    EXPECT_EXIT(setUpScenePalette(1), testing::ExitedWithCode(255), "");
    OMAnimation::setPaletteHook(&findPalette);
    OMAnimation::setSourceHook(nullptr);
    EXPECT_EXIT(setUpScenePalette(1), testing::ExitedWithCode(255), "");
    // Leaves both hooks null, so that neither stays set after the test.
    OMAnimation::setPaletteHook(nullptr);
    EXPECT_EQ(logged("message-box"),
              (std::vector<std::string>{
                  "\"OMDebug Fatal Error!\" \"OMDebug Fatal Error!\\n!pURL\\nsource/ttlmain\\nLine # "
                  "272\\nThere is no palette URL\" pressed 1 -> 1",
                  "\"OMDebug Fatal Error!\" \"OMDebug Fatal Error!\\n!aURL\\nsource/ttlmain\\nLine # "
                  "276\\nThere is no AO source URL\" pressed 1 -> 1"}));
}

} // namespace
