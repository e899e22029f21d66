#pragma once
// host/'s own state (the settings, the path translator, the clock, the event
// log): made at its first use and kept to the process's end, so that exit
// handlers and static destructors may still use it. The preschool program's
// plug-in library links the same code and frees its copy when it unloads,
// so that nothing it made outlives it.
#include <utility>

namespace host {

// True in a plug-in library, which defines it; false in a program
// (host/system/kept_state.cpp).
extern const bool stateEndsWithLibrary;

// A function's static: `static const KeptState<T> state(args...);`.
template <typename T>
class KeptState {
public:
    template <typename... Args>
    explicit KeptState(Args&&... args) : state_(new T(std::forward<Args>(args)...)) {}
    ~KeptState()
    {
        if (stateEndsWithLibrary)
            delete state_;
    }
    KeptState(const KeptState&) = delete;
    KeptState& operator=(const KeptState&) = delete;

    T& operator*() const { return *state_; }

private:
    T* state_;
};

} // namespace host
