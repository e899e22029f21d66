#pragma once
#include <string>

// The script commands of qvmps: each takes the arguments after its name
// and returns the exit code.
int qvmpsEval(int argc, char** argv);
int qvmpsCompile(int argc, char** argv);
int qvmpsDump(int argc, char** argv);
// Runs the script as an engine program (WinMain with the entry below).
int qvmpsRun(int argc, char** argv, const char* programName);
// The engine program of "qvmps run".
void qvmpsRunEntry();
// Chooses the program profile by name ("" keeps the default); false after
// printing a usage error.
bool qvmpsUseProfile(const std::string& name);
