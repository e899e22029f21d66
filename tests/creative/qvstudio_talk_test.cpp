// qvstudio talk and picture: a speech list said by a voice and by a head
// over the host clock, printed step by step; a picture file read into a
// smaller canvas and written as a PNG of its indices.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/ui/png_file.h"
#include "tests/creative/creativetest.h"
#include "tests/host/temp_folder.h"
#include "tests/support/tool_run.h"
#include "tools/lib/lips_writer.h"
#include "tools/lib/picture_writer.h"

namespace {

// Starts the qvstudio tool as its own process and checks the talk and picture commands by their
// output, exit codes and the PNG written. The fixture fills a temporary folder with clips, lip
// tracks and a head, and uses that folder both as the current folder and as drive C. What talk
// prints goes through lines() into records, and find() picks the ones whose times a test compares.
// The times come from a running clock, so they are mostly held against windows, not exact values.
struct Line {
    std::string what;
    int value = 0;
    long long ms = -1;
};

std::vector<Line> lines(const std::string& out)
{
    std::vector<Line> result;
    std::istringstream in(out);
    std::string text;
    while (std::getline(in, text)) {
        std::istringstream words(text);
        Line l;
        words >> l.what;
        // A done line has a time but no value. A line that ends before its time keeps ms at -1.
        if (l.what == "done")
            words >> l.ms;
        else
            words >> l.value >> l.ms;
        result.push_back(l);
    }
    return result;
}

// nth counts the matches to skip: it stands last in the condition, so only a matching line lowers
// it. The result points into the list, so the list must be a variable that outlives it, not a
// temporary.
const Line* find(const std::vector<Line>& all, const std::string& what, int value, size_t nth = 0)
{
    for (const Line& l : all)
        if (l.what == what && (what == "done" || l.value == value) && nth-- == 0)
            return &l;
    return nullptr;
}

class QVStudioTalk : public ::testing::Test {
protected:
    void SetUp() override
    {
        tools::LipsTrack track;
        track.cels = {2, 3};
        std::vector<creativetest::Step> head = {{0, 0, -4}};
        std::vector<int> colours;
        for (int16_t k = 0; k < 6; ++k) {
            head.push_back({0, 0, k});
            colours.push_back(100 + k);
        }
        // Each lip track is stored under the number of its clip. At 11025 samples a second, 3308
        // samples last just over 300 ms, so the clip is never shorter than the 300 ms the tests
        // count on.
        creativetest::writeContainer(folder_ / "Clips.rsc",
                                     {{"WAVE", 16932, "", creativetest::wave(11025)},  // 1 s
                                      {"WAVE", 16900, "", creativetest::wave(3308)},   // 300 ms
                                      {"LIPS", 16932, "", tools::writeLips(track)},
                                      {"LIPS", 16900, "", tools::writeLips(track)},
                                      {"ASEQ", 29210, "", creativetest::aseq(head, colours)}});
    }

    testsupport::CommandOutput run(const std::string& arguments)
    {
        return testsupport::commandOutput("cd '" + folder_.path() + "' && " + testsupport::toolCommand("qvstudio") +
                                          " " + arguments + " --host-drive-c='" + folder_.path() +
                                          "' 2>/dev/null");
    }

    hosttest::TempFolder folder_;
};

TEST_F(QVStudioTalk, AVoiceSaysTheListStepByStep)
{
    struct Case {
        const char* arguments;
        int clip;
        long long earliest;  // the clip's time (the list is said from 0 on)
        long long latest;
    };
    // Speech steps are 125 ms apart. The -4 delays its clip by three to four steps, 375 to 520 ms
    // with 20 ms of slack. In the last list the 1 s clip comes first and -2 adds one to three
    // steps, giving 1125 to 1395 ms.
    for (const Case& c : {Case{"talk Clips -9900 3 16932", 16932, 0, 5},
                          Case{"talk Clips -4 16900", 16900, 3 * 125, 4 * 125 + 20},
                          Case{"talk Clips 16932 -2 16900", 16900, 1000 + 125, 1000 + 3 * 125 + 20}}) {
        SCOPED_TRACE(c.arguments);
        const testsupport::CommandOutput r = run(c.arguments);
        ASSERT_EQ(r.exitCode, 0);
        const std::vector<Line> all = lines(r.out);
        const Line* clip = find(all, "clip", c.clip);
        const Line* done = find(all, "done", 0);
        ASSERT_NE(clip, nullptr) << r.out;
        ASSERT_NE(done, nullptr) << r.out;
        EXPECT_GE(clip->ms, c.earliest) << r.out;
        EXPECT_LE(clip->ms, c.latest) << r.out;
        // The list is done only after the last clip has sounded in full, so its length is added to
        // its start.
        EXPECT_GE(done->ms, clip->ms + (c.clip == 16932 ? 1000 : 300)) << r.out;
        EXPECT_EQ(find(all, "picture", 1), nullptr) << "a voice shows nothing";
    }
    const std::vector<Line> cued = lines(run("talk Clips -9900 3 16932").out);
    ASSERT_GE(cued.size(), 2u);
    EXPECT_EQ(cued[0].what, "cue");
    EXPECT_EQ(cued[0].value, 3);
    EXPECT_EQ(cued[1].what, "clip");
    EXPECT_EQ(cued[1].ms, cued[0].ms) << "the cue and the clip in one step";
}

TEST_F(QVStudioTalk, AHeadMovesItsMouthEvery125Ms)
{
    const testsupport::CommandOutput r = run("talk --head 29210 Clips 16932");
    ASSERT_EQ(r.exitCode, 0);
    const std::vector<Line> all = lines(r.out);
    const Line* clip = find(all, "clip", 16932);
    ASSERT_NE(clip, nullptr) << r.out;
    // Cels 2 and 3 are pictures 3 and 4, then the track's end rests it on 1.
    const Line* three = find(all, "picture", 3);
    const Line* four = find(all, "picture", 4);
    ASSERT_NE(three, nullptr) << r.out;
    ASSERT_NE(four, nullptr) << r.out;
    EXPECT_NEAR(three->ms - clip->ms, 125, 5) << r.out;
    EXPECT_NEAR(four->ms - clip->ms, 250, 5) << r.out;
    // Picture 1 may also be printed before the mouth moves, so find() could return too early a
    // line. Only the first one later than picture 4 is the mouth coming to rest.
    const Line* rest = nullptr;
    for (const Line& l : all)
        if (l.what == "picture" && l.value == 1 && l.ms > four->ms && !rest)
            rest = &l;
    ASSERT_NE(rest, nullptr) << r.out;
    EXPECT_NEAR(rest->ms - clip->ms, 375, 5) << r.out;
}

TEST_F(QVStudioTalk, PictureWritesTheReducedIndicesOrSaysUnreadable)
{
    std::vector<uint8_t> rows;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            rows.push_back(uint8_t(x + 3 * y));
    creativetest::writeContainer(folder_ / "unused.rsc", {});
    // The file is 8 bytes of header and one byte per pixel. The unnamed stream closes at the end
    // of this statement, so the data is on disc before the tool reads it.
    std::ofstream(folder_ / "user3P1.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(tools::writePictureFile(640, 480, rows).data()), 8 + 640 * 480);
    const std::string png = folder_ / "out.png";
    testsupport::CommandOutput r = run("picture user3P1.dat 160 120 '" + png + "'");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const auto image = host::readPngFile(png, host::PngKind::Palette);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, 160);
    ASSERT_EQ(image->height, 120);
    // From 640x480 to 160x120 every fourth pixel is kept in both directions. Pixel (5, 7)
    // therefore comes from (20, 28), whose value is 20 + 3 * 28 = 104.
    EXPECT_EQ(image->bytes[size_t(7 * 160 + 5)], uint8_t(4 * 5 + 3 * 4 * 7));
    EXPECT_EQ(image->palette[200].red, 200) << "grey";

    // 800 is wider than the 640 pixels of the source. The tool only reduces, and answers as it
    // does for a file that is not there.
    r = run("picture user3P1.dat 800 120 '" + png + "'");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "unreadable\n");
    EXPECT_EQ(run("picture none.dat 10 10 '" + png + "'").out, "unreadable\n");
    // Exit code 2 is for arguments refused as such, 1 for a picture that cannot be used.
    for (const char* bad : {"picture a.dat 0 10 x.png", "picture a.dat 10 5000 x.png", "talk Clips", "talk --head Clips 1",
                            "talk Clips 40000"})
        EXPECT_EQ(run(bad).exitCode, 2) << bad;
}

} // namespace
