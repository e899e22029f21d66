#include "host/system/kept_state.h"

namespace host {

// A program keeps its state to the end (a plug-in library defines its own).
extern const bool stateEndsWithLibrary = false;

} // namespace host
