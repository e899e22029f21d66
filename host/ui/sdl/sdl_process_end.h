#pragma once
// How a process whose display has a thread of its own ends. Its exit
// handlers run as always (the program's own, the event log's exit line);
// then, once the display was lost, or when the display thread did not come
// to rest at the exit, the process leaves at once, its standard streams
// flushed, without the libraries' own teardown: the GL library's waits for
// the dead connection's lock, which the display thread holds inside the
// call that met the loss.
namespace host {

// From now on the process's exit leaves out the libraries' teardown.
void skipLibraryTeardown();

} // namespace host
