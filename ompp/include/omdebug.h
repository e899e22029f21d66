#pragma once
// Reports of programming errors in the engine. OMDebugError and OMDebugFatal
// write to stderr (a refused operation carries on without doing its work, a
// fatal one ends the program). The reporter's engine has its diagnostics
// switched on: OMDebug shows a failed check in a message box, and the debug
// window collects trace lines.
#include <cstdint>
#include <string>
#include <vector>

// Writes "OMDebug Error: <text>" to stderr. The caller refuses the operation.
void OMDebugError(const char* text);

// Writes "OMDebug Fatal Error! <text>" to stderr and aborts.
[[noreturn]] void OMDebugFatal(const char* text);

class OMDebug {
public:
    static constexpr const char* kFatalCaption = "OMDebug Fatal Error!";
    static constexpr const char* kWarningCaption = "OMDebug Warning (non-Fatal)!";
    // The longest report text, in characters.
    static constexpr int32_t kReportLimit = 512;

    // The text of a report: the caption and a line end, then, while the
    // text stays under 512 characters, the expression and a line end (when
    // there is one), the file and a line end, "Line # <line>\n" and the
    // message (when there is one); a piece that would reach 512 characters
    // is left out with everything after it.
    static std::string reportText(const char* caption, const char* expression, const char* message,
                                  const char* file, int32_t line);
    // Shows the report in a message box without owner, with the caption as
    // its title and an OK button, out of exclusive full-screen mode.
    static void report(const char* caption, const char* expression, const char* message, const char* file,
                       int32_t line);
    // The report with the fatal caption, then the process ends at once with
    // exit code -1 (255).
    [[noreturn]] static void fatal(const char* expression, const char* message, const char* file, int32_t line);
    // The report with the warning caption; the program goes on.
    static void warning(const char* expression, const char* message, const char* file, int32_t line);
};

// The debug window: a small always-on-top window "OMDebug" of the class
// "OMDebugWindow", owned by the application's frame window, holding as many
// trace lines as its client area shows, newest last. Closing it does
// nothing; a module clean-up destroys it at program exit. In a headless run
// each line also goes to the host event log as "debug <text>".
inline constexpr const char* OMDebugWindowClassName = "OMDebugWindow";

// Makes the window when there is none (fatal without an application object).
void OMDebugWindowCreate(int32_t x, int32_t y, int32_t width, int32_t height);
// The window's rectangle on the screen; all 0 without a window.
void OMDebugWindowGetPosition(int32_t& x, int32_t& y, int32_t& width, int32_t& height);
void OMDebugWindowMove(int32_t x, int32_t y);
// Adds a line (a copy of the text), making the window at (50, 50), 300 x 400
// first when there is none; the oldest line goes when the window is full.
// Null only repaints.
void addDebugLine(const char* text);
// The lines held, oldest first, and how many the window holds (tests).
std::vector<std::string> OMDebugWindowLines();
int32_t OMDebugWindowCapacity();
// Destroys the window (the module's clean-up).
void OMDebugWindowDestroy();
