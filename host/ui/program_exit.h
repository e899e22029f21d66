#pragma once
// The first steps of a program's exit, before any exit handler runs.
//
// exit() runs the handlers in the reverse order they were taken, and a
// library loaded during play takes its own after the display's window was
// opened: the GL driver's shader compiler at its first compile, a plug-in
// library, a function's static first used late. An exit handler of the
// display's would run after theirs, while the display thread still draws
// with what they tear down. So the program's thread (the one that opens the
// display) keeps an object of thread storage whose destruction, which exit()
// carries out before it runs any handler (main's return, the engine's exit
// and a library's exit on that thread alike), does, in order:
// 1. the program's own exit work taken with atProgramExit, the last taken
//    first (the start of the next program, which may first ask for its CD
//    in a dialog), while the display still shows and takes input;
// 2. brings the display to rest (Display::restForExit): from then on its
//    thread makes no call into the display's libraries;
// 3. when the display was lost or did not come to rest, sees that the first
//    exit handler leaves the process straight after the exit line, before
//    any library's exit work (host/ui/sdl/sdl_process_end.h).
// An exit on another thread finds the same done by exit handlers, the last
// net: the program's work by one taken with the first atProgramExit, the
// display's rest by the display's own.
namespace host {

// Runs work at the program's exit, after its clean-up and before any exit
// handler; each work once. Up to kMostExitWorks; false when full.
bool atProgramExit(void (*work)());
inline constexpr int kMostExitWorks = 32;

// The calling thread is the program's: its exit begins with the steps above.
void keepProgramExitOrder();

} // namespace host
