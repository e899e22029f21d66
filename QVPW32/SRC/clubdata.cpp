// The counting game's fixed tables: objects and places, creatures and
// their sounds, the dances, and the rules that read them.
#include "countingclub.h"

#include <cstdio>

namespace club {

const int16_t aoRes[kFixedObjects] = {212,   501,   11001, 11005, 11006, 11007, 11520, 11002,
                                      11051, 11052, 11053, 11054, 11020, 11021, 11023, 11022};

// Rows lie in blocks by level, cut out by count and maxpp. Within a block, three neighbouring rows
// share the same first number, which is why groupsOpen divides by 3. Adding or removing rows means
// changing both of those tables.
const int16_t countingClub[kRows][5] = {
    {1, 1, 1, 6, 6}, {1, 1, 10, 7, 4}, {1, 1, 3, 5, 7},
    {2, 2, 2, 4, 4}, {2, 2, 4, 6, 8}, {2, 2, 5, 3, 9},
    {3, 3, 3, 8, 8}, {3, 3, 2, 4, 5}, {3, 3, 6, 8, 9},
    {4, 4, 4, 10, 10}, {4, 4, 6, 9, 2}, {4, 4, 2, 6, 8},
    {5, 5, 5, 0, 0}, {5, 5, 8, 3, 10}, {5, 5, 3, 4, 6},
    {6, 6, 6, 2, 2}, {6, 6, 8, 9, 4}, {6, 6, 4, 8, 10},
    {7, 7, 7, 6, 6}, {7, 7, 1, 2, 4}, {7, 7, 5, 6, 9},
    {8, 8, 8, 7, 7}, {8, 8, 6, 3, 9}, {8, 8, 5, 3, 2},
    {9, 9, 9, 8, 8}, {9, 9, 10, 8, 7}, {9, 9, 3, 6, 8},
    {10, 10, 10, 9, 9}, {10, 10, 7, 8, 9}, {10, 10, 4, 6, 8},
    {1, 1, 2, 3, 4}, {1, 1, 1, 1, 1}, {1, 1, 3, 1, 0},
    {2, 2, 1, 1, 3}, {2, 2, 4, 3, 1}, {2, 2, 2, 3, 0},
    {3, 3, 1, 2, 4}, {3, 3, 3, 2, 2}, {3, 3, 1, 5, 0},
    {4, 4, 2, 2, 0}, {4, 4, 1, 3, 2}, {4, 4, 1, 1, 2},
    {5, 5, 1, 1, 3}, {5, 5, 2, 2, 1}, {5, 5, 3, 2, 0},
    {6, 6, 2, 2, 0}, {6, 6, 1, 1, 2}, {6, 6, 3, 1, 0},
    {7, 7, 1, 1, 1}, {7, 3, 3, 3, 1}, {7, 7, 0, 0, 0},
    {8, 4, 4, 1, 1}, {8, 6, 2, 2, 0}, {8, 5, 2, 2, 1},
    {9, 3, 3, 3, 1}, {9, 7, 2, 1, 0}, {9, 5, 4, 1, 0},
    {10, 5, 5, 0, 0}, {10, 2, 3, 5, 0}, {10, 4, 4, 2, 0},
    {3, 4, 2, 1, 2}, {3, 1, 1, 2, 2}, {3, 1, 2, 1, 6},
    {4, 1, 5, 2, 2}, {4, 1, 1, 3, 2}, {4, 1, 3, 2, 2},
    {5, 4, 1, 2, 3}, {5, 1, 2, 3, 4}, {5, 1, 2, 2, 3},
    {6, 1, 1, 4, 2}, {6, 1, 2, 3, 4}, {6, 2, 2, 4, 2},
    {7, 2, 3, 2, 0}, {7, 1, 2, 5, 1}, {7, 0, 3, 3, 4},
    {8, 2, 2, 2, 2}, {8, 2, 3, 2, 3}, {8, 0, 1, 7, 1},
    {9, 0, 1, 4, 5}, {9, 1, 3, 2, 3}, {9, 3, 3, 3, 0},
    {10, 3, 1, 4, 2}, {10, 2, 8, 0, 0}, {10, 1, 1, 1, 7},
    {1, 1, 2, 3, 4}, {1, 1, 1, 1, 1}, {1, 1, 3, 1, 2},
    {2, 2, 1, 1, 3}, {2, 2, 4, 3, 1}, {2, 2, 2, 3, 1},
    {3, 3, 1, 2, 4}, {3, 3, 3, 2, 2}, {3, 3, 1, 5, 1},
    {4, 4, 2, 2, 1}, {4, 4, 1, 3, 2}, {4, 4, 1, 1, 2},
    {5, 5, 1, 1, 3}, {5, 5, 2, 2, 1}, {5, 5, 3, 1, 1},
    {6, 5, 2, 2, 1}, {6, 6, 1, 1, 2}, {6, 4, 3, 1, 2},
    {7, 7, 1, 1, 1}, {7, 3, 3, 3, 1}, {7, 7, 1, 1, 1},
    {8, 4, 4, 1, 1}, {8, 5, 2, 2, 1}, {8, 5, 2, 2, 1},
    {9, 3, 3, 3, 1}, {9, 6, 2, 1, 1}, {9, 4, 4, 1, 1},
    {10, 4, 4, 1, 1}, {10, 2, 2, 5, 1}, {10, 3, 4, 2, 1},
};
// Each start is the previous start plus the previous length in maxpp, as in 60 + 24 = 84. The two
// tables must be changed together.
const int16_t count[kLevels] = {0, 30, 60, 84};
const int16_t maxpp[kLevels] = {30, 30, 24, 30};

namespace {
int16_t levelOf(int16_t level)
{
    // Levels outside the range use the nearest valid one, so the tables indexed through this
    // function are not read out of bounds.
    return level < 0 ? 0 : level >= kLevels ? int16_t(kLevels - 1) : level;
}
} // namespace

int16_t groupsOpen(int16_t level, int16_t keyPos)
{
    // Counts groups of three rows. Key positions below 3 open five groups; later ones open the
    // level's whole block, which is 8 groups at level 2 and 10 at the others.
    return int16_t((keyPos < 3 ? 15 : maxpp[levelOf(level)]) / 3);
}

const int16_t* problemRow(int16_t level, int16_t pattern)
{
    const int16_t lv = levelOf(level);
    // A pattern past the end stays on the level's last row and does not run into the next level's
    // block. Level 2 with pattern 30 becomes 23 and returns row 60 + 23 = 83.
    const int16_t p = pattern < 0 ? 0 : pattern >= maxpp[lv] ? int16_t(maxpp[lv] - 1) : pattern;
    return countingClub[count[lv] + p];
}

const Point doorPos[kDoors] = {{91, 177}, {534, 197}, {139, 140}, {481, 149}};
const Point eyesPos[kDoors] = {{93, 234}, {544, 222}, {141, 156}, {483, 173}};
const int16_t eyesStart[kDoors] = {10, 12, 14, 16};
const Point doorSignPos[kDoors] = {{125, 211}, {482, 212}, {167, 145}, {444, 145}};
// Doors 0 and 1 share one sign object and doors 2 and 3 the other, so a sign's position has to
// come from the door and not from the object.
const int16_t doorSignObject[kDoors] = {kObjSign01, kObjSign01, kObjSign23, kObjSign23};

Point hostPos(int16_t object)
{
    // The talking and idle pictures sit one pixel further right than the host's others.
    return object == kObjHostTalk || object == kObjHostIdle ? Point{316, 98} : Point{315, 98};
}

// Indexed by animal in the order snake, turtle, frog, bear, as in soundLists. The other tables
// sized by kAnimals use the same index.
const int16_t animalBase[kAnimals] = {11300, 11400, 11200, 11100};
const int16_t animaldx[kAnimals] = {0, 10, 9, -10};
const int16_t animaldy[kAnimals] = {0, -8, 37, -27};

int16_t critterPicture(int16_t kind)
{
    const int16_t a = kindAnimal(kind);
    // A negative kind marks an empty slot, as chooseCreatures writes it, and yields picture 0.
    // Otherwise the movement is added to the animal's base: animal 2 with movement 3 is 11203.
    if (kind < 0 || a >= kAnimals)
        return 0;
    return int16_t(animalBase[a] + kindMovement(kind));
}

// Layouts for groups of 1 to 10 creatures follow one another, 55 places in all, and then come ten
// places for creatures that arrive one by one. groupPlace and nextPlace compute indices into this
// order, so a place cannot be inserted without moving the rest.
const Point creaturePos[kPlaces] = {
    {302, 264},
    {254, 264}, {342, 264},
    {220, 264}, {304, 264}, {388, 264},
    {256, 238}, {336, 238}, {256, 326}, {336, 326},
    {248, 238}, {344, 238}, {208, 326}, {294, 326}, {380, 326},
    {212, 238}, {302, 238}, {392, 238}, {212, 326}, {302, 326}, {392, 326},
    {244, 188}, {344, 188}, {194, 262}, {294, 262}, {394, 262}, {244, 336}, {344, 336},
    {202, 188}, {292, 188}, {382, 188}, {202, 262}, {292, 262}, {382, 262}, {246, 336}, {342, 336},
    {202, 188}, {292, 188}, {382, 188}, {202, 262}, {292, 262}, {382, 262}, {202, 336}, {292, 336}, {382, 336},
    {202, 188}, {292, 188}, {382, 188}, {152, 262}, {242, 262}, {332, 262}, {422, 262}, {202, 336}, {292, 336}, {382, 336},
    {202, 188}, {292, 188}, {382, 188}, {152, 262}, {242, 262}, {332, 262}, {422, 262}, {202, 336}, {292, 336}, {382, 336},
};

int groupPlace(int n, int k)
{
    if (n < 1 || n > kMaxCreatures || k < 0 || k >= n)
        return -1;
    // The groups smaller than n take 1 + 2 + ... + (n - 1) places, which is n * (n - 1) / 2.
    // Creature 2 of a group of 4 is at 6 + 2 = 8, the point 256, 326.
    return n * (n - 1) / 2 + k;
}

int nextPlace(int out)
{
    // Here out is the number of creatures already outside, so it is also the index of the next
    // free place. A full row gives -1.
    return out >= 0 && out < kMaxCreatures ? kOneByOne + out : -1;
}

Point creatureDrawPos(int place, int16_t animal)
{
    // An invalid place, such as the -1 from groupPlace or nextPlace, falls back to place 0.
    const Point p = creaturePos[place >= 0 && place < kPlaces ? place : 0];
    if (animal < 0 || animal >= kAnimals)
        return p;
    // The shift makes up for the different pictures of the animals. Animal 3 at place 0 is drawn
    // at 302 - 10 = 292 and 264 - 27 = 237.
    return {int16_t(p.x + animaldx[animal]), int16_t(p.y + animaldy[animal])};
}

// Repeated entries act as weights for the draw in chooseCreatures: at level 0, movements 0 and 2
// are each twice as likely as 3. Movement 5 is absent, and it has no entry in the movement words
// either.
const int16_t movBase[4][5] = {{0, 2, 3, 0, 2}, {0, 2, 3, 4, 0}, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}};

// One flat list whose sections are found through the offsets below. Movements 0 and 1 share their
// words, and animal 3 has the same word for singular and plural.
const int16_t numberList[kNumberList + 1] = {
    23188, 23182, 23187, 23186, 23180, 23179, 23184, 23183, 23178, 23181, 23185, // 0 to 10
    23100, 23100, 23135, 23137, 23139,                                           // movements
    23101, 23101, 23136, 23138, 23140,                                           // movements, plural
    23121, 23123, 23104, 23102,                                                  // animals
    23122, 23124, 23105, 23102,                                                  // animals, plural
    23149, 0};
// Each offset is the end of the section before it: 11 numbers, then 5 and 5 movement words, then 4
// and 4 animal words. Inserting a word shifts all later offsets.
constexpr int kMovementWords = 11;
constexpr int kMovementPlurals = 16;
constexpr int kAnimalWords = 21;
constexpr int kAnimalPlurals = 25;

int16_t numberWord(int n)
{
    return n >= 0 && n <= 10 ? numberList[n] : 0;
}
int16_t movementWord(int m, bool plural)
{
    // Movement 5 has no word and gives 0. Movement 2 in the plural reads entry 16 + 2 = 18, which
    // is 23136.
    return m >= 0 && m < 5 ? numberList[(plural ? kMovementPlurals : kMovementWords) + m] : 0;
}
int16_t animalWord(int a, bool plural)
{
    return a >= 0 && a < kAnimals ? numberList[(plural ? kAnimalPlurals : kAnimalWords) + a] : 0;
}

const int16_t sndID[kAnimals] = {16522, 16533, 16511, 16500};
// Each animal has eleven consecutive recordings, ordered by the English number names from eight at
// 0 to zero at 10. This table turns a count into its place in that order.
const int16_t numberOffset[11] = {10, 4, 9, 8, 2, 1, 6, 5, 0, 3, 7};
const int16_t sndCritter[kAnimals] = {16546, 16549, 16547, 16548};

int16_t creatureSound(int n, int16_t animal)
{
    if (n < 0 || n > 10 || animal < 0 || animal >= kAnimals)
        return 0;
    // For example, a count of 3 with animal 0 is 16522 + 8 = 16530.
    return int16_t(sndID[animal] + numberOffset[n]);
}

namespace {
// An empty list in place of a null pointer, so motionSound can walk any result of critterSndList
// without a check.
const int16_t noSound[] = {0};
// In this and the following lists, entries are pairs of an animation position and the sound for
// it, closed by a 0 in the position slot. Position 0 therefore cannot have a sound.
const int16_t frogHop[] = {2, 4802, 3, 4803, 10, 4804, 13, 4805, 16, 4806, 0};
const int16_t frogStretch[] = {2, 4802, 3, 4822, 7, 4820, 14, 4819, 18, 4819, 24, 4821, 0};
const int16_t frogTwist[] = {2, 4802, 3, 4822, 0};
const int16_t frogJump[] = {2, 4802, 4, 4803, 13, 4805, 16, 4806, 0};
const int16_t frogJump1Leg[] = {2, 4802, 3, 4807, 7, 4808, 9, 4809, 0};
const int16_t snakeHop[] = {2, 4810, 10, 4811, 12, 4812, 16, 4813, 19, 4814, 21, 4815, 0};
const int16_t snakeTwist[] = {2, 4810, 12, 4815, 0};
const int16_t snakeLoop[] = {2, 3363, 4, 3369, 9, 3357, 11, 3358, 0};
const int16_t snakeWiggle[] = {4, 3365, 8, 3366, 11, 3364, 16, 3354, 0};
const int16_t snakeStretch[] = {3, 3360, 10, 3367, 0};
const int16_t turtleHop[] = {3, 4816, 5, 4817, 7, 4818, 8, 4818, 0};
const int16_t turtleJump[] = {2, 4802, 3, 4817, 6, 4808, 8, 4818, 0};
const int16_t turtleWiggle[] = {3, 3355, 9, 3365, 13, 3366, 17, 3365, 21, 3366, 26, 3350, 0};
const int16_t turtleTwirl[] = {2, 3368, 4, 3352, 12, 3353, 0};
const int16_t turtleStretch[] = {2, 3362, 7, 3369, 0};
const int16_t bearHop[] = {4, 4800, 11, 4801, 0};
const int16_t bearWheel[] = {8, 3351, 10, 3354, 18, 3366, 23, 3366, 28, 3366, 30, 3356, 33, 3359, 0};
const int16_t bearWiggle[] = {3, 3368, 8, 3367, 12, 3368, 16, 3367, 0};
const int16_t bearStrch[] = {3, 3361, 14, 3366, 16, 3350, 0};
const int16_t bearTwist[] = {2, 3363, 9, 3362, 0};

// Rows are animals and columns movements. Several movements share a list, so editing one list can
// change more than one creature's sound.
const int16_t* const soundLists[kAnimals][kMovements] = {
    {snakeHop, snakeHop, snakeStretch, snakeTwist, snakeWiggle, snakeLoop},
    {turtleHop, turtleJump, turtleStretch, turtleTwirl, turtleWiggle, turtleJump},
    {frogJump1Leg, frogJump, frogStretch, frogTwist, frogTwist, frogHop},
    {bearHop, bearHop, bearStrch, bearTwist, bearWiggle, bearWheel},
};
} // namespace

const int16_t* critterSndList(int16_t kind)
{
    const int16_t a = kindAnimal(kind);
    const int16_t m = kindMovement(kind);
    if (kind < 0 || a >= kAnimals || m >= kMovements)
        return noSound;
    return soundLists[a][m];
}

int16_t motionSound(int16_t kind, int16_t position)
{
    // Returns the first entry for the position, or 0 if the position is silent. Animal 2 with
    // movement 5 at position 10 gives 4804.
    for (const int16_t* p = critterSndList(kind); p[0] != 0; p += 2)
        if (p[0] == position)
            return p[1];
    return 0;
}

// Fills every slot of every door. At level 0 all creatures share animal and movement; at level 1 a
// door has one animal with mixed movements; at level 2 a door has one movement with mixed animals;
// at level 3 the given animal gets one movement per door. The returned movement is the one to pass
// as previousMovement next time.
Creatures chooseCreatures(int16_t level, int16_t animal, int16_t previousMovement,
                          const int16_t (&doors)[kDoors], int16_t (*random)(int16_t))
{
    const int16_t lv = levelOf(level);
    Creatures c;
    // Every level lists several movements, so the redraw ends.
    do
        c.movement = movBase[lv][random(5)];
    while (c.movement == previousMovement);
    bool bearUsed = false;
    for (int d = 0; d < kDoors; ++d) {
        const int n = doors[d] < 0 ? 0 : doors[d] > kMaxCreatures ? kMaxCreatures : doors[d];
        int16_t a = animal;
        int16_t m = c.movement;
        const auto bearRule = [&] {
            // A bear appears only at a door with exactly one creature, in about six of seven
            // tries, and at most once per call. It replaces the animal just drawn, so it must run
            // after random(3), which itself yields no bear.
            if (!bearUsed && n == 1 && random(7) != 0) {
                a = kBear;
                bearUsed = true;
            }
        };
        if (lv == 1) {
            a = random(3);
            bearRule();
        }
        if (lv >= 2)
            m = random(6);
        for (int k = 0; k < kMaxCreatures; ++k) {
            if (k >= n) {
                // Slots beyond the door's count are marked -1, which critterPicture and
                // critterSndList take as empty.
                c.kind[d][k] = -1;
                continue;
            }
            if (lv == 1)
                m = movBase[1][random(5)];
            if (lv == 2) {
                a = random(3);
                bearRule();
            }
            c.kind[d][k] = kindOf(a, m);
        }
    }
    return c;
}

// Writes the places for the creatures that come out next and returns how many there are. Only that
// many entries of places are set.
int placesOut(int16_t level, int out, int left, int (&places)[kMaxCreatures])
{
    if (left <= 0)
        return 0;
    // At level 0 the whole group comes out together in the layout for its size, so out plays no
    // part.
    if (level == 0) {
        const int n = left > kMaxCreatures ? kMaxCreatures : left;
        for (int k = 0; k < n; ++k)
            places[k] = groupPlace(n, k);
        return n;
    }
    const int room = kMaxCreatures - (out < 0 ? 0 : out);
    // Level 2 sends out all that remain, as far as there is room; the other levels send one at a
    // time. With a limit of ten, 7 already out and 5 left, level 2 sends 3.
    const int n = level == 2 ? (left < room ? left : room) : (room > 0 ? 1 : 0);
    for (int k = 0; k < n; ++k)
        places[k] = nextPlace(out + k);
    return n;
}

int16_t bushSound(int16_t hideFlag, int16_t position, bool firstRustle, bool soundPlaying,
                  int16_t (*random)(int16_t))
{
    // A negative flag rustles only at position 2. The first rustle is fixed and later ones vary
    // between two sounds. A flag of 0 gives no sound at any position.
    if (hideFlag < 0)
        return position != 2 ? 0 : firstRustle ? 16567 : random(2) == 0 ? 16567 : 16562;
    if (hideFlag > 0 && position == 2)
        return random(6) != 0 ? 16560 : 0;
    // Picks 16544 or 16545, but only while nothing else is playing, so that it does not cut into
    // another sound.
    if (hideFlag > 0 && position == 11 && !soundPlaying)
        return int16_t(16544 + random(2));
    return 0;
}

bool eyesShown(int16_t level, int16_t left, int16_t target, bool hostCounting)
{
    if (left <= 0)
        return false;
    // At level 0 the eyes show only while the number left equals the target or the host is
    // counting. Other levels show them as long as creatures remain.
    return level != 0 || left == target || hostCounting;
}

const int16_t seqBase[6] = {11010, 11011, 11012, 11016, 11017, 11013};

// Sets 0 to 3 are indexed by animal. Each row has one column more than kMaxCreatures, and unused
// entries have id 0, so even a full row keeps the end mark that dancerCount looks for.
const Dancer dancePosInfo[kDanceSets][kMaxCreatures + 1] = {
    {{249, 246, 11703}, {273, 267, 11703}, {299, 288, 11703}, {325, 309, 11703}, {350, 330, 11703}},
    {{242, 253, 11702}, {271, 289, 11702}, {379, 253, 11702}, {345, 289, 11702}, {306, 330, 11702}},
    {{315, 250, 11701}, {270, 281, 11701}, {272, 320, 11701}, {315, 350, 11701}, {359, 279, 11701},
     {359, 321, 11701}},
    {{295, 254, 11704}},
    {{296, 274, 11704}, {236, 252, 11701}, {389, 257, 11701}, {239, 359, 11701}, {389, 360, 11701}},
    {{359, 234, 11703}, {339, 262, 11702}, {287, 281, 11703}, {264, 307, 11702}, {213, 329, 11703}},
    {{313, 236, 11701}, {234, 302, 11701}, {381, 292, 11701}, {296, 281, 11703}, {311, 357, 11701}},
    {{293, 289, 11704}, {232, 251, 11702}, {382, 251, 11702}},
    {{224, 250, 11703}, {368, 251, 11703}, {294, 251, 11703}, {348, 334, 11702}, {273, 333, 11702}},
    {{317, 251, 11701}, {270, 281, 11701}, {233, 316, 11701}, {359, 284, 11701}, {397, 315, 11701},
     {305, 306, 11704}},
    {{249, 246, 11703}, {359, 248, 11703}, {364, 332, 11703}, {236, 335, 11703}, {316, 303, 11701}},
    {{242, 253, 11702}, {314, 253, 11702}, {379, 253, 11702}, {271, 289, 11702}, {345, 289, 11702},
     {306, 330, 11702}},
    {{296, 206, 11704}, {255, 308, 11701}, {380, 308, 11701}, {200, 351, 11702}, {315, 351, 11702},
     {432, 351, 11702}, {196, 236, 11703}, {410, 236, 11703}},
    {{255, 270, 11703}, {271, 276, 11703}, {287, 281, 11703}, {303, 288, 11703}, {319, 295, 11703}},
    {{298, 265, 11701}, {304, 274, 11701}, {313, 284, 11701}, {323, 297, 11701}, {332, 307, 11701}},
    {{333, 276, 11702}, {318, 283, 11702}, {303, 291, 11702}, {286, 300, 11702}},
    {{295, 257, 11704}, {289, 376, 11701}, {312, 377, 11701}, {415, 247, 11702}, {396, 254, 11702},
     {196, 236, 11703}, {212, 246, 11703}, {336, 378, 11701}},
};

int danceSet(int keyCount, int keyPos, int16_t firstAnimal)
{
    int set;
    if (keyCount != 0)
        set = 4 * keyCount + (keyPos + 1) / 2;
    else if (keyPos < 8 && firstAnimal >= 0 && firstAnimal < kAnimals)
        set = firstAnimal;
    else
        set = 4;
    return set < 0 ? 0 : set >= kDanceSets ? kDanceSets - 1 : set;
}

int dancerCount(int set)
{
    if (set < 0 || set >= kDanceSets)
        return 0;
    int n = 0;
    // The bound is tested before the entry is read. Set 3 holds a single dancer and gives 1.
    while (n < kMaxCreatures && dancePosInfo[set][n].id != 0)
        ++n;
    return n;
}

const int16_t animalIndx[kAnimals] = {2, 3, 1, 0};

int16_t doorSignStep(int16_t level, int16_t firstKind)
{
    if (level == 1)
        return 0;
    if (level != 3)
        return 1;
    const int16_t a = kindAnimal(firstKind);
    if (firstKind < 0 || a >= kAnimals)
        return 1;
    // Steps 0 and 1 are taken by the other levels, so level 3 starts at 2 with six steps per
    // animal, in the order of animalIndx. Animal 0 with movement 4 gives 2 + 4 + 6 * 2 = 18.
    return int16_t(2 + kindMovement(firstKind) + 6 * animalIndx[a]);
}

const char* targetText(int16_t target, char (&buf)[4])
{
    // Returns either a literal or the caller's buf, so the result must not be used after buf is
    // gone. Only targets 1 to 10 write to buf, and "10" with its end mark fits in the four
    // characters.
    if (target <= 0)
        return " ";
    if (target > 10)
        return "";
    std::snprintf(buf, sizeof buf, "%d", target);
    return buf;
}

bool doorNumberShown(int16_t level, int16_t target, bool inPlay)
{
    // A target of 0 passes this test, though targetText then supplies only a blank. A negative
    // target hides the number.
    return (level == 0 || level == 2) && target >= 0 && inPlay;
}

} // namespace club
