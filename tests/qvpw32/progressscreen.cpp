// The progress module's test screen.
#include "progressscreen.h"

#include "dispatch.h"
#include "zntprogress.h"

#include "asequtil.h"
#include "frame.h"
#include "wapplic.h"
#include "wdrawrle.h"
#include "wscreen.h"

namespace progressscreen {

namespace {

constexpr int16_t kEscape = 27;
constexpr int16_t kCtrlL = 12;

A* meter = nullptr;
int16_t problem = 0;
// Set by "w" and kept until startProblem clears it, so one wrong answer is enough to make a later
// "r" report 0.
bool wrong = false;
bool solved = false;

void startProblem()
{
    State& s = state();
    zntPuzzleStart();
    zntValidateKeyPos(s.game);
    s.sets.push_back(zntSelectDataSet(s.game));
    problem = FindGameIndex(s.game, kProblems);
    s.problems.push_back(problem);
    wrong = false;
    solved = false;
}

void key()
{
    State& s = state();
    const int16_t k = gEventCode;
    if (k == kEscape) {
        CheckTerminate();
    } else if (k == kCtrlL) {
        zntShowDebug(s.game);
    } else if (k == 'w' && !solved) {
        UpdateAttempts(s.game, 0);
        wrong = true;
    } else if (k == 'r' && !solved) {
        // Cleared first, so that a ticket left from an earlier problem is not recorded again for
        // this one.
        gJustGotTicket = 0;
        s.results.push_back(zntEndProblem(s.game, wrong ? 0 : 1, problem, wrong ? 0 : 1, meter));
        s.tickets.push_back(gJustGotTicket);
        solved = true;
    } else {
        zntCheatKeys(k, s.game, meter);
    }
}

void idle()
{
    // key() only marks the problem solved and the next one starts here; in between, "w" and "r"
    // are no answers and go to zntCheatKeys.
    if (solved) {
        gZNTAutoLeveled = 0;
        startProblem();
    }
}

void dispose()
{
    UnloadAnimatingObject(meter);
    meter = nullptr;
    ResetHandlers();
}

} // namespace

State& state()
{
    static State s;
    return s;
}

void start()
{
    SetupPalette(kPalette);
    cClearClip();
    xSolidBox(FRAME{0, 0, kScreenWidth, kScreenHeight}, kBackgroundColour);
    meter = LoadAnimatingObject(kMeterAnimation);
    zntDrawKeyPos(state().game, meter, 0);
    ShowFullNewScreen();
    startProblem();
    // Set last, since key() passes the meter on and judges the problem that startProblem has just
    // chosen.
    SetupHandlers(key, nullptr, dispose, idle);
}

} // namespace progressscreen
