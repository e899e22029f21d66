// The small writers of the demo install: QVGB palettes, Windows texts and
// INI files, variables files, the manifest and its digests, and the source
// lines they are read from.
#include "tools/lib/manifest.h"
#include "tools/lib/qvgb_writer.h"
#include "tools/lib/sha256.h"
#include "tools/lib/source_lines.h"
#include "tools/lib/variables_writer.h"
#include "tools/lib/windows_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The palette text holds 256 colours, one to a line, and comments are allowed both on their own
// line and after the numbers.
TEST(DemoTextWritersTest, PaletteText)
{
    std::string text = "# demo\n0 0 0\n";
    for (int i = 1; i < 255; ++i)
        text += std::to_string(i) + " 10 " + std::to_string(255 - i) + "\n";
    text += "255 255 255 # white\n";
    tools::Palette palette;
    int line = 0;
    std::string error;
    ASSERT_TRUE(tools::parsePaletteText(text, palette, line, error)) << line << ": " << error;
    const std::vector<uint8_t> bytes = tools::writeQvgb(palette);
    ASSERT_EQ(bytes.size(), tools::kQvgbSize);
    // Entry 7: (7, 10, 248), each a 16-bit little-endian value.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 42, bytes.begin() + 48),
              (std::vector<uint8_t>{7, 0, 10, 0, 248, 0}));
    // An entry takes six bytes, so byte 1534 is the low byte of the last entry's third value. It
    // shows that the trailing "# white" did not disturb the numbers before it.
    EXPECT_EQ(bytes[255 * 6 + 4], 255);

    // With too few colours no single line is at fault, so the reported line is 0.
    EXPECT_FALSE(tools::parsePaletteText("1 2 3\n", palette, line, error));
    EXPECT_EQ(line, 0);
    // 256 is one more than a colour value may be, and the second line is named before the missing
    // colours are.
    EXPECT_FALSE(tools::parsePaletteText("1 2 3\n1 2 256\n", palette, line, error));
    EXPECT_EQ(line, 2);
    EXPECT_FALSE(tools::parsePaletteText(text + "1 1 1\n", palette, line, error));
    EXPECT_EQ(line, 258);
}

TEST(DemoTextWritersTest, WindowsTexts)
{
    EXPECT_EQ(tools::textResource("one\ntwo\n"), "one\rtwo\r");
    // A lone line feed gains a carriage return, an existing pair is not doubled, and a last line
    // without an ending stays without one.
    EXPECT_EQ(tools::crlfText("WinExeName QVPW32.exe\nb\r\nc"), "WinExeName QVPW32.exe\r\nb\r\nc");
    tools::IniText ini;
    // Setting a key again replaces its value in place, so CDDrive stays first with D:. CheckSound
    // joins the section made earlier although another section was set in between.
    ini.set("Artlumen", "CDDrive", "E:\\");
    ini.set("Other", "a", "1");
    ini.set("Artlumen", "CheckSound", "1");
    ini.set("Artlumen", "CDDrive", "D:\\");
    EXPECT_EQ(ini.text(), "[Artlumen]\r\nCDDrive=D:\\\r\nCheckSound=1\r\n[Other]\r\na=1\r\n");
}

TEST(DemoTextWritersTest, VariablesFiles)
{
    std::vector<uint8_t> bytes;
    std::string error;
    // The literal is split because "\003" would otherwise be read as one octal escape. The length
    // is given because the value holds zero bytes: 4 + 1 + 8 + 1 = 14.
    const std::string anna("Anna\0" "03/14/00\0", 14);
    ASSERT_TRUE(tools::writeVariables({{"totalUsers", "1"}, {"user1", anna}}, tools::kUsersFileSlots, bytes, error));
    // The size depends on the number of slots, not on the two records given.
    ASSERT_EQ(bytes.size(), formats::variablesFileSize(109));
    const auto file = formats::VariablesFile::fromBytes({bytes.data(), bytes.size()}, 109, 0);
    EXPECT_EQ(file.usedCount(), 2);
    EXPECT_EQ(file.valueOf("totalUsers"), "1");
    // The raw 14 bytes are compared, so both zeros inside the value are checked too.
    EXPECT_EQ(std::string(file.record(1).data, 14), anna);
    EXPECT_EQ(file.record(1).timeStamp, tools::kFixedTimeStamp);
    EXPECT_TRUE(formats::isFreeRecord(file.record(2)));
    // The last slot is unused, yet it carries the same fixed time stamp as the used ones.
    EXPECT_EQ(file.record(108).timeStamp, tools::kFixedTimeStamp);

    // A name must have 1 to 31 characters and must not be the word "empty", and a value may have
    // at most 32 bytes. The line after the loop takes both lengths at their limits.
    for (const tools::VariableRecord& bad : std::vector<tools::VariableRecord>{
             {"", "1"}, {std::string(32, 'n'), "1"}, {"empty", "1"}, {"v", std::string(33, 'x')}})
        EXPECT_FALSE(tools::writeVariables({bad}, 100, bytes, error)) << bad.name;
    EXPECT_TRUE(tools::writeVariables({{std::string(31, 'n'), std::string(32, 'x')}}, 100, bytes, error));
    // Two records do not fit into one slot.
    EXPECT_FALSE(tools::writeVariables({{"a", "1"}, {"b", "2"}}, 1, bytes, error));
}

TEST(DemoTextWritersTest, ManifestRoundTrip)
{
    tools::Manifest m;
    m.options = {{"players", "returning"}, {"programs", "/b/programs"}};
    // Folders, files and resources are given out of order on purpose, because the text lists them
    // sorted.
    m.folders = {"e", "c/install", "c"};
    const std::string digest = tools::sha256Hex("abc");
    m.files = {{"e/x.DAT", 30, digest}, {"c/a b", 0, digest}};
    m.resources = {{"e/x.DAT", "snd ", 3, "file", 10, digest}, {"e/x.DAT", "COMB", 2, "comb+nc1", 12, digest}};
    const std::string text = tools::manifestText(m);
    EXPECT_EQ(text.substr(0, text.find('\n')), "#mkdemo\tplayers=returning\tprograms=/b/programs");
    tools::Manifest back;
    int line = 0;
    std::string error;
    ASSERT_TRUE(tools::parseManifest(text, back, line, error)) << line << ": " << error;
    EXPECT_EQ(back.options, m.options);
    EXPECT_EQ(back.folders, (std::vector<std::string>{"c", "c/install", "e"}));
    ASSERT_EQ(back.files.size(), 2u);
    EXPECT_EQ(back.files[0].path, "c/a b");
    ASSERT_EQ(back.resources.size(), 2u);
    // The COMB resource was added last but comes first, and the type "snd " keeps its trailing
    // space through the text.
    EXPECT_EQ(back.resources[0].type, "COMB");
    EXPECT_EQ(back.resources[1].type, "snd ");
    EXPECT_EQ(back.resources[1].size, 10u);
    // Writing the parsed manifest again gives the same text, so the sorted form is stable.
    EXPECT_EQ(tools::manifestText(back), text);

    // In turn: no header, a header without its #, a file without a digest, a size that is no
    // number, a digest that is too short, and a resource id beyond 16 bits.
    const std::vector<std::string> bad = {"", "mkdemo\n", "#mkdemo\nfile\ta\t1\n", "#mkdemo\nfile\ta\tx\t" + digest + "\n",
                                         "#mkdemo\nfile\ta\t1\tABC\n",
                                         "#mkdemo\nresource\ta\tWAVE\t70000\tfile\t1\t" + digest + "\n"};
    for (const std::string& text : bad)
        EXPECT_FALSE(tools::parseManifest(text, back, line, error)) << text;
}

TEST(DemoTextWritersTest, Sha256)
{
    EXPECT_EQ(tools::sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(tools::sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // These 56 bytes leave no room in a 64-byte block for the padding byte and the 8-byte length,
    // so the padding runs into a second block.
    EXPECT_EQ(tools::sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    // A million bytes are exactly 15625 blocks, so the padding fills a block of its own.
    EXPECT_EQ(tools::sha256Hex(std::string(1000000, 'a')),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(DemoTextWritersTest, SourceLines)
{
    std::vector<tools::SourceLine> lines;
    int line = 0;
    std::string error;
    const std::string text = "# comment\r\n  \"snd \" 3 @a.wav\nregistry K @=xdg-open \"%1\"  \n\n"
                             "WAVE 5 speech \"a \\\"b\\\" c\" k=\"x y\" #x\n";
    ASSERT_TRUE(tools::readSourceLines(text, tools::Comments::WholeLine, lines, line, error)) << error;
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].number, 2);
    EXPECT_EQ(lines[0].words, (std::vector<std::string>{"snd ", "3", "@a.wav"}));
    // rest(2) gives the text from the third word on as it was written, with its quotes but without
    // the trailing spaces.
    EXPECT_EQ(lines[1].rest(2), "@=xdg-open \"%1\"");
    // Quotes may open in the middle of a word, and with WholeLine a later # is an ordinary
    // character.
    EXPECT_EQ(lines[2].words, (std::vector<std::string>{"WAVE", "5", "speech", "a \"b\" c", "k=x y", "#x"}));
    // The same list is passed again, and its first entry now comes from the new text, so a read
    // replaces what was there.
    ASSERT_TRUE(tools::readSourceLines("a b # c\n", tools::Comments::FromHash, lines, line, error));
    EXPECT_EQ(lines[0].words, (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(tools::readSourceLines("a\nb \"c\n", tools::Comments::WholeLine, lines, line, error));
    EXPECT_EQ(line, 2);
}

} // namespace
