#pragma once
// How the program is ending. A program that ends on a signal (a logout, a
// kill) writes its players' data back and starts nothing after it.
namespace host {

// True once the program ends on a signal.
bool endingOnSignal();
// Records that the program ends on a signal (the signal handling; tests).
void setEndingOnSignal(bool ending);

} // namespace host
