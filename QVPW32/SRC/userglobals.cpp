// USERGLOBALS: the preschool program's start-up read of the hand-over flags.
#include "userglobals.h"

#include "dispatch.h"
#include "usersdb.h"

#include "formats/players.h"
#include "formats/variables_file.h"
#include "host/system/roster.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

const int32_t zntMap[kPreActivities] = {2, 0, 1, 3, 4};
int32_t gPreLevel[kPreActivities];
int32_t gPreAssessment;

namespace {

constexpr int32_t kMaxLevel = 3;
// Why the last start-up read could not read the file (0: it could).
int readError = 0;

bool isEmpty(const char* value)
{
    return formats::kFreeVariableName == value;
}

// "1" to "4" give levels 0 to 3; the player record counts four levels a
// game, so anything else gives 0.
int32_t recommendedLevel(const char* value)
{
    const char* end = value + std::strlen(value);
    int32_t number = 0;
    const auto [stop, error] = std::from_chars(value, end, number);
    if (error != std::errc() || stop != end || number < 1 || number > kMaxLevel + 1)
        return 0;
    return number - 1;
}

// The levels of "act1" to "act5" as valueOf(key) gives them.
template <class ValueOf>
void readPreLevels(ValueOf valueOf)
{
    for (int k = 1; k <= kPreActivities; ++k) {
        const std::string value = valueOf(formats::resultsLevelKey(k));
        gPreLevel[zntMap[k - 1]] = isEmpty(value.c_str()) ? 0 : recommendedLevel(value.c_str());
    }
}

} // namespace

void gReadPreLevels(const formats::VariablesFile& globals)
{
    readPreLevels([&globals](const std::string& key) { return std::string(globals.valueOf(key)); });
}

int32_t gReadGlobals()
{
    gPreAssessment = 0;
    gClubHouseFlag = 0;
    const host::HandOverFlags flags = host::takeClubHouseFlag(gDBPath(kGlobalsFile), RD_sayNotSaved);
    readError = flags.state == host::PlayersFileState::Unreadable ? flags.error : 0;
    if (!flags.globals) {
        for (int32_t& level : gPreLevel)
            level = 0;
        return 0;
    }
    const formats::VariablesFile& globals = *flags.globals;
    const std::string clubHouse(globals.valueOf(formats::kClubHouseFlagKey));
    if (!isEmpty(clubHouse.c_str()))
        gClubHouseFlag = int16_t(
            std::clamp<int32_t>(formats::rosterCount(clubHouse), INT16_MIN, INT16_MAX));
    if (globals.valueOf(formats::kPreAssessmentKey) != formats::kFreeVariableName)
        gPreAssessment = 1;
    gReadPreLevels(globals);
    return gCurrentUserNumber(std::string(globals.valueOf(formats::kCurrentUserKey)).c_str());
}

int gGlobalsReadError()
{
    return readError;
}
