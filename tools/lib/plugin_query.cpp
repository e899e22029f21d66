/*
 * Calls a plug-in's single query function, either for one query given as text or for a full report
 * of skills, players and levels. parsePluginQuery turns "code:index:length:text" into a
 * PluginQuery, and runPluginQuery makes that call and returns the result and text.
 * printPluginReport goes through the small helpers instead. Its selections set state inside the
 * plug-in that later queries depend on, so the order of its calls matters.
 */
#include "tools/lib/plugin_query.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <vector>

namespace tools {

namespace {

template <class T>
std::optional<T> number(std::string_view text)
{
    T value{};
    const char* end = text.data() + text.size();
    auto [at, ec] = std::from_chars(text.data(), end, value);
    // The whole text must be a number that fits T; a minus sign is refused when T is unsigned.
    if (text.empty() || ec != std::errc() || at != end)
        return std::nullopt;
    return value;
}

struct Answer {
    int32_t result;
    std::string text;
};

Answer ask(ZNTPlugFunction plug, uint32_t code, int32_t index = 0)
{
    char buffer[256] = {};
    const int32_t result = plug(code, index, buffer, sizeof buffer);
    // The text ends inside the buffer even if the plug-in filled all 256 bytes.
    buffer[sizeof buffer - 1] = '\0';
    return Answer{result, buffer};
}

// Selections go by index with a null buffer, as the reporter makes them.
int32_t select(ZNTPlugFunction plug, uint32_t code, int32_t index)
{
    return plug(code, index, nullptr, 0);
}

int32_t count(ZNTPlugFunction plug, uint32_t code)
{
    const Answer a = ask(plug, code);
    // A failed query or an answer that is not a number counts as 0, so the report's loops over it
    // do not run.
    return a.result == 0 ? number<int32_t>(a.text).value_or(0) : 0;
}

std::string figure(const Answer& a, const char* unit = "")
{
    if (a.result == 0)
        return a.text + unit;
    // Results 8 and 9 are worded as missing figures; any other nonzero result is shown by its
    // number, without the text or unit.
    if (a.result == 8)
        return "no data";
    if (a.result == 9)
        return "not reported";
    return "error " + std::to_string(a.result);
}

} // namespace

std::optional<PluginQuery> parsePluginQuery(std::string_view argument, std::string& error)
{
    // Up to four parts; the fourth, the text, keeps any ":" it holds.
    std::string_view parts[4];
    size_t partCount = 0;
    std::string_view rest = argument;
    // "6:2:64:a:b" gives the parts 6, 2, 64 and "a:b", while "5" gives one part and leaves the
    // other settings at their defaults.
    while (partCount < 3) {
        const size_t colon = rest.find(':');
        parts[partCount++] = rest.substr(0, colon);
        if (colon == std::string_view::npos) {
            rest = std::string_view();
            break;
        }
        rest.remove_prefix(colon + 1);
        if (partCount == 3)
            parts[partCount++] = rest;
    }

    PluginQuery query;
    const std::optional<int64_t> code = number<int64_t>(parts[0]);
    // Parsed in 64 bits so that a code can be written signed or unsigned: -1 and 4294967295 both
    // become the same 32-bit code.
    if (!code || *code > int64_t(UINT32_MAX) || *code < -int64_t(UINT32_MAX) - 1) {
        error = "bad code in " + std::string(argument);
        return std::nullopt;
    }
    query.code = uint32_t(*code);
    if (partCount > 1) {
        const std::optional<int32_t> index = number<int32_t>(parts[1]);
        if (!index) {
            error = "bad index in " + std::string(argument);
            return std::nullopt;
        }
        query.index = *index;
    }
    if (partCount > 2) {
        if (parts[2] == "null") {
            // The word "null" passes a null pointer with length 0; a length of 0 written as a
            // number leaves nullBuffer unset.
            query.nullBuffer = true;
            query.buflen = 0;
        } else {
            const std::optional<uint32_t> size = number<uint32_t>(parts[2]);
            if (!size || *size > kMaxQueryBuffer) {
                error = "bad buffer length in " + std::string(argument);
                return std::nullopt;
            }
            query.buflen = *size;
        }
    }
    if (partCount > 3)
        query.text = std::string(parts[3]);
    return query;
}

std::string runPluginQuery(ZNTPlugFunction plug, const PluginQuery& query)
{
    // Zero-filled, and the query's text is cut to what fits, so the plug-in sees the text as the
    // buffer's initial contents.
    std::vector<char> buffer(query.nullBuffer ? 0 : query.buflen);
    // A null buffer has no bytes, and memcpy takes no null pointer even for none.
    std::copy_n(query.text.begin(), std::min(query.text.size(), buffer.size()), buffer.begin());
    const int32_t result = plug(query.code, query.index, query.nullBuffer ? nullptr : buffer.data(), query.buflen);
    // The text ends at the first zero byte or at the buffer's end, so an unterminated answer is
    // not read past its length.
    const auto end = std::find(buffer.begin(), buffer.end(), '\0');
    return std::to_string(result) + "\t" + std::string(buffer.begin(), end);
}

void printPluginReport(ZNTPlugFunction plug, std::FILE* out)
{
    std::fprintf(out, "Product: %s\n", ask(plug, 1).text.c_str());
    const int32_t skills = count(plug, 5);
    std::fprintf(out, "Skills: %d\n", skills);
    for (int32_t s = 0; s < skills; ++s) {
        const Answer name = ask(plug, 6, s);
        // Query 16 is asked without an index, so the skill has to be selected first.
        select(plug, 7, s);
        std::fprintf(out, "  %d %s: %s\n", s, name.text.c_str(), ask(plug, 16).text.c_str());
    }
    const int32_t levels = count(plug, 13);
    std::fprintf(out, "Levels: %d\n", levels);
    const int32_t players = count(plug, 2);
    std::fprintf(out, "Players: %d\n", players);
    for (int32_t p = 0; p < players; ++p) {
        std::fprintf(out, "  %s\n", ask(plug, 3, p).text.c_str());
        // A player who cannot be selected is listed by name only; going on would print figures for
        // whichever selection was still in force.
        if (select(plug, 4, p) != 0)
            continue;
        for (int32_t s = 0; s < skills; ++s) {
            // The skill is selected anew for each player, before the figures that carry no skill
            // index of their own.
            select(plug, 7, s);
            std::fprintf(out, "    %s: level %s, success %s, attempts %s\n", ask(plug, 6, s).text.c_str(),
                         figure(ask(plug, 14)).c_str(), figure(ask(plug, 19), "%").c_str(),
                         figure(ask(plug, 20)).c_str());
            for (int32_t l = 0; l < levels; ++l) {
                // Queries 18 and 17 likewise name no level, so each level is selected just before
                // them.
                select(plug, 15, l);
                std::fprintf(out, "      level %d: completed %s, success %s\n", l, figure(ask(plug, 18)).c_str(),
                             figure(ask(plug, 17), "%").c_str());
            }
        }
    }
}

} // namespace tools
