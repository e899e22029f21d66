// mkdemo over small sources written by the tests: the layout's statements,
// the lists' resources and their placement, the check, and the errors.
#include "demotest.h"
#include "tests/support/shell_output.h"
#include "tests/support/tool_run.h"
#include "tests/support/unprivileged.h"

#include "formats/aseq.h"
#include "formats/comb.h"
#include "formats/lips.h"
#include "formats/qtmusic.h"
#include "formats/nc1.h"
#include "tools/lib/container_writer.h"
#include "tools/lib/demo/demo_readers.h"
#include "tools/lib/manifest.h"
#include "tools/lib/media_roles.h"
#include "tools/lib/sha256.h"
#include "tools/lib/variables_writer.h"

#include <sys/stat.h>

#include <algorithm>

namespace {

using namespace demotest;

// The resources the engine finds in a container of the tree, by "TYPE ID".
std::map<std::string, std::vector<uint8_t>> containerResources(const std::string& path)
{
    // Offsets and lengths from engineResources count from the start of the container file, so each
    // resource is cut straight out of these bytes. The key is type, one space, ID; a type that
    // itself ends in a space, such as "snd ", therefore gives "snd  3" with two spaces.
    const std::vector<uint8_t> file = readBytes(path);
    std::map<std::string, std::vector<uint8_t>> found;
    // When the listing fails, the expectation records it with the path and value_or supplies an
    // empty list, so the caller gets an empty map instead of a crash. A type and ID listed twice
    // would leave the later one in the map.
    const auto listed = demo::engineResources(file);
    EXPECT_TRUE(listed) << path;
    for (const demo::FoundResource& r : listed.value_or(std::vector<demo::FoundResource>{}))
        found[r.type + " " + std::to_string(r.id)] =
            std::vector<uint8_t>(file.begin() + long(r.offset), file.begin() + long(r.offset + r.length));
    return found;
}

// Gives at most the first size bytes. The length is clamped, so a resource that came out too short
// yields a shorter vector and fails the comparison instead of being read past its end.
std::vector<uint8_t> head(const std::vector<uint8_t>& bytes, size_t size)
{
    return std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(std::min(size, bytes.size())));
}

// Joined by commas without spaces, the form in which a container statement takes several paths.
// The order matters for place=sound-dll: SPEECH.DAT stands second and receives WAVE 10500, for
// which olderLibrarySoundFile gives the zero-based position 1.
const char* const kDataFiles =
    "E:\\DATAPW\\GRAPHIC.DAT,E:\\DATAPW\\SPEECH.DAT,E:\\DATAPW\\SOUNDS.DAT,E:\\DATAPW\\MUSIC.DAT,"
    "E:\\DATAPW\\GRAPHNEW.DAT,E:\\DATAPW\\MOVIES.DAT,E:\\DATAPW\\ZNTRES.DAT";

using DemoGenerateTest = DemoTest;

// Runs one layout with the statement kinds mixed and then reads the results back from the tree.
// The two ini statements are deliberately apart, with folder and placeholder between them, and
// must still end up in one [Artlumen] section, in the order given.
TEST_F(DemoGenerateTest, LayoutStatements)
{
    generateOk({{"layout.txt", "# a comment line\n"
                               "ini C:\\install\\QVCREATE.INI Artlumen CDDrive=E:\\\n"
                               "folder c:\\windows\\\n"
                               "placeholder E:\\HDInstall\\QVPW32.exe\n"
                               "ini C:\\install\\QVCREATE.INI Artlumen CheckSound=1\n"
                               "text E:\\ZNTDescriptor.txt d.txt\n"
                               "registry HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\http\\shell\\open\\command @=xdg-open \"%1\"\n"
                               "registry HKEY_LOCAL_MACHINE\\SOFTWARE\\X Name=a b\n"
                               "registry other-1.txt HKEY_LOCAL_MACHINE\\SOFTWARE\\Y @=C:\\y\\\n"
                               "song E:\\data\\MIDI\\tune.MOV songs/tune.song\n"},
                {"d.txt", "WinExeName QVPW32.exe\nsecond\n"},
                {"songs/tune.song", "# two tracks\ntrack\npart 1 54\nnote 1 60 100 300\ntrack 600\npart 1 33\n"
                                    "at 300\nnote 1 48 90 300\n"}});
    // The tree comes as a map from relative path to bytes. Drive letters have become the folders c
    // and e, and folders are entries too, with a trailing slash in their key.
    const auto tree = readTree(out());
    // Uses at() and not operator[], so a file that was not generated throws and fails the test
    // instead of comparing as empty text. That matters for the placeholder below, whose right
    // content is the empty string.
    auto text = [&](const std::string& path) {
        const auto& b = tree.at(path);
        return std::string(b.begin(), b.end());
    };
    // The sources are written with bare \n, and the generated text must have \r\n line ends. The
    // same holds for the text statement's file and the registry files.
    EXPECT_EQ(text("c/install/QVCREATE.INI"), "[Artlumen]\r\nCDDrive=E:\\\r\nCheckSound=1\r\n");
    EXPECT_EQ(text("e/ZNTDescriptor.txt"), "WinExeName QVPW32.exe\r\nsecond\r\n");
    EXPECT_EQ(text("e/HDInstall/QVPW32.exe"), "");
    // The song as the music player reads it: a track per description track.
    const auto& song = tree.at("e/data/MIDI/tune.MOV");
    // The bytes are viewed in place, so song has to stay alive while the parser reads them; it
    // refers into tree, which lasts to the end of the test.
    const auto movie = formats::parseQtMovie({song.data(), song.size()});
    ASSERT_TRUE(movie);
    // An assertion and not an expectation, because the next lines index tracks[1] and its first
    // event. Key 48 belongs to the second description track, so finding it there shows that the
    // tracks were neither merged nor swapped.
    ASSERT_EQ(movie->tracks.size(), 2u);
    ASSERT_EQ(movie->tracks[1].events.size(), 1u);
    EXPECT_EQ(movie->tracks[1].events[0].key, 48);
    // A folder statement has to leave a folder even when nothing is put in it. The timelines
    // folder is expected as well, although these sources contain no timeline.
    EXPECT_TRUE(tree.count("c/windows/"));
    EXPECT_TRUE(tree.count("timelines/"));
    EXPECT_EQ(text("registry.txt"), "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\http\\shell\\open\\command]\r\n"
                                    "@=\"xdg-open \\\"%1\\\"\"\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\X]\r\n\"Name\"=\"a b\"\r\n");
    // A named registry file beside it holds its own values only.
    EXPECT_EQ(text("other-1.txt"), "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Y]\r\n@=\"C:\\\\y\\\\\"\r\n");
    EXPECT_NE(text("demo.env").find("export QVHOST_PROGRAMS='/suite/programs'\n"), std::string::npos);
    // The options, then what the media are made with.
    const tools::LabelFaceFacts face = tools::labelFaceFacts();
    // Only the first manifest line is compared. The FreeType version and the font's hash depend on
    // what the tools were built with, so the expected text asks labelFaceFacts for them instead of
    // fixing them here.
    EXPECT_EQ(text("manifest.tsv").substr(0, text("manifest.tsv").find('\n')),
              "#mkdemo\tplayers=\tprograms=/suite/programs\tspeech=tone\tfreetype=" + face.freeType +
                  "\tfont=" + face.faceSha256);
    EXPECT_EQ(check(), "ok");
}

// Record bytes 30 to 33 are one flag for each of four products, in the order Dewhollow,
// Moppetvale, Pebblegate, COPPERGLEN. They are derived from the InstalledPath values in the
// layout's registry statements unless the seed sets the bytes itself.
TEST_F(DemoGenerateTest, AStudioFileCountsTheInstallsProductsAsIntroduced)
{
    const std::string key = "registry HKEY_LOCAL_MACHINE\\SOFTWARE\\Quillmoor\\";
    struct Row {
        const char* what;
        std::string layout;
        const char* assignments;
        std::vector<uint8_t> introduced;  // record bytes 30-33
    };
    // The first product counts as present unless the layout gives it an empty folder, so naming
    // the second and fourth yields 1 1 0 1. Emptying the first and naming the third yields 0 0 1
    // 0. With the first emptied and no other named, the flags would all be 0, and the first is set
    // after all. In the last row, 30=0 overrides the derived 1.
    const Row rows[] = {
        {"no product named: the first, which the host's registry gives", "", "", {1, 0, 0, 0}},
        {"the second and the fourth named",
         key + "Moppetvale\\InstalledPath @=C:\\m\\\n" + key + "COPPERGLEN\\InstalledPath @=C:\\c\\\n", "",
         {1, 1, 0, 1}},
        {"the first without a folder, the third named",
         key + "Dewhollow\\InstalledPath @=\n" + key + "Pebblegate\\InstalledPath @=C:\\p\\\n", "", {0, 0, 1, 0}},
        {"the first without a folder and no other: the first", key + "Dewhollow\\InstalledPath @=\n", "",
         {1, 0, 0, 0}},
        {"the seed's own bytes win", "", " 30=0 33=1", {0, 0, 0, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The assignments are appended to the studiofile statement, which is why the non-empty
        // ones begin with a space. Each row generates over the previous row's output, so
        // generation must also replace an existing install.
        generateOk({{"layout.txt", row.layout}, {"players/s.txt", std::string("studiofile user3.dat") + row.assignments}});
        const std::vector<uint8_t> file = readBytes(out() + "/seeds/s/users/user3.dat");
        // The record starts 86 bytes into the file, so record byte 30 is file byte 116. The size
        // is asserted first because the iterators below would otherwise run past the end of a
        // short file.
        ASSERT_EQ(file.size(), 86u + 11778u);
        EXPECT_EQ(std::vector<uint8_t>(file.begin() + 86 + 30, file.begin() + 86 + 34), row.introduced);
    }
}

// Moves the finished tree before using it. The paths in demo.env must therefore follow from where
// the script lies when it is sourced; paths fixed at generation would still name the old folder.
// Only the programs folder, which lies outside the tree, stays as it was given.
TEST_F(DemoGenerateTest, DemoEnvFindsTheTreeWhereItLies)
{
    generateOk({{"layout.txt", ""}});
    const std::string moved = temp_ / "elsewhere";
    std::filesystem::rename(out(), moved);
    // The script is in single quotes for the outer shell, so the variables are expanded by the
    // inner bash, after demo.env has been sourced there.
    const std::string command = "bash -c 'source \"" + moved + "/demo.env\" && echo \"$QVHOST_DRIVE_C|$QVHOST_DRIVE_E|"
                                "$QVHOST_INSTALL|$QVHOST_WINDOWS|$QVHOST_REGISTRY|$QVHOST_PROGRAMS\"'";
    const std::string printed = testsupport::shellOutput(command).out;
    ASSERT_FALSE(printed.empty());
    // The script is expected to print resolved paths. Without canonical the comparison would fail
    // wherever the temporary folder is reached through a symbolic link.
    const std::string root = std::filesystem::canonical(moved).string();
    EXPECT_EQ(printed, root + "/c|" + root + "/e|" + root + "/c/install|" + root + "/c/windows|" + root +
                                     "/registry.txt|/suite/programs\n");
}

TEST_F(DemoGenerateTest, ListResourcesByKind)
{
    // Colour i is i, 255-i, 7, so the three components differ in nearly every entry and a swapped
    // channel shows. Colour 0 is 0 255 7, which the check on QVGB 7 below expects as 0 0, 255 0, 7
    // 0: two bytes a component, low byte first.
    std::string palette;
    for (int i = 0; i < 256; ++i)
        palette += std::to_string(i) + " " + std::to_string(255 - i) + " 7\n";
    // Paths in a list are relative to that list's own folder: more.list lies in p/shared, so its
    // @../pal.pal is p/pal.pal and its @click.bin is p/shared/click.bin. The type "snd " is quoted
    // to keep its trailing space, and click.bin is built with an explicit length because it
    // contains a zero byte.
    generateOk({{"layout.txt", "container E:\\PRsc\\one.rsc,C:\\install\\two.rsc p/main.list\n"},
                {"p/main.list", "# resources\n"
                                "COMB 2000 @map.comb\n"
                                "TEXT 5 @words.txt\n"
                                "ASEQ 7 @a.anim pack=nc1\n"
                                "include shared/more.list\n"
                                "LIPS 9 @words.lips\n"},
                {"p/words.lips", "# timing\n0 0 1\n2 25 -3 # a comment\n"},
                {"p/shared/more.list", "QVGB 7 @../pal.pal\n\"snd \" 3 @click.bin\n"},
                {"p/shared/click.bin", std::string("\x01\x00\xff", 3)},
                {"p/map.comb", "scene 2001\nobject 2850 10 20 30 40 sound 2203 4\n"},
                {"p/words.txt", "one\ntwo\n"},
                {"p/a.anim", "sequence\nstep 0 0 0 0\nimage 2 1 5\n"},
                {"p/pal.pal", palette}});
    // One container statement with two paths writes the same resources to both, on either drive,
    // so the whole set of checks runs for each.
    for (const char* container : {"e/PRsc/one.rsc", "c/install/two.rsc"}) {
        SCOPED_TRACE(container);
        const auto found = containerResources(out() + "/" + container);
        // Four resources from main.list and two from the included more.list. The include stands
        // between other entries, so LIPS 9 also shows that reading goes on after it.
        ASSERT_EQ(found.size(), 6u);
        const auto lips = found.at("LIPS 9");
        const auto track = formats::parseLips({lips.data(), lips.size()}, formats::ByteOrder::Little);
        ASSERT_TRUE(track);
        // The lip-sync track carries an ID of its own inside its data, and it has to match the
        // resource's ID from the list.
        EXPECT_EQ(track->aoID, 9);
        std::vector<int16_t> cels;
        for (const formats::LipsEntry& e : track->entries)
            cels.push_back(e.cel);
        // The two lines of words.lips give 0 0 1 and 2 25 -3. Cutting to six ignores whatever the
        // track holds after them. A track that is too short would be padded with zeros, and still
        // fail, because the last expected value is -3.
        cels.resize(6);
        EXPECT_EQ(cels, (std::vector<int16_t>{0, 0, 1, 2, 25, -3}));
        const auto comb = found.at("COMB 2000");
        const auto record = formats::parseComb({comb.data(), comb.size()}, formats::ByteOrder::Little);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->sceneID, 2001);
        ASSERT_EQ(record->entries.size(), 1u);
        EXPECT_EQ(record->entries[0].sounds.size(), 1u);
        // Text resources end their lines with a single \r, unlike the \r\n of the text files in
        // the tree. Two lines of three letters make 8 bytes, the length the manifest line for TEXT
        // 5 gives below.
        EXPECT_EQ(head(found.at("TEXT 5"), 8), (std::vector<uint8_t>{'o', 'n', 'e', '\r', 't', 'w', 'o', '\r'}));
        const auto packed = found.at("ASEQ 7");
        // pack=nc1 stores the resource compressed, so it must be unpacked before the sequence
        // parser can read it.
        const auto aseq = formats::unpackNC1(packed.data(), packed.size());
        EXPECT_TRUE(formats::parseAseq({aseq.data(), aseq.size()}, formats::ByteOrder::Little));
        EXPECT_EQ(head(found.at("QVGB 7"), 6), (std::vector<uint8_t>{0, 0, 255, 0, 7, 0}));
        EXPECT_EQ(head(found.at("snd  3"), 3), (std::vector<uint8_t>{1, 0, 255}));
    }
    const std::string manifest = hosttest::readText(out() + "/manifest.tsv");
    // A resource line names the container, type, ID and the role it was made by, with the packing
    // added to the role as in anim+nc1. The .bin file has the role file: its three bytes go in
    // unchanged, whereas .anim, .comb and .pal sources are converted.
    EXPECT_NE(manifest.find("resource\te/PRsc/one.rsc\tASEQ\t7\tanim+nc1\t"), std::string::npos);
    EXPECT_NE(manifest.find("resource\tc/install/two.rsc\tTEXT\t5\ttext\t8\t"), std::string::npos);
    EXPECT_NE(manifest.find("resource\te/PRsc/one.rsc\tsnd \t3\tfile\t3\t"), std::string::npos);
    EXPECT_EQ(check(), "ok");
}

TEST_F(DemoGenerateTest, SoundsGoWhereTheOlderLibraryLooks)
{
    // 10500 speech, 30100 music, 7103 effects; pictures to the first file.
    generateOk({{"layout.txt", std::string("container ") + kDataFiles + " pw/data.list place=sound-dll\n"},
                {"pw/data.list", "WAVE 10500 @w.bin\nWAVE 30100 @w.bin\nWAVE 7103 @w.bin\nASEQ 7103 @w.bin\n"},
                {"pw/w.bin", "RIFF"}});
    // WAVE 7103 and ASEQ 7103 share a number on purpose. The sound goes to SOUNDS and the picture
    // sequence to GRAPHIC, so the type has to be looked at before the ID range.
    const std::map<std::string, std::vector<std::string>> expected = {
        {"GRAPHIC", {"ASEQ 7103"}}, {"SPEECH", {"WAVE 10500"}}, {"SOUNDS", {"WAVE 7103"}},
        {"MUSIC", {"WAVE 30100"}},  {"GRAPHNEW", {}},            {"MOVIES", {}},
        {"ZNTRES", {}}};
    // The files expected to be empty are opened too. containerResources fails when a listing
    // cannot be made, so GRAPHNEW, MOVIES and ZNTRES must exist as readable containers with no
    // resources in them.
    for (const auto& [name, ids] : expected) {
        std::vector<std::string> found;
        for (const auto& [id, bytes] : containerResources(out() + "/e/DATAPW/" + name + ".DAT"))
            found.push_back(id);
        EXPECT_EQ(found, ids) << name;
    }
    EXPECT_EQ(demo::olderLibrarySoundFile(10500), 1);
    EXPECT_EQ(check(), "ok");
}

TEST_F(DemoGenerateTest, GeneratingTwiceGivesTheSameTree)
{
    // Brings together the outputs where a time stamp, unset memory or a changing order could slip
    // in: placed containers, a packed resource, player files and timelines.
    const Files files = {{"layout.txt", std::string("container ") + kDataFiles + " d.list place=sound-dll\n"
                                        "users returning\nfolder C:\\windows\n"},
                         {"d.list", "WAVE 10500 @w.bin\nCOMB 1 @c.comb pack=nc1\n"},
                         {"w.bin", "RIFF"},
                         {"c.comb", "scene 1 order big\nobject 1 0 0 1 1\n"},
                         {"players/returning.txt", "users totalUsers 1\nusers user1 A\\0\nrecord 1 level=1\n"},
                         {"timelines/QV/walk.txt", "at 100 key Escape\n"},
                         {"timelines/QV/walk.answers", "3001:2\n"}};
    generateOk(files);
    const auto first = readTree(out());
    // The second run writes over the first one's output, so equality also shows that replacing an
    // install leaves no stale file behind and drops none.
    generateOk(files);
    EXPECT_EQ(readTree(out()), first);
    // Two trees that both lack a file would compare equal as well, so the copied answers file and
    // the seed's player file are looked for by name.
    EXPECT_TRUE(first.count("timelines/QV/walk.answers"));
    EXPECT_TRUE(first.count("seeds/returning/users/user1GP.DAT"));
}

// Each step makes one kind of damage, expects the exact message, and then undoes it. The steps in
// between depend on that restoring: the check reports one difference, so a leftover from an
// earlier step could hide the next.
TEST_F(DemoGenerateTest, CheckNamesTheFirstDifference)
{
    generateOk({{"layout.txt", "container E:\\PRsc\\a.rsc l.list\nplaceholder C:\\x.exe\n"},
                {"l.list", "TEXT 1 @t.txt\nTEXT 2 @t.txt\n"},
                {"t.txt", "text\n"}});
    ASSERT_EQ(check(), "ok");
    const std::string container = out() + "/e/PRsc/a.rsc";
    const std::vector<uint8_t> original = readBytes(container);

    // A changed byte.
    std::vector<uint8_t> changed = original;
    // Flipping one bit of the last byte leaves the size as it was, so it takes the recorded hash
    // to notice the change.
    changed.back() ^= 1;
    tools::writeFileBytes(container, changed);
    EXPECT_EQ(check(), "e/PRsc/a.rsc differs from the manifest");
    tools::writeFileBytes(container, original);
    ASSERT_EQ(check(), "ok");

    // A removed resource, with the manifest's file line made to match, so
    // that only the readers can tell.
    std::vector<uint8_t> fewer;
    std::string error;
    // A well-formed container holding TEXT 1 alone, with the same content as before, so that the
    // missing TEXT 2 is its only difference in resources.
    ASSERT_TRUE(tools::writeContainer({{"TEXT", 1, "", {'t', 'e', 'x', 't', '\r'}}}, {}, fewer, error)) << error;
    tools::writeFileBytes(container, fewer);
    const std::string manifestText = hosttest::readText(out() + "/manifest.tsv");
    tools::Manifest manifest;
    int line = 0;
    ASSERT_TRUE(tools::parseManifest(manifestText, manifest, line, error));
    // Only the size and hash of the container's file line are renewed. The manifest's resource
    // lines are left alone and still list TEXT 2, which is what the check then fails to find.
    for (tools::ManifestFile& f : manifest.files)
        if (f.path == "e/PRsc/a.rsc")
            f = {f.path, fewer.size(), tools::sha256Hex(fewer.data(), fewer.size())};
    hosttest::writeText(out() + "/manifest.tsv", tools::manifestText(manifest));
    EXPECT_EQ(check(), "e/PRsc/a.rsc TEXT 2: the engine does not find it");
    tools::writeFileBytes(container, original);
    // The saved text is written back, not the parsed and changed manifest, so the later steps
    // start from exactly what was generated.
    hosttest::writeText(out() + "/manifest.tsv", manifestText);
    ASSERT_EQ(check(), "ok");

    // Files and folders that come or go.
    std::filesystem::remove(out() + "/c/x.exe");
    EXPECT_EQ(check(), "missing file c/x.exe");
    // The placeholder was an empty file, so writing an empty one restores it and c/y.exe is the
    // only difference left.
    hosttest::writeText(out() + "/c/x.exe", "");
    hosttest::writeText(out() + "/c/y.exe", "");
    EXPECT_EQ(check(), "file not in the manifest: c/y.exe");
    std::filesystem::remove(out() + "/c/y.exe");
    // An empty folder counts as a difference as well, although it contains no file that could be
    // reported.
    std::filesystem::create_directory(out() + "/c/new");
    EXPECT_EQ(check(), "folder not in the manifest: c/new");
}

TEST_F(DemoGenerateTest, CheckRefusesACurrentUserThatNamesNoPlayer)
{
    generateOk({{"layout.txt", "users one\n"}, {"players/one.txt", "users user1 A\\0\nusers currentUser user1\n"}});
    ASSERT_EQ(check(), "ok");
    // The users file rewritten with currentUser "..\x", the manifest made to
    // match.
    std::vector<uint8_t> users;
    std::string error;
    // The container of variables is itself well formed; only the value of currentUser breaks the
    // rule that it be "0" or a player's key. This shows that the check reads the value and does
    // not rely on sizes and hashes alone.
    ASSERT_TRUE(tools::writeVariables({{"user1", "A"}, {"currentUser", "..\\x"}}, 109, users, error));
    tools::Manifest manifest;
    int line = 0;
    ASSERT_TRUE(tools::parseManifest(hosttest::readText(out() + "/manifest.tsv"), manifest, line, error));
    // Every manifest file whose path contains USERS.DAT is replaced, together with its size and
    // hash. If one were left out of step, the check could stop at a plain difference from the
    // manifest and not reach the value.
    for (tools::ManifestFile& f : manifest.files)
        if (f.path.find("USERS.DAT") != std::string::npos) {
            f = {f.path, users.size(), tools::sha256Hex(users.data(), users.size())};
            tools::writeFileBytes(out() + "/" + f.path, users);
        }
    hosttest::writeText(out() + "/manifest.tsv", tools::manifestText(manifest));
    EXPECT_EQ(check(), "c/install/users/USERS.DAT: currentUser '..\\x' is neither \"0\" nor a player's key "
                       "(user and 1 to 3 digits)");
}

TEST_F(DemoGenerateTest, SourceErrorsNameFileAndLineAndKeepTheOldOutput)
{
    // A good install is made first, so that each failing run has an older output it could damage.
    generateOk({{"layout.txt", "placeholder C:\\first.exe\n"}});
    const auto before = readTree(out());
    struct Case {
        Files files;
        std::string error;  // the start of the message
    };
    const std::vector<Case> cases = {
        {{{"layout.txt", "# one\nfolder C:\\a\nfile C:\\b\n"}}, "{src}/layout.txt:3: expected folder"},
        {{{"layout.txt", "folder D:\\a\n"}}, "{src}/layout.txt:1: 'D:\\a' is not on drive C or E"},
        {{{"layout.txt", "folder C:\\a\\..\\b\n"}}, "{src}/layout.txt:1: 'C:\\a\\..\\b' holds"},
        {{{"layout.txt", "folder C:\\Users\nplaceholder C:\\users\\x\n"}}, "{src}/layout.txt:2: 'c/users' differs only"},
        {{{"layout.txt", "placeholder C:\\a\nplaceholder C:\\a\n"}}, "{src}/layout.txt:2: 'c/a' is written twice"},
        {{{"layout.txt", "ini C:\\a.ini S novalue\n"}}, "{src}/layout.txt:1: ini PATH"},
        {{{"layout.txt", "registry ..\\r.txt HKEY_LOCAL_MACHINE\\K @=x\n"}}, "{src}/layout.txt:1: registry [FILE.txt]"},
        {{{"layout.txt", "registry r.reg HKEY_LOCAL_MACHINE\\K @=x\n"}}, "{src}/layout.txt:1: registry [FILE.txt]"},
        {{{"layout.txt", "text C:\\a.txt missing.txt\n"}}, "{src}/layout.txt:1: cannot read"},
        {{{"layout.txt", "song E:\\a.MOV missing.song\n"}}, "{src}/layout.txt:1: cannot read"},
        {{{"layout.txt", "song E:\\a.MOV s.song\n"}, {"s.song", "note 1 60 100 10\n"}},
         "{src}/layout.txt:1: s.song: line 1: a track must come first"},
        {{{"layout.txt", "container C:\\a.rsc l.list\n"}, {"l.list", "LIPS 1 @m.lips\n"}, {"m.lips", "1\n2 x\n"}},
         "{src}/m.lips:2: a cel is a number"},
        {{{"layout.txt", "container C:\\a.rsc l.list\n"}, {"l.list", "LIPS 1 @m.lips\n"}, {"m.lips", "# none\n"}},
         "{src}/m.lips: a lip-sync track needs"},
        {{{"layout.txt", "users nobody\n"}}, "{src}/layout.txt:1: no seed 'nobody'"},
        {{{"layout.txt", "container C:\\a.rsc l.list place=random\n"}}, "{src}/layout.txt:1: unknown 'place=random'"},
        {{{"layout.txt", "container C:\\a.rsc,C:\\b.rsc l.list place=sound-dll\n"}, {"l.list", "TEXT 1 @t\n"}, {"t", "x"}},
         "{src}/layout.txt:1: place=sound-dll needs"},
        {{{"layout.txt", "container C:\\a.rsc l.list\n"}, {"l.list", "\nTEXT 1 @t\nTEXT 1 @t\n"}, {"t", "x"}},
         "{src}/l.list:3: TEXT 1 is given again (first at {src}/l.list:2)"},
        {{{"layout.txt", "container C:\\a.rsc l.list\n"}, {"l.list", "TEXT 1 picture w=3\n"}},
         "{src}/l.list:1: unknown role 'picture'"},
        {{{"layout.txt", "container C:\\a.rsc l.list\n"}, {"l.list", "TEXT 0 @t\n"}}, "{src}/l.list:1: expected 'TYPE ID"},
        {{{"layout.txt", "container C:\\a.rsc l.list\n"}, {"l.list", "TOOLONG 1 @t\n"}}, "{src}/l.list:1: expected 'TYPE ID"},
        {{{"layout.txt", "container C:\\a.rsc l.list\n"}, {"l.list", "TEXT 1-2 @t\n"}}, "{src}/l.list:1: TYPE ID @FILE"},
        {{{"layout.txt", "container C:\\a.rsc l.list\n"}, {"l.list", "TEXT 1 @none\n"}}, "{src}/l.list:1: cannot read"},
        {{{"layout.txt", "container C:\\a.rsc l.list\n"}, {"l.list", "include l.list\n"}},
         "{src}/l.list:1: 'l.list' includes itself"},
        {{{"layout.txt", "container C:\\a.rsc l.list\n"}, {"l.list", "COMB 1 @c.comb\n"}, {"c.comb", "scene 1\nobject 1\n"}},
         "{src}/c.comb:2: object ID"},
        {{{"layout.txt", "container C:\\a.rsc l.list\n"}, {"l.list", "ASEQ 1 @a.anim\n"}, {"a.anim", "sequence\nstep x\n"}},
         "{src}/a.anim:2: "},
        {{{"layout.txt", "container C:\\a.rsc l.list\n"}, {"l.list", "QVGB 1 @p.pal\n"}, {"p.pal", "1 2 3\n"}},
         "{src}/p.pal: 256 colours expected"},
        {{{"layout.txt", ""}, {"players/bad.txt", "users totalUsers 1\nusers currentUser ..\\x\n"}},
         "{src}/players/bad.txt:2: currentUser '..\\x' is neither"},
        {{{"layout.txt", ""}, {"players/bad.txt", "users user1 A\nglobals currentUser User007\n"}},
         "{src}/players/bad.txt:2: currentUser 'User007' names user7, who is not one of the players"},
        {{{"layout.txt", ""}, {"players/bad.txt", "users currentUser 0\nrecord 1 level=9,9,9,9,9,9\n"}},
         "{src}/players/bad.txt:2: "},
        {{{"layout.txt", ""}, {"players/bad.txt", "include bad\n"}}, "{src}/players/bad.txt: the seed includes itself"},
        {{{"layout.txt", ""}, {"players/bad.txt", "users\n"}}, "{src}/players/bad.txt:1: expected"},
    };
    for (const Case& c : cases) {
        // The sources of the case before are cleared away. Otherwise a left-over l.list or player
        // file could satisfy or break a case that does not write it.
        std::filesystem::remove_all(sources());
        std::string error;
        std::string expected = c.error;
        // Fills in the real source folder. It loops because a message can hold the mark twice, as
        // the one for a resource given again does, naming both places; 5 is the length of "{src}".
        for (size_t at = expected.find("{src}"); at != std::string::npos; at = expected.find("{src}"))
            expected.replace(at, 5, sources());
        EXPECT_FALSE(generate(error, c.files)) << expected;
        // Compares only as many characters as the case gives, so a case may stop before the rest
        // of a long message. An error shorter than that still fails.
        EXPECT_EQ(error.substr(0, expected.size()), expected);
        // Checked after each case and not once at the end, so the failing case is the one named.
        EXPECT_EQ(readTree(out()), before) << expected;
    }
    // Nothing is left beside OUT.
    std::vector<std::string> beside;
    for (const auto& entry : std::filesystem::directory_iterator(temp_.path()))
        beside.push_back(entry.path().filename().string());
    // Directory iteration comes in no fixed order, so the names are sorted before they are
    // compared.
    std::sort(beside.begin(), beside.end());
    EXPECT_EQ(beside, (std::vector<std::string>{"out", "src"}));
}

// OUT is refused before the sources are read unless it is missing, an empty
// folder or an earlier demo install, that the user can make or write;
// written with a trailing slash (as a terminal's Tab completion writes a
// folder) it is the same folder, new or not. Nothing is left beside it.
TEST_F(DemoGenerateTest, WhatOutMayBe)
{
    // The user the refusals run as reads the sources.
    ::chmod(temp_.path().c_str(), 0755);
    std::filesystem::create_directories(temp_ / "locked");
    // That user's folder, and in it one it cannot list (a file in it).
    const std::string theirs = temp_ / "theirs";
    // This folder is later set to mode 0300: its owner may enter and write but not read the names
    // in it. A program then cannot know whether it is empty and has to refuse it.
    hosttest::writeText(theirs + "/unlisted/photo.jpg", "a photo");
    // Giving files to another user needs root, so the first half of the condition skips chown for
    // anyone else and the files stay with the user running the test.
    for (const std::string& path : {theirs, theirs + "/unlisted", theirs + "/unlisted/photo.jpg"})
        EXPECT_TRUE(::geteuid() != 0 || ::chown(path.c_str(), testsupport::kNobodyId, testsupport::kNobodyId) == 0)
            << path;
    ::chmod((theirs + "/unlisted").c_str(), 0300);
    // The rows run in order and build on each other: "mine" puts notes.txt in place, and
    // "mine/notes.txt/out" later needs that file to stand where a folder would be. An empty
    // refused means that the run must succeed.
    const struct {
        std::string out;           // as given
        std::string folder;        // the folder it names
        bool earlier = false;      // an earlier demo install is there
        Files mine = {};           // the user's own files in it
        bool withoutRoot = false;  // run as a user other than root
        std::string refused = "";  // what the refusal says after the folder
    } rows[] = {
        {"new/", "new"},
        {"earlier/", "earlier", true},
        {"mine", "mine", false, {{"notes.txt", "mine"}}, false, " is neither empty nor a demo install: not replaced"},
        {"locked/out", "locked/out", false, {}, true, " cannot be made: Permission denied"},
        {"locked/", "locked", false, {}, true, " cannot be written: Permission denied"},
        {"mine/notes.txt/out", "mine/notes.txt/out", false, {}, false,
         " cannot be made: " + (temp_ / "mine/notes.txt") + " is not a folder"},
        {"theirs/unlisted", "theirs/unlisted", false, {}, true, " cannot be listed: Permission denied"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.out);
        const std::string folder = temp_ / row.folder;
        std::filesystem::remove_all(sources());
        // For a row that is to be refused, the layout holds a statement that would be an error.
        // Getting the refusal and not that error shows that OUT is judged before the sources are
        // read.
        writeFiles(sources(), {{"layout.txt", row.refused.empty() ? "" : "no such statement\n"}});
        std::string error;
        // The earlier install is made through the library and without the trailing slash, so the
        // tool must recognise the same folder when it is given with one.
        if (row.earlier) {
            demo::GenerateOptions options;
            options.sources = sources();
            options.out = folder;
            options.programs = "/suite/programs";
            ASSERT_TRUE(demo::generateDemo(options, error)) << error;
        }
        writeFiles(folder, row.mine);
        // The path is passed as the row writes it, trailing slash included. Error output is joined
        // to standard output so that the refusal can be compared as text.
        const std::string command = testsupport::toolCommand("mkdemo") + " '" + sources() + "' '" +
                                    (temp_ / row.out) + "' --programs /suite/programs 2>&1";
        // The tool runs as a process of its own, which lets single rows run as another user;
        // permission refusals would not show for root.
        const testsupport::CommandOutput r =
            row.withoutRoot ? testsupport::commandOutputWithoutRoot(command) : testsupport::commandOutput(command);
        if (row.refused.empty()) {
            EXPECT_EQ(r.exitCode, 0) << r.out;
            EXPECT_TRUE(demo::checkDemo(folder, error)) << error;
        } else {
            EXPECT_EQ(r.exitCode, 1);
            // The whole output must be this one line, and the folder appears in it without the
            // trailing slash even when it was given with one, as for "locked/".
            EXPECT_EQ(r.out, folder + row.refused + "\n");
        }
        // Whatever the result of the run, files the user already had in the folder must still have
        // their content.
        for (const auto& [path, text] : row.mine)
            EXPECT_EQ(hosttest::readText(folder + "/" + path), text);
    }
    std::vector<std::string> beside;
    for (const auto& entry : std::filesystem::directory_iterator(temp_.path()))
        beside.push_back(entry.path().filename().string());
    std::sort(beside.begin(), beside.end());
    // These are the folders the rows name and the sources, so a working folder left behind by a
    // refused or finished run would show up here.
    EXPECT_EQ(beside, (std::vector<std::string>{"earlier", "locked", "mine", "new", "src", "theirs"}));
    ::chmod((theirs + "/unlisted").c_str(), 0700);
    // Readable only because the mode was set back to 0700 just before, which also lets the folder
    // be listed again when the temporary tree is removed.
    EXPECT_EQ(hosttest::readText(theirs + "/unlisted/photo.jpg"), "a photo");
    // Two rows aimed at this folder, one at a new folder inside it and one at the folder itself;
    // neither may have left anything there.
    EXPECT_TRUE(std::filesystem::is_empty(temp_ / "locked"));
}

} // namespace
