#pragma once
// The guard of objects that fire script events from their own input or
// completion handlers: the handler may delete the object. Per class, a
// dispatch depth and the objects destroyed while a dispatch ran; an object
// on that list does no further work. The list empties when the outermost
// dispatch returns.
#include <algorithm>
#include <vector>

#include "omscrptb.h"

template <class T>
class DispatchGuard {
public:
    // Fires the event (once the script's own call has returned, when one
    // runs) and tells whether the object still lives.
    static bool fire(T* object, const char* event)
    {
        ++depth_;
        object->fireEventAfterCall(event);
        --depth_;
        const bool alive = std::find(destroyed_.begin(), destroyed_.end(), object) == destroyed_.end();
        if (depth_ == 0)
            destroyed_.clear();
        return alive;
    }
    // A dispatch around any calls (script events, callbacks); leave tells
    // whether the object still lives.
    static void enter() { ++depth_; }
    static bool leave(const T* object)
    {
        --depth_;
        const bool alive = std::find(destroyed_.begin(), destroyed_.end(), object) == destroyed_.end();
        if (depth_ == 0)
            destroyed_.clear();
        return alive;
    }
    // Whether the object was destroyed during the dispatch running now.
    static bool isDestroyed(const T* object)
    {
        return std::find(destroyed_.begin(), destroyed_.end(), object) != destroyed_.end();
    }
    // Called by the object's destructor.
    static void destroyed(const T* object)
    {
        if (depth_ > 0)
            destroyed_.push_back(object);
    }

private:
    inline static int depth_ = 0;
    inline static std::vector<const T*> destroyed_;
};
