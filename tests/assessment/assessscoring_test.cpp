// The game's scoring: levels from the skills' results, and what reaches the
// results file, read back as the preschool program reads its levels.
#include "Assessment/assessscoring.h"

#include "formats/descriptor.h"
#include "tests/assessment/resultsfixture.h"

#include <cstdlib>

namespace {

using assessmenttest::Keys;
namespace fs = std::filesystem;
using ScoringTest = assessmenttest::ResultsTest;

// A "DS" line: skill, row, level, activity, then the rest of the record.
std::string problem(int skill, int level, int activity)
{
    return "DS " + std::to_string(skill) + " " + std::to_string(activity) + " " + std::to_string(level) + " " +
           std::to_string(activity) + " A 1 300 400 501 502 503 504\n";
}

formats::Descriptor parse(const std::string& text)
{
    return formats::Descriptor::parse(
        formats::ByteView{reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

// The preschool program's reading of "act%d": "1" to "4" give the value - 1,
// anything else 0.
int preschoolLevel(const std::string& value)
{
    return value.size() == 1 && value[0] >= '1' && value[0] <= '4' ? value[0] - '1' : 0;
}

TEST(ScoreActivityTest, MoreThanThreeQuartersAreNeeded)
{
    struct Case {
        std::vector<int> results;
        int level;
    };
    const Case cases[] = {
        {{3, 3, 3, 2}, 2}, {{3, 3, 3, 3}, 3}, {{3, 3, 3, 3, 1}, 3}, {{3, 0, 0}, 1},
        {{2, 2, 2, 1}, 1}, {{2, 3, 2, 3, 2}, 2}, {{0, 0}, 1},
    };
    for (const Case& c : cases) {
        formats::DescriptorActivity activity;
        for (int result : c.results) {
            formats::DescriptorSkill skill;
            skill.resultLevel = result;
            activity.skills.push_back(skill);
        }
        EXPECT_EQ(scoreActivity(activity), c.level) << ::testing::PrintToString(c.results);
    }
}

TEST_F(ScoringTest, ActivitiesOneToTwentyNineAreWritten)
{
    installedAt("");
    // A mark an earlier run left: the levels are written without one.
    results("c", {{"preAssessment", "1"}});
    // Activity 1: one skill played (3); 2: four skills 3, 3, 3, 2; 3: one
    // skill never reached; 4: three skills, one played; 30: never written.
    formats::Descriptor descriptor =
        parse(problem(1, 2, 1) + problem(2, 2, 2) + problem(3, 2, 2) + problem(4, 2, 2) + problem(5, 2, 2) +
              problem(6, 2, 3) + problem(7, 2, 4) + problem(8, 2, 4) + problem(9, 2, 4) + problem(10, 2, 30) +
              problem(11, 2, 29));
    const int results[] = {0, 3, 3, 3, 3, 2, 0, 3, 0, 0, 3, 1};
    for (int skill = 1; skill <= 11; ++skill)
        descriptor.skill(skill)->resultLevel = results[skill];
    writeAssessmentResults(descriptor);
    const Keys written = read("c", {"preAssessment", "act1", "act2", "act3", "act4", "act5", "act29", "act30"});
    EXPECT_EQ(written, (Keys{{"preAssessment", "empty"}, {"act1", "3"}, {"act2", "2"}, {"act3", "0"}, {"act4", "1"},
                             {"act5", "empty"}, {"act29", "1"}, {"act30", "empty"}}));
    EXPECT_EQ(descriptor.activity(2)->resultLevel, 2);
    EXPECT_EQ(descriptor.activity(30)->resultLevel, 0);
    // The preschool program: levels 2, 1, 0 (no recommendation), 0, 0.
    std::vector<int> levels;
    for (const char* key : {"act1", "act2", "act3", "act4", "act5"})
        levels.push_back(preschoolLevel(written.at(key)));
    EXPECT_EQ(levels, (std::vector<int>{2, 1, 0, 0, 0}));
}

} // namespace
