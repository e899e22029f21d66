// The clubhouse guide's speech plan: one state per run step. Scripts are
// speech lists (a clip number, kName for the child's name, -N a gesture N,
// 0 the end); a few are lengthened or shortened in place and stay so for
// the rest of the run.
#include <cstring>

#include "Creative/clubhouse/clubhouse.h"
#include "Creative/dates.h"
#include "Creative/randombag.h"
#include "Creative/studiomain.h"
#include "Creative/studiouserfile.h"
#include "Creative/studiousers.h"
#include "Creative/talkingcharacter.h"

namespace {

// An item equal to this stands for the child's name, so a list holding it plays differently for
// each player.
constexpr int16_t kName = TalkingCharacter::kNameItem;
// Gestures: pointing at the calendar, painting, music and rhythm doors and
// at the product doors.
constexpr int16_t gCalendar = -29240;
constexpr int16_t gPainting = -29241;
constexpr int16_t gMusic = -29242;
constexpr int16_t gRhythm = -29243;
constexpr int16_t gProducts = -29244;

// These are clip numbers, not object numbers, though 12114 is also the value of kLastProductDoor.
constexpr int16_t kOneProductClip = 12114;
constexpr int16_t kProductsClip = 12115;
constexpr int16_t kTourMoreClip = 12119;
constexpr int16_t kBirthdayWelcome = 12148;
constexpr int16_t kLongAbsence = 12126;
constexpr int16_t kShortAbsence = 12127;

// The tables as the program starts; the working copies below change.
struct Scripts {
    // Slot 3 of the second list is a gap that state 0 fills with an absence clip or sets back to
    // 0; the zero after it still ends the list once the gap is used. tour2 and welcome have gaps
    // of the same kind.
    int16_t greeting[2][5] = {{12108, 12109, kName, 0}, {12124, kName, 12125, 0, 0}};
    int16_t tour1[6] = {12112, 12113, gProducts, kOneProductClip, 12116, 0};
    int16_t tour2[6] = {gCalendar, 12117, gPainting, 12118, 0, 0};
    int16_t welcome[4][3] = {{12144, 0, 0}, {12145, 0, 0}, {12146, 0, 0}, {12147, 0, 0}};
};
Scripts scripts;

// Row 0 follows a new player's greeting, rows 1 to 3 announce a birthday three, two or one days
// off, and row 4 is for a known player's birthday today. State 0 sets the row.
const int16_t birthday[5][4] = {{12110, 12111, 0}, {12128, 0}, {12129, 0}, {12130, 0}, {12131, 12132, 12133, 0}};
// State 22 picks the row: 0 when products of both pairs are installed, 1 for products 0 and 2
// without the others, 2 for products 1 and 3 without the others.
const int16_t introduction[3][8] = {{12134, 12202, 12135, 0},
                                    {gCalendar, 12117, gPainting, 12118, gProducts, 12202, 12135, 0},
                                    {gMusic, 12120, gRhythm, 12121, gProducts, 12202, 12135, 0}};
// The overviews alone and followed by the closing pair.
const int16_t overview0[] = {gCalendar, 12137, gPainting, 12138, 0};
const int16_t overview0Closed[] = {gCalendar, 12137, gPainting, 12138, gProducts, 12141, 0};
const int16_t overview1Closed[] = {gMusic, 12139, gRhythm, 12140, gProducts, 12141, 0};
const int16_t tour3[] = {gMusic, 12120, gRhythm, 12121, 0};
const int16_t tour4[] = {12122, kName, 12123, 0};
const int16_t idleScripts[3][4] = {{12172, kName, 12192, 0}, {12193, 0}, {12194, 0}};
const int16_t comments[4][4][2] = {{{12153, 0}, {12154, 0}, {12155, 0}, {12156, 0}},
                                   {{12157, 0}, {12158, 0}, {12159, 0}, {12160, 0}},
                                   {{12161, 0}, {12162, 0}, {12163, 0}, {12164, 0}},
                                   {{12165, 0}, {12166, 0}, {12167, 0}, {12168, 0}}};
const int16_t productComments[3][2] = {{12169, 0}, {12170, 0}, {12171, 0}};
const int16_t repeats[4][2] = {{12149, 0}, {12150, 0}, {12151, 0}, {12152, 0}};
const int16_t namePrompt[] = {12172, kName, 0};
// Rows share their index with triedFlags: 0 to 3 are the activity doors and 4 the products, the
// flag startProduct sets.
const int16_t suggestions[7][4] = {{gCalendar, 12195, 0}, {gPainting, 12196, 0}, {gMusic, 12197, 0},
                                   {gRhythm, 12198, 0},   {gProducts, 12199, 0}, {gMusic, 12200, 12201, 0},
                                   {gMusic, 12210, 12211, 0}};
const int16_t encouragements[2][4] = {{12173, kName, 12174, 0}, {12173, kName, 12175, 0}};
// Door pointer p: its gesture with clip 12176 + 2p or 12177 + 2p.
const int16_t doorHints[16][3] = {
    {gCalendar, 12176, 0}, {gCalendar, 12177, 0}, {gPainting, 12178, 0}, {gPainting, 12179, 0},
    {gMusic, 12180, 0},    {gMusic, 12181, 0},    {gRhythm, 12182, 0},   {gRhythm, 12183, 0},
    {gProducts, 12184, 0}, {gProducts, 12185, 0}, {gProducts, 12186, 0}, {gProducts, 12187, 0},
    {gProducts, 12188, 0}, {gProducts, 12189, 0}, {gProducts, 12190, 0}, {gProducts, 12191, 0}};
const int16_t book[] = {12107, 0};

// Advances a rotating counter: -1 before its first use, wrapping to 0 past
// last.
int32_t advance(int32_t& counter, int32_t last)
{
    // A counter at or beyond last also goes to 0. With last 2, a fresh counter gives 0, 1, 2, 0.
    counter = counter + 1 > last ? 0 : counter + 1;
    return counter;
}

// A date's day number (days since 1 March of year 0), for the days between
// two visits.
int32_t dayNumber(int32_t year, int32_t month, int32_t day)
{
    // month 0-11
    int32_t y = year;
    int32_t m = month + 1;
    // January and February count as months 13 and 14 of the year before, so a leap day ends the
    // counted year and needs no test of its own.
    if (m <= 2) {
        --y;
        m += 12;
    }
    // (153 * (m - 3) + 2) / 5 is the days in the months since 1 March: 0 for March, 31 for April,
    // 61 for May. From 28 February to 1 March the difference is 1 in 2023 and 2 in 2024.
    return 365 * y + y / 4 - y / 100 + y / 400 + (153 * (m - 3) + 2) / 5 + day;
}

int32_t installedCount()
{
    int32_t count = 0;
    for (int32_t k = 0; k < kProductCount; ++k)
        count += productFlags[k] ? 1 : 0;
    return count;
}

} // namespace

void resetClubHouseSpeech()
{
    // A fresh value undoes each change made in place, such as a filled absence or birthday slot.
    scripts = Scripts();
}

void ClubHouseActivity::runPlan()
{
    ClubHouseRun& r = clubHouseRun();
    StudioUserRecord& rec = studioUserFile->record;
    // Read once per call, before the state acts. States 0, 3, 7, 14 and 15 speak without testing
    // it; the other speaking states stay where they are until it is true.
    const bool quiet = !r.speaking;
    int32_t month = 0;
    int32_t day = 0;
    int32_t year = 0;
    getToday(month, day, year);
    // The record's month runs from 1, getToday's from 0.
    const bool birthdayToday = rec.birthMonth == month + 1 && rec.birthDay == day;
    const bool* pointers = r.doorPointers;

    // States 5 and 6 have no case, so the plan rests there until other code sets the state;
    // startProduct uses 5 that way.
    switch (r.state) {
    case 0:
        // The counter stops at 1 instead of wrapping: -1 gives 0, the new player's list, and later
        // passes give 1.
        r.greeting = r.greeting + 1 > 1 ? 1 : r.greeting + 1;
        if (r.greeting == 0) {
            // A new player is greeted before the birthday or the tour.
            r.state = birthdayToday ? 21 : 25;
            r.birthdayIndex = 0;
            say(scripts.greeting[0]);
            break;
        }
        {
            // The known player's greeting tells how long the child was away:
            // the stored month plus one is the zero-based month.
            int16_t* greeting = scripts.greeting[1];
            greeting[3] = 0;
            if (rec.lastVisitDay != 0 && rec.lastVisitYear != 0) {
                const int32_t away = dayNumber(year, month, day) -
                                     dayNumber(rec.lastVisitYear, rec.lastVisitMonth + 1, rec.lastVisitDay);
                // Away for 0 or 1 day adds nothing. With a last visit on the 10th, the 12th gives
                // 2 and the short clip, the 17th gives 7 and the long one.
                if (away >= 2 && away <= 6)
                    greeting[3] = kShortAbsence;
                else if (away > 6)
                    greeting[3] = kLongAbsence;
            }
            const int32_t until = daysUntilDate(rec.birthMonth, rec.birthDay, month, day, year);
            if (birthdayToday) {
                r.birthdayIndex = 4;
                r.state = 21;
            } else if (until >= 1 && until <= 3) {
                // Three days ahead gives row 1, one day ahead row 3.
                r.birthdayIndex = 4 - until;
                r.state = 21;
            } else {
                r.state = 22;
            }
            say(greeting);
        }
        break;
    case 1:
    case 4:
        // The timers restart only once the guide is silent, so talking time does not count as idle
        // time.
        if (quiet) {
            restartIdleTimers();
            r.state = 2;
        }
        break;
    case 2:
        if (longIdleFired_)
            r.state = 3;
        break;
    case 3:
        // A gag under way holds the remark back; the state stays 3 and is tried again on the next
        // call.
        if (!r.gagPlaying) {
            say(idleScripts[advance(r.idle, 2)]);
            r.state = 4;
        }
        break;
    case 7: {
        int16_t* welcome = scripts.welcome[advance(r.welcome, 3)];
        // Written both ways each time because the list keeps its change: a row used on a birthday
        // would otherwise keep the extra clip.
        welcome[1] = birthdayToday ? kBirthdayWelcome : 0;
        say(welcome);
        // The fourth repeat earns a remark in place of the usual comment, and the count starts
        // over. Otherwise the selection picks the state: 2 gives 10, the music comments. 5, a
        // first hub, goes to 4 with no comment.
        if (r.selection == r.lastSelection && r.repeatCount == 4) {
            r.repeatCount = 0;
            r.state = 29;
        } else if (r.selection >= 0 && r.selection <= 4) {
            r.state = 8 + r.selection;
        } else {
            r.state = 4;
        }
        break;
    }
    case 8:
    case 9:
    case 10:
        if (quiet) {
            const int32_t family = r.state - 8;
            say(comments[family][advance(r.comments[family], 3)]);
            r.state = 20;
        }
        break;
    case 11:
        if (quiet) {
            say(comments[3][advance(rhythmDoorPosition_, 3)]);
            r.state = 20;
        }
        break;
    case 12:
        if (quiet) {
            say(productComments[advance(r.productComment, 2)]);
            r.state = 20;
        }
        break;
    case 13:
        // The gag needs the guide off the screen as well as silent.
        if (!guide_->isShown() && quiet) {
            playGag(advance(r.gag, 3));
            restartShortTimer();
            r.state = 2;
        }
        break;
    case 14:
        say(book);
        r.state = 4;
        break;
    case 15:
        productSpeech();
        r.state = 16;
        break;
    case 16:
        if (quiet) {
            restartIdleTimers();
            if (r.chosenProductDoor != 0) {
                const int32_t door = r.chosenProductDoor;
                // Cleared before the door acts, so that one choice is acted on once.
                r.chosenProductDoor = 0;
                doorAction(door);
                // A product's start quits on the next idle pass: the hub
                // says nothing more.
                if (studioLeaving)
                    return;
            }
            // This replaces whatever state doorAction left when the program is not leaving.
            r.state = 4;
        }
        break;
    case 17:
        if (quiet) {
            say(encouragements[advance(r.encouragement, 1)]);
            r.state = 4;
        }
        break;
    case 18:
        if (quiet) {
            // Eight tries pass each pointer once, beginning after the door hinted at last, and
            // stop at the first that is set.
            for (int32_t tries = 0; tries < 8; ++tries)
                if (pointers[advance(r.doorHint, 7)])
                    break;
            // Each pointer has two neighbouring rows: pointer 5 has rows 10 and 11, clips 12186
            // and 12187.
            say(doorHints[2 * r.doorHint + randomExcept(2, -1)]);
            r.state = 4;
        }
        break;
    case 19:
        if (quiet) {
            advance(r.suggestion, 6);
            bool said = false;
            for (int32_t tries = 0; tries < 7; ++tries) {
                const int32_t item = r.suggestion;
                // Things already tried are passed over; the first untried one ends the search,
                // whether or not it can be suggested.
                if (rec.triedFlags[item]) {
                    advance(r.suggestion, 6);
                    continue;
                }
                // Rows 0 to 3 need their door's pointer; later rows are said without that test.
                if (item >= 4 || pointers[item]) {
                    say(suggestions[item]);
                    said = true;
                }
                break;
            }
            r.state = 1;
            // With nothing suggested, the prompt counter picks the follow-up: 1 an encouragement,
            // 2 a door hint, 0 none.
            if (!said && r.namePrompt == 1)
                r.state = 17;
            else if (!said && r.namePrompt == 2)
                r.state = 18;
        }
        break;
    case 20:
        if (quiet) {
            // The words are the same each time; the counter serves only state 19's choice of
            // follow-up.
            advance(r.namePrompt, 2);
            say(namePrompt);
            r.state = 19;
        }
        break;
    case 21:
        if (quiet) {
            say(birthday[r.birthdayIndex]);
            // Row 0 belongs to a new player, who still gets the tour; others go on to the product
            // introductions.
            r.state = r.birthdayIndex == 0 ? 25 : 22;
        }
        break;
    case 22:
        if (quiet) {
            int32_t chosen = -1;
            for (int32_t k = 0; k < kProductCount; ++k) {
                if (!productFlags[k] || rec.productIntroduced[k])
                    continue;
                // Marked even when no introduction is then said. The loop ends at this product, so
                // another new one waits for a later pass through this state.
                rec.productIntroduced[k] = 1;
                studioUserFile->recordChanged = 1;
                const bool evenGroup = k == 0 || k == 2;
                const bool otherGroup = evenGroup ? productFlags[1] || productFlags[3] : productFlags[0] || productFlags[2];
                // The partner is the other product of the pair: 2 - k swaps 0 and 2, 4 - k swaps 1
                // and 3. If only 1 and 3 are installed and 1 is new, row 2 is chosen; a product
                // installed alone gives -1 and the overview.
                const bool partner = productFlags[evenGroup ? 2 - k : 4 - k] != 0;
                chosen = otherGroup ? 0 : partner ? (evenGroup ? 1 : 2) : -1;
                break;
            }
            if (chosen >= 0) {
                say(introduction[chosen]);
                r.state = 1;
            } else {
                r.state = 23;
            }
        }
        break;
    case 23:
        if (quiet) {
            const bool groupA = productFlags[0] || productFlags[2];
            const bool groupB = productFlags[1] || productFlags[3];
            if (groupA && groupB) {
                say(overview0);
                r.state = 24;
            } else {
                // With neither pair installed this takes the second overview.
                say(groupA ? overview0Closed : overview1Closed);
                r.state = 1;
            }
        }
        break;
    case 24:
        if (quiet) {
            say(overview1Closed);
            r.state = 1;
        }
        break;
    case 25:
        if (quiet) {
            // Any count other than 1, zero included, takes the plural clip.
            scripts.tour1[3] = installedCount() == 1 ? kOneProductClip : kProductsClip;
            say(scripts.tour1);
            // The calendar and painting part is skipped only when pointer 0 is off and pointer 2
            // is on; with both off it is still said.
            r.state = !pointers[0] && pointers[2] ? 27 : 26;
        }
        break;
    case 26:
        if (quiet) {
            // The bridging clip is set only when state 27 follows, and cleared otherwise since the
            // list keeps its change.
            scripts.tour2[4] = pointers[2] ? kTourMoreClip : 0;
            say(scripts.tour2);
            r.state = pointers[2] ? 27 : 28;
        }
        break;
    case 27:
        if (quiet) {
            say(tour3);
            r.state = 28;
        }
        break;
    case 28:
        if (quiet) {
            say(tour4);
            r.state = 1;
        }
        break;
    case 29:
        if (quiet) {
            // Selection 4, a product, has no row of its own and uses row 0.
            say(repeats[r.selection >= 0 && r.selection < 4 ? r.selection : 0]);
            r.state = 20;
        }
        break;
    default:
        break;
    }
}
