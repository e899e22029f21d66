#pragma once
// fontconfig initialised once for the process.

namespace host {

// Whether fontconfig loaded its configuration; later calls only answer.
bool fontconfigReady();

} // namespace host
