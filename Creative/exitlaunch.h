#pragma once
// Starting a sibling product once the creative program has ended: the
// clubhouse records the product and its program, registers the exit
// handler and quits; the handler asks for the product's CD while its
// program is missing from the CD's HDInstall folder, then starts the
// program from the product's install folder.
#include <cstdint>
#include <string>

// The program file of each sibling product, in the order of productPaths.
extern const char* const productProgramFiles[4];

// The command the handler starts (the product's install folder and its
// program file); empty: nothing starts.
extern std::string exitCommand;
// The product's number 0-3, set before launchAtExit.
extern int32_t exitProductIndex;
// Set when the program ends because its data cannot be read (the CD
// dialog's Exit): the handler then starts nothing.
extern bool exitForMissingData;

// Keeps the command (a command too long for the 256-byte text is not kept:
// nothing starts) and registers runAtExit with the runtime, once.
void launchAtExit(const char* command);
// The exit handler. Once an end is under way (a logout, the display's end,
// also one that closed the CD dialog) it asks nothing and starts nothing.
void runAtExit();
// The handler's work, run by the program as its main returns with code,
// before exit(), so that what it comes to gives the exit code: -1 (255 to
// the parent) when the CD dialog was answered Exit or closed, the end's
// code when an end began; else code. The handler then finds nothing to do.
int launchBeforeExit(int code);
