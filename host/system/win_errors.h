#pragma once
// System error codes that more than one part of host/ answers with.
#include <cstdint>

namespace host {

inline constexpr uint32_t ERROR_INVALID_PARAMETER = 87;

} // namespace host
