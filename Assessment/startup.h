#pragma once
// The pre-assessment's entry function: it finds the CD and the descriptor,
// checks the screen, builds the application object and the 640 x 480 stage
// centred on the screen, registers the built-in functions, installs the
// cursors and the resource finders, starts "welcome.mps" and runs the
// message loop; then it takes everything down again.
class OMApp;
class OMTrinketWorld;
class RThread;

void assessmentMain();

// The program-wide objects while the entry function runs; null otherwise.
OMTrinketWorld* programStage();
RThread* scriptThread();
