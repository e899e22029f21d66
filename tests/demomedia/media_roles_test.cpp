// Role lines: their words, their ranges, the parameters each role takes,
// and what the maker makes of them in its three rounds.
#include "tools/lib/media_roles.h"

#include "tools/lib/media_palette.h"
#include "tools/lib/source_lines.h"
#include "tools/lib/media_tone.h"

#include <gtest/gtest.h>

namespace {

// The words of "ROLE ARG..." as the lists' source lines split them.
bool readLine(const std::string& type, int first, int last, const std::string& text, const std::string& folder,
              std::vector<tools::RoleRequest>& requests, std::string& error)
{
    std::vector<tools::SourceLine> lines;
    int line = 0;
    // The helper is for a single line. A text that splits into none or into several gives false,
    // even where the reader itself had nothing to object to.
    if (!tools::readSourceLines(text, tools::Comments::WholeLine, lines, line, error) || lines.size() != 1)
        return false;
    const std::vector<std::string>& w = lines[0].words;
    // The first word is the role and the rest are its arguments. New requests are added behind
    // those already in the list, which is why the tests use back() or count on the order of their
    // calls.
    return tools::readRoleRequests(type, first, last, w[0], {w.begin() + 1, w.end()}, folder, requests, error);
}

TEST(MediaRolesTest, WordsAndParameters)
{
    tools::RoleWords w;
    std::string error;
    // A word is split at its first '=', so the label keeps the second one in its value. "=x" has
    // no name in front of the sign and stays a plain word.
    ASSERT_TRUE(tools::roleWordsOf("still", {"label=a = b", "w=3", "plain", "=x"}, w, error)) << error;
    EXPECT_EQ(w.positional, (std::vector<std::string>{"plain", "=x"}));
    EXPECT_EQ(w.params, (std::map<std::string, std::string>{{"label", "a = b"}, {"w", "3"}}));
    // A speech text is the text, '=' and all.
    ASSERT_TRUE(tools::roleWordsOf("speech", {"one plus one = two"}, w, error));
    // The words of the call before are gone, so the result is filled afresh and not added to.
    EXPECT_EQ(w.positional, (std::vector<std::string>{"one plus one = two"}));
    EXPECT_TRUE(w.params.empty());
    EXPECT_FALSE(tools::roleWordsOf("still", {"w=1", "w=2"}, w, error));
    EXPECT_EQ(error, "parameter w is given twice");
}

TEST(MediaRolesTest, LinesAreCheckedAndRangesSpread)
{
    std::vector<tools::RoleRequest> requests;
    std::string error;
    ASSERT_TRUE(readLine("ASEQ", 610, 613, "still label=path", "demo/QVPW32", requests, error)) << error;
    // A range makes one request per id with both ends included: 610 to 613 is four. Each carries
    // the folder and the parameters of the line.
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].id, 610);
    EXPECT_EQ(requests[3].id, 613);
    EXPECT_EQ(requests[3].folder, "demo/QVPW32");
    EXPECT_EQ(requests[3].words.params.at("label"), "path");
    EXPECT_EQ(tools::roundOf(requests[0]), tools::RoleRound::Plain);
    ASSERT_TRUE(readLine("WAVE", 7, 7, "speech \"Hello = hi\"", "", requests, error)) << error;
    EXPECT_EQ(requests.back().words.positional.front(), "Hello = hi");
    EXPECT_EQ(tools::roundOf(requests.back()), tools::RoleRound::Speech);
    ASSERT_TRUE(readLine("LIP2", 7, 7, "from-wave ao=205", "", requests, error)) << error;
    EXPECT_EQ(tools::roundOf(requests.back()), tools::RoleRound::LipSync);

    // A word is a role only for certain types: tone is one for WAVE but not for TEXT. A file name
    // with '@' is no role either.
    EXPECT_TRUE(tools::isRoleWord("ASEQ", "talker"));
    EXPECT_TRUE(tools::isRoleWord("QVGB", "demo-palette-2"));
    EXPECT_FALSE(tools::isRoleWord("ASEQ", "@file.anim"));
    EXPECT_FALSE(tools::isRoleWord("TEXT", "tone"));

    struct Row {
        const char* type;
        int first;
        const char* rest;
        const char* error;
        // Zero means a single id, and the loop below then uses first for both ends. Only the row 9
        // to 3 sets it, for a range that runs backwards.
        int last = 0;
    };
    const Row rows[] = {
        {"ASEQ", 5, "statue", "no role statue for ASEQ"},
        {"WAVE", 5, "still", "no role still for WAVE"},
        {"ASEQ", 9, "still", "ids are 1 to 32767", 3},
        {"ASEQ", 0, "still", "ids are 1 to 32767"},
        {"ASEQ", 32768, "still", "ids are 1 to 32767"},
        {"ASEQ", 5, "talker frames=12", "frames= takes 10 to 10"},
        {"ASEQ", 5, "still \"words\"", "role still takes no word \"words\""},
        {"QVGB", 5, "demo-palette colour=3", "role demo-palette takes no parameter colour"},
        {"NFNT", 5, "font face=LiberationSans reader=older", "role font needs px="},
        {"NFNT", 5, "font face=LiberationSans px=73 reader=older", "px= takes 6 to 72"},
        {"NFNT", 5, "font face=LiberationSans px=12 reader=both", "reader= takes engine|older"},
        {"WAVE", 5, "tone ms=0", "ms= takes 1 to 300000"},
        {"WAVE", 5, "tone role=noise", "role= takes effect|music|speech"},
        {"WAVE", 5, "speech", "role speech takes one quoted text"},
        {"WAVE", 5, "speech \"a\" \"b\"", "role speech takes one quoted text"},
        {"LIPS", 5, "from-wave ao=-1", "ao= takes 0 to 65535"},
        {"LIPS", 5, "from-wave wave=0", "wave= takes 1 to 32767"},
    };
    for (const Row& row : rows) {
        std::vector<tools::RoleRequest> none;
        EXPECT_FALSE(readLine(row.type, row.first, row.last ? row.last : row.first, row.rest, "", none, error))
            << row.rest;
        EXPECT_NE(error.find(row.error), std::string::npos) << error;
        // A refused line must leave nothing in the list.
        EXPECT_TRUE(none.empty());
    }
}

std::vector<tools::ContainerResource> made(tools::MediaMaker& maker, const char* type, int first, int last,
                                           const char* rest)
{
    // The line goes the whole way from its text to the resources, which come out in the order of
    // the ids. The checks are EXPECT because the function returns a value.
    std::vector<tools::RoleRequest> requests;
    std::string error;
    EXPECT_TRUE(readLine(type, first, last, rest, "", requests, error)) << error;
    std::vector<tools::ContainerResource> out;
    for (const tools::RoleRequest& r : requests)
        EXPECT_TRUE(maker.make(r, out, error)) << error;
    return out;
}

TEST(MediaRolesTest, TheMakerMakesEachType)
{
    std::string error;
    const auto maker = tools::MediaMaker::create({}, error);
    ASSERT_TRUE(maker) << error;
    // A SHA-256 is 32 bytes, which is 64 hex digits.
    EXPECT_EQ(maker->labelFaceSha256().size(), 64u);
    EXPECT_NE(maker->freeTypeVersion().find('.'), std::string::npos);

    // A background brings its palette.
    const auto background = made(*maker, "ASEQ", 30000, 30000, "background palette=2");
    // The picture comes first and its palette second, under the same id, so that the two can be
    // found together.
    ASSERT_EQ(background.size(), 2u);
    EXPECT_EQ(background[1].type, "QVGB");
    EXPECT_EQ(background[1].id, 30000);
    EXPECT_EQ(background[1].data, tools::writeQvgb(tools::demoPalette(2)));
    EXPECT_EQ(made(*maker, "QVGB", 3, 3, "demo-palette")[0].data, tools::writeQvgb(tools::demoPalette(1)));

    const auto tones = made(*maker, "WAVE", 20, 21, "tone role=music ms=20");
    ASSERT_EQ(tones.size(), 2u);
    // The tone depends on the id: the second sound of the range is compared with the samples for
    // 21 and not for 20.
    EXPECT_EQ(tones[1].data, tools::demoWave(tools::toneSamples(21, 20)));
    // A plain WAV header takes 44 bytes, and the samples are one byte each. At 11025 samples a
    // second 150 ms is 1653.75, cut down to 1653.
    EXPECT_EQ(made(*maker, "WAVE", 22, 22, "tone")[0].data.size(), 44u + 1653);
    // Speech without espeak-ng: the tone espeak-ng's length would have.
    EXPECT_EQ(made(*maker, "WAVE", 23, 23, "speech \"three little words\"")[0].data,
              tools::demoWave(tools::toneSamples(23, 1400)));
    EXPECT_EQ(made(*maker, "NFNT", 1014, 1014, "font face=LiberationSans px=14 reader=older")[0].data[1], 0x90);

    std::vector<tools::RoleRequest> requests;
    // Both lines are accepted, as reading a line checks only its words and ranges. Whether the
    // face is installed and the glyph file can be read comes out when the font is made.
    ASSERT_TRUE(readLine("NFNT", 1, 1, "font face=NoSuchFace px=12 reader=older", "", requests, error));
    ASSERT_TRUE(readLine("NFNT", 2, 2, "font face=LiberationSans px=12 reader=older glyphs=missing.txt",
                                    "/nowhere", requests, error));
    std::vector<tools::ContainerResource> out;
    EXPECT_FALSE(maker->make(requests[0], out, error));
    EXPECT_EQ(error, "no installed face is named NoSuchFace");
    EXPECT_FALSE(maker->make(requests[1], out, error));
    EXPECT_EQ(error, "the glyph file missing.txt cannot be read");
}

TEST(MediaRolesTest, LipSyncComesFromTheSound)
{
    std::string error;
    const auto maker = tools::MediaMaker::create({}, error);
    ASSERT_TRUE(maker) << error;
    const std::vector<uint8_t> wave = tools::demoWave(tools::toneSamples(5, 300));
    // The maker gets at the sounds through this lookup, and a null pointer says that there is no
    // WAVE of that id.
    auto sounds = [&](int id) -> const std::vector<uint8_t>* { return id == 5 ? &wave : nullptr; };
    std::vector<tools::RoleRequest> requests;
    ASSERT_TRUE(readLine("LIPS", 5, 5, "from-wave", "", requests, error));
    // wave= names the sound when its id is not the request's own. Without it the id itself is
    // looked up, as in the lines before and after this one.
    ASSERT_TRUE(readLine("LIP3", 9, 9, "from-wave wave=5 ao=205", "", requests, error));
    ASSERT_TRUE(readLine("LIPS", 6, 6, "from-wave", "", requests, error));
    std::vector<tools::ContainerResource> out;
    ASSERT_TRUE(maker->makeLipSync(requests[0], sounds, out, error)) << error;
    ASSERT_TRUE(maker->makeLipSync(requests[1], sounds, out, error)) << error;
    // 300 ms is 3307 samples: three records and the closing one. A tone of
    // amplitude 64 has r of about 45: cel 7.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].type, "LIPS");
    // Six bytes stand in front, followed by four records of six bytes each: 30 in all.
    EXPECT_EQ(out[0].data.size(), 4u * 6 + 6);
    EXPECT_EQ(out[0].data[2] | out[0].data[3] << 8, 5);  // the talker of the same id
    // Byte 6 is the first one behind the opening six, so this is the cel of the first record.
    EXPECT_EQ(out[0].data[6], 7);
    EXPECT_EQ(out[1].type, "LIP3");
    EXPECT_EQ(out[1].id, 9);
    // The word in bytes 2 and 3 has its low byte first. Here it is the number given with ao=,
    // where the first request fell back on its own id.
    EXPECT_EQ(out[1].data[2] | out[1].data[3] << 8, 205);
    // The lookup knows only id 5, so a request for 6 must fail with a message that names the sound
    // it looked for.
    EXPECT_FALSE(maker->makeLipSync(requests[2], sounds, out, error));
    EXPECT_EQ(error, "from-wave: the list has no WAVE 6");
}

} // namespace
