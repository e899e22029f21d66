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
// Host setting "browser": run | log (logged, nothing starts); default log
// when display=headless, else run.
//
// Event log: "url-open TARGET" (" (not started)" under browser=log),
// "url-refused TARGET", "url-open-failed TARGET REASON" with REASON
// no-command or "spawn: ERROR".
#include <string_view>

namespace host {

enum class BrowseResult { Started, Logged, Refused, NoCommand, Failed };

BrowseResult openBrowser(std::string_view target);

} // namespace host
