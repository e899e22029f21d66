#pragma once
// How long a program that found nothing to do may rest under the real
// clock. An empty poll lets the display back-end wait for native input, the
// next timeline step or the completion of a queued sound buffer, but never
// longer than kPollRestMs, so that the engine's idle tasks, which poll the
// clock, still run at least a hundred times a second. Input arriving ends
// the wait at once. (The virtual clock moves as host/ui/virtual_time.h says.)
#include <cstdint>

namespace host {

inline constexpr uint32_t kPollRestMs = 9;

// limit, or less when a queued sound buffer is done sooner.
uint32_t restMs(uint32_t limit);

} // namespace host
