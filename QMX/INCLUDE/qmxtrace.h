#pragma once
// The library's call record. The stand-ins of modules not built yet record
// every call, and the built modules record the entry points whose order the
// shell promises (start-up and tear-down steps, the sound pump, the print
// key, the sound stop of the background), so that a test of that order holds
// whichever of the two answers. Off by default; tests and headless runs turn
// it on and read it, oldest first. It keeps the latest few thousand calls.
#include <string>
#include <vector>

void QMXTraceOn(bool on);
bool QMXTracing();
// Records the call while the record is on.
void QMXTrace(const char* call);
void QMXTrace(const std::string& call);
std::vector<std::string>& QMXTraceCalls();
