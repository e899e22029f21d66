// Bitmap fonts made from a TrueType face for each reader: the older
// library's (qmxtool text) and the engine's (OMNFNTFont) measure a text the
// same, draw the extra glyphs of a glyph file, and refuse what they cannot
// hold.
#include "tools/lib/media_font.h"
#include "tools/lib/media_roles.h"

#include "host/drawing/mono_face.h"
#include "omistream.h"
#include "omnfnt.h"
#include "tests/support/tool_run.h"
#include "tests/host/temp_folder.h"
#include "tools/lib/container_writer.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Glyph 31 leaves its advance and offset to the defaults, glyph 30 sets both, so the tests cover
// the two cases. A '#' followed by text is a comment here, though '#' is also the ink of a row.
const char* const kGlyphs = R"(# the list's new-player marker and a spare
glyph 31
..#..
.###.
#####
.###.
..#..
glyph 30 advance=9 offset=2
#.#.#
)";

// The face is whatever file fontFileOf finds, so the tests compare the two readers with each other
// rather than with fixed widths for its letters.
std::string facePath()
{
    return host::fontFileOf(tools::kLabelFace).value_or("");
}

// Face, size and extra glyphs are the same for both readers, so only the form of the bytes should
// differ between two calls with the same px. Failures are reported without ending the test, as the
// function returns a value.
std::vector<uint8_t> font(tools::FontReader reader, int px = 14)
{
    std::map<int, tools::NfntGlyph> extra;
    std::string error;
    EXPECT_TRUE(tools::parseGlyphFile(kGlyphs, extra, error)) << error;
    std::vector<uint8_t> out;
    EXPECT_TRUE(tools::makeFont(facePath(), px, reader, extra, out, error)) << error;
    return out;
}

// The stream ends with this function and callers may pass temporary bytes, so the font must take
// all it needs from them while it is being constructed.
std::unique_ptr<OMNFNTFont> engineFont(const std::vector<uint8_t>& bytes)
{
    OMIStreamMem stream(int32_t(bytes.size()), bytes.data());
    return std::make_unique<OMNFNTFont>(&stream);
}

// The two forms differ in byte order: the word 0x9000 lies as 00 90 for the older library and as
// 90 00 for the engine.
TEST(MediaFontTest, EachReaderGetsItsOwnForm)
{
    const std::vector<uint8_t> older = font(tools::FontReader::Older);
    const std::vector<uint8_t> engine = font(tools::FontReader::Engine);
    // fontType 0x9000: read as it lies by the older library, swapped by the
    // engine.
    EXPECT_EQ(older[0], 0x00);
    EXPECT_EQ(older[1], 0x90);
    EXPECT_EQ(engine[0], 0x90);
    EXPECT_EQ(engine[1], 0x00);
    // lastChar 255, so both readers draw missing characters as 254, the box.
    EXPECT_EQ(older[4] | older[5] << 8, 255);
    const auto f = engineFont(engine);
    ASSERT_TRUE(f->isLoaded());
    OMNFNTGlyph missing;
    OMNFNTGlyph box;
    // Code 1 is not among the extra glyphs. An equal strikeX means both codes draw from the same
    // place in the strike, and the width check shows that the box is not blank.
    ASSERT_TRUE(f->getGlyph(1, missing));
    ASSERT_TRUE(f->getGlyph(254, box));
    EXPECT_EQ(missing.strikeX, box.strikeX);
    EXPECT_GT(box.width, 0);
}

TEST(MediaFontTest, BothReadersMeasureAndDrawAlike)
{
    if (!testsupport::toolBuilt("qmxtool"))
        GTEST_SKIP() << "qmxtool is not built";
    hosttest::TempFolder folder;
    const std::string data = folder / "fonts.dat";
    std::string error;
    // The older form reaches qmxtool through a container file; the id 1014 has to match the one on
    // the command lines below.
    ASSERT_TRUE(tools::writeContainerFile(data, {{"NFNT", 1014, "", font(tools::FontReader::Older)}}, {}, error))
        << error;
    const auto engine = engineFont(font(tools::FontReader::Engine));
    ASSERT_TRUE(engine->isLoaded());

    const testsupport::ToolResult r = testsupport::runTool("qmxtool", "text '" + data + "' 1014 'Anna Lee'");
    ASSERT_EQ(r.exitCode, 0);
    // The expected line is built from the engine's own measures, so the tool's first line must
    // agree with them exactly.
    const std::string expected = "width " + std::to_string(engine->getTextWidth("Anna Lee")) + " ascent " +
                                 std::to_string(engine->getAscent()) + " descent " +
                                 std::to_string(engine->getDescent()) + "\n";
    EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1), expected);
    // Two readers that both measured nothing would agree as well; this bound and the search for
    // ink exclude that.
    EXPECT_GT(engine->getTextWidth("Anna Lee"), 40);
    EXPECT_NE(r.out.find('#'), std::string::npos);

    // Glyph 31 from the glyph file: its rows from the top of the cell, one
    // column of space after it.
    const testsupport::ToolResult marker = testsupport::runTool("qmxtool", "text '" + data + "' 1014 '\x1f'");
    ASSERT_EQ(marker.exitCode, 0);
    std::istringstream lines(marker.out);
    std::string line;
    std::getline(lines, line);
    // Five columns of ink and one of space give 6. The space after the digit keeps a width such as
    // 60 from matching.
    EXPECT_EQ(line.substr(0, 8), "width 6 ");
    for (const char* row : {"..#...", ".###..", "#####.", ".###..", "..#..."}) {
        std::getline(lines, line);
        EXPECT_EQ(line, row);
    }
    EXPECT_EQ(engine->getTextWidth("\x1f"), 6);
    // Glyph 30 takes its advance of 9 from the glyph file, while its bitmap stays 5 wide and
    // starts at offset 2.
    EXPECT_EQ(engine->getTextWidth("\x1e"), 9);
    OMNFNTGlyph g;
    ASSERT_TRUE(engine->getGlyph(30, g));
    EXPECT_EQ(g.offset, 2);
    EXPECT_EQ(g.width, 5);
}

TEST(MediaFontTest, RefusedFontsAndGlyphFiles)
{
    std::vector<uint8_t> out;
    std::string error;
    // The nearest sizes outside the accepted range, one at each end.
    for (int px : {5, 73}) {
        EXPECT_FALSE(tools::makeFont(facePath(), px, tools::FontReader::Older, {}, out, error));
        EXPECT_EQ(error, "px= takes 6 to 72");
    }
    // 12 is a valid size, so the refusal comes from the missing face.
    EXPECT_FALSE(tools::makeFont("/nonexistent/face.ttf", 12, tools::FontReader::Older, {}, out, error));
    EXPECT_NE(error.find("FreeType cannot open"), std::string::npos) << error;

    struct Row {
        const char* text;
        const char* error;
    };
    const Row rows[] = {
        {"glyph 31\n###\n##\n", "3: a row of 2 where the glyph's rows have 3"},
        {"glyph 256\n#\n", "1: glyph takes a code from 0 to 255"},
        {"glyph 3 width=4\n", "1: \"width=4\" is not advance=N or offset=N (0 to 254)"},
        {"#\n", "1: not a glyph line or a row of '#' and '.'"},
        {"glyph 4\nx#\n", "2: not a glyph line or a row of '#' and '.'"},
    };
    for (const Row& row : rows) {
        // A new map for each row, so that no glyph is carried over from the text before.
        std::map<int, tools::NfntGlyph> glyphs;
        EXPECT_FALSE(tools::parseGlyphFile(row.text, glyphs, error)) << row.text;
        EXPECT_EQ(error, row.error);
    }
    // A glyph taller than the font's cell.
    std::map<int, tools::NfntGlyph> tall;
    // Filled in directly, without the parser, so the refusal has to come from makeFont: 40 rows do
    // not fit the cell of a 10 pixel font.
    tall[31].rows.assign(40, "#");
    EXPECT_FALSE(tools::makeFont(facePath(), 10, tools::FontReader::Engine, tall, out, error));
    EXPECT_NE(error.find("glyph 31 has 40 rows"), std::string::npos) << error;
}

} // namespace
