#pragma once
// Questions to a product plug-in's ZNTPlug, as the command line gives them
// and as the progress reporter asks them.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace tools {

using ZNTPlugFunction = int32_t (*)(uint32_t code, int32_t index, char* buf, uint32_t buflen);

struct PluginQuery {
    uint32_t code = 0;
    int32_t index = 0;
    bool nullBuffer = false;
    uint32_t buflen = 256;
    std::string text;  // copied into the buffer before the call
};

inline constexpr uint32_t kMaxQueryBuffer = 1u << 20;

// "CODE[:INDEX[:BUFLEN[:TEXT]]]": CODE 0 to 4294967295 (a negative value
// counts modulo 2^32), INDEX signed 32-bit, BUFLEN a number up to
// kMaxQueryBuffer or "null", TEXT the rest of the argument. nullopt, with a
// message, when a part is malformed.
std::optional<PluginQuery> parsePluginQuery(std::string_view argument, std::string& error);

// Calls the plug-in once: the result, a tab, and the buffer's text up to its
// first zero byte (nothing after the tab for a null buffer).
std::string runPluginQuery(ZNTPlugFunction plug, const PluginQuery& query);

// The readable report: the product, the skills and their activities, the
// levels, and for each player each skill's level and figures.
void printPluginReport(ZNTPlugFunction plug, std::FILE* out);

} // namespace tools
