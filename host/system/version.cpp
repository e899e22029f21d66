/*
 * Packs the Windows version into one number, asking the settings at each call. Both parts of the
 * setting are taken or neither is, so a malformed one never mixes with the defaults and is
 * reported again at every call.
 */
#include "host/system/version.h"

#include "host/system/eventlog.h"
#include "host/system/settings.h"

#include <cstdio>
#include <optional>
#include <string>

namespace host {

namespace {

constexpr uint32_t kDefaultMajor = 4;
constexpr uint32_t kDefaultMinor = 0;

// A decimal number of 1 to 3 digits up to 255, or nothing.
std::optional<uint32_t> versionPart(const std::string& text)
{
    // Three digits at most keep the value under 1000, so it cannot overflow before the 255 check.
    // Leading zeros pass: "010" is 10.
    if (text.empty() || text.size() > 3)
        return std::nullopt;
    uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + uint32_t(c - '0');
    }
    return value <= 255 ? std::optional<uint32_t>(value) : std::nullopt;
}

} // namespace

uint32_t getVersion()
{
    uint32_t major = kDefaultMajor;
    uint32_t minor = kDefaultMinor;
    if (const std::optional<std::string> setting = settings().get("windows-version")) {
        const size_t dot = setting->find('.');
        const auto first = dot == std::string::npos ? std::nullopt : versionPart(setting->substr(0, dot));
        // Only the first dot splits, so "4.0.1" leaves "0.1" here, which versionPart refuses.
        const auto second = dot == std::string::npos ? std::nullopt : versionPart(setting->substr(dot + 1));
        if (first && second) {
            major = *first;
            minor = *second;
        } else {
            std::fprintf(stderr, "host setting windows-version: not MAJOR.MINOR: %s\n", setting->c_str());
            logEvent("settings-error", "windows-version " + *setting);
        }
    }
    return major | minor << 8;
}

} // namespace host
