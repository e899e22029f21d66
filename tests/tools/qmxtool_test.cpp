// qmxtool anim: one scene played from data written at test time, its output
// compared with the golden file tests/tools/golden/qmxtool_anim.txt; the
// same data as a folder of the seven data files; and the errors that end it
// with 2, a container cut short among them. qmxtool text: a text's measures
// and pixels in a font written at test time. qmxtool print: what print modes
// put on the page.
#include "tools/lib/aseq_writer.h"
#include "tools/lib/container_writer.h"
#include "tools/lib/nfnt_writer.h"

#include "tests/host/temp_folder.h"
#include "tests/tools/qmxtool_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// A walk with the loop code -5 over two cels.
const char* kWalk = R"(sequence
step 0 0 0 0
step -8 0 1 0
step 0 0 -5 0
step -16 0 0 0
image 4 4 40
image 4 4 41
)";

// Big-endian (and, as 12, little-endian): a picture that restarts with -2,
// and a second sequence.
const char* kStill = R"(order big
fps 8
sequence
step 0 0 0 0
step 2 0 0 0
step 0 0 -2 0
sequence
step 0 0 0 0
step 1 1 0 0
image
row 50 50 50 .
row 50 . 51 51
row 52 52 52 52
)";

const char* kBackground = "sequence\nstep 0 0 0 0\nimage 600 400 60\n";
const char* kCursor = "sequence\nstep 0 0 0 0\nstep 0 0 0 0\nimage 2 2 70\n";

const char* kScene = R"(# two objects over a background with its palette
background 30 40
object 1 10 20 30
object 2 11 16 30 1
object 3 12 100 100
sequence 3 1
delta 0
)";

std::vector<uint8_t> aseq(const char* text)
{
    tools::AseqDescription d;
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(tools::parseAseqDescription(text, d, error) && tools::writeAseq(d, out, error)) << error;
    return out;
}

std::vector<tools::ContainerResource> sceneData()
{
    std::vector<uint8_t> palette;
    for (int i = 0; i < 256; ++i)
        palette.insert(palette.end(), {uint8_t(i), 0, uint8_t(255 - i), 0, uint8_t(i ^ 0x5A), 0});
    return {{"ASEQ", 10, "", aseq(kWalk)},
            {"ASEQ", 11, "", aseq(kStill)},
            {"ASEQ", 12, "", aseq((std::string("order little\n") + kStill).c_str())},
            {"ASEQ", 30, "", aseq(kBackground)},
            {"ASEQ", 22009, "", aseq(kCursor)},
            {"QVGB", 40, "", palette}};
}

using qmxtooltest::Result;
using qmxtooltest::runTool;
using qmxtooltest::toolPath;

std::string readText(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class QmxToolTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::exists(toolPath()))
            GTEST_SKIP() << toolPath() << " is not built";
        std::string error;
        ASSERT_TRUE(tools::writeContainerFile(data(), sceneData(), {}, error)) << error;
        std::ofstream(scene()) << kScene;
    }

    std::string data() const { return folder_ / "data.dat"; }
    std::string scene() const { return folder_ / "scene.txt"; }

    hosttest::TempFolder folder_;
};

TEST_F(QmxToolTest, ASceneGivesTheGoldenOutput)
{
    const Result r = runTool("anim '" + data() + "' '" + scene() + "' 8");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, readText(fs::path(QV_SOURCE_DIR) / "tests/tools/golden/qmxtool_anim.txt"));

    // A folder holding DATAPW with the seven data files plays the same.
    const fs::path cd = fs::path(folder_.path()) / "cd";
    fs::create_directories(cd / "DATAPW");
    for (const char* name : {"GRAPHIC", "SPEECH", "SOUNDS", "MUSIC", "GRAPHNEW", "MOVIES", "ZNTRES"})
        fs::copy_file(data(), cd / "DATAPW" / (std::string(name) + ".DAT"));
    EXPECT_EQ(runTool("anim '" + cd.string() + "' '" + scene() + "' 8").out, r.out);
}

TEST_F(QmxToolTest, MistakesAndMissingDataEndWith2)
{
    const std::string missing = folder_ / "missing.txt";
    // A container cut short inside the animation's bytes: its table still
    // lists the animation.
    const std::string cut = folder_ / "cut.dat";
    std::string error;
    tools::ContainerOptions exact;
    exact.alignShift = 0;
    ASSERT_TRUE(tools::writeContainerFile(cut, {{"ASEQ", 10, "", aseq(kWalk)}}, exact, error)) << error;
    fs::resize_file(cut, fs::file_size(cut) - 20);
    struct Row {
        const char* scene;
        const char* data;   // null: the scene's data
    };
    const Row rows[] = {
        {"objekt 1 10 0 0\n", nullptr},
        {"object 1 10 0\n", nullptr},
        {"object 1 99 0 0\n", nullptr},
        {"object 100 10 0 0\n", nullptr},
        {"background 31 0\n", nullptr},
        {"background 30 41\n", nullptr},
        {"sequence 1 0\n", nullptr},
        {"object 1 10 0 0\nsequence 1 1\n", nullptr},
        {"object 1 10 0 0\n", "/nonexistent/data.dat"},
        {"object 1 10 0 0\n", cut.c_str()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.scene);
        std::ofstream(missing) << row.scene;
        const Result r = runTool("anim '" + std::string(row.data ? row.data : data()) + "' '" + missing + "'");
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(runTool("anim '" + data() + "'").exitCode, 2);
    EXPECT_EQ(runTool("anim '" + data() + "' '" + scene() + "' many").exitCode, 2);
}

TEST_F(QmxToolTest, PrintShowsTheAreaAndThePlaceOnThePage)
{
    // A 4 x 3 picture right of the middle; the page is the host's (600
    // dots per inch, 4800 x 6300 printable).
    const std::string printScene = folder_ / "print.txt";
    std::ofstream(printScene) << "background 30 40\nobject 14 12 400 100\n";
    // Each run gets a Windows folder of the test's own for the profile.
    const std::string windows = "--host-windows='" + std::string(folder_ / "windows") + "' ";
    struct Row {
        const char* mode;
        const char* out;
    };
    const Row rows[] = {
        {"0", "document Print\narea 0 0 640 480\nblock 240 1530 4320 3240 source 0 0 640 480\n"},
        // Held to 3 inches high.
        {"3", "document Print\narea 400 100 4 3\nblock 1200 2250 2400 1800 source 400 100 4 3\n"},
        {"2", "nothing printed\n"},
        {"6", "nothing printed\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        const Result r = runTool(windows + "print '" + data() + "' '" + printScene + "' " + row.mode);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out, row.out);
    }
    for (const char* mode : {"1", "4", "7", "x"}) {
        const Result bad = runTool(windows + "print '" + data() + "' '" + printScene + "' " + mode);
        EXPECT_EQ(bad.exitCode, 2) << mode;
        EXPECT_EQ(bad.out, "") << mode;
    }
}

TEST_F(QmxToolTest, TextShowsTheMeasuresAndThePixels)
{
    // ascent 4, descent 2, kernMax -1; '?' is missing and drawn as 126.
    tools::NfntFont font;
    font.ascent = 4;
    font.descent = 2;
    font.kernMax = -1;
    font.byteOrder = tools::NfntByteOrder::LittleEndian;
    font.missingMark = tools::NfntMissingMark::OlderLibrary;
    font.glyphs['A'] = {{".#.", "#.#", "###", "#.#", "...", "..."}, 1, 4};
    font.glyphs['j'] = {{"..", ".#", "..", ".#", ".#", "#."}, 0, 3};
    font.glyphs[126] = {{"#.", ".#", "#.", ".#", "..", ".."}, 1, 3};
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(tools::writeNfnt(font, bytes, error)) << error;
    const std::string fonts = folder_ / "fonts.dat";
    ASSERT_TRUE(tools::writeContainerFile(fonts, {{"NFNT", 2000, "", bytes}}, {}, error)) << error;

    const Result r = runTool("text '" + fonts + "' 2000 'Aj?'");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "width 10 ascent 4 descent 2\n"
                     ".#.....#..\n"
                     "#.#.#...#.\n"
                     "###....#..\n"
                     "#.#.#...#.\n"
                     "....#.....\n"
                     "...#......\n");
    // A font the data does not hold, a number that is none, a text missing.
    for (const std::string& arguments : {"text '" + fonts + "' 2001 A", "text '" + fonts + "' font A",
                                         "text '" + fonts + "' 2000"}) {
        SCOPED_TRACE(arguments);
        const Result bad = runTool(arguments);
        EXPECT_EQ(bad.exitCode, 2);
        EXPECT_EQ(bad.out, "");
    }
}

} // namespace
