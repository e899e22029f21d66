#pragma once
// How a process whose display has a thread of its own ends. Once the display
// is lost (or the display thread did not come to rest at the exit, or the
// display never answered its window's opening) the libraries' exit work
// must not run: the GL library's waits for the dead connection's lock,
// which the display thread holds inside the call that met the loss, and a
// GL driver's exit handler may touch the connection. The process then
// leaves by _exit straight after its own exit work. The order at exit(), as
// built:
// 1. the exit handlers taken after the display's window and renderer were
//    made, the programs' own among them (the next program's start), run
//    first, as always; the players' data was written back before exit(), at
//    the end of the program's loop;
// 2. then the display's own, taken right after the renderer was made (after
//    the GL driver loaded with it took its handlers): the display thread is
//    brought to rest, unless the display is lost (at most a second); when
//    the display was lost or the thread did not rest, the event log's exit
//    line is written, the standard streams flushed, and the process leaves
//    with _exit;
// 3. else the exit goes on as always: the handlers taken before (the GL
//    driver's, the exit line's), then the libraries' teardown.
namespace host {

// From now on the process's exit leaves out the libraries' exit work.
void skipLibraryTeardown();
// The display's exit handler's last step: once the libraries' exit work is
// to be left out, writes the exit line, flushes the standard streams and
// leaves with the status; else returns.
void leaveIfTeardownSkipped(int status);

} // namespace host
