/*
 * Scripts walk and change one process-wide list of players, filled from the roster and shared by
 * every WorldPort. Positions are kept as serial numbers, not iterators, and looked up again at
 * each use, so an erased entry simply stops being found. Adding, removing and selecting go to the
 * roster first, and the list changes only after the roster has agreed. File names are built from
 * the player's number, so an entry's name plays no part in them.
 */
#include "Assessment/worldport.h"

#include <cstdlib>
#include <iterator>
#include <list>

#include "Assessment/playerfiles.h"
#include "formats/players.h"
#include "host/system/roster.h"
#include "omcomponent.h"
#include "rthread.h"

namespace {

struct Entry {
    std::string name;
    int32_t number = 0;
    // What the cursors hold, so that a removed entry leaves them off the
    // list.
    uint32_t serial = 0;
};

struct Players {
    std::list<Entry> entries;
    // Serial of the entry "filename" reports, 0 for none.
    uint32_t selected = 0;
    // Starts at 1 because 0 means off the list. clearPlayers() leaves it running, so a cursor kept
    // from before the clearing cannot match a newer entry.
    uint32_t nextSerial = 1;
};

Players& players()
{
    static Players p;
    return p;
}

std::list<Entry>::iterator at(uint32_t serial)
{
    auto& entries = players().entries;
    if (serial == 0)
        return entries.end();
    for (auto it = entries.begin(); it != entries.end(); ++it)
        if (it->serial == serial)
            return it;
    return entries.end();
}

// The first entry whose name matches exactly, case included; null is looked up as the empty name.
std::list<Entry>::iterator named(const char* name)
{
    auto& entries = players().entries;
    const std::string wanted = name ? name : "";
    for (auto it = entries.begin(); it != entries.end(); ++it)
        if (it->name == wanted)
            return it;
    return entries.end();
}

uint32_t append(const std::string& name, int32_t number)
{
    Players& p = players();
    p.entries.push_back({name.substr(0, WorldPort::kNameLength), number, p.nextSerial++});
    return p.entries.back().serial;
}

uint32_t serialOf(std::list<Entry>::iterator it)
{
    return it == players().entries.end() ? 0 : it->serial;
}

void fileName(OMScriptResult& out, uint32_t serial)
{
    const auto it = at(serial);
    if (it == players().entries.end())
        out.set("");
    else
        out.set(host::playerFileIn(roster::kFolder, formats::playerStudioName(it->number)).c_str());
}

OMScriptableObject* makeWorldPort()
{
    return new WorldPort;
}

OMComponentRegistration worldPortClass("WorldPort", makeWorldPort);

} // namespace

WorldPort::WorldPort()
{
    // Needed before load(), which returns at once when another object has already filled the list
    // and would leave this cursor at 0.
    head();
    load();
}

void WorldPort::clearPlayers()
{
    players().entries.clear();
    players().selected = 0;
}

void WorldPort::declareInterface()
{
    declareMethod("load", this, &WorldPort::load);
    declareMethod("save", this, &WorldPort::save);
    declareMethod("head", this, &WorldPort::head);
    declareMethod("tail", this, &WorldPort::tail);
    declareMethod("current", this, &WorldPort::tail);
    declareMethod("forward", this, &WorldPort::forward);
    declareMethod("backward", this, &WorldPort::backward);
    declareMethod("add", this, &WorldPort::add);
    declareMethod("remove", this, &WorldPort::remove);
    declareMethod("select", this, &WorldPort::select);

    // A null setter makes a property read-only: only "player" can be written.
    declareProperty("count", this, nullptr, &WorldPort::getCount);
    declareProperty("player", this, &WorldPort::setPlayer, &WorldPort::getPlayer);
    declareProperty("filename", this, nullptr, &WorldPort::getFilename);
    declareProperty("currentFilename", this, nullptr, &WorldPort::getCurrentFilename);
}

void WorldPort::load()
{
    if (!players().entries.empty())
        return;
    // The roster must be open before its scan position is set. With no players the list stays
    // empty, so the next "load" asks the roster again.
    const int32_t count = roster::open();
    roster::setScanPosition(1);
    for (int32_t i = 0; i < count; ++i) {
        const std::optional<roster::Player> player = roster::nextPlayer();
        if (!player)
            break;
        append(player->name, player->number);
    }
    head();
}

void WorldPort::save()
{
    roster::close();
}

void WorldPort::head()
{
    cursor_ = players().entries.empty() ? 0 : players().entries.front().serial;
}

void WorldPort::tail()
{
    cursor_ = players().entries.empty() ? 0 : players().entries.back().serial;
}

// Moves n entries, forward when positive and backward when negative. With three entries and the
// cursor on the second, n = 2 passes the third and ends at 0. Stepping back from the first entry
// also gives 0, as std::prev of begin() is undefined. Once off the list neither loop runs, so only
// head() or tail() brings the cursor back.
void WorldPort::step(int32_t n)
{
    auto it = at(cursor_);
    auto& entries = players().entries;
    for (; n > 0 && it != entries.end(); --n)
        ++it;
    for (; n < 0 && it != entries.end(); ++n)
        it = it == entries.begin() ? entries.end() : std::prev(it);
    cursor_ = serialOf(it);
}

void WorldPort::forward()
{
    // Text that is not a number converts to 0, which leaves the cursor where it is.
    step(int32_t(std::strtol(OMScriptArgs::next(), nullptr, 10)));
}

void WorldPort::backward()
{
    step(-int32_t(std::strtol(OMScriptArgs::next(), nullptr, 10)));
}

void WorldPort::add()
{
    const char* name = OMScriptArgs::next();
    const roster::AddResult result = roster::addOrSelect(name ? name : "");
    // An existing player is only selected in the roster; one the roster
    // did not take is not listed.
    if (result.what == roster::Added::added)
        players().selected = append(name, result.number);
    RThread::setResult(result.what == roster::Added::refused ? 0 : 1);
}

void WorldPort::remove()
{
    // Set ahead, so that both early returns answer 0.
    RThread::setResult(0);
    const auto it = named(OMScriptArgs::next());
    if (it == players().entries.end())
        return;
    // A player the roster keeps (none open, after "save", a write that
    // did not hold) stays listed.
    if (!roster::removeNumber(it->number))
        return;
    // The selected cursor or any object's own cursor may still hold this serial; at() no longer
    // finds it, so they read as off the list without being reset.
    players().entries.erase(it);
    RThread::setResult(1);
}

void WorldPort::select()
{
    RThread::setResult(0);
    const auto it = named(OMScriptArgs::next());
    if (it == players().entries.end())
        return;
    // A choice the roster did not take moves no cursor.
    if (!roster::selectNumber(it->number))
        return;
    RThread::setResult(1);
    players().selected = it->serial;
}

void WorldPort::getCount(OMScriptResult& out)
{
    out.setInt(int32_t(players().entries.size()));
}

void WorldPort::setPlayer(const char* name)
{
    // Renames only the shared list's entry, cut to kNameLength; no roster call is made here. Off
    // the list nothing happens.
    const auto it = at(cursor_);
    if (it != players().entries.end())
        it->name = std::string(name ? name : "").substr(0, kNameLength);
}

void WorldPort::getPlayer(OMScriptResult& out)
{
    const auto it = at(cursor_);
    out.set(it == players().entries.end() ? "" : it->name.c_str());
}

void WorldPort::getFilename(OMScriptResult& out)
{
    fileName(out, players().selected);
}

void WorldPort::getCurrentFilename(OMScriptResult& out)
{
    fileName(out, cursor_);
}
