// qvprogress: the preschool program's own progress counting, levelling and
// key meter run on one player record, without a window or data files, for
// support staff and tests.
//
//   qvprogress RECORD GAME STEP...
//
// RECORD is read as the program reads a player's record (a missing file is
// a new player), the steps run on game GAME (0 shapes, 1 counting,
// 2 letters, 3 patterns, 4 matching; any other number is passed on and
// changes nothing) and RECORD is written back as the program writes it.
// Steps:
//   [w...]r[@N]  one problem: "w" per judged wrong answer, then the end of
//                the problem, marking problem N done when given; the key
//                meter steps only when no "w" came before (as in the
//                pattern game)
//   +            the cheat key of the key meter
//   L0 .. L3     the game's level set
// After each step: "level L streak S keypos P keycount K meter R ticket T"
// (R the meter's result or "-", T the key earned in the step or "-"). The
// meter's sounds go to the event log as "sound N" lines. Bad arguments, or a
// record that cannot be read or written, end with exit code 2 and leave
// RECORD as it was.
#include "qvpw32tool.h"

#include "playerrec.h"
#include "zntprogress.h"

#include "host/system/settings.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

using qvpw32tool::kUsageError;

int usage()
{
    std::fprintf(stderr, "usage: qvprogress RECORD GAME STEP...\n"
                         "  steps: [w...]r[@N] | + | L0 | L1 | L2 | L3\n");
    return kUsageError;
}

std::optional<int16_t> number(std::string_view text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < INT16_MIN ||
        value > INT16_MAX)
        return std::nullopt;
    return int16_t(value);
}

struct Step {
    enum Kind { Problem, Cheat, Level } kind = Problem;
    int16_t wrong = 0;
    int16_t problem = kNoProblem;
    int16_t level = 0;
};

std::optional<Step> readStep(const std::string& text)
{
    Step step;
    if (text == "+") {
        step.kind = Step::Cheat;
        return step;
    }
    if (text.size() == 2 && text[0] == 'L' && text[1] >= '0' && text[1] <= '3') {
        step.kind = Step::Level;
        step.level = int16_t(text[1] - '0');
        return step;
    }
    size_t at = 0;
    while (at < text.size() && text[at] == 'w' && step.wrong < INT16_MAX) {
        ++step.wrong;
        ++at;
    }
    if (at >= text.size() || text[at] != 'r')
        return std::nullopt;
    ++at;
    if (at == text.size())
        return step;
    if (text[at] != '@' || text.size() == at + 1 || text[at + 1] == '-' || text[at + 1] == '+')
        return std::nullopt;
    const auto n = number(std::string_view(text).substr(at + 1));
    if (!n)
        return std::nullopt;
    step.problem = *n;
    return step;
}

// The meter's result of the step; 0 when it did not step.
int16_t runStep(const Step& step, int16_t game)
{
    switch (step.kind) {
    case Step::Cheat:
        zntCheatKeys('+', game, nullptr);
        return 0;
    case Step::Level:
        SetUserLevel(game, step.level);
        return 0;
    case Step::Problem:
        break;
    }
    zntPuzzleStart();
    zntValidateKeyPos(game);
    zntSelectDataSet(game);
    for (int16_t i = 0; i < step.wrong; ++i)
        UpdateAttempts(game, 0);
    const int16_t correct = step.wrong == 0 ? 1 : 0;
    return zntEndProblem(game, correct, step.problem, correct, nullptr);
}

void report(int16_t game, int16_t meter)
{
    const int16_t streak = gUser && game >= 0 && game < kGames ? gUser->zntInARow[game] : 0;
    const std::string r = meter == 0 ? "-" : std::to_string(meter);
    const std::string t = gJustGotTicket ? std::to_string(gTicketLevel) : "-";
    std::printf("level %d streak %d keypos %d keycount %d meter %s ticket %s\n", GetUserLevel(game), streak,
                GetUserKeyPos(game), GetUserKeyCount(game), r.c_str(), t.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    host::startProcess(argc, argv);
    const std::vector<std::string> args = host::ownArguments(argc, argv);
    if (args.size() < 3)
        return usage();
    const auto game = number(args[1]);
    if (!game)
        return usage();
    std::vector<Step> steps;
    for (size_t i = 2; i < args.size(); ++i) {
        const auto step = readStep(args[i]);
        if (!step) {
            std::fprintf(stderr, "qvprogress: cannot read step \"%s\"\n", args[i].c_str());
            return usage();
        }
        steps.push_back(*step);
    }
    if (const int error = qvpw32tool::readRecord("qvprogress", args[0]))
        return error;
    for (const Step& step : steps) {
        gJustGotTicket = 0;
        report(*game, runStep(step, *game));
    }
    std::fflush(stdout);
    const int16_t written = WritePlayerRec();
    DisposeGame();
    if (written != 0) {
        std::fprintf(stderr, "qvprogress: cannot write %s\n", args[0].c_str());
        return kUsageError;
    }
    return 0;
}
