// The list template: ordered insertion, searches, the apply walk with its
// repairs and nesting, clearing, and the iterator.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "omlist.h"

namespace {

struct Item {
    int value;
    char tag;
    // Has to be set before a visit method runs; Fixture::make does it, while an Item built on the
    // stack leaves it null.
    std::string* trace = nullptr;

    Item(int v, char t = ' ') : value(v), tag(t) {}
    virtual ~Item() = default;

    std::string name() const { return tag == ' ' ? std::to_string(value) : std::to_string(value) + tag; }
    void visit() { *trace += name() + " "; }
    void visitWith(int32_t n) { *trace += name() + ":" + std::to_string(n) + " "; }
    int isEven() { return value % 2 == 0; }
    bool isAbove(int32_t n) const { return value > n; }
};

// Also true for equal values, so two items with the same value count as being in order whichever
// is passed first.
int lessOrEqual(Item* a, Item* b)
{
    return a->value <= b->value;
}

std::string names(OMList<Item>& list)
{
    std::string text;
    for (OMListIterator<Item> it(list); it.item(); it.next())
        text += (text.empty() ? "" : " ") + it.item()->name();
    return text;
}

// Walks from the last item by previous(), so a broken backward link shows up here though names()
// still reads correctly.
std::string namesBackwards(OMList<Item>& list)
{
    std::string text;
    OMListIterator<Item> it(list);
    for (it.toLast(); it.item(); it.previous())
        text += (text.empty() ? "" : " ") + it.item()->name();
    return text;
}

// Items owned by the test, listed in the given list.
struct Fixture {
    // The items stay alive here after leaving the list, which keeps pointers to them valid during
    // a walk that removes them. Declared before list, they are also destroyed after it.
    std::vector<std::unique_ptr<Item>> items;
    OMList<Item> list;
    std::string trace;

    // The item keeps the address of trace, so a Fixture must stay where it is once items are made.
    Item* make(int value, char tag = ' ')
    {
        items.push_back(std::make_unique<Item>(value, tag));
        items.back()->trace = &trace;
        return items.back().get();
    }
    // In a new Fixture this puts value i at items[i], which the cases below rely on when they use
    // items[3] as the one with value 3.
    void fill(int n)
    {
        for (int i = 0; i < n; ++i)
            list.append(make(i));
    }
};

TEST(OMListTest, OrderedInsertionKeepsEqualValuesInInsertionOrder)
{
    struct Case {
        const char* what;
        bool useInsert;
        bool compare;
        const char* expected;
    };
    // Without a comparison add goes to the end and insert to the front, so the same five items
    // come out in opposite orders. With one, both give the same sorted result.
    const Case cases[] = {
        {"add, ordered", false, true, "1a 1b 2a 3a 3b"},
        {"insert, ordered", true, true, "1a 1b 2a 3a 3b"},
        {"add, unordered", false, false, "3a 1a 2a 1b 3b"},
        {"insert, unordered", true, false, "3b 1b 2a 1a 3a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        if (c.compare)
            f.list.setCompare(lessOrEqual);
        for (auto [value, tag] : {std::pair{3, 'a'}, {1, 'a'}, {2, 'a'}, {1, 'b'}, {3, 'b'}}) {
            Item* item = f.make(value, tag);
            c.useInsert ? f.list.insert(item) : f.list.add(item);
        }
        EXPECT_EQ(names(f.list), c.expected);
        EXPECT_EQ(f.list.count(), 5);
        EXPECT_EQ(f.list.firstItem()->name(), std::string(c.expected).substr(0, 2));
    }
}

TEST(OMListTest, EndsAndNullItems)
{
    Fixture f;
    EXPECT_EQ(f.list.firstItem(), nullptr);
    EXPECT_EQ(f.list.lastItem(), nullptr);
    // The ends work on an empty list too.
    f.list.prepend(f.make(2));
    f.list.append(f.make(3));
    f.list.prepend(f.make(1));
    f.list.add(nullptr);
    f.list.insert(nullptr);
    f.list.append(nullptr);
    f.list.prepend(nullptr);
    EXPECT_EQ(names(f.list), "1 2 3");
    EXPECT_EQ(namesBackwards(f.list), "3 2 1");
    EXPECT_EQ(f.list.count(), 3);
    EXPECT_EQ(f.list.firstItem()->value, 1);
    EXPECT_EQ(f.list.lastItem()->value, 3);

    Item stranger(9);
    EXPECT_EQ(f.list.remove(&stranger), nullptr);
    EXPECT_EQ(f.list.remove(nullptr), nullptr);
    EXPECT_EQ(f.list.count(), 3);
}

TEST(OMListTest, RemoveTakesTheFirstOccurrenceOnly)
{
    Fixture f;
    Item* a = f.make(1, 'a');
    Item* b = f.make(2, 'b');
    // The same item may be listed more than once. Removing a from a b a b takes the one in front
    // and leaves b a b.
    for (Item* item : {a, b, a, b})
        f.list.append(item);
    EXPECT_EQ(f.list.remove(a), a);
    EXPECT_EQ(names(f.list), "2b 1a 2b");
    EXPECT_EQ(f.list.remove(b), b);
    EXPECT_EQ(names(f.list), "1a 2b");
    EXPECT_EQ(f.list.count(), 2);
    EXPECT_EQ(f.list.remove(a), a);
    EXPECT_EQ(f.list.remove(b), b);
    EXPECT_EQ(f.list.count(), 0);
    EXPECT_EQ(f.list.firstItem(), nullptr);
    EXPECT_EQ(f.list.lastItem(), nullptr);
}

int valueIs(Item* item, int32_t n)
{
    return item->value == n;
}

TEST(OMListTest, FindAndFindLastWithEachKind)
{
    Fixture f;
    // Two even values, 2a and 2b, and two above 2, 3a and 5a, make a search from the front and one
    // from the back end at different items.
    for (auto [value, tag] : {std::pair{1, 'a'}, {2, 'a'}, {3, 'a'}, {2, 'b'}, {5, 'a'}})
        f.list.append(f.make(value, tag));

    struct Case {
        const char* what;
        std::function<Item*()> search;
        const char* expected;
    };
    const Case cases[] = {
        {"kind 0", [&] { return f.list.find(&Item::isEven); }, "2a"},
        {"kind 0, last", [&] { return f.list.findLast(&Item::isEven); }, "2b"},
        {"kind 1", [&] { return f.list.find(&Item::isAbove, 2); }, "3a"},
        {"kind 1, last", [&] { return f.list.findLast(&Item::isAbove, 2); }, "5a"},
        {"kind 2", [&] { return f.list.find(valueIs, 2); }, "2a"},
        {"kind 2, last", [&] { return f.list.findLast(valueIs, 2); }, "2b"},
        {"none", [&] { return f.list.find(valueIs, 7); }, "-"},
        {"none, last", [&] { return f.list.findLast(&Item::isAbove, 5); }, "-"},
    };
    for (const Case& c : cases) {
        Item* found = c.search();
        EXPECT_EQ(found ? found->name() : "-", c.expected) << c.what;
    }
}

void visitPlain(Item* item)
{
    *item->trace += "p" + item->name() + " ";
}

void visitPlainWith(Item* item, std::string* prefix)
{
    *item->trace += *prefix + item->name() + " ";
}

TEST(OMListTest, ApplyCallsEachKindForEveryItem)
{
    Fixture f;
    f.list.apply(&Item::visit);
    EXPECT_EQ(f.trace, "") << "an empty list returns at once";

    f.fill(3);
    std::string prefix = "q";
    const std::pair<std::function<void()>, const char*> cases[] = {
        {[&] { f.list.apply(&Item::visit); }, "0 1 2 "},
        {[&] { f.list.apply(&Item::visitWith, 7); }, "0:7 1:7 2:7 "},
        {[&] { f.list.apply(visitPlain); }, "p0 p1 p2 "},
        {[&] { f.list.apply(visitPlainWith, &prefix); }, "q0 q1 q2 "},
    };
    for (const auto& [run, expected] : cases) {
        f.trace.clear();
        run();
        EXPECT_EQ(f.trace, expected);
        // A depth of -1 means that no walk is running, so each apply must have given back its
        // level.
        EXPECT_EQ(f.list.applyDepth(), -1);
    }
}

// A walk over 0..4 that acts once, when it reaches item 2.
struct Walk {
    Fixture* f;
    std::function<void(Item*)> action;
};

// Writes the name before acting, because the action may take the item off the list. Value 2 occurs
// once in 0 to 4, so the action runs once per walk.
void walkStep(Item* item, Walk* walk)
{
    walk->f->trace += item->name() + " ";
    if (item->value == 2 && walk->action)
        walk->action(item);
}

TEST(OMListTest, ApplySurvivesChangesMadeDuringTheWalk)
{
    struct Case {
        const char* what;
        std::function<void(Fixture&, Item*)> action;
        const char* visited;
        const char* after;
    };
    // The walk visits what still lies ahead when it moves on from item 2. Appending 5 therefore
    // adds a visit, prepending it does not, and removing item 3 gives "0 1 2 4 ".
    const Case cases[] = {
        {"remove the current item", [](Fixture& f, Item* item) { f.list.remove(item); }, "0 1 2 3 4 ", "0 1 3 4"},
        {"remove the next item", [](Fixture& f, Item*) { f.list.remove(f.items[3].get()); }, "0 1 2 4 ", "0 1 2 4"},
        {"remove current and next", [](Fixture& f, Item* item) {
             f.list.remove(item);
             f.list.remove(f.items[3].get());
         }, "0 1 2 4 ", "0 1 4"},
        {"remove a visited item", [](Fixture& f, Item*) { f.list.remove(f.items[0].get()); }, "0 1 2 3 4 ", "1 2 3 4"},
        {"remove everything left", [](Fixture& f, Item*) {
             while (f.list.count() > 0)
                 f.list.remove(f.list.lastItem());
         }, "0 1 2 ", ""},
        {"append", [](Fixture& f, Item*) { f.list.append(f.make(5)); }, "0 1 2 3 4 5 ", "0 1 2 3 4 5"},
        {"add without comparison", [](Fixture& f, Item*) { f.list.add(f.make(5)); }, "0 1 2 3 4 5 ", "0 1 2 3 4 5"},
        {"prepend", [](Fixture& f, Item*) { f.list.prepend(f.make(5)); }, "0 1 2 3 4 ", "5 0 1 2 3 4"},
        {"insert after the current item", [](Fixture& f, Item* item) {
             OMListIterator<Item> it(f.list);
             it.seek(item);
             it.insertAfter(f.make(5));
         }, "0 1 2 5 3 4 ", "0 1 2 5 3 4"},
        {"insert before the next item", [](Fixture& f, Item*) {
             // Puts 5 between the current item 2 and item 3, right before the item that was next
             // when the step began, and the walk must still stop at 5.
             OMListIterator<Item> it(f.list);
             it.seek(f.items[3].get());
             it.insertBefore(f.make(5));
         }, "0 1 2 5 3 4 ", "0 1 2 5 3 4"},
        {"remove the last item, then append", [](Fixture& f, Item*) {
             // With 3 and 4 gone, the walk has nothing ahead until 5 is appended; it must pick
             // that up and not end early.
             f.list.remove(f.items[3].get());
             f.list.remove(f.items[4].get());
             f.list.append(f.make(5));
         }, "0 1 2 5 ", "0 1 2 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        f.fill(5);
        Walk walk{&f, [&](Item* item) { c.action(f, item); }};
        f.list.apply(walkStep, &walk);
        EXPECT_EQ(f.trace, c.visited);
        EXPECT_EQ(names(f.list), c.after);
        // The two texts hold the same names in opposite order, so equal lengths show that no item
        // is missing in one direction: "0 1 3 4" and "4 3 1 0" both have 7 characters.
        EXPECT_EQ(namesBackwards(f.list).size(), names(f.list).size());
        EXPECT_EQ(f.list.applyDepth(), -1);
    }
}

// Each visit of the last item appends one more, three times.
struct Grower {
    Fixture* f;
    int appended = 0;
};

void growStep(Item* item, Grower* g)
{
    g->f->trace += item->name() + " ";
    // The bound ends the walk: 0 appends 1, 1 appends 2, 2 appends 3, and 3 appends nothing, for
    // four items in the end.
    if (g->appended < 3) {
        ++g->appended;
        g->f->list.append(g->f->make(item->value + 1));
    }
}

TEST(OMListTest, ItemsAppendedOnTheLastItemAreVisitedBySameWalk)
{
    Fixture f;
    f.fill(1);
    Grower grower{&f};
    f.list.apply(growStep, &grower);
    EXPECT_EQ(f.trace, "0 1 2 3 ");
    EXPECT_EQ(f.list.count(), 4);
}

// Each level of a nested walk starts the next one from its first item.
struct Nest {
    OMList<Item>* list;
    int maxDepth;
    int depth = 0;
    // Indexed by depth. The deepest case asks for five levels, so six entries leave room even if a
    // refusal failed to happen.
    std::vector<int> visitsPerLevel = std::vector<int>(6, 0);
};

void nestStep(Item* item, Nest* nest)
{
    ++nest->visitsPerLevel[nest->depth];
    // Nests from the first item alone, so a level runs once and not once per item above it. depth
    // goes up before the inner apply and comes down after it, also when that call is refused and
    // visits nothing.
    if (item == nest->list->firstItem() && nest->depth + 1 < nest->maxDepth) {
        ++nest->depth;
        nest->list->apply(nestStep, nest);
        --nest->depth;
    }
}

TEST(OMListTest, ThreeNestedAppliesRunAndAFourthIsRefused)
{
    struct Case {
        int levels;
        std::vector<int> visits;
        bool refused;
    };
    // Three items per level. With four levels wanted, the third level's call from its first item
    // is refused, the count at index 3 stays 0, and the three running walks still finish with 3
    // visits each. Asking for five ends at the same point.
    const Case cases[] = {
        {1, {3, 0, 0, 0}, false},
        {2, {3, 3, 0, 0}, false},
        {3, {3, 3, 3, 0}, false},
        {4, {3, 3, 3, 0}, true},
        {5, {3, 3, 3, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levels);
        Fixture f;
        f.fill(3);
        Nest nest{&f.list, c.levels};
        testing::internal::CaptureStderr();
        f.list.apply(nestStep, &nest);
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::vector<int>(nest.visitsPerLevel.begin(), nest.visitsPerLevel.begin() + 4), c.visits);
        EXPECT_EQ(errors.find("too many nested calls to apply") != std::string::npos, c.refused) << errors;
        EXPECT_EQ(f.list.applyDepth(), -1);
    }
}

// An item whose destructor takes it out of its list.
struct SelfRemoving : Item {
    OMList<Item>* list;
    int* deletions;
    SelfRemoving(int v, OMList<Item>* l, int* d) : Item(v), list(l), deletions(d) {}
    // Calls back into the list while the list is deleting this item, so clear(true) has to cope
    // with a remove() that arrives in the middle of its own work.
    ~SelfRemoving() override
    {
        list->remove(this);
        ++*deletions;
    }
};

TEST(OMListTest, ClearDeletesItemsThatRemoveThemselvesOnce)
{
    OMList<Item> list;
    int deletions = 0;
    for (int i = 0; i < 4; ++i)
        list.append(new SelfRemoving(i, &list, &deletions));
    list.clear(true);
    EXPECT_EQ(deletions, 4);
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.firstItem(), nullptr);

    // removeAll leaves the items alone.
    Fixture f;
    f.fill(3);
    f.list.removeAll();
    EXPECT_EQ(f.list.count(), 0);
    f.list.append(f.items[1].get());
    EXPECT_EQ(names(f.list), "1");
}

struct Clearing {
    Fixture* f;
    bool nested;
    bool appendAfterClear;
    // Level of the walk that is calling, written in front of the name: "1:2" is item 2 seen by the
    // inner walk.
    int depth = 0;
};

void clearingStep(Item* item, Clearing* c)
{
    c->f->trace += std::to_string(c->depth) + ":" + item->name() + " ";
    // The depth test keeps the inner walk from nesting again at its own item 1. After it returns,
    // the list may be empty, and the outer step leaves without touching it.
    if (c->nested && c->depth == 0 && item->value == 1) {
        ++c->depth;
        c->f->list.apply(clearingStep, c);
        --c->depth;
        return;
    }
    if (item->value == 2) {
        // Passing false leaves the items to the Fixture, so the current item outlives the clear.
        c->f->list.clear(false);
        if (c->appendAfterClear)
            c->f->list.append(c->f->make(9));
    }
}

TEST(OMListTest, ClearInsideApplyEndsTheRunningWalks)
{
    struct Case {
        const char* what;
        bool nested;
        bool appendAfterClear;
        const char* visited;
        const char* after;
    };
    // In the nested cases the inner walk clears at 1:2, and the outer one, still at item 1, must
    // stop as well: no 0:2 follows. The new 9 stays unvisited, unlike an append after single
    // removals.
    const Case cases[] = {
        {"one walk", false, false, "0:0 0:1 0:2 ", ""},
        {"nested walks", true, false, "0:0 0:1 1:0 1:1 1:2 ", ""},
        {"item added after the clear", true, true, "0:0 0:1 1:0 1:1 1:2 ", "9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        f.fill(5);
        Clearing clearing{&f, c.nested, c.appendAfterClear};
        f.list.apply(clearingStep, &clearing);
        EXPECT_EQ(f.trace, c.visited);
        EXPECT_EQ(names(f.list), c.after);
        EXPECT_EQ(f.list.applyDepth(), -1);

        // The list walks normally afterwards, to full depth.
        f.trace.clear();
        f.list.append(f.make(7));
        // Three nested walks fit only if the ended ones gave their levels back. The innermost
        // visits 1 item, or 2 when the 9 is still listed.
        Nest nest{&f.list, 3};
        testing::internal::CaptureStderr();
        f.list.apply(nestStep, &nest);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(nest.visitsPerLevel[2], f.list.count());
        EXPECT_EQ(f.list.applyDepth(), -1);
    }
}

TEST(OMListTest, IteratorMovesAndEdits)
{
    Fixture f;
    f.fill(4);
    OMListIterator<Item> it(f.list);
    EXPECT_EQ(it.item()->value, 0);
    it.advance(2);
    EXPECT_EQ(it.item()->value, 2);
    OMListIterator<Item> before = it++;
    EXPECT_EQ(before.item()->value, 2);
    EXPECT_EQ(it.item()->value, 3);
    it.next();
    EXPECT_EQ(it.item(), nullptr);
    it.next();
    it.previous();
    EXPECT_EQ(it.item(), nullptr) << "past the end stays there";
    it.toLast();
    EXPECT_EQ(it.item()->value, 3);
    it.toFirst();
    it.previous();
    EXPECT_EQ(it.item(), nullptr);
    it.seek(f.items[1].get());
    EXPECT_EQ(it.item()->value, 1);
    OMListIterator<Item> copy(f.list);
    copy = it;
    EXPECT_EQ(copy.item()->value, 1);
    Item stranger(9);
    it.seek(&stranger);
    EXPECT_EQ(it.item(), nullptr);

    // Edits past the end do nothing.
    it.insertAfter(f.make(8));
    it.insertBefore(f.make(8));
    EXPECT_EQ(it.remove(), nullptr);
    EXPECT_EQ(f.list.count(), 4);

    // Insertions at both ends and in the middle; the iterator stands on the new item.
    struct Case {
        // Index into f.items. The first four entries came from fill, so there the index equals the
        // value.
        int at;
        bool after;
        int value;
        const char* expected;
    };
    // The cases build on one another: the list is not reset, so each expected text contains the
    // items of the earlier rows and their order matters.
    const Case cases[] = {
        {0, false, 10, "10 0 1 2 3"},
        {3, true, 11, "10 0 1 2 3 11"},
        {1, false, 12, "10 0 12 1 2 3 11"},
        {1, true, 13, "10 0 12 1 13 2 3 11"},
    };
    for (const Case& c : cases) {
        OMListIterator<Item> at(f.list);
        at.seek(f.items[c.at].get());
        Item* added = f.make(c.value);
        c.after ? at.insertAfter(added) : at.insertBefore(added);
        EXPECT_EQ(at.item(), added);
        EXPECT_EQ(names(f.list), c.expected);
    }
    EXPECT_EQ(namesBackwards(f.list), "11 3 2 13 1 12 0 10");
    EXPECT_EQ(f.list.count(), 8);

    // Removing moves on to the successor; at the ends head and tail follow.
    OMListIterator<Item> cut(f.list);
    // Removing the head, 10, leaves the iterator on 0. Removing the tail, 11, has no successor to
    // move to, so the iterator ends on nothing and lastItem() becomes 3.
    EXPECT_EQ(cut.remove()->value, 10);
    EXPECT_EQ(cut.item()->value, 0);
    cut.toLast();
    EXPECT_EQ(cut.remove()->value, 11);
    EXPECT_EQ(cut.item(), nullptr);
    EXPECT_EQ(f.list.firstItem()->value, 0);
    EXPECT_EQ(f.list.lastItem()->value, 3);
    EXPECT_EQ(namesBackwards(f.list), "3 2 13 1 12 0");
    EXPECT_EQ(f.list.count(), 6);
}

} // namespace
