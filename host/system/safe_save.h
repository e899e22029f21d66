#pragma once
// The one way the players' data is written: a whole file, all or nothing.
#include <cstddef>
#include <string>
#include <string_view>

namespace host {

// Writes the whole file all-or-nothing (temp file in the same folder, fsync,
// rename, fsync folder; in-place whole write + fsync fallback). True when the
// file holds the new bytes whole.
bool safeSave(std::string_view winPath, const void* data, std::size_t size);
bool safeSaveHost(const std::string& hostPath, const void* data, std::size_t size);

} // namespace host
