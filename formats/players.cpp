/*
 * Converts between player numbers and the key and file names built from them, chooses the number
 * of a new player, and stamps player records so that a change can be noticed. The names all start
 * from playerKey, so a change there renames every file of a player. No state is kept here:
 * callbacks answer which numbers are taken, and an opener passed in supplies the record file.
 */
#include "formats/players.h"

#include "formats/fnv1a.h"
#include "formats/user_info.h"

#include <array>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

namespace formats {

namespace {

// Must stay lower case, because currentUserNumber folds only the value it compares with this.
constexpr std::string_view kKeyPrefix = "user";
constexpr size_t kMaxDigits = 3;
// A player key's number fits 32 bits.
constexpr size_t kMaxKeyDigits = 10;
// A player's numbered files: P1 to P28 and G1B0 to G1B3.
constexpr int kPictureFiles = 28;
constexpr int kBookFiles = 4;
// A record stamp: a 64-bit hash in lower-case hexadecimal.
constexpr size_t kStampDigits = 16;

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

} // namespace

int currentUserNumber(std::string_view value)
{
    // Accepts 5 to 7 characters, so the number is at most 999 and cannot overflow. "User12" gives
    // 12. A result of 0 stands both for a malformed value and for "user0".
    if (value.size() <= kKeyPrefix.size() || value.size() > kKeyPrefix.size() + kMaxDigits)
        return 0;
    for (size_t i = 0; i < kKeyPrefix.size(); ++i)
        if (lowerAscii(value[i]) != kKeyPrefix[i])
            return 0;
    int number = 0;
    for (char c : value.substr(kKeyPrefix.size())) {
        if (c < '0' || c > '9')
            return 0;
        number = number * 10 + (c - '0');
    }
    return number;
}

bool isRefusedCurrentUser(std::string_view value)
{
    // "0" and "empty" are accepted although they yield no number; "user0" is refused.
    return value != "0" && value != "empty" && currentUserNumber(value) == 0;
}

std::optional<NewPlayerNumber> newPlayerNumber(int32_t newUserID, const std::function<bool(int32_t)>& keyHeld,
                                               const std::function<bool(int32_t)>& inUse)
{
    // inUse is asked only about numbers for which no key is held.
    const auto isFree = [&](int32_t n) { return !keyHeld(n) && !inUse(n); };
    const auto lowestFree = [&](int32_t besides) -> int32_t {
        for (int32_t n = 1; n <= kMaxPlayerNumber; ++n)
            if (n != besides && isFree(n))
                return n;
        return 0;
    };
    NewPlayerNumber chosen;
    // The suggested number wins if it is valid and free; otherwise the search starts from 1, where
    // besides = 0 excludes nothing.
    chosen.number = isPlayerNumber(newUserID) && isFree(newUserID) ? newUserID : lowestFree(0);
    if (chosen.number == 0)
        return std::nullopt;
    // The successor is not tested for being free here; the next call does that when it receives it
    // as newUserID.
    chosen.newUserID = chosen.number + 1;
    // Past the range, the search must skip the number just chosen, which the callbacks may still
    // report as free.
    if (!isPlayerNumber(chosen.newUserID)) {
        // With none free the next new player searches again.
        const int32_t next = lowestFree(chosen.number);
        chosen.newUserID = next ? next : chosen.newUserID;
    }
    return chosen;
}

std::string playerKey(int32_t n)
{
    return std::string(kKeyPrefix) + std::to_string(n);
}

std::optional<int32_t> playerKeyNumber(std::string_view name)
{
    // Case matters here, unlike in currentUserNumber: "User3" is not a player key.
    if (name.substr(0, kKeyPrefix.size()) != kKeyPrefix)
        return std::nullopt;
    const std::string_view digits = name.substr(kKeyPrefix.size());
    // Refusing a leading zero means that playerKey gives back exactly the name that was parsed, so
    // "user07" cannot pass for player 7. It also rules out "user0".
    if (digits.empty() || digits.size() > kMaxKeyDigits || digits.front() == '0')
        return std::nullopt;
    int64_t n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        n = n * 10 + (c - '0');
    }
    // Ten digits can reach 9999999999, which fits the 64-bit sum but not the result.
    if (n > INT32_MAX)
        return std::nullopt;
    return int32_t(n);
}

std::vector<std::string> playerFileNames(int n)
{
    const std::string key = playerKey(n);
    std::vector<std::string> names = {playerStudioName(n), playerRecordName(n), key + "GK.DAT", key + "G1.DAT",
                                      key + "G2.DAT"};
    for (int p = 1; p <= kPictureFiles; ++p)
        names.push_back(key + "P" + std::to_string(p) + ".DAT");
    for (int b = 0; b < kBookFiles; ++b)
        names.push_back(key + "G1B" + std::to_string(b) + ".DAT");
    return names;
}

int32_t rosterCount(std::string_view totalUsers)
{
    // strtoll needs a terminated string, which a view does not promise. It reads the leading
    // number, so "12x" gives 12 and text without one gives 0; values out of range are clamped.
    const std::string text(totalUsers);
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    return int32_t(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

std::string resultsLevelKey(int32_t activity)
{
    return "act" + std::to_string(activity);
}

bool resultsWaitFor(const VariablesFile& globals, int32_t n)
{
    // The test for n > 0 keeps an unreadable child value, which reads as 0, from matching player
    // 0.
    return globals.valueOf(kPreAssessmentKey) != kFreeVariableName &&
           currentUserNumber(globals.valueOf(kResultsChildKey)) == n && n > 0;
}

std::string playerRecordName(int32_t n)
{
    return playerKey(n) + "GP.DAT";
}

std::string preschoolRecordName(int32_t n)
{
    // Differs from playerRecordName only in the case of the extension, which matters wherever
    // names are compared exactly.
    return playerKey(n) + "GP.dat";
}

std::string playerStudioName(int32_t n)
{
    return playerKey(n) + ".dat";
}

std::string playersFileBeside(std::string_view playersFilePath, std::string_view name)
{
    // Either slash ends the folder and is kept in the prefix; a path without one gives the bare
    // name.
    const size_t folder = playersFilePath.find_last_of("\\/");
    const std::string_view prefix =
        folder == std::string_view::npos ? std::string_view() : playersFilePath.substr(0, folder + 1);
    return std::string(prefix) + std::string(name);
}

std::string playerRecordBeside(std::string_view playersFilePath, int32_t n)
{
    return playersFileBeside(playersFilePath, playerRecordName(n));
}

bool isRecordStamp(std::string_view stamp)
{
    if (stamp == kNoRecordStamp)
        return true;
    if (stamp.size() != kStampDigits)
        return false;
    // Upper-case digits are refused because playerRecordStamp writes lower case only.
    for (char c : stamp)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

std::string playerRecordStamp(const std::optional<ByteView>& file)
{
    if (!file)
        return std::string(kNoRecordStamp);
    // The hash covers the fixed-size record written back by userInfoBytes, not the file's raw
    // bytes, so a change to that encoding would change existing stamps.
    const std::array<uint8_t, kUserInfoSize> record = userInfoBytes(readUserInfo(*file));
    const uint64_t hash = fnv1a64({reinterpret_cast<const char*>(record.data()), record.size()});
    char text[kStampDigits + 1];
    // Padding with zeros keeps a small hash at the 16 digits isRecordStamp requires.
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

std::string playerRecordStamp(VariablesFileOpener open, std::string_view path)
{
    std::FILE* in = open(path, "rb");
    // Only a file that cannot be opened gets kNoRecordStamp; an empty one is still hashed, as a
    // view of 0 bytes.
    if (!in)
        return playerRecordStamp(std::nullopt);
    std::array<uint8_t, kUserInfoSize> bytes{};
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), in);
    std::fclose(in);
    return playerRecordStamp(ByteView{bytes.data(), got});
}

} // namespace formats
