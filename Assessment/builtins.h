#pragma once
// The built-in functions scripts call by name, registered at start-up in
// this order: "Scene", the seven file-name functions, "BlackScreen",
// "copyPal", "exec", the two dissolves, "RandomNumber",
// "SetCorralTrinketNormalization", then the music and sound-effect
// functions. Each takes its arguments as texts from the current call.
#include <cstddef>

#include "omlink.h"

struct Builtin {
    const char* name;
    OMLinkFunction function;
};

// The table, in registration order.
extern const Builtin kBuiltins[];
extern const size_t kBuiltinCount;

void registerBuiltins();
