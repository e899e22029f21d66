/*
 * Drives scriptable objects by name through a probe class, whose bound setters, methods and events
 * record what reached them. It covers status reporting, suppressed events, redeclaring, cloning,
 * adopting and the completion link, then the argument list and the result buffer. The last status,
 * the current object, the list of live objects and the script arguments are static and outlive a
 * single test. The tests therefore prime the status, clear the arguments or count from a size
 * taken beforehand. Links report through pointers to a test's local variables, so a copy of a link
 * still counts in the same place.
 */
#include "omscrptb.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "scriptprobe.h"

namespace {

using trinketstest::CountingLink;
using trinketstest::Probe;

// The cast relies on "TestProbe" being registered for Probe. The caller owns the object, and a
// null result stays null through the cast.
std::unique_ptr<Probe> makeProbe()
{
    return std::unique_ptr<Probe>(static_cast<Probe*>(OMComponentRegistration::create("TestProbe", OMScriptArgsEnd)));
}

// Leaves the last status at a value, through a failing operation.
void primeStatus(int32_t status)
{
    // A throwaway object will do, because the status is shared by all objects. Only 1 and 2 can be
    // reached here: any argument other than 1 takes the second branch.
    Probe probe;
    if (status == 1)
        probe.fireEvent("no such event");
    else
        probe.fireEvent("born");  // declared, no handler
    // A failed ASSERT leaves only this helper, and the calling test goes on.
    ASSERT_EQ(OMScriptableObject::getLastStatus(), status);
}

TEST(OMScriptableObject, OperationsByNameReportTheirStatus)
{
    std::unique_ptr<Probe> probe = makeProbe();
    ASSERT_TRUE(probe);
    int hits = 0;
    CountingLink counter(&hits);

    enum Op { set, get, invoke, fire, bind, remove };
    struct Row {
        Op op;
        const char* name;
        const char* text;
        const char* result;  // set/invoke/fire/bind: "1"/"0"; get: the text, or null
        int32_t status;      // 0: left as it was
    };
    // The rows share one probe and depend on their order: "readOnly" reads the 5 set by the first
    // row, and "hit" fires only after its bind row. Status 1 means that no entry of a fitting kind
    // has exactly that name, case included. Status 2 means that the entry was found but the
    // operation was refused. Setting an event or a method counts as refused, while getting one
    // counts as not found.
    const Row rows[] = {
        {set, "value", "5", "1", 0},
        {get, "value", nullptr, "5", 0},
        {get, "readOnly", nullptr, "5", 0},
        {get, "silent", nullptr, "", 0},  // the buffer was emptied, not left at "5"
        {set, "readOnly", "1", "0", 2},
        {set, "value", nullptr, "0", 2},
        {set, "hit", "1", "0", 2},
        {set, "poke", "1", "0", 2},
        {set, "nothing", "1", "0", 1},
        {set, "Value", "1", "0", 1},
        {get, "nothing", nullptr, nullptr, 1},
        {get, "hit", nullptr, nullptr, 1},
        {get, "poke", nullptr, nullptr, 1},
        {get, "VALUE", nullptr, nullptr, 1},
        {invoke, "poke", nullptr, "1", 0},
        {invoke, "default", nullptr, "1", 0},
        {invoke, "value", nullptr, "0", 1},
        {invoke, "nothing", nullptr, "0", 1},
        {invoke, "Poke", nullptr, "0", 1},
        {fire, "hit", nullptr, "0", 2},  // no handler yet
        {fire, "value", nullptr, "0", 1},
        {fire, "nothing", nullptr, "0", 1},
        {bind, "value", nullptr, "0", 1},
        {bind, "HIT", nullptr, "0", 1},
        {bind, "hit", nullptr, "1", 0},
        {fire, "hit", nullptr, "1", 0},
        {fire, "Hit", nullptr, "0", 1},
        {remove, "nothing", nullptr, nullptr, 1},
        {remove, "silent", nullptr, nullptr, 0},
        {get, "silent", nullptr, nullptr, 1},
    };
    for (const Row& row : rows) {
        // Names the failing row in messages, since the same name appears under several operations.
        const std::string where = std::string(row.name) + " op " + std::to_string(row.op);
        // Prime the status to a value the row must change, or must keep.
        primeStatus(row.status == 1 ? 2 : 1);
        // Rows expecting 0 start from 1 and must still find 1 afterwards. Rows expecting 2 also
        // start from 1, and rows expecting 1 start from 2, so a status that was never written
        // cannot pass.
        const int32_t before = OMScriptableObject::getLastStatus();
        switch (row.op) {
        case set:
            EXPECT_EQ(probe->setProperty(row.name, row.text), std::atoi(row.result)) << where;
            break;
        case get: {
            const char* text = probe->getProperty(row.name);
            // A null result and an empty one differ: "silent" first reads as "" and, once removed,
            // as null.
            if (row.result)
                EXPECT_STREQ(text, row.result) << where;
            else
                EXPECT_EQ(text, nullptr) << where;
            break;
        }
        case invoke:
            EXPECT_EQ(probe->invokeMethod(row.name, OMScriptArgsEnd), std::atoi(row.result)) << where;
            break;
        case fire:
            EXPECT_EQ(probe->fireEvent(row.name), std::atoi(row.result)) << where;
            break;
        case bind:
            EXPECT_EQ(probe->setEventHandler(row.name, &counter, nullptr), std::atoi(row.result) == 1) << where;
            break;
        case remove:
            probe->removeEntry(row.name);
            break;
        }
        EXPECT_EQ(OMScriptableObject::getLastStatus(), row.status ? row.status : before) << where;
    }
    // Of the four rows that fire "hit" or "Hit", just the one after the bind with the exact name
    // reaches the handler.
    EXPECT_EQ(hits, 1);
}

TEST(OMScriptableObject, EventsFiredInsideBoundFunctionsAreNotDispatched)
{
    std::unique_ptr<Probe> probe = makeProbe();
    std::unique_ptr<Probe> other = makeProbe();
    probe->other = other.get();
    // With this set, the probe's bound functions fire "hit" themselves, on their own object and on
    // the one in other, and keep the results.
    probe->fireInside = true;
    other->fireInside = true;
    int hits = 0, otherHits = 0;
    CountingLink counter(&hits), otherCounter(&otherHits);
    probe->setEventHandler("hit", &counter, nullptr);
    other->setEventHandler("hit", &otherCounter, nullptr);

    EXPECT_EQ(probe->setProperty("value", "3"), 1);
    EXPECT_EQ(probe->hitInsideSetter, 0);
    // Suppression reaches across objects: the other probe has a handler too and runs no bound
    // function of its own, yet its event is refused.
    EXPECT_EQ(probe->otherHitInsideSetter, 0);
    // The set itself returned 1, and a successful set leaves the status alone. The 2 is what a
    // refused fire reports.
    EXPECT_EQ(OMScriptableObject::getLastStatus(), 2);
    EXPECT_EQ(probe->invokeMethod("poke", OMScriptArgsEnd), 1);
    EXPECT_EQ(probe->hitInsideMethod, 0);
    EXPECT_EQ(hits + otherHits, 0);
    EXPECT_EQ(OMScriptableObject::isBusy(), 0);

    // A set nested in a setter does not end the outer one's suppression.
    other->other = probe.get();
    probe->other = nullptr;
    // Starts at -1, so a setter that never ran cannot pass for a refused event.
    int32_t hitAfter = -1;
    struct Outer : OMLink {
        Probe* inner;
        int32_t* hitAfter;
        void fire(OMLinkArgument) override { fire(); }
        void fire() override
        {
            // This set runs a second setter inside the outer one and returns before the fire that
            // follows. If its end lifted the suppression, that fire would return 1.
            inner->setProperty("value", "1");
            *hitAfter = inner->fireEvent("hit");
        }
        OMLink* clone() const override { return new Outer(*this); }
    } outer;
    outer.inner = other.get();
    outer.hitAfter = &hitAfter;
    probe->declareProperty("outer", &outer, nullptr);
    probe->setProperty("outer", "1");
    EXPECT_EQ(hitAfter, 0);
    EXPECT_EQ(hits + otherHits, 0);

    // Outside a bound function the events are dispatched.
    EXPECT_EQ(probe->fireEvent("hit"), 1);
    EXPECT_EQ(hits, 1);
}

TEST(OMScriptableObject, RedeclaringANameReplacesTheEntryOfAnyKind)
{
    std::unique_ptr<Probe> probe = makeProbe();
    // Names are unique across kinds: each of the three declarations below removes one entry and
    // adds one, so the count stays the same.
    const int32_t count = probe->getEntries().count();
    int calls = 0;
    CountingLink method(&calls);

    probe->declareMethod("hit", &method);
    probe->declareEvent("value");
    probe->declareProperty("poke", nullptr, nullptr);
    EXPECT_EQ(probe->getEntries().count(), count);
    EXPECT_EQ(probe->findEntry("hit")->getKind(), OMScriptableEntry::kMethod);
    EXPECT_EQ(probe->findEntry("value")->getKind(), OMScriptableEntry::kEvent);
    EXPECT_EQ(probe->findEntry("poke")->getKind(), OMScriptableEntry::kProperty);
    // The new entry goes to the end.
    EXPECT_STREQ(probe->getEntries().lastItem()->getName(), "poke");

    EXPECT_EQ(probe->invokeMethod("hit", OMScriptArgsEnd), 1);
    EXPECT_EQ(calls, 1);
    // The name now belongs to an event, so reading it as a property finds nothing and gives null,
    // unlike the empty text of a property without links.
    EXPECT_EQ(probe->getProperty("value"), nullptr);
    // A property without links reads "" and refuses values.
    EXPECT_STREQ(probe->getProperty("poke"), "");
    EXPECT_EQ(probe->setProperty("poke", "1"), 0);
}

TEST(OMScriptableObject, InvokeTakesItsArgumentsOrKeepsTheCallersList)
{
    std::unique_ptr<Probe> probe = makeProbe();
    const std::vector<std::string> given = {"7", "two words", ""};
    // The empty third text counts as an argument; the list ends at the marker, not at an empty
    // string.
    EXPECT_EQ(probe->invokeMethod("poke", "7", "two words", "", OMScriptArgsEnd), 1);
    EXPECT_EQ(probe->pokeArguments, given);
    EXPECT_EQ(probe->afterLast, "");

    OMScriptArgs::clear();
    OMScriptArgs::add("kept");
    // A null text is kept as an empty one and still takes a place in the list.
    OMScriptArgs::add(nullptr);
    OMScriptArgs::next();  // the method reads from the start all the same
    // With no texts before the marker, the list built above is passed on as it is. In the next
    // call a text is given, and "kept" is gone.
    EXPECT_EQ(probe->invokeMethod("poke", OMScriptArgsEnd), 1);
    EXPECT_EQ(probe->pokeArguments, std::vector<std::string>({"kept", ""}));

    // A one-character text other than the marker is an argument.
    EXPECT_EQ(probe->invokeMethod("default", "\x02", OMScriptArgsEnd), 1);
    EXPECT_EQ(probe->pokeArguments, std::vector<std::string>({"\x02"}));
    // The texts after the marker are not arguments.
    EXPECT_EQ(probe->invokeMethod("poke", "a", OMScriptArgsEnd, "b"), 1);
    EXPECT_EQ(probe->pokeArguments, std::vector<std::string>({"a"}));
}

TEST(OMScriptableObject, CloneRetargetsPropertiesAndReportsHandlersThroughTheDataLink)
{
    std::unique_ptr<Probe> source = makeProbe();
    int hits = 0, copies = 0;
    OMEventHandlerCopy copied{nullptr, nullptr};
    // Keeps what the pair held when the data link fired.
    struct DataLink : OMLink {
        int* copies;
        OMEventHandlerCopy* copied;
        void fire(OMLinkArgument value) override
        {
            // The argument carries the address of the pair, so its contents are copied out while
            // the call lasts.
            ++*copies;
            *copied = *reinterpret_cast<const OMEventHandlerCopy*>(value);
        }
        void fire() override {}
        OMLink* clone() const override { return new DataLink(*this); }
    } data;
    data.copies = &copies;
    data.copied = &copied;
    CountingLink handler(&hits);
    ASSERT_TRUE(source->setEventHandler("hit", &handler, &data));
    source->setProperty("value", "4");

    // The clone comes back as the base type and belongs to the caller, hence the cast and the
    // owning pointer.
    std::unique_ptr<Probe> copy(static_cast<Probe*>(source->clone()));
    EXPECT_STREQ(copy->getClassName(), source->getClassName());
    // Cloning also makes the copy the current object.
    EXPECT_EQ(OMScriptableObject::getCurrentObject(), copy.get());

    // Properties and methods act on the copy.
    EXPECT_EQ(copy->setProperty("value", "9"), 1);
    EXPECT_EQ(copy->value, 9);
    // The 4 shows that the copy's property links were pointed at the copy. Links still aimed at
    // the source would have written the 9 here.
    EXPECT_EQ(source->value, 4);
    EXPECT_STREQ(copy->getProperty("value"), "9");
    copy->invokeMethod("poke", "x", OMScriptArgsEnd);
    EXPECT_EQ(copy->pokeArguments, std::vector<std::string>({"x"}));
    EXPECT_TRUE(source->pokeArguments.empty());

    // The data link heard of the copied handler and its new owner.
    ASSERT_EQ(copies, 1);
    const OMEventHandlerCopy* pair = &copied;
    auto* event = static_cast<OMScriptableEvent*>(copy->findEntry("hit", OMScriptableEntry::kEvent));
    ASSERT_TRUE(event);
    EXPECT_EQ(pair->owner, copy.get());
    EXPECT_EQ(pair->handler, event->getHandler());
    // The copy has a handler object of its own, but both count into the same variable, so firing
    // the copy raises hits to 1.
    EXPECT_NE(event->getHandler(), source->findEntry("hit")->getHandler());
    EXPECT_EQ(copy->fireEvent("hit"), 1);
    EXPECT_EQ(hits, 1);

    // The entries keep their order.
    std::vector<std::string> sourceNames, copyNames;
    for (OMListIterator<OMScriptableEntry> it(source->getEntries()); it.item(); it.next())
        sourceNames.push_back(it.item()->getName());
    for (OMListIterator<OMScriptableEntry> it(copy->getEntries()); it.item(); it.next())
        copyNames.push_back(it.item()->getName());
    EXPECT_EQ(copyNames, sourceNames);
}

TEST(OMScriptableObject, TheCreationLinkFiresOnAdoptAndCloneNotOnCreate)
{
    int created = 0;
    CountingLink hook(&created);
    // Class names match whatever their case, unlike the entry names in the tests above.
    ASSERT_TRUE(OMComponentRegistration::setClassHook("testPROBE", &hook));

    std::unique_ptr<Probe> made = makeProbe();
    EXPECT_EQ(created, 0);
    // Creating the object declares its entries once, although the hook did not fire.
    EXPECT_EQ(made->declarations, 1);

    std::unique_ptr<OMScriptableObject> copy(made->clone());
    EXPECT_EQ(created, 1);

    Probe plain;
    EXPECT_EQ(plain.getClassName(), nullptr);
    EXPECT_EQ(plain.findEntry("value"), nullptr);
    plain.adopt("testprobe");
    EXPECT_EQ(created, 2);
    EXPECT_EQ(plain.declarations, 1);
    // Compares pointers, not texts: the object takes the registered name itself and not the
    // "testprobe" it was given.
    EXPECT_EQ(plain.getClassName(), trinketstest::probeClass.getName());
    EXPECT_EQ(OMScriptableObject::getCurrentObject(), &plain);
    EXPECT_TRUE(plain.findEntry("value"));

    // A second adopt only makes it current again.
    made->adopt("TestProbe");
    EXPECT_EQ(OMScriptableObject::getCurrentObject(), made.get());
    plain.adopt("TestProbe");
    EXPECT_EQ(created, 2);
    EXPECT_EQ(plain.declarations, 1);

    // An unknown class makes the object current and nothing more.
    Probe stray;
    stray.adopt("NoSuchClass");
    EXPECT_EQ(OMScriptableObject::getCurrentObject(), &stray);
    EXPECT_EQ(stray.getClassName(), nullptr);
    EXPECT_EQ(stray.declarations, 0);

    // The current object does not outlive itself.
    {
        Probe brief;
        brief.adopt("TestProbe");
    }
    EXPECT_EQ(created, 3);
    // The adopt in the block raised the count to 3 and made that object current. Its destruction
    // leaves no current object rather than going back to the one before.
    EXPECT_EQ(OMScriptableObject::getCurrentObject(), nullptr);

    // The hook counts into a local variable, so it has to be taken off the class before the test
    // ends. The clone that follows shows that it is gone.
    ASSERT_TRUE(OMComponentRegistration::setClassHook("TestProbe", nullptr));
    std::unique_ptr<OMScriptableObject> second(made->clone());
    EXPECT_EQ(created, 3);
}

TEST(OMScriptableObject, TheCompletionLinkFiresOnceAndMayBeReplacedByItsCall)
{
    Probe probe;
    int fired = 0;
    CountingLink once(&fired);
    // Without a link, firing does nothing.
    probe.fireCompletion();
    probe.setCompletionLink(&once);
    probe.fireCompletion();
    probe.fireCompletion();
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(probe.getCompletionLink(), nullptr);

    struct Rearm : OMLink {
        Probe* probe;
        int* fired;
        void fire(OMLinkArgument) override { fire(); }
        void fire() override
        {
            ++*fired;
            if (*fired < 3)
                probe->setCompletionLink(this);
        }
        OMLink* clone() const override { return new Rearm(*this); }
    } rearm;
    rearm.probe = &probe;
    rearm.fired = &fired;
    fired = 0;
    probe.setCompletionLink(&rearm);
    // The first two calls set the link again and the third does not, so the last two find no link
    // and the count stays at 3.
    for (int i = 0; i < 5; ++i)
        probe.fireCompletion();
    EXPECT_EQ(fired, 3);

    probe.setCompletionLink(&once);
    probe.setCompletionLink(nullptr);
    probe.fireCompletion();
    EXPECT_EQ(fired, 3);
}

TEST(OMScriptableObject, LiveObjectsListEveryObjectWithItsClass)
{
    auto liveOnes = [] {
        std::vector<const OMScriptableObject*> objects;
        for (OMListIterator<OMScriptableObject> it(OMScriptableObject::getLiveObjects()); it.item(); it.next())
            objects.push_back(it.item());
        return objects;
    };
    // Objects made elsewhere may already be in the list, so the checks start from this size. New
    // objects go to the end in the order they were made.
    const size_t before = liveOnes().size();
    std::unique_ptr<Probe> made = makeProbe();
    auto plain = std::make_unique<Probe>();
    std::vector<const OMScriptableObject*> now = liveOnes();
    ASSERT_EQ(now.size(), before + 2);
    EXPECT_EQ(now[before], made.get());
    EXPECT_EQ(now[before + 1], plain.get());
    EXPECT_STREQ(made->getClassName(), "TestProbe");
    EXPECT_EQ(made->getLibraryName(), nullptr);
    made.reset();
    now = liveOnes();
    ASSERT_EQ(now.size(), before + 1);
    // Destroying the first object took it out of the list, and the second moved up into its place.
    EXPECT_EQ(now[before], plain.get());
}

TEST(OMScriptArgs, KeepsCopiesAndAnswersEmptyPastTheEnd)
{
    OMScriptArgs::clear();
    std::string text = "first";
    OMScriptArgs::add(text.c_str());
    text = "changed";
    OMScriptArgs::add("second");
    const char* first = OMScriptArgs::next();
    // The text returned by next must stay readable while the list grows by fifty entries.
    for (int i = 0; i < 50; ++i)
        OMScriptArgs::add("more");
    EXPECT_STREQ(first, "first");
    EXPECT_STREQ(OMScriptArgs::next(), "second");
    // Two named texts and fifty more. Reading with next does not take entries away.
    EXPECT_EQ(OMScriptArgs::count(), 52);
    OMScriptArgs::clear();
    EXPECT_STREQ(OMScriptArgs::next(), "");
    EXPECT_STREQ(OMScriptArgs::next(), "");
    OMScriptArgs::add("again");
    // The two reads past the end came before this text was added, so reading goes back to the
    // start first.
    OMScriptArgs::rewind();
    EXPECT_STREQ(OMScriptArgs::next(), "again");
}

TEST(OMScriptResult, CutsTextsToItsCapacity)
{
    OMScriptResult result;
    const std::string longText(400, 'x');
    result.set(longText.c_str());
    // The capacity includes the terminating zero, so one character less than it fits.
    EXPECT_EQ(std::string(result.text()), longText.substr(0, OMScriptResult::kCapacity - 1));
    result.format("%s-%d", longText.c_str(), 5);
    // Formatting is cut at the same place: of the 402 characters, the "-5" at the end is lost.
    EXPECT_EQ(std::string(result.text()).size(), OMScriptResult::kCapacity - 1);
    result.setInt(-12);
    EXPECT_STREQ(result.text(), "-12");
    result.set(nullptr);
    EXPECT_STREQ(result.text(), "");
}

} // namespace
