// The watch registry: one watcher per owner and object, the last link wins,
// and an object's deletion calls its watchers' links once and drops its
// record.
#include "Assessment/trinketwatch.h"

#include "omlink.h"
#include "omscrptb.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Plain : public OMScriptableObject {
public:
    OMScriptableObject* clone() override { return nullptr; }
    void declareInterface() override {}
};

std::vector<std::string> gCalls;

struct Watcher {
    std::string name;
    void told(OMLinkArgument object)
    {
        gCalls.push_back(name + (object ? " told" : " told null"));
    }
};

class TrinketWatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gCalls.clear();
        TrinketWatch::install();
    }
    void TearDown() override { TrinketWatch::uninstall(); }
};

TEST_F(TrinketWatchTest, TheSameOwnerTwiceKeepsOneWatcherWithTheSecondLink)
{
    auto* watched = new Plain;
    Watcher first{"first"}, second{"second"};
    const OMMethodLink<Watcher> a(&first, &Watcher::told, 0);
    const OMMethodLink<Watcher> b(&second, &Watcher::told, 0);
    int owner = 0;
    TrinketWatch::add(watched, &owner, &a);
    TrinketWatch::add(watched, &owner, &b);
    EXPECT_EQ(TrinketWatch::watcherCount(watched), 1u);

    // Deleting it calls the link once, with the object, and drops the record.
    delete watched;
    EXPECT_EQ(gCalls, std::vector<std::string>{"second told"});
    EXPECT_FALSE(TrinketWatch::hasRecord(watched));
}

TEST_F(TrinketWatchTest, RemovingLeavesTheEmptyRecordAndUnknownOwnersChangeNothing)
{
    auto* watched = new Plain;
    int owner = 0, stranger = 0;
    // Nothing registered yet.
    TrinketWatch::remove(watched, &owner);
    EXPECT_FALSE(TrinketWatch::hasRecord(watched));

    Watcher w{"w"};
    const OMMethodLink<Watcher> link(&w, &Watcher::told, 0);
    TrinketWatch::add(watched, &owner, &link);
    TrinketWatch::remove(watched, &stranger);
    EXPECT_EQ(TrinketWatch::watcherCount(watched), 1u);
    TrinketWatch::remove(watched, &owner);
    EXPECT_TRUE(TrinketWatch::hasRecord(watched));
    EXPECT_EQ(TrinketWatch::watcherCount(watched), 0u);

    // A watcher without a link is kept, and told nothing.
    TrinketWatch::add(watched, &stranger, nullptr);
    delete watched;
    EXPECT_TRUE(gCalls.empty());
    EXPECT_FALSE(TrinketWatch::hasRecord(watched));
}

TEST_F(TrinketWatchTest, WithoutTheHookDeletionTellsNobody)
{
    auto* watched = new Plain;
    int owner = 0;
    Watcher w{"w"};
    const OMMethodLink<Watcher> link(&w, &Watcher::told, 0);
    TrinketWatch::add(watched, &owner, &link);
    TrinketWatch::uninstall();
    delete watched;
    EXPECT_TRUE(gCalls.empty());
}

// A watcher whose notice withdraws another owner's watch of the same object
// (as a group finished by the notice deletes an action that held it).
struct Withdrawer {
    const OMScriptableObject* watched;
    const void* other;
    void told(OMLinkArgument)
    {
        gCalls.push_back("withdrawer told");
        TrinketWatch::remove(watched, other);
    }
};

TEST_F(TrinketWatchTest, AWatcherWithdrawnDuringTheNoticeIsNotTold)
{
    auto* watched = new Plain;
    int owner = 0, other = 0;
    Withdrawer first{watched, &other};
    Watcher second{"other"};
    const OMMethodLink<Withdrawer> a(&first, &Withdrawer::told, 0);
    const OMMethodLink<Watcher> b(&second, &Watcher::told, 0);
    TrinketWatch::add(watched, &owner, &a);
    TrinketWatch::add(watched, &other, &b);
    delete watched;
    EXPECT_EQ(gCalls, std::vector<std::string>{"withdrawer told"});
}

} // namespace
