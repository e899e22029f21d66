// Script variables and expressions: values, forms, operators, errors and
// the ownership of the objects variables hold.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "rexpr.h"
#include "rvar.h"
#include "runprobe.h"

namespace {

// The variable table is one shared singleton, so tests on this fixture start from reset(), which
// leaves just the three predefined variables, and end with clear(), which also deletes objects
// that variables still own.
class RVarTest : public ::testing::Test {
protected:
    void SetUp() override { RVarTable::instance().reset(); }
    void TearDown() override { RVarTable::instance().clear(); }

    // Returns the variable of that name, adding it on first use, so repeated calls with one name
    // reach the same variable. The form follows from the name: "list.i" becomes a reference and
    // "-4" a literal. Tests keep the returned reference while adding more variables, so they rely
    // on entries staying where they are. A full table gives index -1, which is not checked here.
    static RVar& var(const char* name) { return *RVarTable::instance().at(RVarTable::instance().add(name)); }
};

// One case: the variables to set beforehand, the expression, and the expected stored text and
// kind. For an "error N" row only the number is compared; its text column is not looked at.
struct Row {
    std::vector<std::pair<std::string, std::string>> set;
    std::string expression;
    std::string text;
    std::string kind;  // or "error N"
};

// The order of the names must match the numeric values of the kRVar kinds, because the kind is
// used directly as an unchecked index.
const char* kindName(int32_t kind)
{
    static const char* names[] = {"empty", "trinket", "text", "integer", "real"};
    return names[kind];
}

std::string longText(size_t n) { return std::string(n, 'x'); }

// Binary operators mostly run left to right without the usual precedence: "a=b+c" with 3, 3, 4 is
// (3=3)+4 = 5, and "2*3^2" is (2*3)^2 = 36. Yet "2+3*4" is 14, so multiplication still binds
// tighter than addition. A leading minus applies last in "-8^0.5", giving -2.83, while a variable
// holding -8 raised to 0.5 is error 5.
TEST_F(RVarTest, ExpressionsReadAsAScriptOperand)
{
    // The two lengths straddle the limit on a joined text: 64 + 63 = 127 characters still fit, 64
    // + 64 = 128 give error 2.
    const std::string t64 = longText(64), t63 = longText(63);
    // The kind is judged apart from the text: "12"+"x" gives "12x" but counts as an integer
    // because it starts with a number, and the literal 7.0 is an integer that keeps its spelling.
    // In the substring rows positions count from 1, a start of 0 reads from the beginning, a start
    // past the end gives the empty text, and an omitted start takes the last n characters, so
    // "abcdef" with n = 2 gives "ef".
    const std::vector<Row> rows = {
        // numbers
        {{}, "1+2", "3", "integer"},
        {{}, "7/2", "3.5", "real"},
        {{}, "6/2", "3", "integer"},
        {{}, "7\\2", "3", "integer"},
        {{}, "-7\\2", "-3", "integer"},
        {{}, "7%3", "1", "integer"},
        {{}, "2^10", "1024", "integer"},
        {{}, "5-8", "-3", "integer"},
        {{}, "3*4", "12", "integer"},
        {{}, "0.5*3", "1.5", "real"},
        {{{"i", "1e999"}}, "i-i", "0", "integer"},  // infinity minus infinity is no number
        {{}, "3=3", "1", "integer"},
        {{}, "3#3", "0", "integer"},
        {{}, "2<3", "1", "integer"},
        {{}, "2>3", "0", "integer"},
        {{}, "-5", "-5", "integer"},
        {{}, "2*3^2", "36", "integer"},
        {{}, "2+3*4", "14", "integer"},
        {{}, "10-4-3", "3", "integer"},
        {{}, "(2+3)*4", "20", "integer"},
        {{}, "2*(3+4)", "14", "integer"},
        {{{"a", "3"}, {"b", "3"}, {"c", "4"}}, "a=b+c", "5", "integer"},  // (a=b)+c
        {{{"a", "5"}, {"b", "1"}, {"c", "4"}}, "a=b+c", "4", "integer"},
        {{{"a", "1"}, {"b", "2"}, {"c", "3"}}, "a+b=c", "1", "integer"},
        // texts
        {{{"x", "abc"}, {"y", "def"}}, "x+y", "abcdef", "text"},
        {{{"n", "12"}, {"x", "x"}}, "n+x", "12x", "integer"},
        {{{"n", "12"}}, "n+1", "13", "integer"},
        {{{"n", "12"}}, "~n", "2", "integer"},
        {{{"x", "abc"}, {"y", "abc"}}, "x=y", "1", "integer"},
        {{{"x", "abc"}, {"y", "abd"}}, "x=y", "0", "integer"},
        {{{"x", "abc"}, {"y", "abd"}}, "x#y", "1", "integer"},
        {{{"x", "abc"}, {"y", "abd"}}, "x<y", "1", "integer"},
        {{{"x", "abc"}, {"y", "abd"}}, "x>y", "0", "integer"},
        {{{"b", "b"}, {"s", "abc"}}, "b@s", "2", "integer"},
        {{{"z", "z"}, {"s", "abc"}}, "z@s", "0", "integer"},
        {{{"s", "hello"}}, "~s", "5", "integer"},
        {{}, "~walk", "4", "integer"},
        {{}, "walk+1", "walk1", "text"},
        {{}, "'a b'+'c'", "a bc", "text"},
        // normalisation of literals
        {{}, "7.0", "7.0", "integer"},
        {{}, "123456789.0", "123456789.0", "real"},
        {{}, "1234567890", "1234567890", "integer"},
        {{}, "7.5", "7.5", "real"},
        {{}, "walk", "walk", "empty"},
        {{}, "'quoted text'", "quoted text", "text"},
        // $ evaluates a variable's text
        {{{"e", "2+3"}}, "$e", "5", "integer"},
        {{{"e", "v"}, {"v", "inner"}}, "$e", "inner", "text"},
        {{{"e", "2*3"}}, "1+$e", "7", "integer"},
        {{{"e", "2*3"}}, "$e+1", "7", "integer"},
        // substrings
        {{{"a", "abcdef"}, {"p", "3"}}, "a|p", "cdef", "text"},
        {{{"a", "abcdef"}, {"p", "2"}, {"n", "3"}}, "a|p|n", "bcd", "text"},
        {{{"a", "abcdef"}, {"n", "2"}}, "a||n", "ef", "text"},
        {{{"a", "abcdef"}, {"p", "0"}}, "a|p", "abcdef", "text"},
        {{{"a", "abcdef"}, {"p", "9"}}, "a|p", "", "text"},
        {{{"a", "abcdef"}, {"p", "5"}, {"n", "9"}}, "a|p|n", "ef", "text"},
        // indexed references
        {{{"a.2.5", "hit"}, {"i", "2"}, {"j", "5"}}, "a.i.j", "hit", "text"},
        {{{"l.3", "three"}, {"i", "2"}}, "l.(i+1)", "l.(i+1)", "text"},
        {{{"l.3", "30"}, {"i", "3"}}, "l.i+1", "31", "integer"},
        // errors
        {{}, "(1+2", "(1+2", "error 1"},
        {{}, "'abc+1", "'abc+1", "error 1"},
        {{}, std::string("1+") + longText(126), "", "error 2"},
        {{{"p", t64}, {"q", t64}}, "p+q", "p+q", "error 2"},
        {{}, "1+*2", "1+*2", "error 3"},
        {{}, "1+", "1", "integer"},  // an empty last part is the empty text
        {{}, "2*+1", "", "error 3"},
        {{}, "=", "0", "integer"},
        {{}, "7%0", "7%0", "error 4"},
        {{}, "7\\0.5", "7\\0.5", "error 4"},
        {{}, "1/0", "1/0", "error 5"},
        {{{"m", "-8"}}, "m^0.5", "m^0.5", "error 5"},
        {{}, "-8^0.5", "-2.82842712474619", "real"},
        {{}, "2*-3", "", "error 3"},
        {{}, "1+~ab", "3", "integer"},
        {{}, "x-1", "x-1", "error 7"},
        {{}, "x*y", "x*y", "error 7"},
        {{{"p", t64}, {"q", t63}}, "p+q", t64 + t63, "text"},
    };
    RVarTable& table = RVarTable::instance();
    for (const Row& row : rows) {
        // Without a reset for each row, variables and cached expressions of earlier rows would
        // change later ones; "x-1", for example, needs x to be empty.
        table.reset();
        for (auto& [name, text] : row.set)
            table.at(table.findOrAdd(name.c_str(), -1, kRVarOrdinary))->setText(text);
        std::string word = row.expression;
        RVar result;
        int32_t error = RExpression::readOperand(word.data(), word.size(), result);
        SCOPED_TRACE(word);
        // An error row ends here. If it wrongly succeeds, the kind check below fails, since no
        // kind is named "error N".
        if (error) {
            EXPECT_EQ(row.kind, "error " + std::to_string(error));
            continue;
        }
        EXPECT_EQ(row.kind, kindName(result.kind()));
        EXPECT_EQ(row.text, result.storedText());
    }
}

// A variable made with kRVarExpression is named by its source. When evaluation fails, as with the
// modulo by zero, its text falls back to that source and its integer to 0; "7%2" evaluates to 1.
TEST_F(RVarTest, AFailedExpressionReadsAsItsSourceText)
{
    RVarTable& table = RVarTable::instance();
    RVar& e = *table.at(table.findOrAdd("7%0", -1, kRVarExpression));
    EXPECT_EQ(e.text(), "7%0");
    EXPECT_EQ(e.integer(), 0);
    RVar& ok = *table.at(table.findOrAdd("7%2", -1, kRVarExpression));
    EXPECT_EQ(ok.text(), "1");
    // Expressions are shared by their text.
    EXPECT_EQ(table.findOrAdd("7%2", -1, kRVarExpression), table.indexOf(&ok));
}

TEST_F(RVarTest, EmptyVariablesReadAsTheirNames)
{
    RVar& walk = var("walk");
    EXPECT_EQ(walk.text(), "walk");
    EXPECT_EQ(walk.integer(), 0);
    EXPECT_EQ(walk.real(), 0);
    EXPECT_EQ(walk.trinket(), nullptr);
    // Digits given as text are normalised at once, so the kind becomes integer rather than text.
    walk.setText("12");
    EXPECT_EQ(walk.kind(), kRVarInteger);
    EXPECT_EQ(walk.integer(), 12);
    // A null text empties the variable, after which it reads as its own name again.
    walk.setText(nullptr, kRVarEmptyDelete);
    EXPECT_EQ(walk.text(), "walk");
}

// The indexes matter as much as the names: other code reaches the receiver by its fixed index,
// kReceiver, so reset() must create the three in this order.
TEST_F(RVarTest, PredefinedVariables)
{
    RVarTable& table = RVarTable::instance();
    EXPECT_EQ(table.count(), 3);
    EXPECT_EQ(table.at(0)->name(), "SYSTEM");
    EXPECT_EQ(table.at(0)->text(), "WIN");
    EXPECT_EQ(table.at(0)->markValue(), kRVarMarked);
    EXPECT_EQ(table.at(1)->name(), "RECEIVER");
    EXPECT_EQ(table.at(1)->markValue(), kRVarAlias);
    EXPECT_EQ(table.at(2)->name(), "RESULT");
    // RECEIVER holds what it is given and never forwards to index 0.
    table.at(1)->setText("schedule");
    EXPECT_EQ(table.at(1)->text(), "schedule");
    EXPECT_EQ(table.at(0)->text(), "WIN");
}

// The expected integers equal ceil(x - 0.5): 2.5 gives ceil(2.0) = 2, 2.6 gives ceil(2.1) = 3 and
// -2.5 gives ceil(-3.0) = -3. Not-a-number is stored as 0, and the infinities clamp to the int32_t
// limits while their texts stay "inf" and "-inf".
TEST_F(RVarTest, RealsReadAsIntegersRoundATieDown)
{
    const double infinity = std::numeric_limits<double>::infinity();
    const struct {
        double real;
        int32_t integer;
        const char* text;
    } cases[] = {
        {2.5, 2, "2.5"},
        {2.6, 3, "2.6"},
        {2.4, 2, "2.4"},
        {-2.5, -3, "-2.5"},
        {-2.4, -2, "-2.4"},
        {3.5, 3, "3.5"},
        {std::nan(""), 0, "0"},
        {infinity, INT32_MAX, "inf"},
        {-infinity, INT32_MIN, "-inf"},
    };
    RVar& r = var("r");
    for (const auto& c : cases) {
        // Without it a value such as -inf or 2.5 would be stored after whatever the previous case
        // left, and its kind could depend on that text's length.
        r.setText("hello world!");  // a long previous text keeps the value real
        r.setReal(c.real);
        EXPECT_EQ(r.integer(), c.integer) << c.real;
        EXPECT_EQ(r.text(), c.text) << c.real;
    }
}

// Whether a whole real turns into an integer depends on the length of the text the variable held
// before. After the 11 characters set below, 5.0 stays real, whereas on a fresh variable it
// becomes the integer 5.
TEST_F(RVarTest, NormalisationFollowsThePreviousLength)
{
    RVar& v = var("v");
    v.setReal(5.0);
    EXPECT_EQ(v.kind(), kRVarInteger);
    EXPECT_EQ(v.text(), "5");
    v.setText("hello world");  // 11 characters
    v.setReal(5.0);
    EXPECT_EQ(v.kind(), kRVarReal);
    // Ten digits are short enough, but the value exceeds the int32_t maximum of 2147483647, so it
    // has to stay real.
    v.setText("3000000000");
    EXPECT_EQ(v.kind(), kRVarReal);
    // Only the leading number counts for the value; the trailing letters survive in the text.
    v.setText("-12abc");
    EXPECT_EQ(v.kind(), kRVarInteger);
    EXPECT_EQ(v.integer(), -12);
    EXPECT_EQ(v.text(), "-12abc");
    // Parsing stops at the x, which leaves the leading 0.
    v.setText("0x10");  // decimal only
    EXPECT_EQ(v.integer(), 0);
}

// Each read of "?" draws a new digit, so two reads of the same variable need not agree.
TEST_F(RVarTest, QuestionMarkGivesFreshDigits)
{
    // A fixed seed for the C library generator keeps the check for differing digits repeatable.
    std::srand(7);
    RVar& q = var("?");
    EXPECT_EQ(q.form(), kRVarLiteral);
    bool differ = false;
    std::string first = q.text();
    for (int i = 0; i < 50; ++i) {
        std::string t = q.text();
        ASSERT_EQ(t.size(), 1u);
        EXPECT_GE(t[0], '0');
        EXPECT_LE(t[0], '9');
        differ |= t != first;
    }
    EXPECT_TRUE(differ);
    std::string s;
    // -1 says that no table variable stands behind the text, unlike a reference, which returns the
    // index it resolved to.
    EXPECT_EQ(q.getText(s), -1);
}

TEST_F(RVarTest, ArraysAndReferences)
{
    RVarTable& table = RVarTable::instance();
    int32_t list = table.add("list");
    // A null object still takes up an element: it becomes list.1 and raises highest_ to 1, so the
    // next newElement() is list.2.
    table.addTrinketElement("list", nullptr);
    EXPECT_EQ(table.at(list)->highest_, 1);
    table.at(table.newElement(list))->setText("two");
    EXPECT_NE(table.find("list.2"), -1);
    EXPECT_EQ(table.at(table.find("list.2"))->text(), "two");
    var("i").setText("2");
    // The part after the dot is looked up when the reference is read: i holds 2, so this reads
    // list.2.
    RVar& ref = var("list.i");
    EXPECT_EQ(ref.form(), kRVarReference);
    EXPECT_EQ(ref.text(), "two");
    std::string s;
    EXPECT_EQ(ref.getText(s), table.find("list.2"));
    // Elements from the first on.
    std::vector<std::string> names;
    // nextElement() takes no argument: the table itself keeps the position, so two such loops
    // cannot be nested.
    for (const char* n = table.firstElement("list"); n; n = table.nextElement())
        names.push_back(n);
    EXPECT_EQ(names, (std::vector<std::string>{"list.1", "list.2"}));
    // A reference whose part holds a name resolves to an ordinary variable.
    var("k").setText("x");
    // Nothing was stored in list.x, so it is empty and reads as its own name.
    EXPECT_EQ(var("list.k").text(), "list.x");
    EXPECT_EQ(table.at(table.find("list.1"))->form(), kRVarOrdinary);
    // Parts that are plain numbers need no lookup, so such a name is an ordinary variable and not
    // a reference.
    EXPECT_EQ(var("a.1.2").form(), kRVarOrdinary);
    EXPECT_EQ(var("a|b").form(), kRVarSubstring);
    EXPECT_EQ(var("-4").form(), kRVarLiteral);
    // Literals and references are read-only.
    var("-4").setText("9");
    EXPECT_EQ(var("-4").integer(), -4);
}

TEST_F(RVarTest, TheTableStopsAt32767Variables)
{
    RVarTable& table = RVarTable::instance();
    char name[16];
    while (table.count() < RVarTable::kMaxVariables) {
        // Naming each variable by the current count makes the number equal its index: the three
        // predefined ones take 0 to 2, so the first added is v3 at index 3.
        std::snprintf(name, sizeof name, "v%d", table.count());
        ASSERT_GE(table.add(name), 0);
    }
    EXPECT_EQ(table.add("oneMore"), -1);
    // A full table refuses new names but still finds existing ones.
    EXPECT_EQ(table.find("v3"), 3);
    int32_t error = 0;
    // The expression needs an entry of its own, so a full table makes it fail with an index of -1
    // and an error code.
    EXPECT_EQ(RExpression::operandIndex("x+y", 3, &error), -1);
    EXPECT_EQ(error, kRExprTableFull);
}

// A variable counts as a procedure here when its text is a number with a plus sign: "+12"
// qualifies, "5" does not. The text iteration lists neither of them, nor the predefined SYSTEM,
// although that reads "WIN".
TEST_F(RVarTest, Iterations)
{
    RVarTable& table = RVarTable::instance();
    var("go").setText("+12");
    var("plain").setText("text");
    var("n").setText("5");
    RunProbe* p = new RunProbe;
    table.setTrinket("t", p);
    std::vector<std::string> procedures;
    for (const char* n = table.firstProcedure(); n; n = table.nextProcedure())
        procedures.push_back(n);
    EXPECT_EQ(procedures, std::vector<std::string>{"go"});
    std::vector<std::string> texts;
    for (const char* n = table.firstVariable(kRVarText); n; n = table.nextVariable())
        texts.push_back(n);
    EXPECT_EQ(texts, std::vector<std::string>{"plain"});
    EXPECT_STREQ(table.firstVariable(kRVarTrinket), "t");
    // Gives the object of the variable the iteration stands on, so it has to follow
    // firstVariable() or nextVariable().
    EXPECT_EQ(table.currentTrinket(), p);
}

// The destruction count is static and runs on across tests. It is zeroed after the base reset, so
// objects deleted by that reset are not counted.
class RVarOwnershipTest : public RVarTest {
protected:
    void SetUp() override
    {
        RVarTest::SetUp();
        RunProbe::destroyed = 0;
    }
};

// A variable given an object by setTrinket() owns it. Assigning from such an owner clones the
// object, so each variable can delete its own without touching the other's.
TEST_F(RVarOwnershipTest, OwnersCloneAndDelete)
{
    RVarTable& table = RVarTable::instance();
    RunProbe* p = new RunProbe;
    RVar& a = var("a");
    RVar& b = var("b");
    a.setTrinket(p);
    EXPECT_STREQ(table.nameOfTrinket(p), "a");
    b.assign(&a);  // owner to owner: a clone
    ASSERT_NE(b.trinket(), nullptr);
    EXPECT_NE(b.trinket(), p);
    EXPECT_EQ(b.markValue(), kRVarOwner);
    // Only the clone goes here; p still belongs to a, whose emptying brings the count to 2.
    b.setText("x");  // reassigning an owner deletes its object
    EXPECT_EQ(RunProbe::destroyed, 1);
    a.setText(nullptr, kRVarEmptyDelete);  // emptying deletes
    EXPECT_EQ(RunProbe::destroyed, 2);
}

// Marking means that a variable holds an object without owning it. Passing true to findTrinket()
// marks the holder, and from then on nameOfTrinket() no longer reports a name for the object.
TEST_F(RVarOwnershipTest, MarkedHoldersDoNotDelete)
{
    RVarTable& table = RVarTable::instance();
    RunProbe* p = new RunProbe;
    RVar& a = var("a");
    a.setTrinket(p);
    EXPECT_EQ(table.findTrinket("a", true), p);  // the caller takes it over
    EXPECT_EQ(a.markValue(), kRVarMarked);
    EXPECT_EQ(table.nameOfTrinket(p), nullptr);
    RVar& b = var("b");
    b.assign(&a);  // from a marked holder: shared and marked
    EXPECT_EQ(b.trinket(), p);
    EXPECT_EQ(b.markValue(), kRVarMarked);
    b.setText(nullptr, kRVarEmptyDelete);
    a.setText("gone");
    EXPECT_EQ(RunProbe::destroyed, 0);
    // No variable owns the probe any more, so the test has to delete it itself.
    delete p;
}

// Forgetting empties both holders but deletes the object once. It also clears the mark on b, so
// whatever b holds next is owned again.
TEST_F(RVarOwnershipTest, ForgetTrinketDeletesOnce)
{
    RVarTable& table = RVarTable::instance();
    RunProbe* p = new RunProbe;
    var("a").setTrinket(p);
    var("b").setTrinket(p);
    var("b").mark();
    EXPECT_TRUE(table.forgetTrinket(p, true));
    EXPECT_EQ(RunProbe::destroyed, 1);
    EXPECT_EQ(var("a").trinket(), nullptr);
    EXPECT_EQ(var("b").trinket(), nullptr);
    EXPECT_EQ(var("b").markValue(), kRVarOwner);
}

// The receiver holds an object without owning it and has a lower index than a, so a search that
// stopped at the first holder would leave the object undeleted.
TEST_F(RVarOwnershipTest, AnOwnerAnywhereAmongTheHoldersDecides)
{
    RVarTable& table = RVarTable::instance();
    RVar& receiver = *table.at(RVarTable::kReceiver);
    RunProbe* p = new RunProbe;
    receiver.setTrinket(p);  // the receiver of a running handler, found first
    var("a").setTrinket(p);
    // The result is false although the object is deleted, so it must not be read as telling
    // whether a deletion took place.
    EXPECT_FALSE(table.forgetTrinket(p, true));
    EXPECT_EQ(RunProbe::destroyed, 1);
    EXPECT_EQ(receiver.trinket(), nullptr);

    RunProbe* q = new RunProbe;
    var("a").setTrinket(q);
    var("m").setTrinket(q);
    var("m").mark();
    receiver.setTrinket(q);
    // The same holds for clearing all holders at once: with an owner, a marked holder and the
    // receiver on one object, the count rises by one and all three end up empty.
    table.clearTrinketHolders(true);
    EXPECT_EQ(RunProbe::destroyed, 2);
    EXPECT_EQ(var("m").trinket(), nullptr);
    EXPECT_EQ(receiver.trinket(), nullptr);
}

// Two variables can own one object when both get it through setTrinket(). The one that deletes it
// must empty the other, or the other would later delete it a second time.
TEST_F(RVarOwnershipTest, AnOwnerThatDeletesEmptiesTheOtherHolders)
{
    RVarTable& table = RVarTable::instance();
    RunProbe* p = new RunProbe;
    var("a").setTrinket(p);
    var("b").setTrinket(p);  // two owners, as a script assignment makes them
    var("a").setText("x");
    EXPECT_EQ(RunProbe::destroyed, 1);
    EXPECT_EQ(var("b").trinket(), nullptr);
    RunProbe* q = new RunProbe;
    var("c").setTrinket(q);
    var("d").setTrinket(q);
    // Clearing meets both c and d as owners of q, yet the count may rise only from 1 to 2.
    table.clear();
    EXPECT_EQ(RunProbe::destroyed, 2);
}

TEST_F(RVarOwnershipTest, AliasIsRepointedAndForwards)
{
    RVarTable& table = RVarTable::instance();
    RunProbe* p = new RunProbe;
    var("a").setTrinket(p);
    RVar& receiver = *table.at(RVarTable::kReceiver);
    // Assigning a variable to the receiver makes it an alias: element_ takes the index of a, and
    // reads go through to what a holds.
    receiver.assign(&var("a"));
    EXPECT_EQ(receiver.element_, table.find("a"));
    EXPECT_EQ(receiver.trinket(), p);
    // The text lands in a, which owned the probe, so the store deletes it.
    receiver.setText("через");  // a store forwards to what the alias stands for
    EXPECT_EQ(RunProbe::destroyed, 1);
    EXPECT_EQ(var("a").text(), "через");
}

// Both ways of clearing delete owned objects: clearTrinketHolders(true) accounts for the first two
// probes and clear() for the third.
TEST_F(RVarOwnershipTest, ClearingTheTableDeletesOwnedObjects)
{
    RVarTable& table = RVarTable::instance();
    table.setTrinket("a", new RunProbe);
    table.setTrinket("b", new RunProbe);
    table.clearTrinketHolders(true);
    EXPECT_EQ(RunProbe::destroyed, 2);
    table.setTrinket("c", new RunProbe);
    table.clear();
    EXPECT_EQ(RunProbe::destroyed, 3);
}

// Operands that are objects are not cloned for the calculation: a temporary copy would be
// destroyed with it and raise the count above 0. The two probes still belong to a and b, and
// TearDown() deletes them.
TEST_F(RVarOwnershipTest, OperatorsShareObjects)
{
    RVarTable& table = RVarTable::instance();
    table.setTrinket("a", new RunProbe);
    table.setTrinket("b", new RunProbe);
    RVar result;
    EXPECT_EQ(RExpression::readOperand("a+b", 3, result), 0);
    EXPECT_EQ(result.text(), "0");
    RVar length;
    EXPECT_EQ(RExpression::readOperand("~a", 2, length), 0);
    EXPECT_EQ(length.text(), "1");
    EXPECT_EQ(RunProbe::destroyed, 0);
}

// The counts are in units, not bytes. Swapping two shorts turns 1, 2, 3, 4 into 2, 1, 4, 3, and
// swapping that as one long gives 3, 4, 1, 2.
TEST(RVarByteOrder, Swaps)
{
    uint8_t words[] = {1, 2, 3, 4};
    RVar::swapShorts(words, 2);
    EXPECT_EQ(words[0], 2);
    EXPECT_EQ(words[3], 3);
    RVar::swapLongs(words, 1);
    EXPECT_EQ(words[0], 3);
    EXPECT_EQ(words[3], 2);
    EXPECT_EQ(RVar::swapShort(0x1234), 0x3412);
    const uint8_t bytes[] = {0x12, 0x34, 0x56, 0x78};
    const uint8_t* cursor = bytes;
    uint32_t v = 0;
    // The cursor is taken by reference and moves on by the bytes read, so successive calls can
    // walk a buffer. With the swap, a little-endian load of 0x78563412 becomes 0x12345678.
    RVar::copyBytes(&v, cursor, 4, true);
    EXPECT_EQ(cursor, bytes + 4);
    EXPECT_EQ(v, 0x12345678u);
}

} // namespace
