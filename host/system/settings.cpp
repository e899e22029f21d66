/*
 * Gathers the host settings into one map of normalised names to text, and starts a process from
 * them. Environment entries go in first and command-line options over them; the typed getters
 * parse the text at each call and turn malformed values into defaults or nullopt. The start
 * functions install the result as the process's settings and map the drives from it. A program's
 * start also exports the settings, picks the clock, opens the event log and hooks the exit, in an
 * order where later steps rely on earlier ones.
 */
#include "host/system/settings.h"

#include "host/system/clock.h"
#include "host/system/ending.h"
#include "host/system/eventlog.h"
#include "host/system/kept_state.h"
#include "host/system/paths.h"
#include "host/system/user_folders.h"
#include "host/system/wall_clock.h"

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

extern char** environ;

namespace host {

namespace {

constexpr std::string_view kEnvPrefix = "QVHOST_";
constexpr std::string_view kArgPrefix = "--host-";

// Setting names are lower case with "-"; "Drive_C" and "drive-c" are one name.
std::string normalName(std::string_view name)
{
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        // QVHOST_DRIVE_C reaches here as DRIVE_C and becomes drive-c, the key that --host-drive-c
        // gives too, so either source can replace the other's value.
        if (c == '_')
            c = '-';
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        out += c;
    }
    return out;
}

// A positive decimal number, the whole text; nullopt otherwise.
std::optional<int> positiveNumber(std::string_view text)
{
    // At most six digits, so the sum below stays within 999999 and cannot overflow an int. A sign
    // or a blank makes the text malformed.
    if (text.empty() || text.size() > 6)
        return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value <= 0)
        return std::nullopt;
    return value;
}

Settings& currentSettings()
{
    static const KeptState<Settings> s;
    return *s;
}

std::string baseName(const char* path)
{
    std::string_view p(path ? path : "");
    const std::size_t cut = p.find_last_of("/\\");
    return std::string(cut == std::string_view::npos ? p : p.substr(cut + 1));
}

void mapDrives(const Settings& s)
{
    PathTranslator& translator = paths();
    // Starts from an empty translator, so a drive mapped by an earlier start does not outlive the
    // settings that named it.
    translator = PathTranslator();
    for (const auto& [letter, folder] : s.drives())
        translator.mapDrive(letter, folder);
}

// Whether startProcess took the exit line's handler.
bool exitLogged = false;

// A malformed number of milliseconds ("players-lock-wait", "dialog-wait")
// is said at start, as the date is, and not only once it is used.
void checkMillisecondsSetting(const Settings& s, std::string_view name)
{
    bool malformed = false;
    s.milliseconds(name, &malformed);
    if (!malformed)
        return;
    const std::string text = s.get(name, "");
    std::fprintf(stderr, "host setting %s: not a number of milliseconds: %s\n", std::string(name).c_str(),
                 text.c_str());
    logEvent("settings-error", std::string(name) + " " + text);
}

// The exit code as the parent sees it (-1 as 255), from every way out
// through exit(): main returning, exit(-1) deep in a program, the time limit.
void logExitCode(int status, void*)
{
    // An end on a signal the loop never took says its signal first.
    logUntakenEndSignal(status);
    // The log's last line: one another thread would write after it is
    // dropped.
    logLastEvent("exit", std::to_string(status & 0xFF));
    // Everything is written: what is left of the exit is bounded on its own.
    endGrace(status & 0xFF);
}

} // namespace

Settings Settings::fromProcess(std::vector<std::string>& args)
{
    Settings s;
    // The environment is read before the arguments because set() overwrites: this order is what
    // lets the command line win.
    for (char** env = environ; env && *env; ++env) {
        std::string_view entry(*env);
        if (entry.substr(0, kEnvPrefix.size()) != kEnvPrefix)
            continue;
        // The name ends at the first "=", so a value may hold more of them. An entry with nothing
        // between prefix and "=" has no name and is skipped.
        const std::size_t eq = entry.find('=');
        if (eq == std::string_view::npos || eq == kEnvPrefix.size())
            continue;
        s.set(entry.substr(kEnvPrefix.size(), eq - kEnvPrefix.size()), std::string(entry.substr(eq + 1)));
    }
    std::vector<std::string> rest;
    rest.reserve(args.size());
    for (std::string& arg : args) {
        std::string_view a(arg);
        // A bare "--host-" is left to the program as its own argument. "--host-=x" is taken out
        // but sets nothing, and "--host-x" without "=" sets x to the empty text.
        if (a.size() > kArgPrefix.size() && a.substr(0, kArgPrefix.size()) == kArgPrefix) {
            a.remove_prefix(kArgPrefix.size());
            const std::size_t eq = a.find('=');
            if (eq == 0)
                continue;
            if (eq == std::string_view::npos)
                s.set(a, std::string());
            else
                s.set(a.substr(0, eq), std::string(a.substr(eq + 1)));
            continue;
        }
        rest.push_back(std::move(arg));
    }
    args = std::move(rest);
    return s;
}

Settings Settings::fromPairs(const std::map<std::string, std::string>& pairs)
{
    Settings s;
    for (const auto& [name, value] : pairs)
        s.set(name, value);
    return s;
}

std::optional<std::string> Settings::get(std::string_view name) const
{
    auto it = values_.find(normalName(name));
    if (it == values_.end())
        return std::nullopt;
    return it->second;
}

std::string Settings::get(std::string_view name, std::string_view fallback) const
{
    // The fallback stands only for a name that is not set. One set to the empty text returns
    // empty, which the callers' parsers then treat as malformed or unknown.
    auto it = values_.find(normalName(name));
    return it == values_.end() ? std::string(fallback) : it->second;
}

void Settings::set(std::string_view name, std::string value)
{
    values_[normalName(name)] = std::move(value);
}

void Settings::exportToEnvironment() const
{
    // The last argument 1 makes setenv overwrite, so a value from the command line replaces the
    // inherited one for children.
    for (const auto& [name, value] : values_)
        ::setenv(envName(name).c_str(), value.c_str(), 1);
}

std::vector<std::string> Settings::childEnvironment() const
{
    std::vector<std::string> env;
    for (char** entry = environ; entry && *entry; ++entry) {
        // Inherited host settings are left out entirely and then written from values_, so no name
        // appears twice and none that values_ lacks slips through.
        if (std::string_view(*entry).substr(0, kEnvPrefix.size()) != kEnvPrefix)
            env.emplace_back(*entry);
    }
    for (const auto& [name, value] : values_)
        env.push_back(envName(name) + "=" + value);
    return env;
}

DisplayKind Settings::display() const
{
    const std::string value = get("display", "window");
    if (equalsNoCase(value, "fullscreen"))
        return DisplayKind::FullScreen;
    if (equalsNoCase(value, "headless"))
        return DisplayKind::Headless;
    return DisplayKind::Window;
}

ClockKind Settings::clock() const
{
    return equalsNoCase(get("clock", "real"), "virtual") ? ClockKind::Virtual : ClockKind::Real;
}

namespace {

// "WIDTHxHEIGHT"; nullopt when malformed.
std::optional<std::pair<int, int>> parseScreen(const std::string& text)
{
    // "800x600" splits at index 3 into 800 and 600. "800x600x2" fails since the second part holds
    // an x. One bad half voids both, so "800x" answers 640 by 480 rather than 800 by 480.
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string::npos)
        return std::nullopt;
    std::optional<int> w = positiveNumber(std::string_view(text).substr(0, x));
    std::optional<int> h = positiveNumber(std::string_view(text).substr(x + 1));
    if (!w || !h)
        return std::nullopt;
    return std::make_pair(*w, *h);
}

} // namespace

int Settings::screenWidth() const
{
    auto size = parseScreen(get("screen", ""));
    return size ? size->first : 640;
}

int Settings::screenHeight() const
{
    auto size = parseScreen(get("screen", ""));
    return size ? size->second : 480;
}

int Settings::colorDepth() const
{
    std::optional<int> depth = positiveNumber(get("depth", ""));
    // A depth above 32 is not cut to 32 but gives the default 8, as a malformed one does.
    return depth && *depth <= 32 ? *depth : 8;
}

std::string Settings::windowsFolder() const
{
    std::optional<std::string> folder = get("windows");
    // An empty value counts as unset. The at('C') below cannot throw, because drives() starts with
    // an entry for C and never removes it.
    if (folder && !folder->empty())
        return *folder;
    // C:\windows: the windows folder of drive C, wherever drive C is.
    return drives().at('C') + "/windows";
}

std::optional<std::string> Settings::eventLogPath() const
{
    std::optional<std::string> path = get("event-log");
    // Empty means no log, so "--host-event-log=" on the command line turns off a log inherited
    // from the environment.
    if (path && path->empty())
        return std::nullopt;
    return path;
}

std::optional<std::string> Settings::installFolder() const
{
    std::optional<std::string> folder = get("install");
    if (folder && folder->empty())
        return std::nullopt;
    return folder;
}

std::optional<unsigned> Settings::milliseconds(std::string_view name, bool* malformed) const
{
    const std::optional<std::string> text = get(name);
    if (malformed)
        *malformed = false;
    if (!text)
        return std::nullopt;
    uint32_t ms = 0;
    const char* end = text->data() + text->size();
    // from_chars takes no leading blank or sign for an unsigned value and reports overflow:
    // 4294967295 passes, 4294967296 is malformed. The check on stop refuses trailing text such as
    // "100ms". Zero is accepted here, unlike in positiveNumber.
    const auto [stop, error] = std::from_chars(text->data(), end, ms);
    if (error == std::errc() && stop == end && !text->empty())
        return ms;
    if (malformed)
        *malformed = true;
    return std::nullopt;
}

std::optional<unsigned> Settings::playersLockWaitMs(bool* malformed) const
{
    return milliseconds("players-lock-wait", malformed);
}

std::map<char, std::string> Settings::drives() const
{
    // C: is the user's data folder unless set: never the whole file system.
    std::map<char, std::string> drives{{'C', userDataFolder()}};
    constexpr std::string_view prefix = "drive-";
    for (const auto& [name, folder] : values_) {
        // Exactly one character may follow the prefix: "drive-d" has 7, the prefix 6. An empty
        // folder is skipped, so it leaves C at its default and any other letter unmapped. Keys are
        // already lower case, hence the test for a to z only.
        if (name.size() != prefix.size() + 1 || name.compare(0, prefix.size(), prefix) != 0 || folder.empty())
            continue;
        const char letter = name.back();
        if (letter >= 'a' && letter <= 'z')
            drives[static_cast<char>(letter - 'a' + 'A')] = folder;
    }
    return drives;
}

std::string Settings::envName(std::string_view name)
{
    // Turns a normalised name back into its variable: drive-c gives QVHOST_DRIVE_C, which
    // fromProcess reads as drive-c again.
    std::string out(kEnvPrefix);
    for (char c : name) {
        if (c == '-')
            c = '_';
        else if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        out += c;
    }
    return out;
}

const Settings& settings()
{
    return currentSettings();
}

void useSettings(Settings s)
{
    currentSettings() = std::move(s);
}

namespace {

std::vector<std::string> argumentsOf(int argc, char** argv)
{
    std::vector<std::string> args;
    for (int i = 1; argv && i < argc; ++i) {
        if (argv[i])
            args.emplace_back(argv[i]);
    }
    return args;
}

} // namespace

std::vector<std::string> ownArguments(int argc, char** argv)
{
    std::vector<std::string> args = argumentsOf(argc, argv);
    // Called only for what it does to args, which loses the host options; the settings it returns
    // are dropped, and the process's own stay as they are.
    Settings::fromProcess(args);
    return args;
}

namespace {

std::string& startArguments()
{
    static std::string arguments;
    return arguments;
}

} // namespace

const std::string& programArguments()
{
    return startArguments();
}

std::string startProcess(int argc, char** argv)
{
    std::vector<std::string> args = argumentsOf(argc, argv);
    Settings s = Settings::fromProcess(args);
    s.exportToEnvironment();
    // Passes a copy, as s is still needed below for the clock, the drives and the log.
    useSettings(s);

    if (s.clock() == ClockKind::Virtual)
        useClock(std::make_unique<VirtualClock>());
    else
        useClock(std::make_unique<RealClock>());

    mapDrives(s);

    std::string commandLine;
    // Arguments are joined without quotes, so "a b" and "c" become "a b c" and their borders are
    // lost; ownArguments keeps them apart.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i > 0)
            commandLine += ' ';
        commandLine += args[i];
    }

    openEventLog(s.eventLogPath().value_or(std::string()));
    // on_exit adds a handler at each call, so a second startProcess must not register again or the
    // exit would be handled twice. on_exit is used because it hands the handler the exit status,
    // which atexit does not.
    if (!exitLogged) {
        exitLogged = true;
        ::on_exit(logExitCode, nullptr);
        installEndingSignals();
    }
    std::string detail = baseName(argc > 0 && argv ? argv[0] : nullptr);
    if (!commandLine.empty())
        detail += " " + commandLine;
    logEvent("start", detail);
    // The checks come after the log is opened, since a malformed number is reported there as well
    // as on stderr. It does not stop the start.
    checkDateSetting();
    checkMillisecondsSetting(s, "players-lock-wait");
    checkMillisecondsSetting(s, "dialog-wait");
    startArguments() = commandLine;
    return commandLine;
}

void logExitLine(int status)
{
    // The flag is set once startProcess has registered the handler. The status is cut to its low
    // byte there, so -1 is logged as 255.
    if (exitLogged)
        logExitCode(status, nullptr);
}

void startLibrary()
{
    // An empty argument list leaves the environment as the only source.
    std::vector<std::string> none;
    Settings s = Settings::fromProcess(none);
    // The drives are mapped first because the next line moves s away.
    mapDrives(s);
    useSettings(std::move(s));
}

} // namespace host
