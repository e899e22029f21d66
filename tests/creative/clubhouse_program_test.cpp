// The clubhouse in the creative program, run headless on the demo install:
// what the guide says to a new and a known player (the clips in order),
// the toys, tune player and book, a door hurried through, the product
// doors and the start at exit, the products a new record counts as
// introduced, the wall picture and the visit stored.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "Creative/studiouserfile.h"
#include "host/ui/png_file.h"
#include "tests/creative/creativeprogram.h"

namespace {

namespace fs = std::filesystem;
using creativetest::ProgramRun;

constexpr const char* kCloseTwice = "at 9000 close\nafter 1500 close\n";

class ClubHouseProgram : public creativetest::CreativeProgram {
protected:
    std::string globals() const { return hosttest::readText(root_ + "/c/install/users/GLOBALS.DAT"); }
    // A programs folder whose preschool program a start can name (starts
    // are only logged).
    std::string programsSetting() const
    {
        hosttest::writeText(folder_ / "programs/QVPW32", "#!/bin/sh\n");
        fs::permissions(folder_ / "programs/QVPW32", fs::perms::owner_all);
        return " --host-programs='" + (folder_ / "programs") + "'";
    }
};

// The sounds from the first of `first` on, as many as `expected` holds.
std::vector<int> from(const std::vector<int>& sounds, int first, size_t count)
{
    auto at = std::find(sounds.begin(), sounds.end(), first);
    std::vector<int> out;
    for (; at != sounds.end() && out.size() < count; ++at)
        out.push_back(*at);
    return out;
}

bool contains(const std::vector<int>& sounds, int id)
{
    return std::find(sounds.begin(), sounds.end(), id) != sounds.end();
}

size_t indexOf(const std::vector<int>& sounds, int id)
{
    return size_t(std::find(sounds.begin(), sounds.end(), id) - sounds.begin());
}

// The capture's RGB at a point.
uint32_t pixel(const host::PngImage& shot, int x, int y)
{
    const uint8_t* p = &shot.bytes[size_t(y * shot.width + x) * 3];
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

TEST_F(ClubHouseProgram, ANewPlayerIsGreetedToldAboutTheDoorsThenLeftToIdleAndTheExitDoorAsksToQuit)
{
    useSeed("empty");
    const ProgramRun r = run(walk("hub-new"));
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const std::vector<int> said = sounds(r.log);
    // Greeting 0 (no name clip: the player has no name), tour 1 with the one
    // product's clip, tour 2 (no music pair installed) and tour 4.
    EXPECT_EQ(from(said, 12108, 10),
              (std::vector<int>{12108, 12109, 12112, 12113, 12114, 12116, 12117, 12118, 12122, 12123}))
        << r.log;
    EXPECT_FALSE(contains(said, 12120)) << "tour 3 needs the music doors";
    // Idle: a gag on the short timer, then the idle prompt on the long one.
    ASSERT_TRUE(contains(said, 12300)) << r.log;
    EXPECT_LT(indexOf(said, 12123), indexOf(said, 12300));
    EXPECT_LT(indexOf(said, 12300), indexOf(said, 12172));
    // The exit door's sound, then the panel's question once it has opened,
    // then the goodbye.
    EXPECT_EQ(from(said, 29041, 3), (std::vector<int>{29041, 29100, 29101})) << r.log;
}

TEST_F(ClubHouseProgram, TheGreetingFollowsThePlayersRecordBirthdayAndAbsence)
{
    struct Case {
        const char* name;
        const char* seed;
        const char* date;
        // A last visit written into the record first (day, stored month,
        // year); day 0 keeps the seed's.
        int16_t lastDay, lastMonth, lastYear;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"a new record on her birthday", "ann", "2000-06-03", 0, 0, 0, {12108, 12109, 25001, 12110, 12111, 12112}},
        {"a known player on her birthday", "ann-pictures", "2000-06-03", 0, 0, 0,
         {12124, 25001, 12125, 12131, 12132, 12133}},
        {"two days before, eighteen days away", "ann-pictures", "2026-06-01", 0, 0, 0,
         {12124, 25001, 12125, 12126, 12129}},
        {"three days away, no birthday near", "ann-pictures", "2026-05-17", 0, 0, 0,
         {12124, 25001, 12125, 12127, 12137}},
        {"a December visit seen in January", "ann-pictures", "2026-01-02", 30, 10, 2025,
         {12124, 25001, 12125, 12127, 12137}},
        {"started back from a product", "ann-product", "2000-06-10", 0, 0, 0, {12144, 12169, 12172}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useSeed(c.seed);
        if (c.lastDay != 0) {
            StudioUserRecord rec = record();
            rec.lastVisitDay = c.lastDay;
            rec.lastVisitMonth = c.lastMonth;
            rec.lastVisitYear = c.lastYear;
            writeRecord(rec);
        }
        const ProgramRun r = run(kCloseTwice, std::string("--host-date=") + c.date);
        EXPECT_EQ(r.exitCode, 0) << r.log;
        EXPECT_EQ(from(sounds(r.log), c.expected.front(), c.expected.size()), c.expected) << r.log;
        // Leaving stores today, the month as the zero-based month minus 1.
        const StudioUserRecord after = record();
        const int year = std::atoi(c.date);
        const int month = std::atoi(c.date + 5);
        const int day = std::atoi(c.date + 8);
        EXPECT_EQ(after.lastVisitDay, day);
        EXPECT_EQ(after.lastVisitMonth, month - 2);
        EXPECT_EQ(after.lastVisitYear, year);
    }
}

TEST_F(ClubHouseProgram, ToysTheTunePlayerAndTheBookAnswerClicksAndAreRemembered)
{
    useSeed("ann");
    const ProgramRun r = run(walk("hub-ann"), "--host-date=2000-06-03");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const std::vector<int> said = sounds(r.log);
    // Five clicks on the ball; nine on the tune player: its eight tunes, off,
    // then the first again.
    EXPECT_EQ(std::count(said.begin(), said.end(), 29050), 5) << r.log;
    EXPECT_EQ(std::count(said.begin(), said.end(), 29054), 9) << r.log;
    std::vector<int> tunes;
    for (int id : said)
        if (id >= 29000 && id <= 29007)
            tunes.push_back(id);
    EXPECT_EQ(tunes, (std::vector<int>{29000, 29001, 29002, 29003, 29004, 29005, 29006, 29007, 29000})) << r.log;
    // The book's sound, then the guide reads.
    EXPECT_LT(indexOf(said, 29051), indexOf(said, 12107)) << r.log;

    const StudioUserRecord rec = record();
    EXPECT_EQ(rec.toyStates[0], 0) << "the ball wrapped after its fifth state";
    EXPECT_EQ(rec.tuneIndex, 0);
    EXPECT_EQ(rec.triedFlags[5], 1);
    EXPECT_EQ(rec.triedFlags[6], 1);

    // The pages cover the room while open (the last one turned by its
    // timer), and the room is back once the fourth has timed out.
    const auto greeted = host::readPngFile(capture("greeted"), host::PngKind::Rgb);
    const auto open = host::readPngFile(capture("last-page"), host::PngKind::Rgb);
    const auto closed = host::readPngFile(capture("closed"), host::PngKind::Rgb);
    ASSERT_TRUE(greeted && open && closed);
    EXPECT_NE(pixel(*open, 250, 270), pixel(*greeted, 250, 270));
    EXPECT_EQ(pixel(*closed, 250, 270), pixel(*greeted, 250, 270));
}

TEST_F(ClubHouseProgram, AClickWhileADoorOpensSwitchesAtOnceAndOnlyOnce)
{
    useSeed("ann");
    // The Calendar door's opening takes longer than the 100 ms to the
    // capture; a click on the ball meanwhile leaves before it ends.
    const ProgramRun r = run("at 3000 click 340 80\nafter 30 click 160 320\nafter 100 capture hurried\n"
                             "after 1000 close\nafter 1500 close\n");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t switched = r.log.find(" activity 1\n");
    ASSERT_NE(switched, std::string::npos) << r.log;
    EXPECT_LT(switched, r.log.find("capture hurried")) << r.log;
    EXPECT_EQ(r.log.find(" activity 1", switched + 1), std::string::npos) << "one switch";
    // The Calendar keeps the quit panel: the first close asks.
    EXPECT_TRUE(has(r.log, " sound 29100\n")) << r.log;
    EXPECT_EQ(record().triedFlags[0], 1);
}

TEST_F(ClubHouseProgram, AProductDoorAnnouncesTheProductRecordsItAndStartsItAtExit)
{
    struct Case {
        const char* name;
        bool cdCopy;
        bool installed;
        std::vector<int> announcement;
        bool written;
        bool started;
        // The players' lock cannot be had (something that is no file in
        // the lock file's place): the flags are not saved, said, and the
        // product the child chose starts all the same.
        bool lockRefused = false;
        // The CD dialog's Exit gives up.
        int exitCode = 0;
    };
    const Case cases[] = {
        {"the CD in the drive", true, true, {12250}, true, true},
        {"no CD: asked for, refused", false, true, {12250, 12251, 12252}, true, false, false, 255},
        {"the program missing", true, false, {12250}, false, false},
        {"the flags not saved", true, true, {12250}, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root_);
        fs::copy(*demo_ / "demo", root_, fs::copy_options::recursive);
        useSeed("ann");
        if (!c.cdCopy)
            fs::remove(root_ + "/e/HDInstall/QVPW32.exe");
        if (!c.installed)
            fs::remove(root_ + "/c/install/QVPW32.exe");
        if (c.lockRefused)
            fs::create_directory(root_ + "/c/install/users/.players.lock");
        const ProgramRun r = run(walk("hub-product"), "--host-starts=log" + programsSetting());
        EXPECT_EQ(r.exitCode, c.exitCode) << r.log;
        const std::vector<int> said = sounds(r.log);
        std::vector<int> announced;
        for (size_t i = indexOf(said, 29052) + 1; i < said.size() && said[i] >= 12250 && said[i] <= 12255; ++i)
            announced.push_back(said[i]);
        EXPECT_EQ(announced, c.announcement) << r.log;
        const std::string g = globals();
        EXPECT_EQ(g.find("clubHouseFlag") != std::string::npos, c.written) << r.log;
        if (c.written) {
            // The values follow their names in the 68-byte records.
            const size_t club = g.find("clubHouseFlag");
            const size_t program = g.find("programFlag");
            EXPECT_STREQ(g.c_str() + club + 32, "1");
            EXPECT_STREQ(g.c_str() + program + 32, "1");
            EXPECT_EQ(record().triedFlags[4], 1);
        }
        const std::vector<std::string> lines = hosttest::splitLines(r.log);
        const size_t starts = size_t(std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.find(" program-start ") != std::string::npos;
        }));
        EXPECT_EQ(starts, c.started ? 1u : 0u) << r.log;
        if (c.started) {
            EXPECT_TRUE(has(r.log, " program-start C:\\install\\QVPW32.exe")) << r.log;
        }
        EXPECT_EQ(has(r.log, " dialog 5000 "), !c.cdCopy && c.installed) << r.log;
        EXPECT_EQ(has(r.log, "\"Unable to save C:\\\\INSTALL\\\\USERS\\\\GLOBALS.DAT\" pressed"), c.lockRefused)
            << r.log;
    }
}

TEST_F(ClubHouseProgram, EveryInstalledProductHasADoorAndIsIntroducedOncePerRun)
{
    useSeed("ann-pictures");
    // The seed's record counts the demo install's one product as introduced,
    // as the program counts a new record's.
    StudioUserRecord rec = record();
    EXPECT_EQ(std::vector<int>(rec.productIntroduced, rec.productIntroduced + 4), (std::vector<int>{1, 0, 0, 0}));
    const std::string all = "--host-registry='" + root_ + "/registry-all.txt' --host-date=2000-07-10";
    const std::string timeline = std::string("at 2000 capture doors\n") + kCloseTwice;
    ProgramRun r = run(timeline, all);
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const auto shot = host::readPngFile(capture("doors"), host::PngKind::Rgb);
    ASSERT_TRUE(shot);
    const uint32_t room = pixel(*shot, 600, 470);
    for (int door = 0; door < 4; ++door) {
        const int left = 130 + 80 * door;
        int drawn = 0;
        for (int y = 390; y < 470; ++y)
            for (int x = left; x < left + 70; ++x)
                drawn += pixel(*shot, x, y) != room ? 1 : 0;
        EXPECT_GT(drawn, 0) << "product door " << door;
    }
    // Both groups installed: introduction 0 for the second product, then
    // the next one at the next run.
    EXPECT_EQ(from(sounds(r.log), 12134, 3), (std::vector<int>{12134, 12202, 12135})) << r.log;
    rec = record();
    EXPECT_EQ(std::vector<int>(rec.productIntroduced, rec.productIntroduced + 4), (std::vector<int>{1, 1, 0, 0}));
    r = run(timeline, all);
    rec = record();
    EXPECT_EQ(std::vector<int>(rec.productIntroduced, rec.productIntroduced + 4), (std::vector<int>{1, 1, 1, 0}));
}

TEST_F(ClubHouseProgram, ANewRecordCountsTheProductsInstalledThenAsIntroduced)
{
    // Ann without a studio file: her record is made at this start.
    useSeed("ann");
    const std::string all = "--host-registry='" + root_ + "/registry-all.txt' --host-date=2000-07-10";
    ProgramRun r = run(kCloseTwice, all);
    EXPECT_EQ(r.exitCode, 0) << r.log;
    StudioUserRecord rec = record();
    EXPECT_EQ(std::vector<int>(rec.productIntroduced, rec.productIntroduced + 4), (std::vector<int>{1, 1, 1, 1}));
    // The next run greets a known player with the overview, no product as
    // new.
    r = run(kCloseTwice, all);
    const std::vector<int> said = sounds(r.log);
    EXPECT_TRUE(contains(said, 12137)) << r.log;
    for (int introduction : {12134, 12117, 12120})
        EXPECT_FALSE(contains(said, introduction)) << introduction;
}

TEST_F(ClubHouseProgram, TheWallShowsThePlayersPictureOrTheMonth)
{
    // The month image has a fill, a border and its ink; the player's page
    // has bands of many colours.
    struct Case {
        const char* seed;
        bool picture;
    };
    for (const Case c : {Case{"ann", false}, Case{"ann-pictures", true}}) {
        SCOPED_TRACE(c.seed);
        useSeed(c.seed);
        const ProgramRun r = run(std::string("at 2000 capture wall\n") + kCloseTwice, "--host-date=2000-06-03");
        EXPECT_EQ(r.exitCode, 0) << r.log;
        const auto shot = host::readPngFile(capture("wall"), host::PngKind::Rgb);
        ASSERT_TRUE(shot);
        std::set<uint32_t> colours;
        for (int y = 124; y < 240; ++y)
            colours.insert(pixel(*shot, 135, y));
        if (c.picture)
            EXPECT_GT(colours.size(), 8u);
        else
            EXPECT_LE(colours.size(), 3u);
    }
}

} // namespace
