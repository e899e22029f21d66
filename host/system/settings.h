#pragma once
// Host settings: how this Linux machine stands in for the Windows one.
// Every program reads them the same way, from its command line
// ("--host-NAME=value", removed before the program sees its command line) and
// from the environment ("QVHOST_NAME", NAME upper-cased, "-" as "_"). The
// command line wins, and it is written back to the environment so that a
// program started by another inherits the settings.
//
// Names read by the system core:
//   display     window | fullscreen | headless          (default window)
//   clock       real | virtual                          (default real)
//   drive-X     host folder for drive letter X          (drive-c default
//               ~/.local/share/quillsuite)
//   install     host folder of the install (the registry's InstalledPath)
//   screen      WIDTHxHEIGHT answered as the screen size (default 640x480)
//   depth       bits per pixel answered for the screen  (default 8)
//   event-log   file the host event log is appended to  (default none)
//   windows     host folder standing for the Windows folder (win.ini,
//               bare INI names)         (default drive C's "windows" folder)
//   date        the wall clock's start (host/system/wall_clock.h); a
//               malformed one is reported at start
//   players-lock-wait  (host/system/players_lock.h); a malformed one is
//               reported at start too
// Later areas add their own names the same way.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

enum class DisplayKind { Window, FullScreen, Headless };
enum class ClockKind { Real, Virtual };

class Settings {
public:
    // Reads the environment, then takes "--host-*" arguments out of args.
    // Anything left is the program's own command line.
    static Settings fromProcess(std::vector<std::string>& args);
    // Only the given pairs (tests).
    static Settings fromPairs(const std::map<std::string, std::string>& pairs);

    std::optional<std::string> get(std::string_view name) const;
    std::string get(std::string_view name, std::string_view fallback) const;
    void set(std::string_view name, std::string value);
    // Writes every setting to the environment for child programs.
    void exportToEnvironment() const;
    // A child program's environment: this process's, with its host settings
    // replaced by these.
    std::vector<std::string> childEnvironment() const;

    DisplayKind display() const;
    ClockKind clock() const;
    int screenWidth() const;
    int screenHeight() const;
    int colorDepth() const;
    std::string windowsFolder() const;
    std::optional<std::string> eventLogPath() const;
    std::optional<std::string> installFolder() const;
    // "players-lock-wait" in milliseconds; nullopt when unset or malformed
    // (malformed set then: the start reports it).
    std::optional<unsigned> playersLockWaitMs(bool* malformed = nullptr) const;
    // A setting in milliseconds ("dialog-wait", host/ui/dialog.h), the
    // same way.
    std::optional<unsigned> milliseconds(std::string_view name, bool* malformed = nullptr) const;
    // Drive letter (upper case) to host folder.
    std::map<char, std::string> drives() const;

    static std::string envName(std::string_view name);

private:
    std::map<std::string, std::string> values_;
};

// The settings of this process (empty defaults until start-up sets them).
const Settings& settings();
void useSettings(Settings s);

// Start-up for a program: reads the settings from argv and the environment,
// chooses the clock, maps the drives, opens the event log, which gets the
// exit code ("exit 255" for exit(-1)) when the process ends, and turns the
// ending signals into orderly ends (host/system/ending.h). Returns the
// program's own command line (arguments joined with blanks, as Windows gave
// it, without the program's name).
std::string startProcess(int argc, char** argv);
// The exit line startProcess's exit handler writes, for an exit that leaves
// before that handler runs (host/ui/sdl/sdl_process_end.h); nothing in a
// process startProcess did not start.
void logExitLine(int status);
// What startProcess returned last (empty before it ran).
const std::string& programArguments();

// The program's own arguments, one by one, without its name and the host
// settings startProcess takes out (tools that take their arguments apart).
std::vector<std::string> ownArguments(int argc, char** argv);

// Start-up for a plug-in library that carries its own copy of host/: reads
// the settings from the environment only (a loading program exports its
// own, as for a child program) and maps the drives. No clock, no event log.
void startLibrary();

} // namespace host
