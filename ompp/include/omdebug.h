#pragma once
// Reports of programming errors in the engine. They go to stderr; a refused
// operation carries on without doing its work, a fatal one ends the program.

// Writes "OMDebug Error: <text>" to stderr. The caller refuses the operation.
void OMDebugError(const char* text);

// Writes "OMDebug Fatal Error! <text>" to stderr and aborts.
[[noreturn]] void OMDebugFatal(const char* text);
