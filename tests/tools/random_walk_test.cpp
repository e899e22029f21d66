// Random walks (tools/lib/random_walk.h, qvrandwalk) of the demo's
// programs: the same number gives the same text, every text is a timeline
// the headless host reads, and it holds what its comment says.
#include "host/ui/headless/timeline.h"
#include "tests/host/temp_folder.h"
#include "tests/support/tool_run.h"
#include "tools/lib/random_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

using hosttest::splitLines;

const char* const kPrograms[] = {"QV", "QVPW32", "Assessment", "Creative", "tallyport"};
constexpr uint64_t kNumbers = 60;

std::string demoFolder()
{
    return std::string(QV_SOURCE_DIR) + "/demo";
}

tools::RandomWalkSources sourcesOf(const std::string& program)
{
    tools::RandomWalkSources sources;
    std::string error;
    EXPECT_TRUE(tools::readRandomWalkSources(demoFolder(), program, sources, error)) << error;
    return sources;
}

std::vector<host::TimelineStep> parsed(const std::string& text)
{
    std::string error;
    const auto steps = host::parseTimeline(text, error);
    EXPECT_TRUE(steps.has_value()) << error << "\n" << text;
    return steps ? *steps : std::vector<host::TimelineStep>{};
}

// The steps of a walk's own timeline without its captures.
std::vector<std::string> walkActions(const std::string& text)
{
    std::vector<std::string> out;
    for (const host::TimelineStep& s : parsed(text)) {
        if (s.action != host::TimelineStep::Action::Capture)
            out.push_back(s.source.substr(s.source.find(' ', s.source.find(' ') + 1) + 1));
    }
    return out;
}

std::string actionOf(const host::TimelineStep& s)
{
    return s.source.substr(s.source.find(' ', s.source.find(' ') + 1) + 1);
}

TEST(RandomWalkTest, TheSameNumberGivesTheSameTextAndAnotherNumberAnother)
{
    for (const char* program : kPrograms) {
        const tools::RandomWalkSources sources = sourcesOf(program);
        std::set<std::string> texts;
        for (uint64_t n = 0; n < 10; ++n) {
            const std::string text = tools::makeRandomWalk(sources, n).text;
            EXPECT_EQ(tools::makeRandomWalk(sourcesOf(program), n).text, text) << program << " " << n;
            texts.insert(text);
        }
        EXPECT_EQ(texts.size(), 10u) << program;
    }
    // The tool prints the library's text, byte for byte, run after run.
    const tools::RandomWalk walk = tools::makeRandomWalk(sourcesOf("Creative"), 18446744073709551615ull);
    for (int run = 0; run < 2; ++run) {
        const auto printed =
            testsupport::runTool("qvrandwalk", "'" + demoFolder() + "' Creative 18446744073709551615");
        EXPECT_EQ(printed.exitCode, 0);
        EXPECT_EQ(printed.out, walk.text);
    }
}

TEST(RandomWalkTest, TheToolRefusesWhatItCannotUse)
{
    const struct {
        const char* arguments;
        int code;
    } rows[] = {
        {"Creative 1", 2},
        {"'DEMO' Creative one", 2},
        {"'DEMO' Creative -1", 2},
        {"'DEMO' Creative 18446744073709551616", 2},
        {"/nonexistent Creative 1", 2},
        {"'DEMO' Unknown 1", 0},  // no walks: clicks and common keys
    };
    for (const auto& row : rows) {
        const std::string arguments = std::regex_replace(row.arguments, std::regex("DEMO"), demoFolder());
        EXPECT_EQ(testsupport::runTool("qvrandwalk", arguments).exitCode, row.code) << row.arguments;
    }
}

// Every walk of every program: a timeline the host reads, its declarations
// first, its steps as its comment counts them, its clock as it says, on the
// screen, and ending with two closes.
TEST(RandomWalkTest, EveryWalkHoldsWhatItsCommentSays)
{
    std::set<std::string> seeds;
    for (const auto& entry : std::filesystem::directory_iterator(demoFolder() + "/players"))
        seeds.insert(entry.path().stem().string());
    for (const char* program : kPrograms) {
        const tools::RandomWalkSources sources = sourcesOf(program);
        ASSERT_FALSE(sources.walks.empty()) << program;
        std::map<std::string, std::vector<std::string>> walks;
        for (const tools::DemoWalk& w : sources.walks)
            walks[w.name] = walkActions(w.text);
        for (uint64_t n = 0; n < kNumbers; ++n) {
            const tools::RandomWalk walk = tools::makeRandomWalk(sources, n);
            const std::string where = std::string(program) + " " + std::to_string(n);
            const std::vector<std::string> lines = splitLines(walk.text);
            ASSERT_GE(lines.size(), 3u) << where;
            EXPECT_EQ(lines[0], "# seed " + walk.players) << where;
            EXPECT_EQ(lines[1], "# registry " + walk.registry) << where;
            EXPECT_TRUE(seeds.count(walk.players)) << where;
            EXPECT_TRUE(walk.registry == "registry-all.txt" || walk.registry == "registry.txt") << where;
            EXPECT_NE(walk.text.find("# The last step is due at " + std::to_string(walk.lastDue) + " ms.\n"),
                      std::string::npos)
                << where;

            const std::vector<host::TimelineStep> steps = parsed(walk.text);
            ASSERT_GT(steps.size(), size_t(walk.prefixSteps) + 2) << where;
            // The prefix: the walk's own first steps, captures left out.
            if (!walk.prefixWalk.empty()) {
                const std::vector<std::string>& own = walks[walk.prefixWalk];
                ASSERT_LE(size_t(walk.prefixSteps), own.size()) << where;
                for (int i = 0; i < walk.prefixSteps; ++i)
                    EXPECT_EQ(actionOf(steps[size_t(i)]), own[size_t(i)]) << where << " step " << i;
            }
            // The clock, the points and the counts of the random part.
            uint64_t clock = 0;
            int closes = 0, presses = 0, deactivations = 0;
            using A = host::TimelineStep::Action;
            for (size_t i = 0; i < steps.size(); ++i) {
                const host::TimelineStep& s = steps[i];
                clock = s.when == host::TimelineStep::When::At ? std::max(clock, s.value) : clock + s.value;
                if (s.hasPoint) {
                    EXPECT_TRUE(s.x >= 0 && s.x < 640 && s.y >= 0 && s.y < 480) << where << ": " << s.source;
                }
                if (i < size_t(walk.prefixSteps))
                    continue;
                EXPECT_EQ(s.when, host::TimelineStep::When::After) << where << ": " << s.source;
                closes += s.action == A::Close;
                presses += s.action == A::Press;
                deactivations += s.action == A::Deactivate;
            }
            EXPECT_EQ(clock, walk.lastDue) << where;
            EXPECT_EQ(closes, walk.closes) << where;
            EXPECT_EQ(presses, walk.drags) << where;
            EXPECT_EQ(deactivations, walk.deactivations) << where;
            EXPECT_EQ(closes, walk.quitPanels + 2) << where;
            // Two closes at the end, 1.5 s apart; the creative program's
            // Cancel before them answers a print question that may ask.
            EXPECT_EQ(steps.back().source, "after 1500 close") << where;
            EXPECT_EQ(steps[steps.size() - 2].action, A::Close) << where;
            if (std::string(program) == "Creative")
                EXPECT_EQ(actionOf(steps[steps.size() - 3]), "key C") << where;
        }
    }
}

// Over many numbers each program's walks reach what the random part is
// for: a demo walk's first steps (of most of its walks) and none, bursts, drags, dialogs, time in the background, and, where a close asks
// first, a close answered "y" and a key right after it (the goodbye's input).
// Where a close ends the program at once, no close comes before the end.
TEST(RandomWalkTest, TheWalksReachEveryKindOfInput)
{
    const std::regex yesThenInput("after [0-9]+ close\nafter [0-9]+ key y\nafter ([0-9]|[0-9][0-9]|[12][0-9][0-9]|300) "
                                  "(key|click) ");
    for (const char* program : kPrograms) {
        const tools::RandomWalkSources sources = sourcesOf(program);
        const bool closeAsks = std::string(program) != "Assessment" && std::string(program) != "tallyport";
        int prefixed = 0, bare = 0, bursts = 0, drags = 0, dialogs = 0, background = 0, yesThen = 0, panels = 0;
        std::set<std::string> prefixWalks;
        for (uint64_t n = 0; n < kNumbers; ++n) {
            const tools::RandomWalk walk = tools::makeRandomWalk(sources, n);
            (walk.prefixWalk.empty() ? bare : prefixed)++;
            prefixWalks.insert(walk.prefixWalk);
            bursts += walk.bursts > 0;
            drags += walk.drags > 0;
            dialogs += walk.dialogs > 0;
            background += walk.deactivations > 0;
            panels += walk.quitPanels;
            yesThen += std::regex_search(walk.text, yesThenInput);
        }
        EXPECT_GT(prefixed, int(kNumbers) / 2) << program;
        EXPECT_GT(bare, 0) << program;
        EXPECT_GE(prefixWalks.size(), sources.walks.size() / 2) << program;
        EXPECT_GT(bursts, int(kNumbers) / 2) << program;
        EXPECT_GT(drags, int(kNumbers) / 2) << program;
        EXPECT_GT(dialogs, int(kNumbers) / 2) << program;
        EXPECT_GT(background, int(kNumbers) / 4) << program;
        if (closeAsks) {
            EXPECT_GT(panels, int(kNumbers)) << program;
            EXPECT_GT(yesThen, 0) << program;
        } else {
            EXPECT_EQ(panels, 0) << program;
        }
    }
}

} // namespace
