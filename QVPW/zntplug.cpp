// ZNTPlug: the progress reporter's numbered queries about the preschool
// program's players, skills, levels and results. The library's one export.
#include "zntprogress.h"
#include "zntuserlist.h"

#include "host/system/kept_state.h"
#include "host/system/settings.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

// The library's copy of host/'s state goes when it unloads.
namespace host {
extern const bool stateEndsWithLibrary = true;
} // namespace host

namespace {

// Results.
constexpr int32_t kOk = 0;
constexpr int32_t kOutOfRange = 3;
constexpr int32_t kNoSuchSkill = 4;
constexpr int32_t kUndefinedCode = 5;
constexpr int32_t kDoesNotFit = 7;
constexpr int32_t kNotSelected = 10;

constexpr int32_t kCodeCount = 22;
constexpr std::string_view kProductName = "Dewhollow";
constexpr int32_t kSkillCount = 5;
constexpr int32_t kLevelCount = 4;

struct Skill {
    std::string_view name;
    std::string_view activity;
};
constexpr Skill kSkills[kSkillCount] = {
    {"Sorting", "Shape Shack"},
    {"Counting", "Counting Club"},
    {"Letters & Sounds", "ABC Diner"},
    {"Completing Patterns", "Pattern Parade"},
    {"Matching", "Canoe Match"},
};

// The state kept between calls while the library stays loaded. Made when
// the library loads (with the host settings of the loading program, which
// reach this library through the environment) and dropped when it unloads.
struct PlugState {
    PlugState() { host::startLibrary(); }

    ZNTUserList users;
    OMListIterator<ZNTUser> selected{users.list()};
    bool listRead = false;
    std::string usersPath;
    int16_t playerSelected = -1;  // 0 once a player's record is loaded
    int16_t skill = -1;
    int16_t level = -1;
    formats::USER_INFO block{};
};

PlugState state;

void zntPlugInit()
{
    state.usersPath = zntUsersPath();
    zntReadUserList(state.users, state.usersPath);
    state.listRead = true;
}

// The answer rule: the text goes into buf only when it fits with its
// terminator; otherwise buf is emptied (when it has room for that) and the
// result is 7. A null buf has no room.
int32_t putAnswer(std::string_view text, char* buf, uint32_t buflen)
{
    if (buf && text.size() < buflen) {
        std::memcpy(buf, text.data(), text.size());
        buf[text.size()] = '\0';
        return kOk;
    }
    if (buf && buflen != 0)
        buf[0] = '\0';
    return kDoesNotFit;
}

int32_t putNumber(int32_t value, char* buf, uint32_t buflen)
{
    return putAnswer(std::to_string(value), buf, buflen);
}

// The text a caller passed in buf, read no further than buflen.
std::string_view inputText(const char* buf, uint32_t buflen)
{
    const void* end = std::memchr(buf, 0, buflen);
    return std::string_view(buf, end ? size_t(static_cast<const char*>(end) - buf) : size_t(buflen));
}

// Code 4. A name that is not a player changes nothing (result 3): the
// earlier player's figures are not reported as this one's. Nor does a name
// without its terminator inside buflen: cut there, it could be another
// player's ("Bob" of "Bobby").
int32_t selectPlayer(int32_t index, const char* buf, uint32_t buflen)
{
    std::string name;
    if (buf) {
        if (!std::memchr(buf, 0, buflen))
            return kOutOfRange;
        name = buf;
    } else {
        if (index < 0 || index >= state.users.count())
            return kOutOfRange;
        // By the entry's name: of two players of one name, the first.
        name = state.users.entryAt(index)->name;
    }
    OMListIterator<ZNTUser> found = state.users.findByName(name);
    if (!found.item())
        return kOutOfRange;
    state.selected = found;
    state.block = loadProgressBlock(zntProgressFileName(state.usersPath, found.item()->number));
    state.playerSelected = 0;
    return kOk;
}

// Code 7.
int32_t selectSkill(int32_t index, const char* buf, uint32_t buflen)
{
    state.skill = -1;
    const std::string_view name = buf ? inputText(buf, buflen) : std::string_view();
    if (!name.empty()) {
        for (int16_t s = 0; s < kSkillCount; ++s) {
            if (kSkills[s].name == name) {
                state.skill = s;
                return kOk;
            }
        }
        return kNoSuchSkill;
    }
    if (index < 0 || index >= kSkillCount)
        return kOutOfRange;
    state.skill = int16_t(index);
    return kOk;
}

// Code 15.
int32_t selectLevel(int32_t index)
{
    state.level = -1;
    if (index < 0 || index >= kLevelCount)
        return kOutOfRange;
    state.level = int16_t(index);
    return kOk;
}

// A figure of the selected player: results 8 and 9 leave buf alone, else
// the number is answered.
template <class Figure>
int32_t answerFigure(Figure figure, char* buf, uint32_t buflen)
{
    int32_t value = 0;
    const int32_t result = figure(&value);
    if (result != kOk)
        return result;
    return putNumber(value, buf, buflen);
}

} // namespace

extern "C" int32_t ZNTPlug(uint32_t code, int32_t index, char* buf, uint32_t buflen)
{
    if (!state.listRead)
        zntPlugInit();

    const bool player = state.playerSelected == 0;
    const bool skill = state.skill != -1;
    const bool level = state.level != -1;
    const int s = state.skill;
    const int l = state.level;

    switch (code) {
    case 0:
        return putNumber(kCodeCount, buf, buflen);
    case 1:
        return putAnswer(kProductName, buf, buflen);
    case 2:
        return putNumber(state.users.count(), buf, buflen);
    case 3:
        if (index < 0 || index >= state.users.count())
            return kOutOfRange;
        return putAnswer(state.users.entryAt(index)->name, buf, buflen);
    case 4:
        return selectPlayer(index, buf, buflen);
    case 5:
        return putNumber(kSkillCount, buf, buflen);
    case 6:
        if (index < 0 || index >= kSkillCount)
            return kOutOfRange;
        return putAnswer(kSkills[index].name, buf, buflen);
    case 7:
        return selectSkill(index, buf, buflen);
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
        return putAnswer("NOT SUPPORTED", buf, buflen);
    case 13:
        return putNumber(kLevelCount, buf, buflen);
    case 14:
        if (!player || !skill)
            return kNotSelected;
        return answerFigure([&](int32_t* v) { return zntCurrentLevel(state.block, s, v); }, buf, buflen);
    case 15:
        return selectLevel(index);
    case 16:
        if (!skill)
            return kNotSelected;
        return putAnswer(kSkills[s].activity, buf, buflen);
    case 17:
        if (!player || !skill || !level)
            return kNotSelected;
        return answerFigure([&](int32_t* v) { return zntSuccessAtLevel(state.block, s, l, v); }, buf, buflen);
    case 18:
        if (!player || !skill || !level)
            return kUndefinedCode;
        return answerFigure([&](int32_t* v) { return zntCompletedAtLevel(state.block, s, l, v); }, buf, buflen);
    case 19:
        if (!player || !skill)
            return kNotSelected;
        return answerFigure([&](int32_t* v) { return zntSkillSuccess(state.block, s, v); }, buf, buflen);
    case 20:
        if (!player || !skill)
            return kNotSelected;
        return answerFigure([&](int32_t* v) { return zntSkillAttempts(state.block, s, v); }, buf, buflen);
    case 21:
        if (!player || !skill || !level)
            return kNotSelected;
        return putNumber(8, buf, buflen);
    default:
        putAnswer("What is a " + std::to_string(int32_t(code)) + "?", buf, buflen);
        return kUndefinedCode;
    }
}
