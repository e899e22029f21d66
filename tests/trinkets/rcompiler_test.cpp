// The script compiler: golden listings of small scripts, the error alerts
// and every limit at its boundary.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "rcompiler.h"
#include "rscript.h"
#include "rvar.h"

namespace {

// Scripts in memory: '\n' ends a line.
struct Compiled {
    // What one compile left behind: the listing stops before the variables, and the alerts stand
    // in the order they were raised, so the last one gives the place of the error.
    bool ok;
    std::string listing;
    std::vector<std::string> alerts;
    bool fatal;
};

// Compiles the text as test.mps, with a loader that serves includes from the map instead of from
// files. The variable table is reset before the compile and left filled after it, so a test can
// look up the variables of its latest compile until the fixture clears them.
Compiled compileText(const std::string& text, const std::map<std::string, std::string>& includes = {})
{
    RVarTable::instance().reset();
    // Capturing the map by reference is sound because the compiler does not outlive this call.
    RScriptCompiler compiler([&includes](const std::string& name) {
        RScriptText t;
        t.name = name;
        auto it = includes.find(name);
        if (it == includes.end()) {
            t.kind = RScriptText::kMissing;
            t.alert = "can't find " + name;
            return t;
        }
        t.bytes.assign(it->second.begin(), it->second.end());
        // The bytes decide the kind, not the name: this is how comp.mps further down counts as
        // compiled although its name is that of a source.
        t.kind = RScriptFile::isCompiled(t.bytes.data(), t.bytes.size()) ? RScriptText::kCompiled : RScriptText::kSource;
        return t;
    });
    RCompiledScript script;
    Compiled c;
    c.ok = compiler.compile("test.mps", reinterpret_cast<const uint8_t*>(text.data()), text.size(), script);
    c.alerts = compiler.alerts();
    c.fatal = compiler.fatal();
    // Only the instructions: variables are checked where they matter.
    std::string dump = RDumpScript(script);
    // If the dump has no variable row, find gives npos and the whole text is kept.
    c.listing = dump.substr(0, dump.find("var\t"));
    if (!c.ok) {
        // A failed compile must not hand out half a script.
        EXPECT_TRUE(script.empty());
    }
    return c;
}

class RCompilerTest : public ::testing::Test {
protected:
    void TearDown() override { RVarTable::instance().clear(); }
};

struct Golden {
    const char* name;
    std::string script;
    std::string listing;
};

TEST_F(RCompilerTest, GoldenListings)
{
    // A row is the instruction's index, its code, a number and the operands. For 0x0a and 0x0b the
    // number is the instruction to go to: in "if else", 1 leads to 4 past the yes branch, and 3
    // leads to 6 past the no branch. For statements it is the first operand slot. Slots start at
    // 3, and a statement takes one per word and one more, so "i 1 3" fills 3 to 6 and "j 1 2"
    // starts at 7.
    const Golden goldens[] = {
        {"if", "if a=1\n[\nsay yes\n]\n",
         "0\t0x0c\t3\ta=1\n1\t0x0a\t4\n2\t0x0e\t5\tyes\n3\t0x0d\t0\n4\t0x00\t0\n"},
        {"if else", "if a\n[\nsay yes\n]\nelse\n[\nsay no\n]\n",
         "0\t0x0c\t3\ta\n1\t0x0a\t4\n2\t0x0e\t5\tyes\n3\t0x0b\t6\n4\t0x0d\t0\n5\t0x0e\t8\tno\n6\t0x00\t0\n"},
        {"nested for with break and continue",
         "for i 1 3\n[\nfor j 1 2\n[\nif j=2\ncontinue\nbreak\n]\n]\n",
         "0\t0x08\t3\ti 1 3\n1\t0x09\t3\ti 1 3\n2\t0x0a\t13\n"
         "3\t0x08\t7\tj 1 2\n4\t0x09\t7\tj 1 2\n5\t0x0a\t12\n"
         "6\t0x0c\t11\tj=2\n7\t0x0a\t10\n8\t0x0b\t4\n9\t0x0d\t0\n10\t0x0b\t12\n11\t0x0b\t4\n"
         "12\t0x0b\t1\n13\t0x00\t0\n"},
        {"procedure with parameters", "procedure walk a b\n[\nsay a b\n]\ncall walk 1 2\n",
         "0\t0x07\t3\twalk a b\n1\t0x0e\t7\ta b\n2\t0x0f\t0\n3\t0x06\t10\twalk 1 2\n4\t0x00\t0\n"},
        {"list initialisation emits nothing", "l=[ a \"b c\" ]\nsay l.1\n", "0\t0x0e\t3\tl.1\n1\t0x00\t0\n"},
        {"assignments", "x=&y\nx=\na=b+c\n",
         "0\t0x12\t3\tx y\n1\t0x12\t6\tx\n2\t0x12\t8\ta b+c\n3\t0x00\t0\n"},
        {"a blank before = makes a call", "x = 3\n", "0\t0x15\t3\tx = 3\n1\t0x00\t0\n"},
        {"comments", "; a comment\nsay a ;rest\nb\n;\nsay c\n",
         "0\t0x0e\t3\ta b\n1\t0x0e\t6\tc\n2\t0x00\t0\n"},
        {"include", "say one\ninclude part.mps\nsay three\n",
         "0\t0x0e\t3\tone\n1\t0x0e\t5\ttwo\n2\t0x0e\t7\tthree\n3\t0x00\t0\n"},
        {"a [ on the keyword's line is an operand", "if x [\nsay y\n",
         "0\t0x0c\t3\tx [\n1\t0x0a\t4\n2\t0x0e\t6\ty\n3\t0x0d\t0\n4\t0x00\t0\n"},
        {"a ] at the top level ends the script", "say a\n]\nsay b\n", "0\t0x0e\t3\ta\n1\t0x00\t0\n"},
        {"a block left open closes at the end", "for i 1 2\n[\nif i\n[\nsay i\n",
         "0\t0x08\t3\ti 1 2\n1\t0x09\t3\ti 1 2\n2\t0x0a\t8\n3\t0x0c\t7\ti\n4\t0x0a\t7\n5\t0x0e\t9\ti\n"
         "6\t0x0d\t0\n7\t0x0b\t1\n8\t0x00\t0\n"},
        {"the body may stand lines below", "if a\n\n\nsay b\n", "0\t0x0c\t3\ta\n1\t0x0a\t4\n2\t0x0e\t5\tb\n3\t0x0d\t0\n4\t0x00\t0\n"},
        {"keywords", "yield 10\nwait\nexit\n",
         "0\t0x25\t3\t10\n1\t0x16\t5\t\n2\t0x19\t6\t\n3\t0x00\t0\n"},
        {"a keyword followed by = is an assignment", "say=1\n", "0\t0x12\t3\tsay 1\n1\t0x00\t0\n"},
    };
    for (const Golden& g : goldens) {
        SCOPED_TRACE(g.name);
        // In "nested for", continue becomes 0x0b to 4, the head of the inner loop, and break
        // becomes 0x0b to 12, just past that loop, where another 0x0b leads to 1, the head of the
        // outer one.
        Compiled c = compileText(g.script, {{"part.mps", "say two\n"}});
        EXPECT_TRUE(c.ok);
        EXPECT_EQ(c.listing, g.listing);
    }
}

TEST_F(RCompilerTest, LineEndsOfEveryKindCompileAlike)
{
    const char* forms[] = {"if a\r[\rsay b\r]\rsay c\r", "if a\n[\nsay b\n]\nsay c\n", "if a\r\n[\r\nsay b\r\n]\r\nsay c\r\n"};
    std::string first = compileText(forms[0]).listing;
    for (const char* f : forms)
        EXPECT_EQ(compileText(f).listing, first);
    // Line numbers agree too.
    EXPECT_EQ(compileText("say a\r\nsay b\r\nsay (c\r\n").alerts.back().substr(0, 7), "Line 3:");
    EXPECT_EQ(compileText("say a\nsay b\nsay (c\n").alerts.back().substr(0, 7), "Line 3:");
}

TEST_F(RCompilerTest, VariablesOfTheCompile)
{
    // The result is ignored, as the test reads what the compile left in the table. The procedure
    // is the first instruction and its variable holds +0; the quotes around "b c" are gone; the
    // closing bracket is stored as an element of its own.
    compileText("procedure go\n[\n]\nl=[ a \"b c\" ]\nx=&y\n");
    RVarTable& table = RVarTable::instance();
    EXPECT_EQ(table.at(table.find("go"))->text(), "+0");
    EXPECT_EQ(table.at(table.find("l.1"))->text(), "a");
    EXPECT_EQ(table.at(table.find("l.2"))->text(), "b c");
    EXPECT_EQ(table.at(table.find("l.3"))->text(), "]");
    EXPECT_EQ(table.at(table.find("x"))->markValue(), kRVarMarked);
    EXPECT_EQ(table.at(table.find("y"))->markValue(), kRVarOwner);
}

// One script that must not compile, with the complete text of the alert that places its error.
struct Failure {
    const char* name;
    std::string script;
    std::string alert;  // the last alert
};

TEST_F(RCompilerTest, ErrorsGiveTheAlertAndNoCode)
{
    // The alert shows a stretch of characters around the error, not whole lines: it can begin with
    // the line before, run on into the line after, cut 128 letters down to 50, or start inside a
    // word, as in "clude comp.mps".
    const Failure failures[] = {
        {"unbalanced parenthesis", "say a\nsay (b+c\n", "Line 2: a\rsay (b+c\r"},
        {"missing operand", "x=1\nx=a+*b\n", "Line 2: x=1\rx=a+*b\r"},
        {"expression too long", "say " + std::string(128, 'a') + "\n", "Line 1: say " + std::string(50, 'a')},
        {"unclosed quote", "say \"abc\n", "Line 1: say \"abc\r"},
        {"stray break", "say a\nbreak\n", "Line 2: say a\rbreak\r"},
        {"stray continue", "continue\n", "Line 1: continue\r"},
        {"else without if", "say a\nelse\nsay b\n", "Line 2: say a\relse\rsay b\r"},
        {"else after a statement", "if a\nsay b\nsay c\nelse\nsay d\n", "Line 4: say c\relse\rsay d\r"},
        {"include of a compiled file", "include comp.mps\n", "Line 1: clude comp.mps\r"},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.name);
        // The explicit length 5 keeps the zero bytes after 0x02, which a plain literal would lose.
        Compiled c = compileText(f.script, {{"comp.mps", std::string("\x02\0\0\0\0", 5)}});
        EXPECT_FALSE(c.ok);
        EXPECT_FALSE(c.fatal);
        ASSERT_FALSE(c.alerts.empty());
        EXPECT_EQ(c.alerts.back(), f.alert);
    }
    Compiled quote = compileText("say \"abc\n");
    // An unclosed quote raises two alerts, first the quote and then the place, which is why the
    // table above compares the last one.
    ASSERT_EQ(quote.alerts.size(), 2u);
    EXPECT_EQ(quote.alerts[0], "Unquote \"abc\r\r...");
    Compiled missing = compileText("include gone.mps\n");
    // A missing include is fatal and gives just the loader's own text, without a line number; the
    // errors in the table above are not fatal.
    EXPECT_TRUE(missing.fatal);
    EXPECT_EQ(missing.alerts, std::vector<std::string>{"can't find gone.mps"});
}

std::string repeat(const std::string& line, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += line;
    return s;
}

TEST_F(RCompilerTest, LimitsAtTheirBoundaries)
{
    // 8,000 instructions with the terminator.
    EXPECT_TRUE(compileText(repeat("wait\n", 7999)).ok);
    // 7,999 waits and the closing 0x00 make 8,000 instructions; one wait more leaves no room for
    // the terminator.
    EXPECT_FALSE(compileText(repeat("wait\n", 8000)).ok);
    // 20,000 operand words: three to start, ten per line of nine words.
    std::string words = repeat("say a b c d e f g h i\n", 1999) + "say a b c d e f\n";  // 3 + 19,990 + 7
    EXPECT_TRUE(compileText(words).ok);
    // A say without words still takes one slot, here the 20,001st.
    EXPECT_FALSE(compileText(words + "say\n").ok);
    // 2,048 nested blocks.
    EXPECT_TRUE(compileText(repeat("[\n", 2048) + "say a\n").ok);
    EXPECT_FALSE(compileText(repeat("[\n", 2049) + "say a\n").ok);
    EXPECT_TRUE(compileText(repeat("if a\n", 2048) + "say a\n").ok);
    // Bodies of if and brackets share one limit: 1,025 + 1,024 is 2,049, one too many, though
    // neither kind reaches 2,048 by itself.
    EXPECT_FALSE(compileText(repeat("if a\n", 1025) + repeat("[\n", 1024)).ok);
    // 32 nested includes; a file that includes itself stops there.
    std::map<std::string, std::string> chain;
    for (int i = 0; i < 33; ++i)
        chain["f" + std::to_string(i) + ".mps"] = "include f" + std::to_string(i + 1) + ".mps\n";
    chain["f32.mps"] = "say end\n";
    // From f1 to f32 the includes nest 32 deep; the loop's f0 is not used. Moving the end to f33
    // below makes it 33.
    EXPECT_TRUE(compileText("include f1.mps\n", chain).ok);
    chain["f32.mps"] = "include f33.mps\n";
    chain["f33.mps"] = "say end\n";
    EXPECT_FALSE(compileText("include f1.mps\n", chain).ok);
    Compiled self = compileText("include self.mps\n", {{"self.mps", "include self.mps\n"}});
    EXPECT_FALSE(self.ok);
    EXPECT_FALSE(self.fatal);
}

TEST_F(RCompilerTest, TheVariableTableLimitIsACompileError)
{
    // The list and its 32,763 elements fill the table from index 3.
    std::string script = "l=[" + repeat(" a", 32763) + "\n";
    // The list is left open on purpose, since a closing bracket would be stored as one more
    // element. The list sits at index 3 and its elements at 4 to 32,766, which gives a count of
    // 32,767.
    EXPECT_TRUE(compileText(script).ok);
    EXPECT_EQ(RVarTable::instance().count(), RVarTable::kMaxVariables);
    // With the table full, neither a statement with a new word nor a second list start compiles.
    EXPECT_FALSE(compileText(script + "say one\n").ok);
    EXPECT_FALSE(compileText(script + "l=[ more\n").ok);
}

} // namespace
