#pragma once
// Hands a finished file to a CUPS queue with the "lp" command.
#include <string>
#include <string_view>

namespace host {

// Up to 40 letters, digits, "-", "_" or ".", not starting with "-" or "."
// (the names a "cups:QUEUE" setting may give; no blanks, commas or slashes).
bool isValidQueueName(std::string_view queue);

// A job's end is its hand-over to the spooler: lp has this long to take the
// file before the document counts as not printed.
inline constexpr unsigned kPrintHandOverSeconds = 5;

enum class CupsSubmit {
    Taken,      // lp ran and exited with 0
    Refused,    // a queue name not allowed, lp not started, or lp failed
    NoAnswer,   // lp still ran after kPrintHandOverSeconds
    NotWaited,  // lp still ran when the program's end began
};

// Runs "lp -d QUEUE -t TITLE -- FILE" as an argument vector, without a
// shell, and waits for it at most kPrintHandOverSeconds, and not once the
// program's end is under way. Control characters in the title become
// blanks. lp runs in a process group of its own: a helper, not a program
// of the suite. One still running is left to itself and reaped once it has
// ended, at a later start (host/system/spawn.h).
CupsSubmit submitToCups(const std::string& queue, const std::string& title, const std::string& file);

} // namespace host
