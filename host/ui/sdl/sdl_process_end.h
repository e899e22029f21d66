#pragma once
// How a process whose display has a thread of its own ends. Once the display
// is lost (or the display thread did not come to rest at the exit, or the
// display never answered its window's opening) the libraries' exit work
// must not run: the GL library's waits for the dead connection's lock,
// which the display thread holds inside the call that met the loss, a GL
// driver's exit handler may touch the connection, and a thread still inside
// a display call must not find what it uses torn down. The process then
// leaves by _exit straight after its own exit work. The order at exit(), as
// built (host/ui/program_exit.h):
// 1. before any exit handler, on the program's thread: the program's own
//    exit work (the next program's start, its CD dialog), the players' data
//    having been written back before exit(), at the end of the program's
//    loop; then the display thread is brought to rest (at most a second):
//    it finishes what it was asked (the window's hide) and makes no call
//    into SDL, the GL driver or Xlib from then on; lost, it already holds;
// 2. when the display was lost or the thread did not rest, the first exit
//    handler (taken at that moment, so run before every other) writes the
//    event log's exit line, flushes the standard streams and leaves with
//    _exit: no library's exit work runs;
// 3. else the exit goes on as always: every exit handler in the reverse
//    order taken (the GL driver's and every library's, the exit line's),
//    then the libraries' teardown, the display at rest meanwhile.
// The display's own exit handler, taken right after its renderer was made,
// is the last net for an exit on another thread: it brings the display
// thread to rest there, and leaves by _exit when the display was lost or did
// not rest.
namespace host {

// From now on the process's exit leaves out the libraries' exit work.
void skipLibraryTeardown();
// The display's exit handler's last step: once the libraries' exit work is
// to be left out, writes the exit line, flushes the standard streams and
// leaves with the status; else returns.
void leaveIfTeardownSkipped(int status);
// Before any exit handler has run: once the libraries' exit work is to be
// left out, the process leaves so (leaveIfTeardownSkipped) at the first exit
// handler, which alone knows the exit status.
void leaveFirstIfTeardownSkipped();

} // namespace host
