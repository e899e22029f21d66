#pragma once
// TrinketWatch: the program-wide registry of objects that keep a pointer to
// another script object (a group to its members, an action to its target, a
// multi-trinket to its children). Each registers interest with a link; when
// the watched object is destroyed, the registry calls every watcher's link
// once, with the object's address, and drops the object's record; a watcher
// withdrawn while that runs is not called. Installed as the scriptable
// objects' destruction hook by the program's start-up. Main thread only.
#include <cstddef>

class OMLink;
class OMScriptableObject;

class TrinketWatch {
public:
    // One watcher per owner and object: a second add replaces its link (a
    // clone; null keeps none).
    static void add(const OMScriptableObject* watched, const void* owner, const OMLink* link);
    // Withdraws the owner's watcher; the object's record stays, also empty.
    static void remove(const OMScriptableObject* watched, const void* owner);

    // The destruction hook: calls and drops every watcher of the object.
    static void objectDestroyed(OMScriptableObject* object);
    static void install();
    static void uninstall();

    // Whether the object has a record, and how many watchers it holds.
    static bool hasRecord(const OMScriptableObject* watched);
    static size_t watcherCount(const OMScriptableObject* watched);
};
