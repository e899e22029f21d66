#pragma once
// Loading and freeing component libraries for the registry (internal).
#include <cstdint>

#include "omcomponent.h"
#include "omlist.h"

class OMComponentLoader {
public:
    // The registry list: made on first use, never destroyed.
    static OMList<OMComponentRegistration>& registry();
    // The record a name finds in the program's profile, without loading.
    static OMComponentRegistration* search(const char* name);

    // Loads the library of a class name or file name ("Probe", "Probe.lrn").
    // False when the name is refused, the file is missing or cannot be
    // loaded, or the library registers no class of its name.
    static bool loadOne(const char* name);
    // Loads every "*.lrn" file of the program's folder, last name first.
    static void loadAll();
    static void unloadOne(const char* name);
    static void unloadAll();

    // Names whose automatic loading failed: not looked for on disk again
    // until an explicit loadModule.
    static bool failedBefore(const char* name);
    static void rememberFailure(const char* name);
    static void forgetFailures();
};
