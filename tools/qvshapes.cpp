// qvshapes: the preschool program's shape game without a window or data
// files: the problems it would choose for a player, and the judging of a
// cubby, for support staff and tests.
//
//   qvshapes problems RECORD [COUNT]
//   qvshapes judge LEVEL PATTERN C1 C2 C3
//
// problems: RECORD is read as the program reads a player's record (a
// missing file is a new player); the random sequence then starts from its
// first value, the per-child reset runs, the game's level-0 order is built
// and COUNT problems (default 1) are chosen. Per problem:
//   problem LEVEL PATTERN
//   objects C0 ... C7      (the eight codes, four hexadecimal digits)
//   pictures P0 ... P15    (the animation ids of entries 28 to 43, 0 empty)
// The progress calls act on the record in memory; nothing is written.
//
// judge: the cubby rule over three codes (hexadecimal, top slot first) of
// pattern PATTERN at LEVEL 2 or 3: "result R icon I sound S word W", or
// "result 0".
//
// Bad arguments, or a record that cannot be read, end with exit code 2.
#include "qvpw32tool.h"

#include "shipshape.h"

#include "playerrec.h"

#include "dispatch.h"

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
    std::fprintf(stderr, "usage: qvshapes problems RECORD [COUNT]\n"
                         "       qvshapes judge LEVEL PATTERN C1 C2 C3\n");
    return kUsageError;
}

std::optional<int> number(std::string_view text, int base = 10)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// A code: one to four hexadecimal digits.
std::optional<int16_t> code(std::string_view text)
{
    if (text.size() > 4 || text.find_first_of("+-") != std::string_view::npos)
        return std::nullopt;
    const auto v = number(text, 16);
    return v ? std::optional<int16_t>(int16_t(uint16_t(*v))) : std::nullopt;
}

int judge(const std::vector<std::string>& args)
{
    if (args.size() != 6)
        return usage();
    const auto level = number(args[1]);
    if (!level || (*level != 2 && *level != 3)) {
        std::fprintf(stderr, "qvshapes: the cubby rule is judged at levels 2 and 3\n");
        return kUsageError;
    }
    const auto pattern = number(args[2]);
    if (!pattern || *pattern < 0 || *pattern >= ship::maxpp[*level]) {
        std::fprintf(stderr, "qvshapes: level %d has patterns 0 to %d\n", *level, ship::maxpp[*level] - 1);
        return kUsageError;
    }
    int16_t codes[3];
    for (int k = 0; k < 3; ++k) {
        const auto c = code(args[3 + size_t(k)]);
        if (!c) {
            std::fprintf(stderr, "qvshapes: \"%s\" is not a hexadecimal code\n", args[3 + size_t(k)].c_str());
            return kUsageError;
        }
        codes[k] = *c;
    }
    const int16_t row = int16_t(*pattern + (*level == 3 ? ship::kLevel3CategoryRow : 0));
    const ship::CubbyCategory found = ship::cubbyCategory(codes, row);
    if (found.result == 0)
        std::printf("result 0\n");
    else
        std::printf("result %d icon %d sound %d word %d\n", found.result, found.icon, found.sound, found.word);
    return 0;
}

void printProblem()
{
    std::printf("problem %d %d\nobjects", ship::level, ship::gCurrPattern);
    for (int16_t c : ship::objectStack)
        std::printf(" %04X", unsigned(uint16_t(c)));
    int16_t ids[ship::kPictures];
    ship::problemPictures(ship::objectStack, ids);
    std::printf("\npictures");
    for (int16_t id : ids)
        std::printf(" %d", id);
    std::printf("\n");
}

int problems(const std::vector<std::string>& args)
{
    if (args.size() < 2 || args.size() > 3)
        return usage();
    int count = 1;
    if (args.size() == 3) {
        const auto n = number(args[2]);
        if (!n || *n < 0) {
            std::fprintf(stderr, "qvshapes: COUNT \"%s\" is not a number\n", args[2].c_str());
            return kUsageError;
        }
        count = *n;
    }
    if (const int error = qvpw32tool::readRecord("qvshapes", args[1]))
        return error;
    ResetDispatcher();
    ship::InitShipShape();
    ship::setupGameOrder();
    for (int i = 0; i < count; ++i) {
        ship::generateProblem();
        printProblem();
    }
    DisposeGame();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // No window: the game runs headless wherever the tool runs (a later
    // --host-display on the command line still wins).
    std::string headless = "--host-display=headless";
    std::vector<char*> hostArgs = {argv[0], headless.data()};
    hostArgs.insert(hostArgs.end(), argv + 1, argv + argc);
    host::startProcess(int(hostArgs.size()), hostArgs.data());
    const std::vector<std::string> args = host::ownArguments(int(hostArgs.size()), hostArgs.data());
    if (args.empty())
        return usage();
    if (args[0] == "problems")
        return problems(args);
    if (args[0] == "judge")
        return judge(args);
    return usage();
}
