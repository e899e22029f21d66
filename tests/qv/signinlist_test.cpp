// The sign-in list's type-ahead and temporary entries over a hand-made
// player list: capitals, the new-player marker, insertion, the 99-entry
// cap, backspace and the moves of the selection.
#include "signinlist.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// One list row reduced to what the tests compare. State is 0 for a saved player, -1 for an entry
// made by typing an unknown start and -2 for one made by newPlayer().
struct Listed {
    std::string name;
    int16_t state;
};

// Each test builds its list with players(), drives s_ through the sign-in calls, and reads the
// outcome back from info_, which those calls edit in place.
class SigninListTest : public ::testing::Test {
protected:
    // Saved players in the order given (the caller gives them sorted),
    // numbered 1, 2, ...
    void players(const std::vector<std::string>& names, int32_t current = 0)
    {
        info_ = GAME_INFO{};
        // Every slot is numbered by its index first, so a free slot has a number for a new player
        // to take: after two saved names, slot 2 holds number 2.
        for (int i = 0; i < kMaxPlayers; ++i)
            info_.entries[i].number = int16_t(i);
        for (const std::string& name : names) {
            GAME_ENTRY& e = info_.entries[info_.count];
            // strncpy writes no terminator when a name fills the limit; the zeros left by the
            // reset above end it.
            std::strncpy(e.name, name.c_str(), kTypedNameMax);
            e.state = kPlayerSaved;
            e.number = int16_t(info_.count + 1);
            ++info_.count;
        }
        // Runs last, once the entries and count are in place. Current counts from 1: with two
        // names, 2 selects index 1.
        signinListStart(s_, &info_, current);
    }

    // Drops each ListChange, so a test that expects Refused or Full calls typeCharacter() itself
    // for that character.
    void type(const std::string& text)
    {
        for (char c : text)
            typeCharacter(s_, c);
    }

    std::vector<Listed> listed() const
    {
        std::vector<Listed> out;
        for (int i = 0; i < info_.count; ++i)
            out.push_back({info_.entries[i].name, info_.entries[i].state});
        return out;
    }

    std::string selectedName() const { return info_.entries[s_.selected].name; }
    int16_t selectedState() const { return info_.entries[s_.selected].state; }
    std::string typed() const { return std::string(s_.typed, size_t(s_.typedLength)); }

    GAME_INFO info_{};
    SigninList s_;
};

// Lets EXPECT_EQ compare whole vectors of rows, so order, names and states are checked at once.
bool operator==(const Listed& a, const Listed& b)
{
    return a.name == b.name && a.state == b.state;
}

TEST_F(SigninListTest, TypeAheadSelectsAndAnUnknownStartMakesATemporaryEntryInOrder)
{
    players({"Anna", "Otto"}, 2);
    EXPECT_EQ(s_.selected, 1);
    type("an");
    EXPECT_EQ(selectedName(), "Anna");
    EXPECT_EQ(typed(), "An");
    EXPECT_EQ(typedCount(s_), 2);
    // No saved name starts with "Anx", so an entry is inserted between Anna and Otto and becomes
    // the selection.
    type("x");
    EXPECT_EQ(listed(), (std::vector<Listed>{{"Anna", 0}, {"Anx", -1}, {"Otto", 0}}));
    EXPECT_EQ(s_.selected, 1);
    // Backspace takes the temporary entry out and finds Anna again.
    EXPECT_EQ(backspace(s_), ListChange::Done);
    EXPECT_EQ(listed(), (std::vector<Listed>{{"Anna", 0}, {"Otto", 0}}));
    EXPECT_EQ(selectedName(), "Anna");
    // Two letters remain, "An"; deleting them only shortens the typed text, and both saved players
    // stay.
    backspace(s_);
    backspace(s_);
    EXPECT_EQ(typed(), "");
    EXPECT_EQ(info_.count, 2);
}

TEST_F(SigninListTest, CapitalsStartWordsAndTheNameStaysWithinTwelveCharacters)
{
    players({});
    EXPECT_EQ(typeCharacter(s_, ' '), ListChange::Refused);
    type("anna lee");
    EXPECT_EQ(typed(), "Anna Lee");
    EXPECT_EQ(listed(), (std::vector<Listed>{{"Anna Lee", -1}}));
    // Capitals typed inside a word turn small. These four letters bring the eight of "Anna Lee" to
    // the limit of twelve.
    type("XYZW");
    EXPECT_EQ(typed(), "Anna Leexyzw");
    EXPECT_EQ(typeCharacter(s_, 'q'), ListChange::Refused);
    EXPECT_EQ(typeCharacter(s_, '1'), ListChange::Refused);
    EXPECT_EQ(typed(), "Anna Leexyzw");
    EXPECT_EQ(listed(), (std::vector<Listed>{{"Anna Leexyzw", -1}}));
}

TEST_F(SigninListTest, NewPlayerPutsAnEmptyEntryAtTheTopThatTypingPlacesBeforeAnEqualStart)
{
    players({"Anna", "Bob"});
    EXPECT_EQ(newPlayer(s_), ListChange::Done);
    EXPECT_EQ(listed(), (std::vector<Listed>{{"", -2}, {"Anna", 0}, {"Bob", 0}}));
    EXPECT_EQ(s_.selected, 0);
    EXPECT_EQ(typedCount(s_), 0);
    // Refused while a temporary entry is selected, as the moves are.
    EXPECT_EQ(newPlayer(s_), ListChange::Refused);
    EXPECT_EQ(moveSelection(s_, 1), ListChange::Refused);
    type("b");
    EXPECT_EQ(listed(), (std::vector<Listed>{{"Anna", 0}, {"B", -2}, {"Bob", 0}}));
    EXPECT_EQ(selectedState(), kPlayerTypedNew);
    // Even when the typed name equals a saved one, the new entry stays separate, keeps its -2 and
    // sits before the saved Bob.
    type("ob");
    EXPECT_EQ(listed(), (std::vector<Listed>{{"Anna", 0}, {"Bob", -2}, {"Bob", 0}}));
    EXPECT_EQ(typed(), "Bob");
    EXPECT_TRUE(sameNameIgnoringCase("Bob", "bOB"));
    EXPECT_FALSE(sameNameIgnoringCase("Bob", "Bo"));
    // The new player's number is the first free slot's.
    EXPECT_EQ(info_.entries[s_.selected].number, 2);
}

TEST_F(SigninListTest, ANewNameInAFullListIsRefusedAndItsLastCharacterDropped)
{
    std::vector<std::string> names;
    // Gives distinct names already in sorted order, Baa, Bab and so on, as players() needs.
    for (int i = 0; i < kMaxPlayers; ++i)
        names.push_back(std::string("B") + char('a' + i / 26) + char('a' + i % 26));
    players(names);
    EXPECT_EQ(newPlayer(s_), ListChange::Full);
    // Each of "B", "Ba" and "Bab" starts a saved name, so typing works in a full list; "Babq"
    // would need an insertion.
    type("bab");
    EXPECT_EQ(selectedName(), "Bab");
    EXPECT_EQ(typeCharacter(s_, 'q'), ListChange::Full);
    EXPECT_EQ(typed(), "Bab");
    EXPECT_EQ(info_.count, kMaxPlayers);
}

TEST_F(SigninListTest, MovesStopAtTheEndsAndKeepTheSelectionShown)
{
    players({"A", "B", "C", "D", "E"}, 5);
    EXPECT_EQ(s_.selected, 4);
    // Top is the index of the first row shown: with five entries, 2 leaves the last three in view.
    EXPECT_EQ(s_.top, 2);
    moveSelection(s_, 1);
    EXPECT_EQ(s_.selected, 4);
    for (int i = 0; i < 4; ++i)
        moveSelection(s_, -1);
    EXPECT_EQ(s_.selected, 0);
    EXPECT_EQ(s_.top, 0);
    moveSelection(s_, -1);
    EXPECT_EQ(s_.selected, 0);
    type("c");
    EXPECT_EQ(s_.selected, 2);
    // The selection is a saved player, not a temporary entry, so the move is allowed; it also
    // clears the typed "C".
    EXPECT_EQ(moveSelection(s_, 1), ListChange::Done);
    EXPECT_EQ(typed(), "");
    EXPECT_EQ(s_.selected, 3);
    EXPECT_EQ(s_.top, 2);
}

} // namespace
