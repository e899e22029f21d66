#pragma once
// A skill game as far as the progress module sees it, for the tests until
// the games are built: a screen of the dispatcher that shows one game's key
// meter and takes keys for the answers. Each problem starts as the games
// start theirs (zntPuzzleStart, zntValidateKeyPos, zntSelectDataSet,
// FindGameIndex); "w" is a judged wrong answer (UpdateAttempts), "r" the
// finished problem (zntEndProblem, the meter stepped only when solved
// without a wrong answer), then the next problem starts on the next frame.
// "+" and "=" go to zntCheatKeys, Ctrl+L to zntShowDebug, Esc asks to quit.
#include <cstdint>
#include <vector>

namespace progressscreen {

// The meter animation, the screen's palette and background colour.
constexpr int16_t kMeterAnimation = 503;
constexpr int16_t kPalette = 700;
constexpr int kBackgroundColour = 40;
constexpr int16_t kProblems = 6;

struct State {
    int16_t game = 0;
    // Per "r": the meter's result and gJustGotTicket after it.
    std::vector<int16_t> results;
    std::vector<int16_t> tickets;
    // The problem set and problem of each problem started.
    std::vector<int16_t> sets;
    std::vector<int16_t> problems;
};

State& state();
// The start function: the record must exist (InitGame).
void start();

} // namespace progressscreen
