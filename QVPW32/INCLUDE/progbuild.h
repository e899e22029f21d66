#pragma once
// Where the launcher's build of the preschool program's shared modules
// differs from the preschool program's own: the dispatcher's frame rate and
// pacing, its transitions, the cursor state at a screen change, the quit
// states and the termination work. Each program answers its record from
// ProgramBuild(), as it answers the library's from ShellBuild().
#include <cstdint>

struct PROGRAMBUILD {
    // SetAnimSpeed: frames of 1000 / frames a second less this many
    // milliseconds.
    int16_t frameShortening;
    // PollEventQueue: the next deadline is the last clock reading plus
    // gTimerSpeed, and a clock more than a frame before the deadline (it went
    // back) ends the wait. Otherwise the frames keep their schedule (each
    // deadline gTimerSpeed after the last, 1 ms longer on 12 frames of 17,
    // restarted when a frame ends more than half a frame late) and the
    // drawn cursor follows the mouse while a frame waits.
    bool paceFromLastRead;
    // TransitionEffect erases and shows the working frame whatever the code.
    bool eraseTransitions;
    // A screen change sets gCursorType to 0.
    bool cursorTypeResetOnChange;
    // gQuitFlag -2 (quitting confirmed; the quit overlay ends the program)
    // leaves the idle step alone; otherwise it opens the quit overlay, as
    // every value but 0 and -1 does.
    bool confirmedQuitWaits;
    // ProgTerminate: the player's record written first (null: none); the
    // player list freed before the overlays' and screen's dispose functions,
    // or after them; the creative program chained when the child came from
    // its clubhouse.
    void (*updatePlayerRec)();
    void (*disposeGame)();
    bool disposeGameFirst;
    bool chainStudioAtEnd;
    // The quit overlay's look, keys and sounds are the launcher's (quit.h).
    bool launcherQuitOverlay;
};

constexpr PROGRAMBUILD PreschoolProgram(void (*updatePlayerRec)(), void (*disposeGame)())
{
    return PROGRAMBUILD{.frameShortening = 0,
                        .paceFromLastRead = false,
                        .eraseTransitions = false,
                        .cursorTypeResetOnChange = true,
                        .confirmedQuitWaits = true,
                        .updatePlayerRec = updatePlayerRec,
                        .disposeGame = disposeGame,
                        .disposeGameFirst = true,
                        .chainStudioAtEnd = true,
                        .launcherQuitOverlay = false};
}

constexpr PROGRAMBUILD LauncherProgram(void (*disposeGame)())
{
    return PROGRAMBUILD{.frameShortening = 10,
                        .paceFromLastRead = true,
                        .eraseTransitions = true,
                        .cursorTypeResetOnChange = false,
                        .confirmedQuitWaits = false,
                        .updatePlayerRec = nullptr,
                        .disposeGame = disposeGame,
                        .disposeGameFirst = false,
                        .chainStudioAtEnd = false,
                        .launcherQuitOverlay = true};
}

// The program's record.
const PROGRAMBUILD& ProgramBuild();
