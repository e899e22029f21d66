#pragma once
// WorldPort: the scripts' view of the family's players. Every object shares
// one list of the roster's players (filled once, by the first "load" that
// finds it empty) and one selected-player cursor; each has its own cursor
// for walking the list. A cursor whose entry is removed, or that walks past
// an end, stands off the list, and reads through it give "". "add" and
// "select" answer in RESULT: 1 when the roster made the player its current
// one and the file holds it, 0 when it did not (no roster open, a full
// roster, no such player, a write that failed).
// "remove" answers 1 when the player is off the list and the roster, 0
// when it stays (nothing of it deleted).
#include <cstdint>
#include <string>

#include "omscrptb.h"

class WorldPort : public OMScriptableObject {
public:
    // Names in the list hold at most this many characters.
    static constexpr size_t kNameLength = 16;

    // Performs "load".
    WorldPort();
    ~WorldPort() override = default;

    OMScriptableObject* clone() override { return nullptr; }
    void stateString(OMScriptResult&) override {}
    // Its methods and properties; not the base's interface.
    void declareInterface() override;

    // The shared list is emptied (program end, tests).
    static void clearPlayers();

    void load();
    void save();
    void head();
    void tail();
    void forward();
    void backward();
    void add();
    void remove();
    void select();

    void getCount(OMScriptResult& out);
    void setPlayer(const char* name);
    void getPlayer(OMScriptResult& out);
    void getFilename(OMScriptResult& out);
    void getCurrentFilename(OMScriptResult& out);

private:
    void step(int32_t n);

    // The entry's serial number, 0 off the list.
    uint32_t cursor_ = 0;
};
