// mkdemo's media roles: list lines that make pictures, palettes, fonts,
// sounds and lip sync, their rounds (speech once every list is read, lip
// sync from the list's sounds), their errors with file and line, the
// manifest's record of what made them, and --preview.
#include "demotest.h"

#include "formats/nc1.h"
#include "tests/support/tool_run.h"
#include "tools/lib/demo/demo_preview.h"
#include "tools/lib/demo/demo_readers.h"
#include "tools/lib/manifest.h"
#include "tools/lib/media_palette.h"
#include "tools/lib/media_tone.h"
#include "tools/lib/pcm_wave.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace {

using namespace demotest;
namespace fs = std::filesystem;

// The output tree turns the drive into a lower-case folder: this container is read back as
// e/DATAPW/MEDIA.DAT.
const char* const kLayout = "container E:\\DATAPW\\MEDIA.DAT media.list\n";

// The order matters: LIPS 205 stands before the WAVE 205 it is made from, while LIP2 25004 follows
// its sound, so both directions are covered. Some lines make more than one resource: the
// background line also yields QVGB 30000, and 610-612 yields three stills.
const char* const kList = "# every role once\n"
                          "ASEQ 30000 background label=\"the map\"\n"
                          "ASEQ 10060 button frames=2\n"
                          "ASEQ 205 talker\n"
                          "ASEQ 610-612 still w=40 h=30\n"
                          "QVGB 30001 demo-palette-2\n"
                          "NFNT 1014 font face=LiberationSans px=12 reader=older glyphs=marks.txt\n"
                          "NFNT 2000 font face=LiberationSans px=12 reader=engine\n"
                          "LIPS 205 from-wave\n"
                          "WAVE 205 speech \"Hello, I am Jov.\" pack=nc1\n"
                          "WAVE 25004 tone role=music ms=100\n"
                          "LIP2 25004 from-wave ao=205 pack=nc1\n";

// Adds to the base fixture what speech needs: settings, a replaceable espeak program and a record
// of the notes the generator gives.
class MkdemoMediaTest : public DemoTest {
protected:
    // Only the files named are overwritten, so a later call in the same test can leave out
    // layout.txt and still use the one written before.
    bool make(std::string& error, const Files& files, std::map<std::string, std::string> settings = {},
              std::string espeak = "espeak-ng")
    {
        writeFiles(sources(), files);
        demo::GenerateOptions options;
        options.sources = sources();
        options.out = out();
        options.programs = "/suite/programs";
        options.settings = std::move(settings);
        options.espeakProgram = std::move(espeak);
        options.note = [this](const std::string& text) { notes_.push_back(text); };
        return demo::generateDemo(options, error);
    }

    // Maps "TYPE id" to a copy of that resource's bytes, still packed if the list line asked for
    // packing. A container that can't be read gives an empty map, and a later at() then throws.
    // value_or returns its vector by value, which keeps the loop's range alive after the temporary
    // optional is gone.
    std::map<std::string, std::vector<uint8_t>> resources(const std::string& container)
    {
        const std::vector<uint8_t> file = readBytes(out() + "/" + container);
        std::map<std::string, std::vector<uint8_t>> found;
        for (const demo::FoundResource& r : demo::engineResources(file).value_or(std::vector<demo::FoundResource>{}))
            found[r.type + " " + std::to_string(r.id)] =
                std::vector<uint8_t>(file.begin() + long(r.offset), file.begin() + long(r.offset + r.length));
        return found;
    }

    // A parse error is recorded without stopping the test; the caller then gets whatever was
    // filled in up to there.
    tools::Manifest manifest()
    {
        const std::vector<uint8_t> text = readBytes(out() + "/manifest.tsv");
        tools::Manifest m;
        int line = 0;
        std::string error;
        EXPECT_TRUE(tools::parseManifest(std::string(text.begin(), text.end()), m, line, error)) << error;
        return m;
    }

    // Grows over all make calls of a test and is never cleared, so a check on it covers every call
    // so far. Runs of the mkdemo command itself add nothing here.
    std::vector<std::string> notes_;
};

TEST_F(MkdemoMediaTest, EveryRoleInAList)
{
    std::string error;
    ASSERT_TRUE(make(error, {{"layout.txt", kLayout}, {"media.list", kList}, {"marks.txt", "glyph 31\n#.#\n"}}))
        << error;
    EXPECT_EQ(check(), "ok");
    const auto found = resources("e/DATAPW/MEDIA.DAT");
    // QVGB 30000 has no line of its own; it comes with the ASEQ 30000 background. ASEQ 611, the
    // middle of the range, is checked through its manifest role below.
    for (const char* key : {"ASEQ 30000", "QVGB 30000", "ASEQ 10060", "ASEQ 205", "ASEQ 610", "ASEQ 612", "QVGB 30001",
                            "NFNT 1014", "NFNT 2000", "LIPS 205", "WAVE 205", "WAVE 25004", "LIP2 25004"})
        EXPECT_TRUE(found.count(key)) << key;
    // Only the first 1536 bytes are compared with the written palette, so this says nothing about
    // bytes that may follow them.
    EXPECT_EQ(std::vector<uint8_t>(found.at("QVGB 30001").begin(), found.at("QVGB 30001").begin() + 1536),
              tools::writeQvgb(tools::demoPalette(2)));

    // The manifest names each resource's role, packed ones marked.
    std::map<std::string, std::string> roles;
    for (const tools::ManifestResource& r : manifest().resources)
        roles[r.type + " " + std::to_string(r.id)] = r.role;
    EXPECT_EQ(roles.at("QVGB 30000"), "background");
    EXPECT_EQ(roles.at("ASEQ 611"), "still");
    EXPECT_EQ(roles.at("WAVE 205"), "speech+nc1");
    EXPECT_EQ(roles.at("LIPS 205"), "from-wave");
    EXPECT_EQ(roles.at("LIP2 25004"), "from-wave+nc1");

    // Speech in tone mode: 4 words, 1800 ms, packed; its lip sync, listed
    // before it, is made from it: ceil(19845 / 1378) = 15 records.
    const std::vector<uint8_t> speech = formats::unpackNC1(found.at("WAVE 205").data(), found.at("WAVE 205").size());
    // The first argument is the resource id, so the expected tone belongs to WAVE 205. At 11025
    // Hz, 1800 ms are 19845 samples.
    EXPECT_EQ(speech, tools::demoWave(tools::toneSamples(205, 1800)));
    const std::vector<uint8_t>& lips = found.at("LIPS 205");
    // Both numbers are little-endian pairs: the id in bytes 2 and 3, the record count in bytes 4
    // and 5. The count includes the closing record, hence 15 + 1 = 16.
    EXPECT_EQ(lips[2] | lips[3] << 8, 205);
    EXPECT_EQ(lips[4] | lips[5] << 8, 16);
    const std::vector<uint8_t> lip2 = formats::unpackNC1(found.at("LIP2 25004").data(), found.at("LIP2 25004").size());
    EXPECT_EQ(lip2[4] | lip2[5] << 8, 2);  // 1102 samples: one record, then the closing one
    EXPECT_TRUE(notes_.empty());
}

TEST_F(MkdemoMediaTest, ErrorsNameFileAndLineAndKeepTheOldOutput)
{
    std::string error;
    ASSERT_TRUE(make(error, {{"layout.txt", kLayout}, {"media.list", "ASEQ 1 still\n"}})) << error;
    // Taken after a good run, this is what every failing case below must leave untouched, folders
    // included.
    const auto before = readTree(out());
    struct Case {
        const char* list;
        std::string error;
    };
    const Case cases[] = {
        {"ASEQ 1 still\nLIPS 9 from-wave\n", ":2: from-wave: the list has no WAVE 9"},
        {"WAVE 1 tone\nASEQ 2 tone\n", ":2: no role tone for ASEQ"},
        {"ASEQ 1 once frames=0\n", ":1: frames= takes 1 to 255, not \"0\""},
        {"ASEQ 1 still w=641\n", ":1: w= takes 1 to 640"},
        {"NFNT 1 font face=LiberationSans px=80 reader=older\n", ":1: px= takes 6 to 72"},
        {"NFNT 1 font face=NoSuchFace px=12 reader=older\n", ":1: no installed face is named NoSuchFace"},
        {"NFNT 1 font face=LiberationSans px=12 reader=older glyphs=marks.txt\n", ":1: marks.txt:3: a row of 2"},
        {"ASEQ 1 still\nASEQ 1 once\n", ":2: ASEQ 1 is given again"},
        {"ASEQ 5 background\nQVGB 5 demo-palette\n", ":2: QVGB 5 is given again"},
    };
    for (const Case& c : cases) {
        // layout.txt is still there from the first call. marks.txt is malformed in every case, but
        // only the list with glyphs= names it.
        EXPECT_FALSE(make(error, {{"media.list", c.list}, {"marks.txt", "glyph 31\n###\n##\n"}})) << c.list;
        const std::string expected = sources() + "/media.list" + c.error;
        // Compares just the beginning, since a message may say more after the expected part.
        EXPECT_EQ(error.substr(0, expected.size()), expected);
        EXPECT_EQ(readTree(out()), before) << c.list;
    }
    // The bad setting is reported at the speech line that needs it, with that line's file and
    // number.
    EXPECT_FALSE(make(error, {{"media.list", "WAVE 1 speech \"Hi\"\n"}}, {{"speech", "loud"}}));
    EXPECT_EQ(error, sources() + "/media.list:1: speech=loud is not tone, espeak or auto");
}

TEST_F(MkdemoMediaTest, SpeechThroughAStandIn)
{
    // A stand-in for espeak-ng: a loud 22050 Hz square wave, each run logged.
    const std::string fixture = temp_ / "fixture.wav";
    std::vector<uint8_t> loud;
    // 4000 samples of 16 bits, low byte first: 20 samples at 0xC000 (-16384), then 20 at 0x4000
    // (+16384), and so on.
    for (int i = 0; i < 4000; ++i)
        for (uint8_t b : {uint8_t(0), uint8_t((i / 20) % 2 ? 0x40 : 0xC0)})
            loud.push_back(b);
    ASSERT_TRUE(tools::writeFileBytes(fixture, tools::writePcmWave(tools::monoPcm(22050, 16, loud))));
    const std::string program = temp_ / "speak";
    const std::string log = temp_ / "runs.log";
    // The script relies on the positions of mkdemo's arguments: the sixth is the WAV to write, the
    // eighth the text to speak. The version query exits before the log line, so the log counts
    // spoken texts only.
    hosttest::writeText(program, "#!/bin/sh\n"
                                 "[ \"$1\" = --version ] && { echo 'eSpeak NG text-to-speech: 9.9-test'; exit 0; }\n"
                                 "echo \"$8\" >> '" + log + "'\ncp '" + fixture + "' \"$6\"\n");
    ::chmod(program.c_str(), 0755);
    // Three speech lines but two different texts, so sharing the sound of "Hi there" shows up as
    // one run fewer.
    const Files files = {{"layout.txt", kLayout},
                         {"media.list", "WAVE 7 speech \"Hi there\"\nWAVE 8 speech \"Hi there\"\n"
                                        "WAVE 9 speech \"Bye\"\nLIPS 9 from-wave\n"}};
    // mkdemo says how many lines espeak-ng makes, then shows its progress.
    writeFiles(sources(), files);
    // Runs the real command, because the messages and progress checked here are what it prints;
    // 2>&1 catches both streams in one string.
    const testsupport::CommandOutput made =
        testsupport::commandOutput(testsupport::toolCommand("mkdemo") + " '" + sources() + "' '" + out() +
                                   "' --programs /suite/programs --speech=espeak --espeak '" + program + "' 2>&1");
    ASSERT_EQ(made.exitCode, 0) << made.out;
    // Two runs give the steps 0%, 50% and 100%; the repeated text isn't counted.
    EXPECT_EQ(made.out, "mkdemo: " + program + " makes 2 speech lines, which takes a while; they are kept in " +
                            (temp_ / "speech-cache") + " for the next install\nmkdemo: speech: 0% 50% 100%\n");
    std::string error;
    // One run per text (side by side, in any order); the samples halved to
    // 11025 Hz.
    auto runs = [&] {
        std::vector<std::string> lines;
        std::istringstream text(hosttest::readText(log));
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        // Runs side by side may log in either order, so the lines are sorted before comparing.
        std::sort(lines.begin(), lines.end());
        return lines;
    };
    EXPECT_EQ(runs(), (std::vector<std::string>{"Bye", "Hi there"}));
    const auto found = resources("e/DATAPW/MEDIA.DAT");
    tools::PcmWave wave;
    ASSERT_TRUE(tools::readPcmWave(std::vector<uint8_t>(found.at("WAVE 9").begin(), found.at("WAVE 9").end()), wave,
                                   error));
    EXPECT_EQ(wave.rate, 11025u);
    // 4000 samples at 22050 Hz become 2000 at 11025 Hz, and 2000 bytes for them means one byte per
    // sample.
    EXPECT_EQ(wave.data.size(), 2000u);
    EXPECT_EQ(found.at("LIPS 9")[6], 8);  // loud: the widest mouth
    const std::string first = hosttest::readText(out() + "/manifest.tsv");
    EXPECT_NE(first.find("\tspeech=espeak\tespeak=9.9-test\tfreetype="), std::string::npos);
    EXPECT_TRUE(fs::is_directory(temp_ / "speech-cache"));

    // Again: everything comes from the cache beside OUT.
    ASSERT_TRUE(make(error, files, {{"speech", "espeak"}}, program)) << error;
    // The script appends to its log for each text it speaks, so an unchanged log shows that
    // nothing was spoken again. The manifest must not differ either, although this call runs
    // inside the test and not through the command.
    EXPECT_EQ(runs(), (std::vector<std::string>{"Bye", "Hi there"}));
    EXPECT_EQ(hosttest::readText(out() + "/manifest.tsv"), first);
    EXPECT_TRUE(notes_.empty());

    // auto without the program: tones, said once.
    ASSERT_TRUE(make(error, files, {{"speech", "auto"}}, temp_ / "missing")) << error;
    // notes_ was empty just before, so the single note comes from this call, although the list has
    // three speech lines.
    EXPECT_EQ(notes_.size(), 1u);
    EXPECT_EQ(readBytes(out() + "/manifest.tsv").size() > 0, true);
    EXPECT_EQ(hosttest::readText(out() + "/manifest.tsv").find("espeak="), std::string::npos);
    // espeak without it: the first speech line's error.
    EXPECT_FALSE(make(error, files, {{"speech", "espeak"}}, temp_ / "missing"));
    EXPECT_EQ(error, sources() + "/media.list:1: " + (temp_ / "missing") + " --version does not run");
}

// Once the command that started mkdemo is gone (killed with kill -9 while
// the speech is made), mkdemo makes OUT to its end but prints nothing more:
// the terminal is the shell's again.
TEST_F(MkdemoMediaTest, NothingIsPrintedOnceTheCommandThatStartedItIsGone)
{
    const std::string fixture = temp_ / "fixture.wav";
    ASSERT_TRUE(tools::writeFileBytes(
        fixture, tools::writePcmWave(tools::monoPcm(22050, 16, std::vector<uint8_t>(8000, 0x40)))));
    // espeak-ng's stand-in waits while speak.hold is there.
    const std::string program = temp_ / "speak";
    const std::string hold = temp_ / "speak.hold";
    const std::string log = temp_ / "runs.log";
    hosttest::writeText(program, "#!/bin/sh\n"
                                 "[ \"$1\" = --version ] && { echo 'eSpeak NG text-to-speech: 9.9-test'; exit 0; }\n"
                                 "echo \"$8\" >> '" + log + "'\nwhile [ -e '" + hold + "' ]; do sleep 0.02; done\n"
                                 "cp '" + fixture + "' \"$6\"\n");
    ::chmod(program.c_str(), 0755);
    hosttest::writeText(hold, "");
    writeFiles(sources(), {{"layout.txt", kLayout},
                           {"media.list", "WAVE 7 speech \"Hi there\"\nWAVE 9 speech \"Bye\"\n"}});
    // The command: a shell that starts mkdemo and waits for it.
    const std::string said = temp_ / "said";
    const std::string pidFile = temp_ / "mkdemo.pid";
    // The shell puts mkdemo in the background, writes its process id to a file and waits. Killing
    // the shell thus leaves mkdemo running without the parent that started it.
    const std::string command = testsupport::toolCommand("mkdemo") + " '" + sources() + "' '" + out() +
                                "' --programs /suite/programs --speech=espeak --espeak '" + program + "' & echo $! >'" +
                                pidFile + "'; wait";
    const pid_t shell = ::fork();
    if (shell == 0) {
        // Runs in the child: both output streams go to the said file, which mkdemo inherits
        // through the shell. _exit keeps a child whose execl failed from carrying on as a second
        // copy of the test program.
        const int fd = ::open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(shell, 0);
    bool speaking = false;
    for (int wait = 0; wait < 6000 && !speaking; ++wait) {
        speaking = fs::exists(log) && fs::exists(pidFile) && hosttest::readText(said).find("0%") != std::string::npos;
        if (!speaking)
            ::usleep(10000);
    }
    const pid_t mkdemo = pid_t(std::atoi(hosttest::readText(pidFile).c_str()));
    ::kill(shell, SIGKILL);
    // Reaping the shell makes sure it is really gone before the speech may go on.
    int status = 0;
    ::waitpid(shell, &status, 0);
    // Read while the hold is still in place, so no speech can have finished and moved the progress
    // on. Only then is the hold removed.
    const std::string before = hosttest::readText(said);
    fs::remove(hold);
    ASSERT_TRUE(speaking) << before;
    ASSERT_GT(mkdemo, 0);
    // Made once OUT is there, and ended (gone, or a zombie its new parent
    // has not reaped).
    const auto ended = [&] {
        // mkdemo is the shell's child, not the test's, so waitpid can't be used on it and /proc is
        // read instead. The state follows the command name in parentheses, as in "123 (mkdemo) Z
        // 1"; searching for the last parenthesis copes with names that contain one.
        const std::string stat = hosttest::readText("/proc/" + std::to_string(mkdemo) + "/stat");
        const size_t name = stat.rfind(')');
        return stat.empty() || (name != std::string::npos && stat.compare(name + 1, 3, " Z ") == 0);
    };
    // Waits for both the manifest and the end of the process, since a late message could still be
    // printed between the two. The limit is again about 60 seconds.
    for (int wait = 0; wait < 6000 && !(fs::exists(out() + "/manifest.tsv") && ended()); ++wait)
        ::usleep(10000);
    EXPECT_TRUE(ended());
    EXPECT_EQ(hosttest::readText(said), before);
    // The text stops after "0%" without a line end, where an undisturbed run would go on to 100%.
    EXPECT_EQ(before, "mkdemo: " + program + " makes 2 speech lines, which takes a while; they are kept in " +
                          (temp_ / "speech-cache") + " for the next install\nmkdemo: speech: 0%");
    EXPECT_TRUE(fs::is_regular_file(out() + "/manifest.tsv"));
}

TEST_F(MkdemoMediaTest, PreviewWritesEveryCel)
{
    std::string error;
    // ASEQ 7 is in both containers, so the previews need the container in their names to stay
    // apart.
    ASSERT_TRUE(make(error, {{"layout.txt", kLayout + std::string("container C:\\install\\A.RSC a.list\n")},
                             {"media.list", "ASEQ 7 background w=64 h=48\nASEQ 8 button frames=3 pack=nc1\n"},
                             {"a.list", "ASEQ 7 still w=20 h=20 colour=200\n"}}))
        << error;
    size_t written = 0;
    const std::string dir = temp_ / "preview";
    ASSERT_TRUE(demo::previewDemo(out(), dir, written, error)) << error;
    // One background, three button frames and one still make 5; the button is packed, so previews
    // have to unpack as well.
    EXPECT_EQ(written, 5u);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    // A directory is listed in no particular order, so the names are sorted first. Each is made of
    // the container's path with underscores, the type, the id and the cel's number from 0.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"c_install_A.RSC-ASEQ-7-0.png", "e_DATAPW_MEDIA.DAT-ASEQ-7-0.png",
                                               "e_DATAPW_MEDIA.DAT-ASEQ-8-0.png", "e_DATAPW_MEDIA.DAT-ASEQ-8-1.png",
                                               "e_DATAPW_MEDIA.DAT-ASEQ-8-2.png"}));
    // A folder that was never generated is an error, not a preview of zero pictures.
    EXPECT_FALSE(demo::previewDemo(temp_ / "nothing", dir, written, error));
}

} // namespace
