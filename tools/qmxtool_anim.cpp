// qmxtool anim DATA SCENE [FRAMES]: places the scene's animated objects and
// plays FRAMES frames of them (default 16), printing the loaded animations,
// then per frame each object's step and what the update draws and shows.
//
// SCENE: one command per line, "#" starts a comment:
//   background PICTURE PALETTE    DrawBackgroundScreen (a palette, not 0,
//                                 needs animation 22009, the cursor object)
//   object INDEX ANIMATION X Y [STEP]   cLoadImage, cInitImage of
//                                 gObject[INDEX] at STEP (0), cAddAnim
//   sequence INDEX S              that object's animation plays sequence S
//                                 (the object starts it at step 0)
//   delta 0|1                     gDeltaAnim
#include "tools/qmxtool.h"

#include "animlist.h"
#include "graphhi.h"
#include "qmxhooks.h"
#include "qmxtrace.h"
#include "wapplic.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace qmxtool {

namespace {

constexpr int kDefaultFrames = 16;
constexpr int kMaxFrames = 100000;

struct Command {
    int line = 0;
    std::vector<std::string> words;
};

bool number(const std::string& text, long low, long high, long& value)
{
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && *end == 0 && value >= low && value <= high;
}

int fail(const std::string& where, const std::string& why)
{
    std::fprintf(stderr, "qmxtool: %s: %s\n", where.c_str(), why.c_str());
    return kUsageError;
}

// The scene's commands, their words checked; false with the reason.
bool readScene(const std::string& path, std::vector<Command>& commands, std::string& error)
{
    std::ifstream in(path);
    if (!in) {
        error = "cannot be read";
        return false;
    }
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        if (const size_t hash = text.find('#'); hash != std::string::npos)
            text.erase(hash);
        Command c{line, {}};
        std::istringstream words(text);
        for (std::string word; words >> word;)
            c.words.push_back(word);
        if (c.words.empty())
            continue;
        const std::string& key = c.words[0];
        const size_t n = c.words.size();
        const bool shape = (key == "background" && n == 3) || (key == "object" && (n == 5 || n == 6)) ||
                           (key == "sequence" && n == 3) || (key == "delta" && n == 2);
        bool numbers = shape;
        for (size_t i = 1; numbers && i < n; ++i) {
            long v = 0;
            numbers = number(c.words[i], -32768, 32767, v);
        }
        if (!numbers) {
            error = "line " + std::to_string(line) + ": not a command: " + text;
            return false;
        }
        commands.push_back(c);
    }
    return true;
}

int16_t word(const Command& c, size_t i)
{
    return int16_t(std::strtol(c.words[i].c_str(), nullptr, 10));
}

bool held(const char* type, int16_t number)
{
    const auto holds = ShellBuild().holdsResource;
    return !holds || holds(type, number);
}

// Runs one set-up command; an empty text when it worked.
std::string place(const Command& c)
{
    const std::string& key = c.words[0];
    if (key == "delta") {
        gDeltaAnim = word(c, 1);
        return "";
    }
    if (key == "background") {
        const int16_t picture = word(c, 1);
        const int16_t palette = word(c, 2);
        if (!AnimHeld(picture))
            return "the data holds no picture " + std::to_string(picture);
        if (palette && !held("QVGB", palette))
            return "the data holds no palette " + std::to_string(palette);
        if (palette && !AnimHeld(kCursorAnimation))
            return "a palette needs animation " + std::to_string(kCursorAnimation) + " (the cursor object)";
        DrawBackgroundScreen(picture, palette);
        return "";
    }
    const int16_t index = word(c, 1);
    if (index < 0 || index >= kMaxObjects)
        return "objects are 0 to " + std::to_string(kMaxObjects - 1);
    ACT& object = gObject[index];
    if (key == "object") {
        const int16_t number = word(c, 2);
        if (aoCount >= kMaxImages)
            return "the image list is full";
        cLoadImage(number);
        A* anim = aoList[aoCount - 1];
        if (!anim)
            return "animation " + std::to_string(number) + " cannot be loaded";
        cInitImage(&object, anim, word(c, 3), word(c, 4), c.words.size() == 6 ? word(c, 5) : 0);
        cAddAnim(&object);
        return "";
    }
    // sequence
    const int16_t s = word(c, 2);
    if (!object.anim)
        return "object " + std::to_string(index) + " has no animation";
    if (s < 0 || size_t(s) >= object.anim->Data.Seqs.size())
        return "animation " + std::to_string(object.anim->ResourceId) + " has no sequence " + std::to_string(s);
    object.anim->CurrentSeq = &object.anim->Data.Seqs[size_t(s)];
    cInitImage(&object, object.anim, object.x, object.y, 0);
    return "";
}

void printAnimations()
{
    std::vector<const A*> printed;
    for (int i = 0; i < aoCount; ++i) {
        const A* a = aoList[i];
        if (!a || std::find(printed.begin(), printed.end(), a) != printed.end())
            continue;
        printed.push_back(a);
        std::printf("animation %d sequences %d cels %d fps %d\n", a->ResourceId, a->Data.NumberOfSequences,
                    a->Data.NumberOfFrames, a->Data.FramesPerSecond);
        for (int cel = 0; cel < a->Data.NumberOfFrames; ++cel)
            std::printf("cel %d %d %d\n", cel, GetFrameWidth(a, int16_t(cel)), GetFrameHeight(a, int16_t(cel)));
    }
}

int objectNumber(const ACT* object)
{
    return int(object - gObject);
}

// One frame: each object's next step, then the update with what it drew
// and showed, from the library's call record.
void playFrame(int frame)
{
    std::printf("frame %d\n", frame);
    for (int i = 0; i < gAnimCount; ++i) {
        ACT* object = gAnimList[i];
        const int result = cProcessAnim(object);
        std::printf("object %d step %d cel %d result %d\n", objectNumber(object), object->next->seqPos,
                    object->next->cel, result);
    }
    QMXTraceCalls().clear();
    QMXTraceOn(true);
    cUpdateAnim();
    QMXTraceOn(false);
    for (const std::string& call : QMXTraceCalls()) {
        if (call.rfind("cDrawAnim ", 0) == 0)
            std::printf("draw %s\n", call.c_str() + 10);
        else if (call.rfind("cViewAnim ", 0) == 0)
            std::printf("show %s\n", call.c_str() + 10);
    }
    QMXTraceCalls().clear();
}

// The frames, one per pass of the library's frame loop.
struct Frames {
    int count = 0;
    int done = 0;
};

Frames& frames()
{
    static Frames f;
    return f;
}

void nextFrame()
{
    if (frames().done >= frames().count) {
        gQuitFlag = -1;
        return;
    }
    playFrame(++frames().done);
    std::fflush(stdout);
}

} // namespace

int loadScene(const std::string& path)
{
    std::vector<Command> commands;
    std::string error;
    if (!readScene(path, commands, error))
        return fail(path, error);
    for (const Command& c : commands) {
        const std::string why = place(c);
        if (!why.empty())
            return fail(path + ":" + std::to_string(c.line), why);
    }
    return 0;
}

int animScreen(const std::vector<std::string>& args)
{
    long count = kDefaultFrames;
    if (args.size() == 4 && !number(args[3], 0, kMaxFrames, count))
        return fail(args[3], "FRAMES is 0 to " + std::to_string(kMaxFrames));
    if (const int failed = loadScene(args[2]))
        return failed;
    printAnimations();
    frames() = Frames{int(count), 0};
    runEachFrame(nextFrame);
    return 0;
}

} // namespace qmxtool
