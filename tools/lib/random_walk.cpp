/*
 * Makes reproducible random input walks for a program, as text with one timed step a line. The
 * sources are loaded first: the names of the players seeds and the program's demo walks, both
 * sorted. A walk's number and program name then seed a single generator, and a writer takes all
 * its choices from it: perhaps the opening of a demo walk, then random actions weighted by the
 * program's profile, then the closes. The writer counts what it does in the walk itself, and the
 * head, written last, reports those counts. Adding, removing or moving a draw changes everything
 * drawn after it.
 */
#include "tools/lib/random_walk.h"

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string_view>

#include "tools/lib/file_bytes.h"
#include "tools/lib/source_lines.h"

namespace tools {

namespace {

// splitmix64: the same numbers on every compiler and library, unlike the
// standard distributions.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}

    // The state moves by a fixed odd step, so it passes through all 2^64 values before it repeats.
    // The shifts and multiplications then scatter it. Unsigned overflow is part of the method.
    uint64_t next()
    {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 to n - 1.
    uint64_t below(uint64_t n) { return n == 0 ? 0 : next() % n; }
    // lo to hi, both included.
    int64_t between(int64_t lo, int64_t hi) { return lo + int64_t(below(uint64_t(hi - lo + 1))); }
    // The draw is 0 to 99, so 0 percent never succeeds and 100 always does.
    bool chance(int percent) { return int(below(100)) < percent; }

private:
    uint64_t state_;
};

// The 64-bit FNV-1a hash, written out because std::hash may differ between libraries, which would
// change the seeds. The cast keeps bytes above 127 from being sign-extended.
uint64_t hashName(std::string_view name)
{
    uint64_t h = 0xCBF29CE484222325ull;
    for (char c : name) {
        h ^= uint8_t(c);
        h *= 0x100000001B3ull;
    }
    return h;
}

// A key's name as the key step takes it, and its share: the weight against the sum of its list.
struct Weighted {
    const char* key;
    int weight;
};

// What the program does with input: the keys it answers (README's table of
// shared keys) and whether a close asks first. A program whose close ends
// it at once gets no close before the end, and the pre-assessment, which
// Esc ends, no Esc.
struct Profile {
    const char* program;
    std::vector<Weighted> keys;
    // Without it the action that closes and answers gets weight 0, so the only closes are the two
    // at the end.
    bool closeAsks;
    int keyWeight;   // keys against the other actions
    int textWeight;  // typed letters
    // Answers a stage dialog that may still ask at the end (its Cancel):
    // while one asks, a close waits for it.
    const char* endKey = nullptr;
};

// Finds the profile by exact name. The tables are static, so the reference a Writer keeps stays
// valid.
const Profile& profileOf(const std::string& program)
{
    static const std::vector<Profile> profiles = {
        {"QV",
         {{"Up", 3}, {"Down", 3}, {"Enter", 1}, {"Escape", 2}, {"Backspace", 2}, {"Space", 1}, {"Ctrl+R", 1},
          {"Ctrl+S", 1}, {"Ctrl+M", 1}, {"y", 2}, {"n", 2}, {"Left", 1}, {"Right", 1}, {"Tab", 1}},
         true, 18, 5},
        {"QVPW32",
         {{"Enter", 3}, {"Space", 3}, {"Tab", 2}, {"Left", 3}, {"Right", 3}, {"Up", 2}, {"Down", 2}, {"1", 1},
          {"F1", 1}, {"Ctrl+P", 2}, {"Ctrl+L", 1}, {"+", 1}, {"=", 1}, {"Escape", 3}, {"y", 1}, {"n", 1},
          {"Ctrl+S", 1}, {"Ctrl+M", 1}, {"F2", 1}},
         true, 20, 2},
        {"Assessment",
         {{"Enter", 3}, {"Up", 2}, {"Down", 2}, {"Backspace", 2}, {"Space", 1}, {"Tab", 1}, {"Left", 1},
          {"Right", 1}},
         false, 14, 4},
        {"Creative",
         {{"Escape", 3}, {"y", 1}, {"n", 1}, {"c", 2}, {"d", 2}, {"e", 2}, {"f", 2}, {"g", 2}, {"a", 2}, {"b", 2},
          {"h", 1}, {"j", 1}, {"k", 1}, {"Space", 1}, {"Enter", 1}, {"Tab", 1}, {"Left", 1}, {"Right", 1},
          {"Up", 1}, {"Down", 1}, {"Ctrl+M", 1}},
         true, 18, 3, "C"},
        {"tallyport", {{"Enter", 1}, {"Escape", 1}, {"Tab", 1}, {"Space", 1}, {"Down", 1}}, false, 3, 0},
    };
    // For a program without an entry: a few common keys and no close before the end.
    static const Profile other{"", {{"Enter", 1}, {"Space", 1}, {"Escape", 1}, {"Tab", 1}}, false, 10, 2};
    for (const Profile& p : profiles) {
        if (p.program == program)
            return p;
    }
    return other;
}

// Splits at white space, inside quotes too, so a step's text must be taken from the line and not
// from these words.
std::vector<std::string> words(std::string_view line)
{
    std::vector<std::string> out;
    std::istringstream in{std::string(line)};
    std::string w;
    while (in >> w)
        out.push_back(w);
    return out;
}

// Digits only: an empty word, a sign or a decimal point makes it false.
bool isNumber(const std::string& w)
{
    return !w.empty() && std::all_of(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A walk's declaration in its comment lines (scripts/walk-options.sh): the
// value after WORD in the first comment line that has one.
std::string declared(std::string_view text, const std::string& word, const std::string& pattern)
{
    // The value may follow an opening quote. It is the first group, and groups inside the pattern
    // number from 2, so m[1] is the whole value: "# seed returning" gives "returning".
    const std::regex re(word + " \"?(" + pattern + ")");
    for (std::string_view line : textLines(text)) {
        // Only lines with # as their very first character are searched.
        if (line.empty() || line[0] != '#')
            continue;
        std::smatch m;
        const std::string s(line);
        if (std::regex_search(s, m, re))
            return m[1];
    }
    return {};
}

// One line of a walk: "at" gives a time on the walk's clock, "after" a wait since the step before.
// The words start with these two, so words[2] is the action's name.
struct Step {
    bool at = false;      // "at" rather than "after"
    uint64_t when = 0;
    std::string action;   // the line from its action on
    std::vector<std::string> words;
};

// A walk's steps; a line that is no step of the kinds read is left out.
std::vector<Step> steps(std::string_view text)
{
    std::vector<Step> out;
    for (std::string_view line : textLines(text)) {
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || line[first] == '#')
            continue;
        line.remove_prefix(first);
        Step step;
        step.words = words(line);
        if (step.words.size() < 3 || (step.words[0] != "at" && step.words[0] != "after") ||
            !isNumber(step.words[1]))
            continue;
        step.at = step.words[0] == "at";
        step.when = std::stoull(step.words[1]);
        // The search starts behind the number, and the action is cut from the line itself, so
        // several blanks within a quoted text are kept.
        const size_t action = line.find(step.words[2], line.find(step.words[1]) + step.words[1].size());
        step.action = std::string(line.substr(action));
        while (!step.action.empty() && (step.action.back() == ' ' || step.action.back() == '\t'))
            step.action.pop_back();
        out.push_back(std::move(step));
    }
    return out;
}

struct Point {
    int x;
    int y;
};

// The points the walks click, press, release and move to.
std::vector<Point> walkPoints(const std::vector<DemoWalk>& walks)
{
    std::vector<Point> points;
    for (const DemoWalk& walk : walks) {
        for (const Step& s : steps(walk.text)) {
            const std::string& a = s.words[2];
            if (a != "click" && a != "doubleclick" && a != "press" && a != "release" && a != "move")
                continue;
            const size_t n = s.words.size();
            // The point is the last two words, which covers "click 10 20" and "click right 10 20"
            // alike. A release without a point is passed over. Repeated points are kept, so places
            // the walks use often are drawn more often.
            if (n >= 5 && isNumber(s.words[n - 2]) && isNumber(s.words[n - 1]))
                points.push_back({std::stoi(s.words[n - 2]), std::stoi(s.words[n - 1])});
        }
    }
    return points;
}

// The area for points: x runs from 0 to 639, y from 0 to 479.
constexpr int kWidth = 640;
constexpr int kHeight = 480;
// A prefix ends before its walk's first close and by this clock time.
constexpr uint64_t kPrefixLimit = 180000;

// Writes the steps of one walk and counts them in it. Call prefix at most once and first, then
// randomPart, then end; body and clock are complete only after that.
class Writer {
public:
    Writer(RandomWalk& walk, Random& random, const Profile& profile, std::vector<Point> points)
        : walk_(walk), random_(random), profile_(profile), points_(std::move(points))
    {
    }

    // The first steps of a walk, captures left out (their wait goes to the
    // step after them), up to its first close and kPrefixLimit.
    void prefix(const DemoWalk& walk)
    {
        // The first pass finds how many steps may be used at all, the second writes a random
        // number of them.
        const std::vector<Step> all = steps(walk.text);
        size_t usable = 0;
        uint64_t clock = 0;
        for (const Step& s : all) {
            if (s.words[2] == "close" || s.words[2] == "shutdown")
                break;
            // An "at" that is already past does not turn the clock back: at 5000, "at 3000" leaves
            // 5000, and "after 200" then makes 5200.
            clock = s.at ? std::max(clock, s.when) : clock + s.when;
            if (clock > kPrefixLimit)
                break;
            ++usable;
        }
        size_t taken = 0;
        for (size_t i = 0; i < usable; ++i)
            taken += all[i].words[2] != "capture";
        // With nothing but captures to take, prefixWalk stays empty and the head mentions no demo
        // walk.
        if (taken == 0)
            return;
        // At least one step and at most all that are not captures, so the loop below can always
        // reach this number.
        const size_t want = size_t(random_.between(1, int64_t(taken)));
        walk_.prefixWalk = walk.name;
        // The time of captures left out, carried to the next step. "after 1000 capture" and "after
        // 500 click" become "after 1500 click"; with "at 4000 capture" the click is written "at
        // 4500".
        bool pendingAt = false;
        uint64_t pending = 0;
        for (size_t i = 0; i < usable && walk_.prefixSteps < int(want); ++i) {
            const Step& s = all[i];
            if (s.words[2] == "capture") {
                if (s.at) {
                    pendingAt = true;
                    pending = s.when;
                } else {
                    pending += s.when;
                }
                continue;
            }
            // A step with its own clock time needs nothing from the captures before it.
            if (s.at)
                emitAt(s.when, s.action);
            else if (pendingAt)
                emitAt(pending + s.when, s.action);
            else
                emit(pending + s.when, s.action);
            pendingAt = false;
            pending = 0;
            ++walk_.prefixSteps;
        }
    }

    void randomPart(int count)
    {
        struct Choice {
            int weight;
            void (Writer::*act)();
        };
        // The weights are shares of their sum, which for QV is 95, so a click near a point comes
        // 30 times in 95. A weight of 0 is never picked.
        const std::vector<Choice> choices = {
            {30, &Writer::nearClick},   {12, &Writer::otherClick},
            {3, &Writer::doubleClick},  {5, &Writer::drag},
            {profile_.keyWeight, &Writer::key},
            {profile_.textWeight, &Writer::text},
            {6, &Writer::burst},        {4, &Writer::dialog},
            {profile_.closeAsks ? 3 : 0, &Writer::quitPanel},
            {2, &Writer::deactivation}, {4, &Writer::quiet},
            {3, &Writer::move},
        };
        int total = 0;
        for (const Choice& c : choices)
            total += c.weight;
        for (int i = 0; i < count; ++i) {
            // The pick is reduced by each weight it passes: 44 less 30 is 14, less 12 is 2, and 2
            // is below 3, so a double click.
            int pick = int(random_.below(uint64_t(total)));
            for (const Choice& c : choices) {
                if (pick < c.weight) {
                    (this->*c.act)();
                    break;
                }
                pick -= c.weight;
            }
            // One action counts once here, even when it writes several steps, as a drag or a burst
            // does.
            ++walk_.randomSteps;
        }
    }

    // Two closes: the close box's question and a second close a moment later.
    void end()
    {
        // A dialog that is still asking would hold up the close, so its cancel key goes first.
        if (profile_.endKey)
            emit(uint64_t(random_.between(300, 2000)), std::string("key ") + profile_.endKey);
        emit(uint64_t(random_.between(500, 4000)), "close");
        emit(1500, "close");
        walk_.closes += 2;
    }

    const std::string& body() const { return body_; }
    // When the last step is due.
    uint64_t clock() const { return clock_; }

private:
    // All steps go through this method and emitAt, which keeps the clock in agreement with the
    // text.
    void emit(uint64_t after, const std::string& action)
    {
        clock_ += after;
        body_ += "after " + std::to_string(after) + " " + action + "\n";
    }
    void emitAt(uint64_t at, const std::string& action)
    {
        // As in prefix, a time already past leaves the clock where it is.
        clock_ = std::max(clock_, at);
        body_ += "at " + std::to_string(at) + " " + action + "\n";
    }

    // The wait before an action: mostly a child's pace, at times a quick
    // follow-up or a long look at what plays.
    uint64_t pause()
    {
        // The shares are 10, 60, 22 and 8 in a hundred, from the quickest to the longest wait.
        const int kind = int(random_.below(100));
        if (kind < 10)
            return uint64_t(random_.between(0, 100));
        if (kind < 70)
            return uint64_t(random_.between(150, 1500));
        if (kind < 92)
            return uint64_t(random_.between(1500, 5000));
        return uint64_t(random_.between(5000, 15000));
    }

    Point anywhere() { return {int(random_.below(kWidth)), int(random_.below(kHeight))}; }
    Point nearPoint()
    {
        // Without any points the click lands anywhere, though the caller still counts it as near.
        if (points_.empty())
            return anywhere();
        const Point p = points_[random_.below(points_.size())];
        // Up to 6 pixels off in each direction, held inside the screen: x 3 moved by -6 becomes 0.
        return {std::clamp(p.x + int(random_.between(-6, 6)), 0, kWidth - 1),
                std::clamp(p.y + int(random_.between(-6, 6)), 0, kHeight - 1)};
    }
    static std::string at(Point p) { return std::to_string(p.x) + " " + std::to_string(p.y); }

    std::string randomKey()
    {
        int total = 0;
        for (const Weighted& k : profile_.keys)
            total += k.weight;
        // For Assessment the weights add up to 13: picks 0 to 2 give Enter, 3 and 4 give Up, and
        // so on.
        int pick = int(random_.below(uint64_t(total)));
        for (const Weighted& k : profile_.keys) {
            if (pick < k.weight)
                return k.key;
            pick -= k.weight;
        }
        // The pick is below the total, so the loop has already returned. The key list must not be
        // empty.
        return profile_.keys.front().key;
    }

    // The flag only chooses the counter; the caller has already chosen the point.
    void clickAt(uint64_t after, Point p, bool near)
    {
        emit(after, "click " + at(p));
        ++(near ? walk_.nearClicks : walk_.otherClicks);
    }

    // A click near a walk's point `percent` times in a hundred, else anywhere.
    void randomClick(uint64_t after, int percent)
    {
        if (random_.chance(percent))
            clickAt(after, nearPoint(), true);
        else
            clickAt(after, anywhere(), false);
    }

    void nearClick()
    {
        clickAt(pause(), nearPoint(), true);
        // A click that changes the screen: input while it changes.
        if (random_.chance(25))
            burstAfter(uint64_t(random_.between(20, 800)));
    }
    void otherClick()
    {
        if (random_.chance(10)) {
            // One in ten is a right click. It is written here since clickAt names no button, and
            // it is counted by hand for the same reason.
            emit(pause(), "click right " + at(anywhere()));
            ++walk_.otherClicks;
            return;
        }
        clickAt(pause(), anywhere(), false);
    }
    void doubleClick()
    {
        // Drawn once and kept, because both the point and the counter depend on it.
        const bool near = random_.chance(60);
        emit(pause(), "doubleclick " + at(near ? nearPoint() : anywhere()));
        ++(near ? walk_.nearClicks : walk_.otherClicks);
    }
    void drag()
    {
        // The press is always followed by a release within the same action, so no later action
        // starts with the button held.
        emit(pause(), "press " + at(random_.chance(60) ? nearPoint() : anywhere()));
        const int moves = int(random_.between(1, 6));
        for (int i = 0; i < moves; ++i)
            emit(uint64_t(random_.between(20, 200)), "move " + at(random_.chance(50) ? nearPoint() : anywhere()));
        emit(uint64_t(random_.between(20, 300)), "release");
        ++walk_.drags;
    }
    void keyAfter(uint64_t after)
    {
        const std::string k = randomKey();
        // Eight times in a hundred a number from 2 to 6 follows the key's name.
        if (random_.chance(8))
            emit(after, "key " + k + " " + std::to_string(random_.between(2, 6)));
        else
            emit(after, "key " + k);
        ++walk_.keys;
    }
    void key() { keyAfter(pause()); }
    void text()
    {
        // One to eight letters a to z, so the text never contains a quote that would end it early.
        // It shares the counter of the keys.
        std::string letters;
        const int n = int(random_.between(1, 8));
        for (int i = 0; i < n; ++i)
            letters += char('a' + random_.below(26));
        emit(pause(), "text \"" + letters + "\"");
        ++walk_.keys;
    }
    void burstAfter(uint64_t after)
    {
        const int n = int(random_.between(3, 10));
        for (int i = 0; i < n; ++i) {
            // The caller sets the wait before the first input. The others follow within 60 ms, so
            // even ten inputs take at most 540 ms from the first to the last.
            const uint64_t gap = i == 0 ? after : uint64_t(random_.between(0, 60));
            if (random_.chance(50))
                keyAfter(gap);
            else
                randomClick(gap, 50);
        }
        ++walk_.bursts;
    }
    void burst() { burstAfter(pause()); }
    // Something answered (a click that may raise a dialog, then a key or a
    // click that may answer it), then clicked again at once.
    void dialog()
    {
        clickAt(pause(), nearPoint(), true);
        const uint64_t wait = uint64_t(random_.between(200, 2000));
        static const char* const answers[] = {"O", "C", "Y", "N", "Enter", "Escape", "Space"};
        // Half the answers are keys from the list, half are clicks near a known point, where a
        // button may be.
        if (random_.chance(50))
            emit(wait, std::string("key ") + answers[random_.below(std::size(answers))]);
        else
            clickAt(wait, nearPoint(), true);
        // At most 300 ms after the answer, to catch the moment in which the dialog goes away.
        randomClick(uint64_t(random_.between(0, 300)), 70);
        ++walk_.dialogs;
    }
    // The close box's question answered (yes too), then input right after.
    void quitPanel()
    {
        emit(pause(), "close");
        ++walk_.closes;
        const uint64_t wait = uint64_t(random_.between(100, 2500));
        // Six equal chances: three fixed keys, a click near a point, a click anywhere, or a key
        // from the profile.
        switch (random_.below(6)) {
        case 0: emit(wait, "key y"); break;
        case 1: emit(wait, "key n"); break;
        case 2: emit(wait, "key Escape"); break;
        case 3: clickAt(wait, nearPoint(), true); break;
        case 4: clickAt(wait, anywhere(), false); break;
        default: emit(wait, "key " + randomKey()); break;
        }
        // One to four inputs, each within 300 ms of the one before.
        const int n = int(random_.between(1, 4));
        for (int i = 0; i < n; ++i) {
            const uint64_t gap = uint64_t(random_.between(0, 300));
            if (random_.chance(50))
                keyAfter(gap);
            else
                randomClick(gap, 60);
        }
        ++walk_.quitPanels;
    }
    // To the background and back, at times with input meanwhile.
    void deactivation()
    {
        emit(pause(), "deactivate");
        // A third of the time nothing happens in the background. The activate below is written in
        // any case, so the walk goes on in the foreground.
        const int n = int(random_.between(0, 2));
        for (int i = 0; i < n; ++i) {
            if (random_.chance(50))
                keyAfter(uint64_t(random_.between(50, 2000)));
            else
                clickAt(uint64_t(random_.between(50, 2000)), nearPoint(), true);
        }
        emit(uint64_t(random_.between(100, 5000)), "activate");
        ++walk_.deactivations;
    }
    // A wait exists only in front of an action, so a long silence of 5 to 30 seconds ends with a
    // harmless move.
    void quiet() { emit(uint64_t(random_.between(5000, 30000)), "move " + at(anywhere())); }
    void move() { emit(pause(), "move " + at(random_.chance(50) ? nearPoint() : anywhere())); }

    // The walk, the generator and the profile belong to the caller and must outlive the writer.
    RandomWalk& walk_;
    Random& random_;
    const Profile& profile_;
    std::vector<Point> points_;
    std::string body_;
    // Milliseconds from the start of the walk to the last step written.
    uint64_t clock_ = 0;
};

// A text as comment lines of at most 78 characters.
std::string comment(const std::string& text)
{
    std::string out;
    std::string line = "#";
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        // Lines break only between words. A word too long for any line stands alone on one, and
        // the second test keeps a bare # from being written before it.
        if (line.size() + 1 + word.size() > 78 && line != "#") {
            out += line + "\n";
            line = "#";
        }
        line += " " + word;
    }
    return out + line + "\n";
}

std::string plural(int n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

} // namespace

bool readRandomWalkSources(const std::string& demoFolder, const std::string& program,
                           RandomWalkSources& sources, std::string& error)
{
    namespace fs = std::filesystem;
    sources = {};
    sources.program = program;
    std::error_code ec;
    const fs::path players = fs::path(demoFolder) / "players";
    // With the error code, a missing folder ends the loop instead of throwing, and is reported
    // below together with an empty one.
    for (fs::directory_iterator it(players, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() == ".txt")
            sources.players.push_back(it->path().stem().string());
    }
    if (ec || sources.players.empty()) {
        error = "no players seeds in " + players.string();
        return false;
    }
    // A folder lists its files in no fixed order, and walks are drawn by position, so without
    // sorting the same number could give another walk.
    std::sort(sources.players.begin(), sources.players.end());
    const fs::path walks = fs::path(demoFolder) / "timelines" / program;
    // A program without demo walks is no error: its walks then have no prefix, and their points
    // fall anywhere.
    if (!fs::is_directory(walks))
        return true;
    for (fs::directory_iterator it(walks, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() != ".txt")
            continue;
        std::vector<uint8_t> bytes;
        // One unreadable walk fails the whole load, as leaving it out would shift the draws
        // without notice.
        if (!readFileBytes(it->path().string(), bytes)) {
            error = "cannot read " + it->path().string();
            return false;
        }
        sources.walks.push_back(DemoWalk{it->path().stem().string(), std::string(bytes.begin(), bytes.end())});
    }
    if (ec) {
        error = "cannot list " + walks.string();
        return false;
    }
    std::sort(sources.walks.begin(), sources.walks.end(),
              [](const DemoWalk& a, const DemoWalk& b) { return a.name < b.name; });
    return true;
}

// The same sources and number repeat a walk, so the number is enough to name it.
RandomWalk makeRandomWalk(const RandomWalkSources& sources, uint64_t number)
{
    RandomWalk walk;
    // Multiplying by an odd number is one-to-one in 64 bits, so different numbers of a program get
    // different seeds. The hash keeps programs apart.
    Random random(hashName(sources.program) ^ (number * 0xD1B54A32D192ED03ull));
    const Profile& profile = profileOf(sources.program);
    // The points come from all the demo walks, not only from the one whose opening is taken.
    Writer writer(walk, random, profile, walkPoints(sources.walks));

    // Most walks start as a demo walk does, on the seed it is made for.
    walk.registry = "registry-all.txt";
    // Three in four when there are demo walks. Without any, the test stops early and draws
    // nothing.
    if (!sources.walks.empty() && random.chance(75)) {
        const DemoWalk& from = sources.walks[random.below(sources.walks.size())];
        walk.players = declared(from.text, "seed", "[a-z0-9]+(-[a-z0-9]+)*");
        walk.date = declared(from.text, "date", "[0-9]{4}-[0-9]{2}-[0-9]{2}");
        const std::string registry = declared(from.text, "registry", "[A-Za-z0-9]+(-[A-Za-z0-9]+)*\\.txt");
        if (!registry.empty())
            walk.registry = registry;
        // A demo walk that declares no seed is given this one.
        if (walk.players.empty())
            walk.players = "returning";
        writer.prefix(from);
    } else {
        if (!sources.players.empty())
            walk.players = sources.players[random.below(sources.players.size())];
        if (random.chance(15))
            walk.registry = "registry.txt";
    }
    // Between 30 and 100 actions, followed by the end, which has to come last for its closes to
    // finish the walk.
    writer.randomPart(int(random.between(30, 100)));
    writer.end();
    walk.lastDue = writer.clock();

    // The head is put together only now, when the counts and the last time are final. The
    // declarations have the form that declared() reads and stand before the prose, since it takes
    // the first match.
    std::string head = "# seed " + walk.players + "\n# registry " + walk.registry + "\n";
    if (!walk.date.empty())
        head += "# date " + walk.date + "\n";
    std::string said = "Random walk " + std::to_string(number) + " of " + sources.program + " (qvrandwalk): ";
    if (!walk.prefixWalk.empty())
        said += (walk.prefixSteps == 1 ? std::string("the first step")
                                       : "the first " + std::to_string(walk.prefixSteps) + " steps") +
                " of the walk " + walk.prefixWalk + ", then ";
    // The counts are of single inputs, so clicks and keys within bursts and dialogs are included
    // and their sum can exceed the number of actions.
    said += plural(walk.randomSteps, "action", "actions") + " at random: " +
            plural(walk.nearClicks, "click", "clicks") + " near the walks' points and " +
            std::to_string(walk.otherClicks) + " elsewhere, " + plural(walk.drags, "drag", "drags") + ", " +
            plural(walk.keys, "key or text", "keys and texts") + ", " + plural(walk.bursts, "burst", "bursts") +
            ", " + plural(walk.dialogs, "dialog", "dialogs") + " answered and clicked again, " +
            plural(walk.quitPanels, "close", "closes") + " answered and clicked again, " +
            plural(walk.deactivations, "time", "times") + " in the background; then " +
            (profile.endKey ? "Cancel for a dialog that may ask and " : "") + "two closes.";
    head += comment(said);
    head += "# The last step is due at " + std::to_string(walk.lastDue) + " ms.\n";
    walk.text = head + writer.body();
    return walk;
}

} // namespace tools
