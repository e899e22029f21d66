/*
 * Derives one level for each activity from its skills' results and stores it both in the
 * descriptor and, between beginResults() and endResults(), in the results.
 */
#include "Assessment/assessscoring.h"

#include "Assessment/playerfiles.h"
#include "formats/descriptor.h"

namespace {

constexpr int32_t kLastScoredActivity = 29;

} // namespace

int32_t scoreActivity(const formats::DescriptorActivity& activity)
{
    const int32_t total = activity.skillCount();
    // Also keeps the divisions below from dividing by zero.
    if (total == 0)
        return 1;
    int32_t twos = 0;
    int32_t threes = 0;
    for (const formats::DescriptorSkill& skill : activity.skills) {
        if (skill.resultLevel == 2)
            ++twos;
        else if (skill.resultLevel == 3)
            ++threes;
    }
    const int32_t shareTwoOrThree = (100 * twos + 100 * threes) / total;
    const int32_t shareThree = 100 * threes / total;
    // Integer division drops fractions, so a share must reach 76 to pass. With results 3, 3, 3, 2
    // shareThree is exactly 75 and fails, shareTwoOrThree is 100, and the level is 2.
    if (shareThree > 75)
        return 3;
    if (shareTwoOrThree > 75)
        return 2;
    return 1;
}

void writeAssessmentResults(formats::Descriptor& descriptor)
{
    beginResults();
    for (int32_t number = 1; number <= kLastScoredActivity; ++number) {
        formats::DescriptorActivity* activity = descriptor.activity(number);
        if (!activity)
            continue;
        activity->resultLevel =
            activity->skillCount() == 1 ? activity->skills[0].resultLevel : scoreActivity(*activity);
        recordResult(number, activity->resultLevel);
    }
    endResults();
}
