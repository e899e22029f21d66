#pragma once
// Opens a web page or a page file in the user's browser.
//
// The target is an http or https URL (scheme in any case, no control
// characters, no blanks) or an existing regular file given as a Windows or
// a host path, passed on as its host path. Anything else is refused.
//
// The command is the default value of
// HKEY_LOCAL_MACHINE\SOFTWARE\Classes\http\shell\open\command, split as a
// Windows command line (host/system/command_line.h). "%1" inside an item
// after the program is replaced by the target, the item staying one
// argument; a command without "%1" gets the target as its last argument.
// The program is looked up on the search path; never a shell.
//
// The command runs in a process group of its own, its output into the event
// log. A command that ends with a code other than 0 within two seconds has
// failed; one still running then counts as started, and is watched until it
// ends: a failure that comes later (xdg-open on a busy machine can take ten
// seconds to find no browser) is still the failure, logged then, and the
// command is reaped. The program looks from its loop
// (browserCommandsFailed), and a browser start looks too; nothing else
// reaps a watched command (host/system/spawn.h).
//
// Host setting "browser": run | log (logged, nothing starts); default log
// when display=headless, else run. Once the program's end is under way
// (host/system/ending.h) nothing starts, and an end that begins while the
// command is waited for stops the wait: a command that has failed by then
// is a failure, one still running counts as started.
//
// Event log: "url-open TARGET" (" (not started)" under browser=log,
// " (not started: ending)" once the end is under way, " (not waited:
// ending)" when the end stopped the wait),
// "url-refused TARGET", "url-open-output LINE" for each line the command
// wrote, "url-open-failed TARGET REASON" with REASON no-command,
// "spawn: ERROR", "exit N" or "signal N" (the program says a failure in
// its own words). A watched command's late
// failure follows its "url-open TARGET" with the rest of its output and
// "url-open-failed TARGET exit N".
#include <string>
#include <string_view>
#include <vector>

namespace host {

enum class BrowseResult { Started, Logged, Refused, NoCommand, Failed };

BrowseResult openBrowser(std::string_view target);

// The targets of watched commands that have failed since the last call, each
// once (already logged); the ended ones are reaped.
std::vector<std::string> browserCommandsFailed();
// Whether a command started is still watched.
bool browserCommandsWatched();

} // namespace host
