#pragma once
// A link slot (the application's close link, the stage's key link, the
// backdrop's mouse-down link) that script objects take over and give back.
// Each keeps what the slot held when it took it. Objects may go in any
// order: one that goes while a later one holds the slot hands what it kept
// to that one, so every order of going leaves the slot as the reverse order
// of taking would.
#include <functional>

class OMLink;

class LinkTakeover {
public:
    using Getter = std::function<OMLink*()>;
    using Setter = std::function<void(const OMLink*)>;

    // `slot` names the slot (its holder and kind) among the takers.
    LinkTakeover(const void* slot, Getter get, Setter set, const OMLink& own);
    // Gives back (see giveBack) when not done yet.
    ~LinkTakeover();
    LinkTakeover(const LinkTakeover&) = delete;
    LinkTakeover& operator=(const LinkTakeover&) = delete;

    // Leaves the takers of the slot. The last taker puts its kept link back
    // when the slot's holder still lives; an earlier one hands it on.
    void giveBack(bool holderLives = true);

private:
    const void* slot_;
    Setter set_;
    OMLink* kept_ = nullptr;
    bool taken_ = true;
};
