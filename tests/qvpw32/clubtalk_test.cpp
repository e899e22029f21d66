// The counting game's tables and its host's talk: creature places, words
// and sounds, dance sets, sign rules, and the talk stepper run on a
// recording screen.
#include "countingclub.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace club;

namespace {

TEST(ClubPlaces, GroupsAndOneByOnePlaces)
{
    // Every group of n uses its own n distinct places, packed one after the
    // other, and nothing outside a group answers a place.
    int expected = 0;
    // A group of n starts after all smaller groups, at n * (n - 1) / 2, so a group of 3 uses
    // places 3, 4 and 5. The running number is not reset between groups; after the group of 10 it
    // stands at 55, where the one-by-one places begin.
    for (int n = 1; n <= kMaxCreatures; ++n) {
        // Holding coordinates rather than indexes catches two places in a group that lie on the
        // same point: the set would then be smaller than n.
        std::set<std::pair<int, int>> points;
        for (int k = 0; k < n; ++k) {
            EXPECT_EQ(groupPlace(n, k), expected++) << n << "/" << k;
            const Point p = creaturePos[groupPlace(n, k)];
            points.insert({p.x, p.y});
        }
        EXPECT_EQ(int(points.size()), n) << "group of " << n;
        EXPECT_EQ(groupPlace(n, n), -1);
    }
    EXPECT_EQ(expected, kOneByOne);
    struct Case {
        int out;
        int place;
    };
    // Places 55 to 64 serve creatures that come out singly. The tenth, with 9 already out, gets
    // 64; both an eleventh and a negative number are refused with -1.
    for (const Case c : {Case{0, 55}, Case{3, 58}, Case{9, 64}, Case{10, -1}, Case{-1, -1}})
        EXPECT_EQ(nextPlace(c.out), c.place) << c.out;
    EXPECT_EQ(groupPlace(0, 0), -1);
    EXPECT_EQ(groupPlace(11, 0), -1);
}

TEST(ClubPlaces, AnimalsAreDrawnOffTheirPlace)
{
    struct Case {
        int place;
        int16_t animal;
        Point at;
    };
    // The same place gives different points for different animals, so both go into the lookup. A
    // place outside the table still answers a point: 99 draws a snake exactly where place 0 does.
    const Case cases[] = {
        {0, kSnake, {302, 264}},   {58, kTurtle, {162, 254}}, {4, kFrog, {313, 301}},
        {64, kBear, {372, 309}},   {99, kSnake, {302, 264}},  {-1, kBear, {292, 237}},
    };
    for (const Case& c : cases) {
        const Point p = creatureDrawPos(c.place, c.animal);
        EXPECT_EQ(p.x, c.at.x) << c.place << "/" << c.animal;
        EXPECT_EQ(p.y, c.at.y) << c.place << "/" << c.animal;
    }
}

TEST(ClubCreatures, PicturesWordsAndSounds)
{
    // The movement is added to the animal's base picture: the bear starts at 11100, so movement 5
    // is 11105. Kinds outside the table answer 0.
    EXPECT_EQ(critterPicture(kindOf(kBear, 5)), 11105);
    EXPECT_EQ(critterPicture(kindOf(kSnake, 0)), 11300);
    EXPECT_EQ(critterPicture(kindOf(kTurtle, 3)), 11403);
    EXPECT_EQ(critterPicture(40), 0);
    EXPECT_EQ(critterPicture(-1), 0);

    // Word ids do not follow counting order: 4 is 23180 while 0 is 23188. They have to be looked
    // up, not worked out from the number, and a number without a word answers 0.
    EXPECT_EQ(numberWord(4), 23180);
    EXPECT_EQ(numberWord(0), 23188);
    EXPECT_EQ(numberWord(11), 0);
    EXPECT_EQ(numberWord(-1), 0);
    // Movement words lie in pairs, the flag choosing the second of the two. Animals do the same
    // below: one frog is 23104, several are 23105.
    EXPECT_EQ(movementWord(2, false), 23135);
    EXPECT_EQ(movementWord(4, true), 23140);
    EXPECT_EQ(movementWord(5, false), 0);
    EXPECT_EQ(animalWord(kFrog, false), 23104);
    EXPECT_EQ(animalWord(kFrog, true), 23105);
    EXPECT_EQ(animalWord(kBear, true), 23102);
    EXPECT_EQ(animalWord(4, true), 0);

    // The 44 number sounds are distinct and fill 16500 to 16543.
    std::set<int16_t> sounds;
    // Four animals with eleven numbers each make 44 ids. Since all are distinct and the lowest and
    // highest are 43 apart, the range can have no gap. The order inside it is free: the bear's 8
    // comes first, at 16500.
    for (int16_t a = 0; a < kAnimals; ++a)
        for (int n = 0; n <= 10; ++n)
            sounds.insert(creatureSound(n, a));
    EXPECT_EQ(sounds.size(), 44u);
    EXPECT_EQ(*sounds.begin(), 16500);
    EXPECT_EQ(*sounds.rbegin(), 16543);
    EXPECT_EQ(creatureSound(8, kBear), 16500);
    EXPECT_EQ(creatureSound(0, kSnake), 16532);
    EXPECT_EQ(creatureSound(11, kBear), 0);
    EXPECT_EQ(creatureSound(1, 4), 0);

    // The 30 tracks loaded for the game, then the end.
    EXPECT_EQ(numberList[kNumberList], 0);
    // A zero before the end would cut the list short for a reader that stops at the first zero.
    for (int i = 0; i < kNumberList; ++i)
        EXPECT_NE(numberList[i], 0) << i;
}

TEST(ClubCreatures, MotionSounds)
{
    struct Case {
        int16_t kind;
        int16_t position;
        int16_t sound;
    };
    // A sound belongs to one position of one movement: the frog's movement 5 sounds at 10 and is
    // silent at 11. Movements without sounds and kinds out of range also answer 0.
    const Case cases[] = {
        {kindOf(kFrog, 5), 10, 4804},  {kindOf(kBear, 5), 33, 3359},  {kindOf(kTurtle, 5), 6, 4808},
        {kindOf(kSnake, 1), 21, 4815}, {kindOf(kFrog, 4), 3, 4822},   {kindOf(kFrog, 5), 11, 0},
        {kindOf(kBear, 6), 4, 0},      {kindOf(kSnake, 9), 2, 0},     {40, 2, 0},
        {-1, 2, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(motionSound(c.kind, c.position), c.sound) << c.kind << "@" << c.position;
}

TEST(ClubDances, SetChoiceAndDancers)
{
    struct Case {
        int keyCount;
        int keyPos;
        int16_t animal;
        int set;
    };
    // With no keys, a position short of 8 picks the animal's own set; position 8, or no animal,
    // gives set 4. At position 8 the set is 4 * (keys + 1), so 1 key gives 8 and 3 keys give 16,
    // the last set there is.
    const Case cases[] = {
        {0, 4, kFrog, 2}, {0, 0, kBear, 3}, {0, 8, kFrog, 4}, {0, 4, -1, 4},
        {1, 3, kSnake, 6}, {1, 8, kSnake, 8}, {3, 8, kSnake, 16},
        // A key count of 4 would name set 20: kept to the last set.
        {4, 8, kSnake, 16},
    };
    for (const Case& c : cases)
        EXPECT_EQ(danceSet(c.keyCount, c.keyPos, c.animal), c.set) << c.keyCount << "/" << c.keyPos;
    // Dancers per set, in set order; an index past the last set answers 0. Set 12 has eight, which
    // makes entry 7 below its last dancer.
    const int counts[kDanceSets] = {5, 5, 6, 1, 5, 5, 5, 3, 5, 6, 5, 6, 8, 5, 5, 4, 8};
    for (int s = 0; s < kDanceSets; ++s)
        EXPECT_EQ(dancerCount(s), counts[s]) << s;
    EXPECT_EQ(dancerCount(kDanceSets), 0);
    EXPECT_EQ(dancePosInfo[12][0].id, 11704);
    EXPECT_EQ(dancePosInfo[12][7].x, 410);
}

TEST(ClubSigns, StepsTextsAndNumbers)
{
    EXPECT_EQ(doorSignStep(0, kindOf(kBear, 2)), 1);
    EXPECT_EQ(doorSignStep(1, kindOf(kBear, 2)), 0);
    EXPECT_EQ(doorSignStep(2, kindOf(kFrog, 1)), 1);
    // Only level 3 lets the creature choose the step. The values fit a start per animal plus the
    // movement: bear 2 + 5 = 7, snake 14 + 0, turtle 20 + 4 = 24. Without a creature the step is
    // 1.
    EXPECT_EQ(doorSignStep(3, kindOf(kBear, 5)), 7);
    EXPECT_EQ(doorSignStep(3, kindOf(kSnake, 0)), 14);
    EXPECT_EQ(doorSignStep(3, kindOf(kTurtle, 4)), 24);
    EXPECT_EQ(doorSignStep(3, -1), 1);

    struct Case {
        int16_t target;
        std::string text;
    };
    // Targets of 0 or less give a single space, those above 10 an empty string; the two must stay
    // distinct. Four characters hold the longest text, "10", with its end mark.
    for (const Case& c : {Case{1, "1"}, Case{10, "10"}, Case{0, " "}, Case{-2, " "}, Case{11, ""}, Case{99, ""}}) {
        char buf[4];
        EXPECT_EQ(std::string(targetText(c.target, buf)), c.text) << c.target;
    }
    EXPECT_TRUE(doorNumberShown(0, 0, true));
    EXPECT_TRUE(doorNumberShown(2, 5, true));
    EXPECT_FALSE(doorNumberShown(2, 5, false));
    // Levels 1 and 3 never show the number in these checks, even with the flag set. Level 2
    // depends on the flag, and a number of -1 is hidden at level 0.
    EXPECT_FALSE(doorNumberShown(1, 5, true));
    EXPECT_FALSE(doorNumberShown(3, 5, true));
    EXPECT_FALSE(doorNumberShown(0, -1, true));
}

TEST(ClubPoses, HostObjectsAndPlaces)
{
    EXPECT_EQ(poseOf(1).host, kObjHostTalk);
    EXPECT_EQ(poseOf(1).xtra, kObjHostXtra);
    EXPECT_EQ(poseOf(2).host, kObjHostIdle);
    EXPECT_EQ(poseOf(3).xtra, kObjHostXtra3);
    // An extra object brings the talking host with it, while an object such as 16 is its own host
    // and gets the ordinary extra. Its place differs too, by one pixel across.
    EXPECT_EQ(hostPose(kObjHostXtra3).host, kObjHostTalk);
    EXPECT_EQ(hostPose(kObjHostXtra3).xtra, kObjHostXtra3);
    EXPECT_EQ(hostPose(16).host, 16);
    EXPECT_EQ(hostPose(16).xtra, kObjHostXtra);
    EXPECT_EQ(hostPos(kObjHostTalk).x, 316);
    EXPECT_EQ(hostPos(kObjHostIdle).x, 316);
    EXPECT_EQ(hostPos(16).x, 315);
    EXPECT_EQ(aoRes[kObjKeyStrip], 501);
    EXPECT_EQ(aoRes[kObjHostIdle], 11022);
}

// A screen that records what the stepper asks, as words.
std::vector<std::string> heard;
bool busyNow = false;
// The functions are matched to the screen's members by position alone. Several share a signature,
// so swapping say and pose, or doors and target, would compile and merely record the wrong words.
TalkScreen recorder()
{
    return {[] { return busyNow; },
            [](int16_t id) { heard.push_back("say " + std::to_string(id)); },
            [](int16_t item) { heard.push_back("pose " + std::to_string(item)); },
            [] { heard.push_back("doors"); },
            [] { heard.push_back("target"); },
            [] { heard.push_back("bush"); },
            [] { heard.push_back("advance"); }};
}

// Runs a script to its end (or a bound of calls), answering the calls each
// event came in as "#n ".
std::vector<std::string> run(const int16_t* script, const TalkFacts& facts, int calls = 40)
{
    heard.clear();
    // Another test leaves its own value here, and a busy screen would keep the script from
    // stepping at all.
    busyNow = false;
    FizTalk talk;
    startTalk(talk, script);
    std::vector<std::string> out;
    // The loop goes on after the script has ended, so anything done once it is over would show up
    // as an extra event. Calls that record nothing appear as gaps in the numbering.
    for (int i = 0; i < calls; ++i) {
        const size_t before = heard.size();
        doFizTalk(talk, facts, recorder());
        for (size_t j = before; j < heard.size(); ++j)
            out.push_back("#" + std::to_string(i) + " " + heard[j]);
    }
    return out;
}

TEST(ClubTalk, ScriptsStepOneItemACall)
{
    struct Case {
        const char* name;
        const int16_t* script;
        TalkFacts facts;
        std::vector<std::string> events;
    };
    // The idle pose and the advance come in the same call, when the end is reached. In intro 4
    // call 8 takes up the pause, calls 9 to 12 count it down and call 13 ends the script, which is
    // why nothing is heard between #7 and #13.
    const Case cases[] = {
        // Signs redrawn, poses, and a pause of four calls before the end.
        {"intro 4", introList[4], {3, kFrog, 2, 0},
         {"#0 pose 1", "#1 target", "#2 say 23195", "#3 say 23196", "#4 doors", "#5 say 23197", "#6 pose 3",
          "#7 say 23198", "#13 pose 2", "#13 advance"}},
        // The target's word, the animal plural above 1, the wrong number.
        {"wrong 0", wrongList[0], {3, kTurtle, 1, 5},
         {"#0 pose 1", "#1 say 23241", "#2 pose 3", "#3 say 23186", "#4 say 23242", "#5 say 23179", "#6 pose 2",
          "#6 advance"}},
        // A target of 1: the animal singular; movements singular and plural.
        {"hint 2", hintList[2], {1, kFrog, 2, 0},
         {"#0 pose 3", "#1 say 23182", "#2 say 23104", "#3 say 23136", "#4 say 23144", "#5 say 23145",
          "#6 say 23146", "#7 pose 2", "#7 advance"}},
        {"hint 3", hintList[3], {2, kBear, 3, 0},
         {"#0 pose 1", "#1 say 23147", "#2 pose 3", "#3 say 23187", "#4 say 23148", "#5 say 23187",
          "#6 say 23102", "#7 say 23149", "#8 say 23137", "#9 say 23150", "#10 pose 2", "#10 advance"}},
        // The bush ends the script itself: no further step.
        {"intro 5", introList[5], {4, kSnake, 0, 0},
         {"#0 pose 1", "#1 say 23199", "#2 say 23200", "#3 say 23201", "#4 target", "#5 pose 3", "#6 say 23202",
          "#7 bush", "#7 pose 2", "#7 advance"}},
        // Numbers the tables lack say nothing: the steps still go on.
        {"wrong 0, no number", wrongList[0], {99, kTurtle, 1, 12},
         {"#0 pose 1", "#1 say 23241", "#2 pose 3", "#4 say 23242", "#6 pose 2", "#6 advance"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(c.script, c.facts), c.events) << c.name;
}

TEST(ClubTalk, WaitsWhileBusyAndIdlesWithoutAScript)
{
    heard.clear();
    FizTalk talk;
    const TalkFacts facts{2, kSnake, 0, 0};
    // A talk that was never started must neither speak nor advance.
    doFizTalk(talk, facts, recorder());
    EXPECT_TRUE(heard.empty());

    startTalk(talk, hintList[28]);
    busyNow = true;
    // Busy calls must leave the script where it is. The full script is heard afterwards from its
    // first pose, so none of these five calls has used up an item.
    for (int i = 0; i < 5; ++i)
        doFizTalk(talk, facts, recorder());
    EXPECT_TRUE(heard.empty());
    busyNow = false;
    for (int i = 0; i < 5; ++i)
        doFizTalk(talk, facts, recorder());
    EXPECT_EQ(heard, (std::vector<std::string>{"pose 1", "say 23108", "pose 2", "advance"}));

    // A pause does not count down while a sound plays.
    heard.clear();
    // Free calls needed: one for the pose, one to take up the pause, two to count it down and one
    // for the end. The two busy calls in between change nothing, so the end comes on the seventh
    // call instead of the fifth.
    const int16_t pause[] = {1, -2, 0};
    startTalk(talk, pause);
    doFizTalk(talk, facts, recorder());
    doFizTalk(talk, facts, recorder());
    busyNow = true;
    doFizTalk(talk, facts, recorder());
    doFizTalk(talk, facts, recorder());
    busyNow = false;
    doFizTalk(talk, facts, recorder());
    doFizTalk(talk, facts, recorder());
    EXPECT_EQ(heard, (std::vector<std::string>{"pose 1"}));
    doFizTalk(talk, facts, recorder());
    EXPECT_EQ(heard, (std::vector<std::string>{"pose 1", "pose 2", "advance"}));
}

TEST(ClubTalk, EveryScriptStartsWithAPoseAndSaysOnlyItsOwnIds)
{
    // Single scripts are listed by hand and the tables added whole by their counts, so a script
    // added to introList, hintList or wrongList is checked without touching this test.
    std::vector<const int16_t*> scripts = {welcomeList, numberSign, smartHelpSnd};
    scripts.insert(scripts.end(), introList, introList + kIntros);
    scripts.insert(scripts.end(), hintList, hintList + kHints);
    scripts.insert(scripts.end(), wrongList, wrongList + kWrongs);
    scripts.insert(scripts.end(), rewardList, rewardList + 4);
    for (const int16_t* s : scripts) {
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(s[0] >= 1 && s[0] <= 3) << s[0];
        int i = 1;
        // The bound of 16 keeps a script without an end mark from being read on and on; the check
        // after the loop then reports it.
        for (; s[i] != 0 && i < 16; ++i) {
            const int16_t item = s[i];
            // Accepted are pauses (below 0), poses up to 3, the codes 98 to 105 and 110, and ids
            // from 23100 to 23315. A mistyped id such as 2310 falls between these and fails.
            const bool known = item < 0 || item <= 3 || (item >= 98 && item <= 105) || item == 110 ||
                               (item >= 23100 && item <= 23315);
            EXPECT_TRUE(known) << item;
        }
        EXPECT_EQ(s[i], 0);
    }
    // Two fixed items pin the contents of the last reward script, whose final id is also the upper
    // limit of the range accepted above.
    EXPECT_EQ(rewardList[3][1], 23312);
    EXPECT_EQ(rewardList[3][4], 23315);
}

} // namespace
