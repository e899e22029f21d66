#pragma once
// Hands a finished file to a CUPS queue with the "lp" command.
#include <string>
#include <string_view>

namespace host {

// Up to 40 letters, digits, "-", "_" or ".", not starting with "-" or "."
// (the names a "cups:QUEUE" setting may give; no blanks, commas or slashes).
bool isValidQueueName(std::string_view queue);

// Runs "lp -d QUEUE -t TITLE -- FILE" as an argument vector, without a
// shell, and waits for it. Control characters in the title become blanks.
// True when lp ran and exited with 0.
bool submitToCups(const std::string& queue, const std::string& title, const std::string& file);

} // namespace host
