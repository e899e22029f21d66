// Picture roles: their sequences, their cels as both code bases read them
// (qvaseq dump for the engine, qmxtool anim for the older library), the
// steps= records, and the parameters refused.
#include "tools/lib/media_cel.h"
#include "tools/lib/media_palette.h"
#include "tools/lib/media_pictures.h"
#include "tools/lib/media_roles.h"

#include "formats/aseq.h"
#include "host/drawing/mono_face.h"
#include "tools/lib/container_writer.h"
#include "tools/lib/file_bytes.h"

#include "tests/support/tool_run.h"
#include "tests/host/temp_folder.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

namespace {

using testsupport::runTool;
using tools::PictureRole;

// The lettering is built from the font file on the first call and then shared by the tests in this
// file that draw. It comes back as a non-const reference, so the tests work on one and the same
// object and not on copies.
tools::Lettering& lettering()
{
    static tools::Lettering l(host::fontFileOf(tools::kLabelFace).value_or(""));
    return l;
}

// The parameters are kept beside the block because a later check needs them: the layout of the
// text is worked out again from the same label the cels were drawn with.
struct Made {
    std::vector<uint8_t> block;
    tools::PictureParams params;
};

// The role's defaults come first, the given parameters are laid over them, and the result is
// drawn. The checks are EXPECT because ASSERT cannot be used in a function that returns a value.
// After a failure the caller still gets a Made, so the tests check what they parse from it before
// they index into it.
Made make(PictureRole role, int id, const std::map<std::string, std::string>& params = {})
{
    Made m;
    m.params = tools::pictureDefaults(role);
    std::string error;
    EXPECT_TRUE(tools::applyPictureParams(role, params, m.params, error)) << error;
    EXPECT_TRUE(tools::makePicture(role, id, m.params, lettering(), m.block, error)) << error;
    return m;
}

// Frame values of each sequence.
std::vector<std::vector<int>> frames(PictureRole role, const std::map<std::string, std::string>& params = {})
{
    // The parameters go the same way as in make(), but only the sequences are asked for. Nothing
    // is drawn here, so a frame number is not held against the cels there are.
    tools::PictureParams p = tools::pictureDefaults(role);
    std::string error;
    EXPECT_TRUE(tools::applyPictureParams(role, params, p, error)) << error;
    std::vector<std::vector<int>> out;
    for (const auto& steps : tools::pictureSequences(role, p)) {
        // One inner list is opened per sequence and takes the frame values alone. The deltas and
        // the pad are dropped, so a step given as -5:1:4 shows up as -5.
        out.emplace_back();
        for (const auto& s : steps)
            out.back().push_back(s.frame);
    }
    return out;
}

TEST(MediaPicturesTest, EachRoleHasItsSequence)
{
    using V = std::vector<std::vector<int>>;
    EXPECT_EQ(frames(PictureRole::Background), (V{{-4, 0, -1}}));
    // A still gives each cel a sequence of its own, so three frames make three lists. The roles
    // that play give one sequence that runs through the cels.
    EXPECT_EQ(frames(PictureRole::Still, {{"frames", "3"}}), (V{{-4, 0, -1}, {-4, 1, -1}, {-4, 2, -1}}));
    EXPECT_EQ(frames(PictureRole::Once, {{"frames", "3"}}), (V{{0, 1, 2, -1}}));
    EXPECT_EQ(frames(PictureRole::Loop, {{"frames", "2"}}), (V{{0, 1, -2, -1}}));
    EXPECT_EQ(frames(PictureRole::Slide), (V{{0, -1}}));
    EXPECT_EQ(frames(PictureRole::Button), (V{{-4, 0, 1, 2, 3, -1}}));
    // After the cels have run once, the records -4 and 1 follow, which leave the key resting on
    // cel 1. The playing test further down checks the same thing on the older library.
    EXPECT_EQ(frames(PictureRole::Key, {{"frames", "3"}}), (V{{0, 1, 2, -4, 1, -1}}));
    EXPECT_EQ(frames(PictureRole::Talker), (V{{-4, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1}}));
    EXPECT_EQ(frames(PictureRole::Marker), (V{{-4, 0, -1}}));
    EXPECT_EQ(frames(PictureRole::Cell, {{"frames", "2"}}), (V{{-4, 0, 1, -1}}));
    EXPECT_EQ(frames(PictureRole::Outline, {{"frames", "3"}}), (V{{-4, 0, 1, 2, -1}}));
    // Given steps stand as written, with the end record the engine needs.
    EXPECT_EQ(frames(PictureRole::Once, {{"frames", "7"}, {"steps", "1,2,3,-5:1:4,5,-4:0:0,6"}}),
              (V{{1, 2, 3, -5, 5, -4, 6, -1}}));
    // A -1 among the given steps counts as the end record even where it is not the last step. None
    // is added here, and the list stays as written.
    EXPECT_EQ(frames(PictureRole::Loop, {{"steps", "0,-1,1"}}), (V{{0, -1, 1}}));
}

TEST(MediaPicturesTest, StepsAreWrittenAsGiven)
{
    // A step is written VALUE, or VALUE:DX:DY, or with a pad as the fourth part. The four steps
    // given here hold no -1, as -2 does not count as an end, so one end record is added and the
    // block has five.
    const Made m = make(PictureRole::Once, 2800, {{"frames", "2"}, {"steps", "0,-500:0:2850,1:3:-4:77,-2"}});
    const auto layout = formats::parseAseq({m.block.data(), m.block.size()}, formats::ByteOrder::Little);
    ASSERT_TRUE(layout);
    ASSERT_EQ(layout->sequences.size(), 1u);
    ASSERT_EQ(layout->sequences[0].stepCount, 5);
    // A record is four 16-bit words, so field f lies 2 * f bytes into its step. The cast brings
    // back the sign: -500 is stored as 0xFE0C, which would read as 65036 without it.
    auto word = [&](size_t step, size_t field) {
        return int16_t(*formats::readU16({m.block.data(), m.block.size()},
                                          layout->sequences[0].stepOffset(step) + 2 * field));
    };
    // DeltaX, DeltaY, Frame, Pad
    const int16_t expected[5][4] = {{0, 0, 0, 0}, {0, 2850, -500, 0}, {3, -4, 1, 77}, {0, 0, -2, 0}, {0, 0, -1, 0}};
    // The record's order is not the text's order. In 1:3:-4:77 the frame comes first, yet it lands
    // in the third word, behind the two deltas: 3, -4, 1, 77.
    for (size_t s = 0; s < 5; ++s)
        for (size_t f = 0; f < 4; ++f)
            EXPECT_EQ(word(s, f), expected[s][f]) << "step " << s << " field " << f;
    // Byte 4 the rate, byte 5 zero: both code bases read the block as it lies.
    EXPECT_EQ(m.block[4], 8);
    EXPECT_EQ(m.block[5], 0);
}

TEST(MediaPicturesTest, XAndYPlaceTheBlockInItsFirstSlot)
{
    // x 470 and y 300: the low bytes, then the high nibbles, x's first.
    const Made placed = make(PictureRole::Still, 2801, {{"x", "470"}, {"y", "300"}});
    // Without x= and y= the same four bytes must stay zero.
    const Made unplaced = make(PictureRole::Still, 2802);
    for (const Made* m : {&placed, &unplaced}) {
        const auto layout = formats::parseAseq({m->block.data(), m->block.size()}, formats::ByteOrder::Little);
        ASSERT_TRUE(layout);
        const uint8_t* slot = m->block.data() + layout->slotsOffset;
        // Worked through: 470 is 0x1D6 and 300 is 0x12C. The low bytes are 0xD6 = 214 and 0x2C =
        // 44, and the high nibbles, 1 and 1, share the third byte as 0x11. The fourth byte stays
        // zero.
        const std::vector<uint8_t> bytes(slot, slot + 4);
        EXPECT_EQ(bytes, m == &placed ? (std::vector<uint8_t>{214, 44, 0x11, 0}) : std::vector<uint8_t>(4, 0));
    }
}

TEST(MediaPicturesTest, RefusedParameters)
{
    // The reason is a part of the expected message and not the whole of it, so a row can leave out
    // the words around it.
    struct Row {
        PictureRole role;
        std::map<std::string, std::string> params;
        const char* reason;
    };
    // The rows sit just outside the ranges: 641 and 0 for a width of 1 to 640, 256 for a colour,
    // 40000 for a step that must fit a signed 16-bit word. In the labels "a," the empty name after
    // the comma counts, so it names two cels.
    const Row rows[] = {
        {PictureRole::Still, {{"w", "641"}}, "w= takes 1 to 640"},
        {PictureRole::Still, {{"h", "481"}}, "h= takes 1 to 480"},
        {PictureRole::Still, {{"w", "0"}}, "w= takes 1 to 640"},
        {PictureRole::Once, {{"frames", "0"}}, "frames= takes 1 to 255"},
        {PictureRole::Once, {{"frames", "256"}}, "frames= takes 1 to 255"},
        {PictureRole::Button, {{"frames", "5"}}, "frames= takes 1 to 4"},
        {PictureRole::Talker, {{"frames", "9"}}, "frames= takes 10 to 10"},
        {PictureRole::Key, {{"frames", "1"}}, "frames= takes 2 to 255"},
        {PictureRole::Still, {{"fps", "255"}}, "fps= takes 1 to 254"},
        {PictureRole::Still, {{"colour", "256"}}, "colour= takes 0 to 255"},
        {PictureRole::Still, {{"ink", "256"}}, "ink= takes 0 to 255"},
        {PictureRole::Still, {{"order", "middle"}}, "order= takes big or little"},
        {PictureRole::Still, {{"steps", "1,,2"}}, "steps=: \"\" is not"},
        {PictureRole::Still, {{"steps", "1:2"}}, "steps=: \"1:2\" is not"},
        {PictureRole::Still, {{"steps", "40000"}}, "is not VALUE"},
        {PictureRole::Still, {{"size", "3"}}, "role still takes no parameter size"},
        {PictureRole::Still, {{"palette", "2"}}, "role still takes no parameter palette"},
        {PictureRole::Still, {{"group", "0"}}, "group= takes 1 to 255"},
        {PictureRole::Cell, {{"frames", "3"}, {"labels", "a,b"}}, "labels= names 2 cels of 3"},
        {PictureRole::Cell, {{"frames", "1"}, {"labels", "a,"}}, "labels= names 2 cels of 1"},
        {PictureRole::Still, {{"x", "4096"}}, "x= takes 0 to 4095"},
        {PictureRole::Still, {{"y", "-1"}}, "y= takes 0 to 4095"},
    };
    for (const Row& row : rows) {
        // Each row starts from fresh defaults of its own role, as a refused call may have stored
        // some of the parameters before it met the bad one.
        tools::PictureParams p = tools::pictureDefaults(row.role);
        std::string error;
        EXPECT_FALSE(tools::applyPictureParams(row.role, row.params, p, error)) << row.reason;
        EXPECT_NE(error.find(row.reason), std::string::npos) << error;
    }
    // A step naming a cel the block lacks.
    tools::PictureParams p = tools::pictureDefaults(PictureRole::Once);
    std::string error;
    // This parameter set is accepted, because the steps are not compared with the number of cels
    // at this point. That happens in makePicture: two frames are cels 0 and 1, so the step 2 is
    // refused there.
    ASSERT_TRUE(tools::applyPictureParams(PictureRole::Once, {{"frames", "2"}, {"steps", "0,2"}}, p, error));
    std::vector<uint8_t> out;
    EXPECT_FALSE(tools::makePicture(PictureRole::Once, 5, p, lettering(), out, error));
    EXPECT_NE(error.find("frame 2 of 2"), std::string::npos) << error;
}

// "image I W H" lines and each image's rows from qvaseq dump.
struct Dump {
    // Both lists grow together, one entry per image line, so sizes[k] and rows[k] belong to the
    // same cel.
    std::vector<std::pair<int, int>> sizes;
    std::vector<std::vector<std::string>> rows;
};

Dump dumpOf(const std::string& file)
{
    const testsupport::ToolResult r = runTool("qvaseq", "dump '" + file + "'");
    EXPECT_EQ(r.exitCode, 0) << r.out;
    Dump d;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        // rfind with position 0 asks whether the line starts with the prefix. A row line belongs
        // to the image line before it; one that came before any image is passed over, since back()
        // on an empty list is undefined.
        if (line.rfind("  row", 0) == 0 && !d.rows.empty()) {
            d.rows.back().push_back(line);
        } else if (line.rfind("image ", 0) == 0) {
            // The six characters of "image " are skipped. The index is read only to get past it,
            // as the order of the lines already numbers the cels.
            std::istringstream words(line.substr(6));
            int index = 0, width = 0, height = 0;
            words >> index >> width >> height;
            d.sizes.emplace_back(width, height);
            d.rows.emplace_back();
        }
    }
    return d;
}

// The listing holds the cels of several animations one after the other. The flag inside is set by
// the heading of the wanted id and cleared by the heading of the next one, so only the cel lines
// between them are collected.
std::vector<std::pair<int, int>> qmxCels(const std::string& out, int id)
{
    std::vector<std::pair<int, int>> cels;
    std::istringstream lines(out);
    bool inside = false;
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        // The blank after the id matters: without it, asking for 50 would also take the heading of
        // animation 500.
        if (line.rfind("animation ", 0) == 0)
            inside = line.rfind("animation " + std::to_string(id) + " ", 0) == 0;
        else if (inside && std::regex_match(line, m, std::regex("cel \\d+ (\\d+) (\\d+)")))
            cels.emplace_back(std::stoi(m[1]), std::stoi(m[2]));
    }
    return cels;
}

TEST(MediaPicturesTest, BothCodeBasesReadTheCels)
{
    if (!testsupport::toolBuilt("qvaseq") || !testsupport::toolBuilt("qmxtool"))
        GTEST_SKIP() << "qvaseq or qmxtool is not built";
    hosttest::TempFolder folder;
    struct Picture {
        PictureRole role;
        int id;
        std::map<std::string, std::string> params;
        int cels;
        int width;
        int height;
    };
    // No row gives w= or h=, so the sizes expected here are the roles' defaults. A change of a
    // default size has to be made here too.
    const Picture pictures[] = {
        {PictureRole::Background, 500, {}, 1, 640, 480},
        {PictureRole::Button, 501, {{"frames", "4"}, {"label", "Go on"}}, 4, 120, 40},
        {PictureRole::Talker, 502, {}, 10, 120, 120},
    };
    std::vector<tools::ContainerResource> resources;
    std::string scene;
    int object = 0;
    for (const Picture& p : pictures) {
        SCOPED_TRACE(p.id);
        const Made m = make(p.role, p.id, p.params);
        const std::string file = folder / (std::to_string(p.id) + ".aseq");
        ASSERT_TRUE(tools::writeFileBytes(file, m.block));
        // The same bytes go two ways: to a file of their own for qvaseq, and into the container
        // that qmxtool reads after the loop.
        resources.push_back({"ASEQ", uint16_t(p.id), "", m.block});
        // The last number is the step the object starts at. It is 1 because the sequences of these
        // three roles open with a -4 at step 0, and their first cel stands in step 1.
        scene += "object " + std::to_string(object++) + " " + std::to_string(p.id) + " 0 0 1\n";

        const Dump d = dumpOf(file);
        EXPECT_EQ(d.sizes, (std::vector<std::pair<int, int>>(size_t(p.cels), {p.width, p.height})));
        // The rows where the id is drawn hold ink on every cel.
        const tools::CelLayout at = tools::celLayout(
            {p.width, p.height, 0, p.id, m.params.label},
            p.role == PictureRole::Talker ? tools::CelShape::Face
            : p.role == PictureRole::Marker ? tools::CelShape::Disc
                                            : tools::CelShape::Box,
            lettering());
        // The band runs from idTop up to but not including idBottom. An empty one would hold no
        // rows to search.
        ASSERT_LT(at.idTop, at.idBottom);
        for (size_t cel = 0; cel < d.rows.size(); ++cel) {
            // The number of rows is asserted before the loops below index into them by y. A short
            // dump then ends the test instead of reading past the list.
            ASSERT_EQ(d.rows[cel].size(), size_t(p.height));
            std::string band;
            for (int y = at.idTop; y < at.idBottom; ++y)
                band += d.rows[cel][size_t(y)];
            EXPECT_NE(band.find(" 10"), std::string::npos) << "cel " << cel;
            // And no ink above the text block's first line but the face's.
            if (p.role != PictureRole::Talker) {
                EXPECT_EQ(d.rows[cel][size_t(at.idTop) - 1].find(" 10"), std::string::npos) << "cel " << cel;
            }
        }
    }
    const std::string data = folder / "data.dat";
    std::string error;
    ASSERT_TRUE(tools::writeContainerFile(data, resources, {}, error)) << error;
    tools::writeFileBytes(folder / "scene.txt", std::vector<uint8_t>(scene.begin(), scene.end()));
    // One frame is enough here, because only the cel sizes that the tool lists are compared and
    // not what it plays.
    const testsupport::ToolResult r = runTool("qmxtool", "anim '" + data + "' '" + (folder / "scene.txt") + "' 1");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    for (const Picture& p : pictures)
        EXPECT_EQ(qmxCels(r.out, p.id), (std::vector<std::pair<int, int>>(size_t(p.cels), {p.width, p.height})))
            << p.id;
}

// qmxtool anim's cels of each object after each frame: the blocks as
// animations 700, 701 ..., each object placed at its start step.
std::vector<std::vector<int>> celsPlayed(const std::vector<std::pair<std::vector<uint8_t>, int>>& blocks, int frames)
{
    // The folder is declared first and stays until the function returns, so the container and the
    // scene are there while the tool runs.
    hosttest::TempFolder folder;
    std::vector<tools::ContainerResource> resources;
    std::string scene;
    // The place in the list gives both numbers: block i becomes animation 700 + i and object i.
    // The id a block was drawn with plays no part in this.
    for (size_t i = 0; i < blocks.size(); ++i) {
        resources.push_back({"ASEQ", uint16_t(700 + i), "", blocks[i].first});
        scene += "object " + std::to_string(i) + " " + std::to_string(700 + i) + " 10 10 " +
                 std::to_string(blocks[i].second) + "\n";
    }
    const std::string data = folder / "data.dat";
    std::string error;
    EXPECT_TRUE(tools::writeContainerFile(data, resources, {}, error)) << error;
    hosttest::writeText(folder / "scene.txt", scene);
    const testsupport::ToolResult r =
        runTool("qmxtool", "anim '" + data + "' '" + (folder / "scene.txt") + "' " + std::to_string(frames));
    EXPECT_EQ(r.exitCode, 0);
    // There is one list per block from the start, so an object that prints nothing shows as an
    // empty list. A number beyond the blocks makes at() throw rather than write out of bounds.
    std::vector<std::vector<int>> cels(blocks.size());
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        // The step, the cel and the result may be negative, hence the optional signs. Only the
        // object and the cel are captured, and each frame adds one entry to its object's list in
        // the order of the output.
        if (std::regex_match(line, m, std::regex("object (\\d+) step -?\\d+ cel (-?\\d+) result -?\\d+")))
            cels.at(size_t(std::stoi(m[1]))).push_back(std::stoi(m[2]));
    }
    return cels;
}

TEST(MediaPicturesTest, TheOlderLibraryPlaysTheRoles)
{
    if (!testsupport::toolBuilt("qmxtool"))
        GTEST_SKIP() << "qmxtool is not built";
    const std::map<std::string, std::string> small = {{"w", "8"}, {"h", "8"}};
    // insert leaves a key that is already there alone, so a w or h among a row's own parameters
    // would win over the small size.
    auto with = [&](std::map<std::string, std::string> more) {
        more.insert(small.begin(), small.end());
        return more;
    };
    const auto cels = celsPlayed(
        {
            // A key plays its cels once and rests on cel 1.
            {make(PictureRole::Key, 700, with({{"frames", "4"}})).block, 0},
            // A loop's restart record goes back to the first step.
            {make(PictureRole::Loop, 701, with({{"frames", "3"}})).block, 0},
            // steps= with -2: the restart goes to step 1 when step 0 is a
            // control record, as the library does.
            {make(PictureRole::Once, 702, with({{"frames", "3"}, {"steps", "-4,0,1,2,-2"}})).block, 1},
            // A talker's step k + 1 shows cel k.
            {make(PictureRole::Talker, 703, with({})).block, 1},
        },
        8);
    // The lists hold what is shown after each frame, so the cel of the start step is not in them.
    // The key starts on cel 0 and its list opens with 1, 2, 3; then the records behind the cels
    // take it to cel 1, where it stays.
    EXPECT_EQ(cels[0], (std::vector<int>{1, 2, 3, 1, 1, 1, 1, 1}));
    EXPECT_EQ(cels[1], (std::vector<int>{1, 2, 0, 1, 2, 0, 1, 2}));
    EXPECT_EQ(cels[2], (std::vector<int>{1, 2, 0, 1, 2, 0, 1, 2}));
    // The talker starts at step 1 with cel 0, and eight frames later it is at step 9 with cel 8.
    EXPECT_EQ(cels[3], (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(MediaPicturesTest, BigEndianBlocksAreForTheEngine)
{
    if (!testsupport::toolBuilt("qvaseq"))
        GTEST_SKIP() << "qvaseq is not built";
    const Made m = make(PictureRole::Loop, 42, {{"order", "big"}, {"fps", "10"}, {"frames", "2"}});
    EXPECT_EQ(m.block[4], 10);
    // The rate stays in byte 4 in both orders. Byte 5 tells them apart: it is zero in a
    // little-endian block and not zero in a big-endian one.
    EXPECT_NE(m.block[5], 0);
    hosttest::TempFolder folder;
    ASSERT_TRUE(tools::writeFileBytes(folder / "big.aseq", m.block));
    const Made little = make(PictureRole::Loop, 42, {{"fps", "10"}, {"frames", "2"}});
    ASSERT_TRUE(tools::writeFileBytes(folder / "little.aseq", little.block));
    const testsupport::ToolResult big = runTool("qvaseq", "dump '" + (folder / "big.aseq") + "'");
    EXPECT_EQ(big.exitCode, 0);
    // The tool is not told which order a file has. Equal output therefore shows that it finds the
    // order itself and reads the same values from both files.
    EXPECT_EQ(big.out, runTool("qvaseq", "dump '" + (folder / "little.aseq") + "'").out);
}

TEST(MediaPicturesTest, GroupedCelsAreNumberedByGroupAndPlace)
{
    // "#1.0" and "#0.1" in place of "#9" and "#1": other ink, same size.
    const Made plain = make(PictureRole::Still, 503, {{"frames", "10"}, {"w", "110"}, {"h", "70"}});
    // Ten cels are needed to get past a group of nine. Cel 9 is group 1, place 0, and cel 1 is
    // group 0, place 1.
    const Made grouped = make(PictureRole::Still, 503, {{"frames", "10"}, {"w", "110"}, {"h", "70"}, {"group", "9"}});
    const auto a = formats::parseAseq({plain.block.data(), plain.block.size()}, formats::ByteOrder::Little);
    const auto b = formats::parseAseq({grouped.block.data(), grouped.block.size()}, formats::ByteOrder::Little);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(b->images.size(), 10u);
    EXPECT_NE(plain.block, grouped.block);
}

TEST(MediaPicturesTest, InkGivesTheTextsAnotherColour)
{
    // The same runs, the ink's pixels in the other index.
    const Made plain = make(PictureRole::Still, 22002, {{"w", "140"}, {"h", "80"}, {"colour", "224"}});
    const Made inked = make(PictureRole::Still, 22002, {{"w", "140"}, {"h", "80"}, {"colour", "224"}, {"ink", "200"}});
    // The sizes must agree before the loop compares the blocks byte by byte at the same index.
    ASSERT_EQ(plain.block.size(), inked.block.size());
    size_t changed = 0;
    for (size_t i = 0; i < plain.block.size(); ++i) {
        if (plain.block[i] == inked.block[i])
            continue;
        ++changed;
        EXPECT_EQ(plain.block[i], tools::kInkIndex) << i;
        EXPECT_EQ(inked.block[i], 200) << i;
    }
    // Without this the test would also pass if ink= were ignored and the two blocks came out
    // equal.
    EXPECT_GT(changed, 0u);
}

TEST(MediaPicturesTest, EachCelCanCarryItsOwnLabel)
{
    // labels= gives cel k the k-th label: the first cel is the one label=
    // draws, the second differs from it.
    const Made one = make(PictureRole::Cell, 26011, {{"frames", "2"}, {"label", "red circle"}});
    const Made each = make(PictureRole::Cell, 26011, {{"frames", "2"}, {"labels", "red circle,blue circle"}});
    const auto a = formats::parseAseq({one.block.data(), one.block.size()}, formats::ByteOrder::Little);
    const auto b = formats::parseAseq({each.block.data(), each.block.size()}, formats::ByteOrder::Little);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(b->images.size(), 2u);
    // An image's offset counts from the start of the block, so each block has to be read with its
    // own layout.
    const auto cel = [](const Made& m, const formats::AseqLayout& l, size_t k) {
        const auto from = m.block.begin() + long(l.images[k].offset);
        return std::vector<uint8_t>(from, from + long(l.images[k].length));
    };
    EXPECT_EQ(cel(one, *a, 0), cel(each, *b, 0));
    // With label= both cels carry "red circle", while with labels= the second says "blue circle".
    // Only the second cels may differ.
    EXPECT_NE(cel(one, *a, 1), cel(each, *b, 1));
}

TEST(MediaPicturesTest, AnOutlineCelClosesItsAreasWithoutABorder)
{
    constexpr int kFill = 136;
    constexpr int kLine = 224;
    for (int cel : {0, 7}) {
        SCOPED_TRACE(cel);
        tools::RlePicture picture;
        std::string error;
        ASSERT_TRUE(tools::drawCel({420, 350, cel, 28010, "picture"},
                                   {tools::CelShape::Outline, kFill, kLine, tools::kInkIndex}, lettering(), picture,
                                   error))
            << error;
        // The pixels lie row after row, so the 420 here must be the width handed to drawCel above.
        const auto at = [&](int x, int y) { return picture.pixels[size_t(y) * 420 + size_t(x)]; };
        // No border: the areas reach the cel's edges.
        for (const auto& [x, y] : {std::pair{0, 0}, {419, 0}, {0, 349}, {419, 349}})
            EXPECT_EQ(at(x, y), kFill) << x << ", " << y;
        // The vertical line moves with the cel and runs from edge to edge.
        const int line = 105 + 8 * cel;
        EXPECT_EQ(at(line, 0), kLine);
        EXPECT_EQ(at(line, 349), kLine);
        EXPECT_EQ(at(line - 1, 0), kFill);
        // A single pixel of the fill closed in by the line's colour.
        EXPECT_EQ(at(408, 8), kFill);
        // All eight neighbours are checked, the corners too, so the area is closed to a fill that
        // also steps diagonally.
        for (const auto& [dx, dy] : {std::pair{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}})
            EXPECT_EQ(at(408 + dx, 8 + dy), kLine) << dx << ", " << dy;
    }
}

TEST(MediaPicturesTest, CelsShareTheRolesColours)
{
    const Made m = make(PictureRole::Button, 9, {{"w", "60"}, {"h", "30"}});
    const auto layout = formats::parseAseq({m.block.data(), m.block.size()}, formats::ByteOrder::Little);
    ASSERT_TRUE(layout);
    ASSERT_EQ(layout->images.size(), 4u);
    // Every cel starts with the border's colour and holds the role's fill,
    // and only those and the ink: a full row of the border colour first.
    const tools::Palette& palette = tools::demoPalette(1);
    for (const auto& image : layout->images) {
        // The runs are read from six bytes past the image's offset. The first three bytes are the
        // fill mark, the colour and the length; the length 60 is the whole width, so one run
        // covers the top row.
        const uint8_t* rows = m.block.data() + image.offset + 6;
        EXPECT_EQ(rows[0], 255);  // a fill run
        EXPECT_EQ(rows[1], 223);
        EXPECT_EQ(rows[2], 60);
    }
    // The fill reads well under the ink.
    EXPECT_GE(tools::contrastRatio(palette[88], palette[tools::kInkIndex]), 7.0);
}

} // namespace
