// USERGLOBALS: the preschool program's start-up read of the hand-over flags.
#include "userglobals.h"

#include "dispatch.h"
#include "usersdb.h"

#include "formats/players.h"
#include "formats/variables_file.h"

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

void gReadPreLevels()
{
    readPreLevels([](const std::string& key) {
        char value[formats::kVariableTextSize];
        RD_getVariable(key.c_str(), value, 0);
        return std::string(value);
    });
}

void gReadPreLevels(const formats::VariablesFile& globals)
{
    readPreLevels([&globals](const std::string& key) { return std::string(globals.valueOf(key)); });
}

int32_t gReadGlobals()
{
    RD_RDatFile(kGlobalsSlots, kGlobalsFile);
    char value[formats::kVariableTextSize];
    gPreAssessment = 0;
    gClubHouseFlag = 0;
    RD_getVariable(formats::kClubHouseFlagKey, value, 0);
    if (!isEmpty(value))
        gClubHouseFlag =
            int16_t(std::clamp<int32_t>(RD_getNumber(formats::kClubHouseFlagKey), INT16_MIN, INT16_MAX));
    RD_setVariable(formats::kClubHouseFlagKey, "empty", 0);
    RD_getVariable(formats::kPreAssessmentKey, value, 0);
    if (!isEmpty(value))
        gPreAssessment = 1;
    gReadPreLevels();
    RD_getVariable(formats::kCurrentUserKey, value, 0);
    const int32_t result = gCurrentUserNumber(value);
    RD_zRDatFile();
    return result;
}
