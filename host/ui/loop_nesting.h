#pragma once
// Where the program's code stands among its message loops.
//
// The program's main loop marks its own retrievals (MainLoopRetrieval).
// Any other retrieval (a modal dialog's or a message box's loop, a wait
// that polls the queue from inside a handler) runs inside code the main
// loop called: a nested loop. A window procedure called while the main
// loop's mark stands (a message sent as its retrieval resolves input, or
// the end asked for) is one level deeper, and a loop it runs is nested too.
// A session's end met in a nested loop saves at once what must be saved
// and tears nothing down: the teardown waits for the main loop, once the
// nested loops have unwound (docs/signals.md).
//
// An object whose code may run a nested loop (an activity, a screen, a
// world) is counted while its own code runs (OwnCodeRunning); deleting it
// meanwhile ends the process at once with a line naming it on stderr
// (checkNotRunning), so that a run that does it fails. A push and a pop
// per handler called: on in every build.
#include <cstdint>

namespace host {

// Held by the main loop around its retrieval (and the dispatch that the
// same call makes, where one call does both): retrievals made at this
// level are the main loop's.
class MainLoopRetrieval {
public:
    MainLoopRetrieval();
    ~MainLoopRetrieval();
    MainLoopRetrieval(const MainLoopRetrieval&) = delete;
    MainLoopRetrieval& operator=(const MainLoopRetrieval&) = delete;

private:
    int32_t saved_;
};

// Whether the retrieval under way (the one whose pass runs the end asked
// for, or delivers the timeline's input) is a nested loop's; false outside
// any retrieval.
bool insideNestedLoop();

// --- For the queue and the window tree.

// Held by each retrieval for its pass: decides whether it is nested.
class RetrievalScope {
public:
    RetrievalScope();
    ~RetrievalScope();
    RetrievalScope(const RetrievalScope&) = delete;
    RetrievalScope& operator=(const RetrievalScope&) = delete;

private:
    bool saved_;
};

// Held while a window procedure runs (a message sent or dispatched).
class ProcedureScope {
public:
    ProcedureScope();
    ~ProcedureScope();
    ProcedureScope(const ProcedureScope&) = delete;
    ProcedureScope& operator=(const ProcedureScope&) = delete;
};

// --- An object's own code on the stack.

// Held while code of the object runs (its handler, a link into it, its
// window's procedure).
class OwnCodeRunning {
public:
    explicit OwnCodeRunning(const void* object);
    ~OwnCodeRunning();
    OwnCodeRunning(const OwnCodeRunning&) = delete;
    OwnCodeRunning& operator=(const OwnCodeRunning&) = delete;
};

// Whether code of the object is on the stack.
bool ownCodeRunning(const void* object);

// Called as the object is deleted (or a screen disposed): when its own code
// is on the stack, says "PROGRAM: WHAT deleted while its own code runs" on
// stderr and ends the process at once (abort), so that no code writes into
// it afterwards unseen.
void checkNotRunning(const void* object, const char* what);

} // namespace host
