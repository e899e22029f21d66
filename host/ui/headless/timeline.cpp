/*
 * Turns timeline text into TimelineStep values and plays a single step as simulated input.
 * parseTimeline cuts the text into lines and hands each to parseLine, which splits it into words,
 * reads the time and action, then checks the arguments that action takes. Arguments are checked
 * while parsing, so runTimelineInput relies on a step's fields and reports no failure. It does not
 * look at when or value: the caller decides that a step is due. Keys and buttons left down live in
 * the shared input state and carry over from step to step.
 */
#include "host/ui/headless/timeline.h"

#include <cctype>
#include <charconv>
#include <csignal>

#include "host/system/eventlog.h"
#include "host/system/input_state.h"
#include "host/ui/keyboard.h"

namespace host {

namespace {

struct Action {
    const char* name;
    TimelineStep::Action action;
};

// Names are in small letters because parseLine lowers the word before comparing. Two spellings may
// lead to one action, as with minimize and minimise.
constexpr Action kActions[] = {
    {"move", TimelineStep::Action::Move},
    {"press", TimelineStep::Action::Press},
    {"release", TimelineStep::Action::Release},
    {"click", TimelineStep::Action::Click},
    {"doubleclick", TimelineStep::Action::DoubleClick},
    {"key", TimelineStep::Action::Key},
    {"keydown", TimelineStep::Action::KeyDown},
    {"keyup", TimelineStep::Action::KeyUp},
    {"text", TimelineStep::Action::Text},
    {"activate", TimelineStep::Action::Activate},
    {"deactivate", TimelineStep::Action::Deactivate},
    {"minimize", TimelineStep::Action::Minimize},
    {"minimise", TimelineStep::Action::Minimize},
    {"close", TimelineStep::Action::Close},
    {"shutdown", TimelineStep::Action::Shutdown},
    {"capture", TimelineStep::Action::Capture},
    {"menu", TimelineStep::Action::Menu},
    {"sysmenu", TimelineStep::Action::SystemMenu},
    {"signal", TimelineStep::Action::Signal},
};

struct SignalName {
    const char* name;
    int signal;
};

// Compared with the word exactly as written, unlike the actions, so "term" is refused.
constexpr SignalName kSignals[] = {{"TERM", SIGTERM}, {"HUP", SIGHUP}, {"INT", SIGINT}};

std::string lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Reads a whole word as a number: "12" passes, while "12a", "+12", an empty word or a value too
// large for T fails. A minus sign is taken only when T is signed, so coordinates may be negative
// but times may not. After a failure out may already hold the leading digits.
template <class T>
bool number(std::string_view text, T& out)
{
    if (text.empty())
        return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// Splits a line into words; a quoted word keeps its blanks and loses its
// quotes and escapes. False for an unterminated quote.
bool split(std::string_view line, std::vector<std::string>& words, std::vector<bool>& quoted)
{
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
        // Trailing blanks end the line here and add no empty word; an empty word can only come
        // from "".
        if (i >= line.size())
            break;
        std::string word;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                // A backslash that ends the line has nothing to escape and is kept as it is; the
                // quote is then still open and the line is refused.
                if (c == '\\' && i < line.size()) {
                    const char e = line[i++];
                    // \n becomes a carriage return, the character the Enter key gives in WM_CHAR.
                    // A character other than n or t stands for itself, which covers \" and \\.
                    word += e == 'n' ? '\r' : e == 't' ? '\t' : e;
                    continue;
                }
                word += c;
            }
            if (!closed)
                return false;
            words.push_back(word);
            // Kept in step with words, one flag per word, so that parseLine can tell "abc" in
            // quotes from a bare abc.
            quoted.push_back(true);
            continue;
        }
        // A quote inside a bare word is an ordinary character; it opens a quoted word only at the
        // word's start.
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
            word += line[i++];
        words.push_back(word);
        quoted.push_back(false);
    }
    return true;
}

// UTF-8 to code page 1252; false for a character it lacks or bad UTF-8.
bool toCodePage1252(std::string_view utf8, std::string& out)
{
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        uint32_t cp = 0;
        int extra = 0;
        if (lead < 0x80) {
            // The lead byte gives the top bits and the number of bytes to follow. For the euro
            // sign, E2 82 AC: E2 leaves 2, 82 makes it 0x82, and AC makes it 0x20AC.
            cp = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            cp = lead & 0x1F;
            extra = 1;
        } else if ((lead & 0xF0) == 0xE0) {
            cp = lead & 0x0F;
            extra = 2;
        } else {
            // A stray continuation byte or the lead of a four-byte sequence. The latter encodes
            // characters above U+FFFF, none of which code page 1252 has.
            return false;
        }
        // i + extra is the sequence's last byte, so this keeps the loop below from reading past a
        // text that is cut short.
        if (extra > 0 && i + std::size_t(extra) >= utf8.size())
            return false;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + std::size_t(k)]);
            if ((next & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (next & 0x3F);
        }
        i += std::size_t(extra) + 1;
        const uint8_t c = characterFromCodePoint(cp);
        // Zero marks a character without a counterpart, except for U+0000, whose own code is zero.
        if (c == 0 && cp != 0)
            return false;
        out += char(c);
    }
    return true;
}

bool parseKeys(std::string_view combo, std::vector<int>& keys)
{
    while (!combo.empty()) {
        // A "+" right at the start, or after another "+", is the key itself.
        std::size_t plus = combo.find('+', 1);
        // The search starts at 1 so that a leading "+" is not taken as a separator: "Ctrl++" gives
        // "Ctrl", then "+".
        const std::string_view name = plus == std::string_view::npos ? combo : combo.substr(0, plus);
        const std::optional<int> key = virtualKeyFromName(name);
        if (!key)
            return false;
        keys.push_back(*key);
        if (plus == std::string_view::npos)
            break;
        combo.remove_prefix(plus + 1);
        // A separator with nothing after it, as in "Ctrl+", is refused.
        if (combo.empty())
            return false;
    }
    // An empty combination, written as "", fails here. pressKeys depends on this, as it takes
    // keys.back() unchecked.
    return !keys.empty();
}

// Reads the optional button and point from words[at] on. The button word is skipped when present,
// and then either nothing or exactly two numbers must remain: "left 10 20" and "10 20" pass, "left
// 10" does not.
bool parseButtonAndPoint(const std::vector<std::string>& words, std::size_t at, TimelineStep& step)
{
    if (at < words.size()) {
        const std::string word = lower(words[at]);
        if (word == "left" || word == "right" || word == "middle") {
            step.button = word == "left" ? MouseButton::Left : word == "right" ? MouseButton::Right
                                                                               : MouseButton::Middle;
            ++at;
        }
    }
    if (at == words.size())
        return true;
    if (at + 2 != words.size() || !number(words[at], step.x) || !number(words[at + 1], step.y))
        return false;
    step.hasPoint = true;
    return true;
}

// Expects a step with its default values, since omitted arguments leave them in place. On failure
// the step may be half filled and must be dropped.
bool parseLine(std::string_view line, TimelineStep& step, std::string& reason)
{
    std::vector<std::string> words;
    std::vector<bool> quoted;
    if (!split(line, words, quoted)) {
        reason = "unterminated quote";
        return false;
    }
    if (words.size() < 3) {
        reason = "expected WHEN VALUE ACTION";
        return false;
    }
    const std::string when = lower(words[0]);
    if (when == "at")
        step.when = TimelineStep::When::At;
    else if (when == "after")
        step.when = TimelineStep::When::After;
    else if (when == "pass")
        step.when = TimelineStep::When::Pass;
    else {
        reason = "unknown time \"" + words[0] + "\"";
        return false;
    }
    if (!number(words[1], step.value)) {
        reason = "bad number \"" + words[1] + "\"";
        return false;
    }
    const std::string name = lower(words[2]);
    bool known = false;
    for (const Action& a : kActions) {
        if (name == a.name) {
            step.action = a.action;
            known = true;
        }
    }
    if (!known) {
        reason = "unknown action \"" + words[2] + "\"";
        return false;
    }
    // The time, its number and the action take the first three words, so the arguments start at
    // words[3].
    const std::size_t args = words.size() - 3;
    using A = TimelineStep::Action;
    switch (step.action) {
    case A::Move:
        if (args != 2 || !number(words[3], step.x) || !number(words[4], step.y)) {
            reason = "move needs X Y";
            return false;
        }
        step.hasPoint = true;
        return true;
    case A::Press:
    case A::Release:
    case A::Click:
    case A::DoubleClick:
        if (!parseButtonAndPoint(words, 3, step)) {
            reason = "expected [BUTTON] [X Y]";
            return false;
        }
        return true;
    case A::Key:
    case A::KeyDown:
    case A::KeyUp:
        // The count is tested first, so words[3] is read only when it exists. Only key takes a
        // second argument, the repeat count.
        if (args < 1 || args > (step.action == A::Key ? 2u : 1u) || !parseKeys(words[3], step.keys)) {
            reason = "expected KEYS" + std::string(step.action == A::Key ? " [N]" : "");
            return false;
        }
        if (args == 2 && (!number(words[4], step.repeat) || step.repeat < 1)) {
            reason = "bad repeat count";
            return false;
        }
        return true;
    case A::Text:
        // The quotes are required, and also make the whole text one argument. An empty text is
        // accepted and types nothing.
        if (args != 1 || !quoted[3] || !toCodePage1252(words[3], step.text)) {
            reason = "expected \"TEXT\" in code page 1252 characters";
            return false;
        }
        return true;
    case A::Menu:
    case A::SystemMenu: {
        const std::string_view word = args == 1 ? std::string_view(words[3]) : std::string_view();
        // More than two characters are needed, so a bare "0x" is read as decimal, stops at the x
        // and is refused. "0x1F" gives 31.
        const bool hex = word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X');
        const std::string_view digits = hex ? word.substr(2) : word;
        const char* end = digits.data() + digits.size();
        const auto [ptr, ec] = std::from_chars(digits.data(), end, step.command, hex ? 16 : 10);
        if (digits.empty() || ec != std::errc() || ptr != end) {
            reason = words[2] + " needs a command number";
            return false;
        }
        return true;
    }
    case A::Signal:
        for (const SignalName& known : kSignals) {
            if (args == 1 && words[3] == known.name)
                step.signal = known.signal;
        }
        // No listed signal is zero, so the default zero still being there means that no name
        // matched or the argument count was wrong.
        if (step.signal == 0) {
            reason = "signal needs TERM, HUP or INT";
            return false;
        }
        return true;
    case A::Capture:
        if (args > 1) {
            reason = "expected [NAME]";
            return false;
        }
        if (args == 1)
            step.text = words[3];
        return true;
    default:
        if (args != 0) {
            reason = words[2] + " takes no arguments";
            return false;
        }
        return true;
    }
}

// Presses the keys in order, holding all but the last, which gets repeat presses. For Ctrl+F4 with
// 3: Ctrl down, F4 down, then F4 down twice more marked as repeats.
void pressKeys(const std::vector<int>& keys, int repeat)
{
    for (std::size_t i = 0; i + 1 < keys.size(); ++i)
        inputKey(keys[i], true);
    for (int r = 0; r < repeat; ++r)
        inputKey(keys.back(), true, r > 0);
}

void releaseKeys(const std::vector<int>& keys)
{
    // Last key first, so the modifiers are still held as the key goes up: after Alt+F4 the release
    // of F4 still comes as WM_SYSKEYUP. inputKey ignores a key that is not down.
    for (auto it = keys.rbegin(); it != keys.rend(); ++it)
        inputKey(*it, false);
}

void typeCharacter(uint8_t c)
{
    const std::optional<KeyStroke> stroke = keyForCharacter(c);
    if (!stroke) {
        inputCharacter(c);
        return;
    }
    // The text comes out as written whatever Caps Lock is: with it on, Shift
    // makes a letter small.
    const bool shift = capsLockApplies(stroke->virtualKey) && asyncCapsLock() ? !stroke->shift : stroke->shift;
    if (shift)
        inputKey(VK_SHIFT, true);
    inputKey(stroke->virtualKey, true);
    inputKey(stroke->virtualKey, false);
    if (shift)
        inputKey(VK_SHIFT, false);
}

} // namespace

// One bad line rejects the whole timeline. An empty text, or one with only comments, is valid and
// gives an empty list.
std::optional<std::vector<TimelineStep>> parseTimeline(std::string_view text, std::string& error)
{
    std::vector<TimelineStep> steps;
    int lineNumber = 0;
    while (!text.empty()) {
        // Counted before blank lines and comments are skipped, so that the number in error matches
        // the file.
        ++lineNumber;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Accepts files with CR LF line ends.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        std::size_t first = 0;
        while (first < line.size() && std::isspace(static_cast<unsigned char>(line[first])))
            ++first;
        if (first == line.size() || line[first] == '#')
            continue;
        TimelineStep step;
        std::string reason;
        if (!parseLine(line.substr(first), step, reason)) {
            error = "line " + std::to_string(lineNumber) + ": " + reason;
            return std::nullopt;
        }
        step.source = std::string(line.substr(first));
        steps.push_back(std::move(step));
    }
    return steps;
}

void runTimelineInput(const TimelineStep& step)
{
    using A = TimelineStep::Action;
    // The move comes before the button because a button message carries the pointer's position at
    // that moment. Nothing is queued when the pointer is already there.
    if (step.hasPoint)
        inputMouseMove(step.x, step.y);
    switch (step.action) {
    case A::Move:
        break;
    case A::Press:
        inputMouseButton(step.button, true);
        break;
    case A::Release:
        inputMouseButton(step.button, false);
        break;
    case A::Click:
        inputMouseButton(step.button, true);
        inputMouseButton(step.button, false);
        break;
    case A::DoubleClick:
        // Sends two plain clicks; resolveMouse turns the second press into a double click if the
        // window wants one.
        for (int i = 0; i < 2; ++i) {
            inputMouseButton(step.button, true);
            inputMouseButton(step.button, false);
        }
        break;
    case A::Key:
        pressKeys(step.keys, step.repeat);
        releaseKeys(step.keys);
        break;
    case A::KeyDown:
        pressKeys(step.keys, 1);
        break;
    case A::KeyUp:
        releaseKeys(step.keys);
        break;
    case A::Text:
        for (char c : step.text)
            typeCharacter(uint8_t(c));
        break;
    case A::Activate:
        inputActivate(true);
        break;
    case A::Deactivate:
        inputActivate(false);
        break;
    case A::Minimize:
        inputMinimize();
        break;
    case A::Close:
        inputCloseRequest();
        break;
    case A::Shutdown:
        // The windows are asked by sent messages, so they have answered, and heard the outcome,
        // before the line is logged.
        logEvent("shutdown-query", inputShutdownQuery() ? "allowed" : "refused");
        break;
    case A::Menu:
        inputMenuCommand(step.command);
        break;
    case A::SystemMenu:
        inputSystemMenuCommand(step.command);
        break;
    case A::Signal:
        // To this thread, so that its handler has run when the step ends
        // and the loop's next look takes it, as it takes one from outside.
        std::raise(step.signal);
        break;
    case A::Capture:
        break;
    }
}

} // namespace host
