// The new-player birthday screen run whole on the demo install (headless,
// virtual clock, program starts logged): the greeting with and without the
// child's name, the calendar's months and days seen on captures, the stored
// date, Esc back to the sign-in screen, and the quit overlay over the
// screen.
#include "demorun.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

using demorun::LauncherRun;
using demorun::occurrences;

// Points of the demo's birthday screen: the month arrows' halves, done, and
// the cells of the calendar (day d, 0-based: column d mod 7, row d div 7).
constexpr const char* kNextMonth = "500 45";
constexpr const char* kPreviousMonth = "500 85";
constexpr const char* kDone = "595 435";

std::string dayPoint(int day)
{
    return std::to_string(90 + (day % 7) * 65 + 30) + " " + std::to_string(121 + (day / 7) * 57 + 28);
}

// A new player typed on the sign-in screen and saved with Enter.
std::string newPlayer(const std::string& letters)
{
    std::string timeline = "at 3000 key " + std::string(1, letters[0]) + "\n";
    for (size_t i = 1; i < letters.size(); ++i)
        timeline += "after 300 key " + std::string(letters[i] == ' ' ? "Space" : std::string(1, letters[i])) + "\n";
    return timeline + "after 500 key Enter\n";
}

// The time of the first log line of that kind and text; -1 when none.
long timeOf(const std::string& log, const std::string& what)
{
    const size_t at = log.find(" " + what + "\n");
    if (at == std::string::npos)
        return -1;
    const size_t start = log.rfind('\n', at);
    return std::atol(log.c_str() + (start == std::string::npos ? 0 : start + 1));
}

// The first sound started after the line of what.
std::string soundAfter(const std::string& log, const std::string& what)
{
    const size_t at = log.find(" " + what + "\n");
    if (at == std::string::npos)
        return "";
    const size_t sound = log.find(" sound ", at + what.size());
    if (sound == std::string::npos)
        return "";
    return log.substr(sound + 7, log.find('\n', sound) - sound - 7);
}

class BirthdayTest : public demorun::InstallTest {
protected:
    // Pixels of the area in the background's colour.
    static int background(const host::PngImage& shot, int xL, int yT, int xR, int yB)
    {
        return count(shot, xL, yT, xR, yB, kBackgroundFill);
    }

    // The area wholly in the background's colour: nothing shown there.
    static bool empty(const host::PngImage& shot, int xL, int yT, int xR, int yB)
    {
        return background(shot, xL, yT, xR, yB) == (xR - xL) * (yB - yT);
    }

    static constexpr int kBackgroundFill = 40;
};

// The day-31 cell, the marker on day 31 and on day 29 (its top edge, above
// the cell, over the row of days before), and February's day 30 cell (the
// demo's layout record).
struct Box {
    int xL, yT, xR, yB;
};
constexpr Box kCell31 = {222, 351, 283, 404};
constexpr Box kCell30 = {157, 351, 218, 404};
constexpr Box kMarkerOn31 = {216, 345, 252, 349};
constexpr Box kMarkerOn29 = {86, 345, 122, 349};

TEST_F(BirthdayTest, TheWalkGreetsKateByNameAndStoresSeventhOfJuly)
{
    seed("returning");
    std::ifstream walk(std::string(QV_SOURCE_DIR) + "/demo/timelines/QV/birthday.txt");
    std::stringstream timeline;
    timeline << walk.rdbuf();
    const LauncherRun r = run(timeline.str(), "3001:1001");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    // "kate" is line 10 of the names with a sample.
    EXPECT_EQ(soundAfter(r.log, "background 4100 4100"), "4138") << r.log;
    EXPECT_EQ(soundAfter(r.log, "sound 4138"), "25011") << r.log;
    EXPECT_EQ(soundAfter(r.log, "sound 25011"), "4140") << r.log;
    EXPECT_EQ(soundAfter(r.log, "sound 4140"), "4141") << r.log;
    EXPECT_EQ(soundAfter(r.log, "sound 4141"), "4142") << r.log;
    const formats::VariablesFile file = usersFile();
    EXPECT_EQ(demorun::rawValue(file, "user3").substr(0, 19), std::string("Kate Lynn\0" "07/07/00\0", 19));
    EXPECT_EQ(file.valueOf("currentUser"), "user3");
    EXPECT_LT(r.log.find("dialog 3001 "), r.log.find("program-start Assessment.exe")) << r.log;
}

TEST_F(BirthdayTest, TheNameSampleComesFromEitherListOrIsLeftOut)
{
    struct Row {
        const char* typed;
        const char* afterHello;
    };
    // katie is another form of kate; zed is in neither list.
    for (const Row row : {Row{"katie", "25011"}, Row{"zoe", "25020"}, Row{"zed", "4140"}}) {
        SCOPED_TRACE(row.typed);
        seed("returning");
        const LauncherRun r = run(newPlayer(row.typed) + "after 6000 click " + kDone + "\n", "3001:1002");
        EXPECT_EQ(r.exitCode, 0) << r.log;
        EXPECT_EQ(soundAfter(r.log, "sound 4138"), row.afterHello) << r.log;
        EXPECT_EQ(occurrences(r.log, " sound 4140\n"), 1u) << r.log;
        EXPECT_NE(r.log.find("program-start QVPW32.exe"), std::string::npos) << r.log;
    }
}

TEST_F(BirthdayTest, TheGreetingWaitsForSilenceAndAClickDuringItChoosesADayWithoutCuttingIt)
{
    // The sign-in screen stops its sound as it goes, so the greeting starts
    // on the screen's first frames. A click on a day while it plays is a
    // choice: "Hello" (a 600 ms tone here) plays to its end.
    seed("returning");
    const LauncherRun r = run(newPlayer("zed") + "after 400 click " + dayPoint(2) + "\nafter 3000 click " + kDone + "\n",
                              "3001:1002");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const long start = timeOf(r.log, "background 4100 4100");
    const long hello = timeOf(r.log, "sound 4138");
    const long question = timeOf(r.log, "sound 4140");
    ASSERT_GE(start, 0) << r.log;
    EXPECT_LE(hello - start, 250) << r.log;
    EXPECT_GE(question - hello, 600) << r.log;
    EXPECT_EQ(demorun::rawValue(usersFile(), "user3").substr(0, 13), std::string("Zed\0" "01/03/00\0", 13));
}

TEST_F(BirthdayTest, TheCalendarShowsTheDaysOfTheShownMonthAndTheMarkerOnlyInTheChosenOne)
{
    seed("returning");
    const std::string next = std::string("after 400 click ") + kNextMonth + "\n";
    const std::string previous = std::string("after 400 click ") + kPreviousMonth + "\n";
    // January to March, day 31; April; back to March; back to February and
    // day 29; then the place of day 30 in February, which is no day.
    const LauncherRun r = run(newPlayer("zed") + "after 1500 capture january\n" + next + next +
                              "after 400 click " + dayPoint(30) + "\nafter 600 capture march31\n" + next +
                              "after 600 capture april\n" + previous + "after 600 capture march\n" + previous +
                              "after 400 click " + dayPoint(28) + "\nafter 400 click " + dayPoint(29) +
                              "\nafter 600 capture february\n" + "after 400 click " + kDone + "\n",
                              "3001:1002");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const auto january = capture("january");
    const auto march31 = capture("march31");
    const auto april = capture("april");
    const auto march = capture("march");
    const auto february = capture("february");
    ASSERT_TRUE(january && march31 && april && march && february) << r.log;
    auto shows = [](const host::PngImage& shot, const Box& b) { return !empty(shot, b.xL, b.yT, b.xR, b.yB); };
    // The marker's place differs from January's, where no day is chosen.
    auto marked = [&](const host::PngImage& shot, const Box& b) {
        for (int y = b.yT; y < b.yB; ++y)
            for (int x = b.xL; x < b.xR; ++x)
                if (!(pixel(shot, x, y) == pixel(*january, x, y)))
                    return true;
        return false;
    };
    // January: both cells.
    EXPECT_TRUE(shows(*january, kCell30));
    EXPECT_TRUE(shows(*january, kCell31));
    // 31 March: the marker on day 31.
    EXPECT_TRUE(shows(*march31, kCell31));
    EXPECT_TRUE(marked(*march31, kMarkerOn31));
    // April: day 30 but no day 31, and no marker.
    EXPECT_TRUE(shows(*april, kCell30));
    EXPECT_FALSE(shows(*april, kCell31));
    EXPECT_FALSE(marked(*april, kMarkerOn31));
    // Back in March the screen is as it was.
    EXPECT_EQ(march->bytes, march31->bytes);
    // February: 29 days, the marker on the 29th; the 30th's place chose
    // nothing.
    EXPECT_FALSE(shows(*february, kCell30));
    EXPECT_FALSE(shows(*february, kCell31));
    EXPECT_TRUE(marked(*february, kMarkerOn29));
    EXPECT_FALSE(marked(*february, kMarkerOn31));
    EXPECT_EQ(demorun::rawValue(usersFile(), "user3").substr(0, 13), std::string("Zed\0" "02/29/00\0", 13));
}

TEST_F(BirthdayTest, EscGoesBackToTheSignInScreenWithThePlayerSaved)
{
    seed("returning");
    const LauncherRun r = run(newPlayer("zed") + "after 1500 click " + dayPoint(3) +
                              "\nafter 500 key Esc\nafter 1500 capture back\nafter 500 key Esc\nafter 1500 key y\n");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t birthday = r.log.find(" background 4100 4100\n");
    ASSERT_NE(birthday, std::string::npos) << r.log;
    EXPECT_NE(r.log.find(" background 30200 30200\n", birthday), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("program-start"), std::string::npos) << r.log;
    const formats::VariablesFile file = usersFile();
    EXPECT_EQ(demorun::rawValue(file, "user3").substr(0, 13), std::string("Zed\0" "00/00/00\0", 13));
    EXPECT_EQ(file.valueOf("totalUsers"), "3");
}

TEST_F(BirthdayTest, AWindowCloseOpensTheQuitOverlayOverTheScreen)
{
    seed("returning");
    const LauncherRun r = run(newPlayer("zed") + "after 1500 close\nafter 1500 capture quit\nafter 500 key y\n");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t birthday = r.log.find(" background 4100 4100\n");
    ASSERT_NE(birthday, std::string::npos) << r.log;
    EXPECT_NE(r.log.find(" sound 21024\n", birthday), std::string::npos) << r.log;
    EXPECT_NE(r.log.find(" sound 21099\n", birthday), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("resource-missing", birthday), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("program-start"), std::string::npos) << r.log;
    EXPECT_EQ(usersFile().valueOf("totalUsers"), "3");
}

} // namespace
