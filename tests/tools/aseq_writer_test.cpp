// ASEQ blocks from descriptions: the text form and the description in
// memory write the same block, mistakes are named with their line, and the
// command line writes what the writer does.
#include "tools/lib/aseq_writer.h"
#include "tools/lib/file_bytes.h"

#include "formats/aseq.h"
#include "tests/host/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include "tests/support/child_status.h"
#include "tests/support/tool_run.h"

namespace {

// The text uses the forms of the description together: a comment on its own line and one after a
// statement, negative step values, an image given by rows with "." for a transparent pixel, and an
// image given by its size and one fill value.
const char* kText = R"(# a walk
order big
fps 8
invisible 2
slot 1 255 136 7
sequence
step 0 0 0 0
step 4 -1 1 0   # the second cel
step 0 0 -2 0
image
row 01 02 .
row 03 03 03
image 2 1 .
)";

// The same description as kText, built by hand. The tests compare the two blocks byte for byte, so
// a change to one must be made in the other too.
tools::AseqDescription inMemory()
{
    tools::AseqDescription d;
    d.order = formats::ByteOrder::Big;
    d.framesPerSecond = 8;
    d.invisibleColor = 2;
    d.slot0 = {1, 255, 136, 7};
    d.sequences = {{{0, 0, 0, 0}, {4, -1, 1, 0}, {0, 0, -2, 0}}};
    tools::RlePicture first;
    first.width = 3;
    first.height = 2;
    first.pixels = {1, 2, tools::kRleTransparent, 3, 3, 3};
    tools::RlePicture second;
    second.width = 2;
    second.height = 1;
    // "image 2 1 ." in the text fills both pixels of the 2 by 1 picture.
    second.pixels = {tools::kRleTransparent, tools::kRleTransparent};
    d.images = {first, second};
    return d;
}

// A failed write is recorded as a test failure with the writer's message, but the function still
// returns what is in out, so the caller goes on.
std::vector<uint8_t> written(const tools::AseqDescription& d)
{
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(tools::writeAseq(d, out, error)) << error;
    return out;
}

TEST(AseqWriter, TheTextAndTheDescriptionWriteOneBlock)
{
    tools::AseqDescription d;
    std::string error;
    ASSERT_TRUE(tools::parseAseqDescription(kText, d, error)) << error;
    const std::vector<uint8_t> bytes = written(d);
    EXPECT_EQ(bytes, written(inMemory()));
    // Big-endian words; the slot as given.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 6), (std::vector<uint8_t>{0, 1, 0, 2, 0, 8}));
    // The four slot values are single bytes, so the big-endian order leaves them as they were
    // given.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 18, bytes.begin() + 22), (std::vector<uint8_t>{1, 255, 136, 7}));
    EXPECT_TRUE(formats::parseAseq({bytes.data(), bytes.size()}, formats::ByteOrder::Big));
}

TEST(AseqWriter, MistakesAreNamedWithTheirLine)
{
    struct Row {
        const char* text;
        const char* error;
    };
    // Lines are counted from 1, and the empty text is refused without a line number. A statement
    // with a wrong number of values, such as a step with three, is reported as unknown. 40000 is
    // refused because it is above 32767, the largest signed 16-bit value, and 256 because a slot
    // value must fit in a byte.
    const Row rows[] = {
        {"", "no sequence"},
        {"step 0 0 0 0\n", "line 1: a step outside a sequence"},
        {"sequence\nstep 0 0 0\n", "line 2: unknown statement: step"},
        {"sequence\nimage\nrow 1 2\nrow 1\n", "line 4: rows of one image have one width"},
        {"sequence\nimage\nrow 1 g2\n", "line 3: a pixel is \".\" or a hexadecimal index"},
        {"sequence\nfps 40000\n", "line 2: a 16-bit number is expected"},
        {"order middle\n", "line 1: unknown statement: order"},
        {"sequence\nslot 1 2 3 256\n", "line 2: slot bytes are 0 to 255"},
    };
    for (const Row& row : rows) {
        tools::AseqDescription d;
        std::string error;
        EXPECT_FALSE(tools::parseAseqDescription(row.text, d, error)) << row.text;
        EXPECT_EQ(error, row.error);
    }
}

TEST(AseqWriter, CommandLineWritesTheDescribedBlock)
{
    if (!testsupport::toolBuilt("qvaseq"))
        GTEST_SKIP() << testsupport::toolPath("qvaseq") << " is not built";
    const std::string qvaseq = testsupport::toolCommand("qvaseq");
    const hosttest::TempFolder folder;
    const std::string description = folder / "walk.txt";
    const std::string out = folder / "walk.aseq";
    // The temporary stream is closed at the end of this statement, so the whole text is in the
    // file before the tool reads it.
    std::ofstream(description) << kText;
    ASSERT_EQ(std::system((qvaseq + " write '" + out + "' '" + description + "'").c_str()), 0);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(tools::readFileBytes(out, bytes));
    // The tool reads the text form, so its output can be held against the block of the description
    // in memory.
    EXPECT_EQ(bytes, written(inMemory()));
    // The description is replaced by a faulty one. The tool must then end with a status other than
    // 0, and its message is dropped to keep the test output short.
    std::ofstream(description) << "sequence\nbad\n";
    EXPECT_NE(testsupport::runCommand(qvaseq + " write '" + out + "' '" + description + "' 2>/dev/null"), 0);
}

} // namespace
