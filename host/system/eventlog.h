#pragma once
// The host event log: one line per event that a test or a person checking a
// headless run wants to see (program started or queued at exit, URL opened,
// dialog or message box and its answer, print job, exit code). Lines are
// "<milliseconds> <kind> <detail>" with the host clock's time; the file is the
// "event-log" host setting, appended to, so a chain of programs shares it.
#include <string>
#include <string_view>

namespace host {

void logEvent(std::string_view kind, std::string_view detail);
// The same line from a signal handler: built in a fixed buffer (what does
// not fit is cut) and written without a lock or an allocation. The clock
// it reads is the one chosen at start.
void logEventInSignal(std::string_view kind, std::string_view detail);
// The log's last line (the exit line): written once the lines under way on
// other threads are (a moment at most), and from then on every line is
// dropped until the log is opened again, whatever thread or signal handler
// writes it. A second last line is dropped too. Safe in a signal handler.
void logLastEvent(std::string_view kind, std::string_view detail);
// Opens (or, with an empty path, closes) the log file.
void openEventLog(std::string_view hostPath);
// Quotes a text for the event log: in double quotes, CR, LF and quotes
// escaped.
std::string quotedForLog(const std::string& text);

} // namespace host
