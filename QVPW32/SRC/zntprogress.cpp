// ZNTPROGRESS: progress counting, automatic levelling, the key meter, the
// progress bars and the pre-assessment's starting levels.
#include "zntprogress.h"

#include "userglobals.h"

#include "animlist.h"
#include "frame.h"
#include "lipsutil.h"
#include "qmxfont.h"
#include "wdrawrle.h"
#include "wscreen.h"

#include "host/ui/dialog_message_box.h"

#include <algorithm>
#include <cstdio>

// Rows are activities and columns levels. zntAutoLevel raises the level once the streak of right
// answers reaches the entry, so activity 0 goes up after 2 in a row.
const int16_t zntAutoUpLevelTable[kGames][kGameLevels] = {
    {2, 2, 2, 2}, {3, 3, 3, 3}, {3, 3, 3, 3}, {3, 3, 3, 3}, {10, 10, 10, 10},
};
// Entries are positive although a losing streak is stored as a negative number; zntAutoLevel
// negates the streak before comparing. Activity 1 needs 3 right to rise but just 2 wrong to fall.
const int16_t zntAutoDownLevelTable[kGames][kGameLevels] = {
    {3, 3, 3, 3}, {2, 2, 2, 2}, {3, 3, 3, 3}, {3, 3, 3, 3}, {10, 10, 10, 10},
};

int16_t gZNTAutoLeveled = 0;
// Set together with gTicketLevel, which holds the key's number, and only when the key was not held
// before.
int16_t gJustGotTicket = 0;
int16_t gTicketLevel = 0;

namespace {

constexpr int16_t kMaxLevel = kGameLevels - 1;
constexpr int16_t kLastKey = kGameLevels - 1;
constexpr int16_t kMatchingGame = 4;

// UpdateAttempts calls since the current problem started.
int16_t zntPuzzleReset = 0;

bool validGame(int16_t activity)
{
    // Also covers a missing user record, so callers may use gUser freely after a true result.
    return gUser && activity >= 0 && activity < kGames;
}

// The level as an index of the per-level counters; the record's own value
// may lie outside 0..3.
bool levelIndex(int16_t activity, int16_t* level)
{
    // A false result can leave the level unset or out of range, so callers must test it before
    // indexing with the level.
    if (!validGame(activity))
        return false;
    *level = gUser->level[activity];
    return *level >= 0 && *level <= kMaxLevel;
}

// Key number k of the game earned now, unless it was before.
void earnKey(int16_t activity, int16_t key)
{
    // A key already held leaves both ticket variables as they were, so a second call for the same
    // full meter announces nothing new.
    if (GetUserKey(activity, key))
        return;
    gJustGotTicket = 1;
    gTicketLevel = key;
    SetUserKey(activity, key);
}

FRAME keyMeterBox(int16_t activity)
{
    const int16_t x = activity == kMatchingGame ? 525 : 30;
    const int16_t y = activity == kMatchingGame ? 5 : 401;
    return FRAME{x, y, int16_t(x + kKeyMeterWidth), int16_t(y + kKeyMeterHeight)};
}

// The progress board: rows by game, columns by level.
constexpr int16_t kBarRows[kGames] = {2, 0, 1, 3, 4};
constexpr int16_t kBarTop[kGames] = {69, 130, 191, 252, 314};
constexpr int16_t kBarHeight[kGames] = {60, 60, 60, 59, 58};
// Columns start 88 apart, so a full bar of 87 ends short of the next one: 269 + 87 = 356, and the
// next begins at 357.
constexpr int16_t kBarLeft[kGameLevels] = {269, 357, 445, 533};
constexpr int16_t kBarWidth = 87;
// The problem count that fills the bar: 3 problems give 3 * 87 / 8 = 32 pixels, and 8 or more give
// the full 87.
constexpr int16_t kBarCountFull = 8;
constexpr int16_t kScoreColour = 72;
constexpr int16_t kCountColour = 182;
constexpr int16_t kTextInside = 62;
constexpr int16_t kTextBeside = 95;

// Tracked cells: all but the top level of counting, patterns and matching.
bool tracked(int16_t game, int16_t level)
{
    return !(level == kMaxLevel && (game == 1 || game == 3 || game == kMatchingGame));
}

// Cells with a score: tracked ones of the games that record right and
// wrong, which the matching game does not.
bool scored(int16_t game, int16_t level)
{
    return tracked(game, level) && game != kMatchingGame;
}

// A filled bar of width w from (x, top) and its text; a damaged record's
// counts keep the bar within its cell.
void drawBar(int16_t font, int16_t x, int16_t top, int16_t bottom, int32_t w, int16_t colour, const char* text,
             bool alwaysInside)
{
    const FRAME bar{x, top, int16_t(x + std::clamp<int32_t>(w, 0, kBarWidth)), bottom};
    // With no width there is no box, but the text is still drawn, so a score of 0% stays readable.
    if (bar.xR != bar.xL)
        xSolidBox(bar, colour);
    int16_t tx = 0;
    int16_t ty = 0;
    // The text may not fit in a short bar and then goes to its right in the other colour.
    // alwaysInside affects just the colour, not the position.
    const int32_t beside = getZNTXY(text, &bar, font, &tx, &ty);
    fntDrawString(font, text, tx, ty, beside && !alwaysInside ? kTextBeside : kTextInside);
}

} // namespace

void zntPuzzleStart()
{
    // Makes the next UpdateAttempts call count as the first try at a problem.
    zntPuzzleReset = 0;
}

void UpdateAttempts(int16_t activity, int16_t correct)
{
    int16_t level = 0;
    if (!levelIndex(activity, &level))
        return;
    // The first answer to a problem counts either way, later ones only when right. Wrong, wrong,
    // right therefore adds 2 attempts: the first wrong answer and the right one.
    if (zntPuzzleReset == 0 || correct != 0)
        ++gUser->zntAttempted[activity][level];
    ++zntPuzzleReset;
}

void UpdateNumProb(int16_t activity, int16_t correct)
{
    if (!validGame(activity))
        return;
    // A level outside 0..3 is counted under the nearest valid one here, whereas UpdateAttempts
    // skips such a record.
    const int16_t level = std::clamp<int16_t>(gUser->level[activity], 0, kMaxLevel);
    ++gUser->numProb[activity][level];
    if (correct != 0)
        ++gUser->numCorrect[activity][level];
    // The streak must be updated before zntAutoLevel reads it, and the attempt counted before the
    // level can change, or it would be booked under the new level.
    zntUpdateInARow(activity, correct != 0 ? 1 : -1);
    UpdateAttempts(activity, correct);
    zntAutoLevel(activity);
}

void zntUpdateInARow(int16_t activity, int16_t how)
{
    if (!validGame(activity))
        return;
    // One signed number holds both kinds of streak: positive for right answers in a row, negative
    // for wrong ones.
    int16_t& streak = gUser->zntInARow[activity];
    // The max drops a losing streak first, so -3 becomes 1 and not -2. The min below does the same
    // for a winning streak.
    if (how == 1)
        streak = int16_t(std::max<int16_t>(streak, 0) + 1);
    else if (how == -1)
        streak = int16_t(std::min<int16_t>(streak, 0) - 1);
    else if (how == 0)
        streak = 0;
}

void zntSetLeveled(int16_t activity, int16_t val)
{
    if (validGame(activity))
        gUser->zntLeveled[activity] = val;
}

int16_t zntGetNumAttempted(int16_t activity, int16_t level)
{
    if (!validGame(activity) || level < 0 || level > kMaxLevel)
        return 0;
    return gUser->zntAttempted[activity][level];
}

int16_t zntAutoLevel(int16_t activity)
{
    if (!validGame(activity))
        return 0;
    const int16_t streak = gUser->zntInARow[activity];
    const int16_t level = std::clamp<int16_t>(gUser->level[activity], 0, kMaxLevel);
    int16_t result = 0;
    // With activity 1 at a streak of -2, the entry 2 <= 2 holds and the level goes down by one.
    if (streak < 0 && zntAutoDownLevelTable[activity][level] <= -streak)
        result = -1;
    else if (streak > 0 && streak >= zntAutoUpLevelTable[activity][level])
        result = 1;
    if (result == 0)
        return 0;
    // SetUserLevel returns early for a level outside 0..3, such as 3 + 1. Without this reset the
    // streak would then stay at its limit and trigger again on the next right answer.
    zntUpdateInARow(activity, 0);
    gZNTAutoLeveled = 1;
    SetUserLevel(activity, int16_t(GetUserLevel(activity) + result));
    // Must follow SetUserLevel, which clears this mark on every change it accepts.
    zntSetLeveled(activity, 1);
    ClearGame(activity);
    MarkPlayerRec();
    return result;
}

void SetUserLevel(int16_t activity, int16_t level)
{
    // A refused level leaves the streak, the counters and the record untouched.
    if (level < 0 || level > kMaxLevel || !validGame(activity))
        return;
    zntUpdateInARow(activity, 0);
    gUser->level[activity] = level;
    gUser->gameCount[activity] = 0;
    ClearGame(activity);
    MarkPlayerRec();
    // A level set directly does not count as automatic; zntAutoLevel puts the mark back after its
    // own call.
    gUser->zntLeveled[activity] = 0;
    zntPuzzleStart();
}

void zntUpdateLevel(int16_t activity)
{
    const int16_t level = GetUserLevel(activity);
    if (level < kMaxLevel)
        SetUserLevel(activity, int16_t(level + 1));
}

int16_t zntSelectDataSet(int16_t activity)
{
    return std::min<int16_t>(GetUserLevel(activity), kMaxLevel);
}

void zntValidateKeyPos(int16_t activity)
{
    const int16_t key = GetUserKeyCount(activity);
    // zntUpdateKeyPos leaves a full meter standing; it is emptied here. With key 1 full, key 1 is
    // earned, the position returns to 0 and the key count moves on to 2.
    if (GetUserKeyPos(activity) == kKeyMeterFull) {
        earnKey(activity, key);
        SetUserKeyPos(activity, 0);
    }
    // Advances by at most one key per call and stops at the last key, 3.
    if (GetUserKey(activity, key) && key < kLastKey)
        SetUserKeyCount(activity, int16_t(key + 1));
}

int16_t zntUpdateKeyPos(int16_t activity, const A* anim)
{
    int16_t pos = GetUserKeyPos(activity);
    const int16_t key = GetUserKeyCount(activity);
    if (pos < kKeyMeterFull)
        ++pos;
    // The key is earned as soon as the meter fills, but the move to the next key waits for
    // zntValidateKeyPos, so the full meter can still be drawn.
    if (pos == kKeyMeterFull)
        earnKey(activity, key);
    SetUserKeyPos(activity, pos);
    zntDrawKeyPos(activity, anim, 1);
    // Two steps share a sound: positions 1 and 2 give base + 1, positions 3 and 4 give base + 2.
    if (pos >= 1 && pos <= kKeyMeterFull)
        SoundStart(int16_t(kKeyMeterSoundBase + (pos + 1) / 2));
    return pos == kKeyMeterFull ? -1 : pos;
}

void zntDrawKeyPos(int16_t activity, const A* anim, int16_t view)
{
    // Without pictures nothing is drawn, yet zntUpdateKeyPos has already stored the new position.
    if (!anim)
        return;
    const int16_t key = GetUserKeyCount(activity);
    // A key already held shows a full meter whatever position is stored.
    const int16_t pos = GetUserKey(activity, key) ? kKeyMeterFull : GetUserKeyPos(activity);
    const FRAME box = keyMeterBox(activity);
    cEraseAnim(&box);
    const auto cel = int16_t(key * kKeyMeterCels + pos);
    AODrawCel(anim, cel, box.xL, box.yT);
    // The second copy goes into the background part below the stage, so that restoring from it
    // brings back the current meter.
    AODrawCel(anim, cel, box.xL, int16_t(box.yT + kBackgroundTop));
    if (view != 0)
        cViewAnim(&box);
}

void zntCheatKeys(int16_t key, int16_t activity, const A* anim)
{
    if (key == '+' || key == '=')
        zntUpdateKeyPos(activity, anim);
}

void zntShowDebug(int16_t Act)
{
    char text[32];
    std::snprintf(text, sizeof text, "Current Level - %d", GetUserLevel(Act));
    host::messageBox(nullptr, text, "V.A.R.D.O.", host::MB_OK);
}

int32_t getZNTXY(const char* s, const FRAME* f, int16_t font, int16_t* x, int16_t* y)
{
    const int16_t width = fntStringLength(font, s);
    // The ascent is centred in the bar: with a top of 0, a height of 30 and an ascent of 10, y is
    // 0 + 10 + 10 = 20.
    const int16_t ascent = fntGetAscent(font);
    const int16_t barWidth = int16_t(f->xR - f->xL);
    *y = int16_t(f->yT + ascent + (f->yB - f->yT - ascent) / 2);
    // Text exactly as wide as the bar still counts as fitting.
    if (width <= barWidth) {
        *x = int16_t(f->xL + (barWidth - width) / 2);
        return 0;
    }
    *x = int16_t(f->xR + 1);
    return 1;
}

void zntDrawBars()
{
    if (!gUser)
        return;
    const int16_t font = fntNew(kBarsFont);
    for (int row = 0; row < kGames; ++row) {
        const int16_t game = kBarRows[row];
        const int16_t top = kBarTop[row];
        const int16_t middle = int16_t(top + kBarHeight[row] / 2);
        const int16_t bottom = int16_t(top + kBarHeight[row]);
        for (int16_t level = 0; level < kGameLevels; ++level) {
            const int32_t attempted = gUser->zntAttempted[game][level];
            // Skips an unused cell and also keeps the divisions by attempted below from dividing
            // by zero.
            if (attempted == 0)
                continue;
            const int32_t correct = gUser->numCorrect[game][level];
            const int32_t problems = gUser->numProb[game][level];
            const int16_t x = kBarLeft[level];
            char text[16];
            if (scored(game, level)) {
                // With 3 right out of 4 attempts the text is 75% and the bar 3 * 87 / 4 = 65
                // pixels; both divisions drop the remainder.
                std::snprintf(text, sizeof text, "%d%%", int(correct * 100 / attempted));
                drawBar(font, x, top, middle, correct * kBarWidth / attempted, kScoreColour, text, false);
            }
            // Only the bar is capped; the text shows the real count, so 12 problems give a full
            // bar marked 12.
            const int32_t shown = std::min<int32_t>(problems, kBarCountFull);
            std::snprintf(text, sizeof text, "%d", int(problems));
            drawBar(font, x, middle, bottom, shown * kBarWidth / kBarCountFull, kCountColour, text,
                    !tracked(game, level));
        }
    }
    fntDispose(font);
}

int16_t zntEndProblem(int16_t activity, int16_t correct, int16_t problem, int16_t keyStep, const A* anim)
{
    // Must come before MarkGame, since a level change in here clears the activity's set of used
    // problems and would wipe the mark.
    UpdateNumProb(activity, correct);
    // After a level change the problem lands in the new level's emptied set.
    if (problem != kNoProblem)
        MarkGame(activity, problem);
    // Returns -1 when this step filled the meter, otherwise the new position, or 0 when no key
    // step was asked for.
    return keyStep ? zntUpdateKeyPos(activity, anim) : 0;
}

void zntApplyPreAssessment()
{
    InitPlayerRec();
    if (gUser) {
        gUser->zntOn = 1;
        for (int g = 0; g < kGames; ++g) {
            // Clamped because the value is stored as a level and later indexes the per-level
            // tables.
            const auto level = int16_t(std::clamp<int32_t>(gPreLevel[g], 0, kMaxLevel));
            gUser->level[g] = level;
            gUser->zntLevel[g] = level;
        }
        MarkPlayerRec();
    }
    // Cleared even without a user record, so the request is not left pending.
    gPreAssessment = 0;
}
