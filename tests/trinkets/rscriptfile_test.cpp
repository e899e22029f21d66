// Compiled script files: write and read back, files in both byte orders
// built apart from the writer, and the checks that refuse bad files.
#include <gtest/gtest.h>

#include <string>

#include "rcompiler.h"
#include "rscript.h"
#include "rvar.h"
#include "tools/lib/compiled_script_writer.h"

namespace {

using tools::CompiledScriptDescription;
using tools::ScriptVariableRecord;

// The variable table is one shared instance, and reading a file fills it. A table just reset holds
// 3 variables of its own, so the variables of a file are numbered from 3 on, and operands in the
// records below count that way.
class RScriptFileTest : public ::testing::Test {
protected:
    void SetUp() override { RVarTable::instance().reset(); }
    void TearDown() override { RVarTable::instance().clear(); }

    // Loads file bytes (format byte included) into a fresh table.
    static bool load(const std::vector<uint8_t>& file, RCompiledScript& script)
    {
        // The reader refuses a table that already has script variables, so a second load in one
        // test would fail without this.
        RVarTable::instance().reset();
        // The first byte gives the format and with it the byte order. read() takes the bytes after
        // it and is reached only if isCompiled() accepts the file.
        return RScriptFile::isCompiled(file.data(), file.size()) &&
               RScriptFile::read(file.data() + 1, file.size() - 1, file[0] == RScriptFile::kFormatSwapped, script);
    }
};

// Sets length to the size of the text. Records with operands must overwrite it afterwards, because
// there it counts something else.
ScriptVariableRecord record(int32_t form, int32_t kind, const char* name, const char* text)
{
    ScriptVariableRecord r;
    r.form = form;
    r.kind = kind;
    r.name = name;
    if (text) {
        r.text = text;
        r.length = int32_t(std::string(text).size());
    }
    return r;
}

// x=5, say x, and variables of every kind; written without the writer.
CompiledScriptDescription sample()
{
    // The operand of a code is an offset into the words, and the list there runs to the next -1.
    // Operand 3 gives 3, 4, which are x and 5; operand 6 gives 3, which is x; operand 8 gives 9,
    // which is go.
    CompiledScriptDescription d;
    d.code = {{0x12, 3}, {0x0e, 6}, {0x07, 8}, {0x0f, 0}, {0x0b, 0}};
    d.words = {0, 1, 2, 3, 4, -1, 3, -1, 9, -1};
    d.variables.push_back(record(0, 0, "x", nullptr));
    ScriptVariableRecord five = record(1, 3, "5", "5");
    five.integer = 5;
    d.variables.push_back(five);
    ScriptVariableRecord real = record(1, 4, "2.5", "2.5");
    real.realText = "2.5";
    d.variables.push_back(real);
    // This record does not come back as written: the listing shows t with kind 0 and no text, and
    // its trinket() is null.
    d.variables.push_back(record(0, 1, "t", "\xA5"));
    ScriptVariableRecord expression = record(4, 0, "x+1", "s+tt");
    // Operand 3 is x and 8 is the constant 1, which is added after this record, so operands may
    // point forward. The length is 2 for the two operands, replacing the 4 characters of the text.
    expression.operands = std::vector<int16_t>{3, 8};
    expression.length = 2;
    d.variables.push_back(expression);
    ScriptVariableRecord one = record(1, 3, "1", "1");
    one.integer = 1;
    d.variables.push_back(one);
    // The text "+2" and the integer 2 must agree with the place of the procedure. The corrupted
    // case that changes just the text to "+4" is refused.
    d.variables.push_back(record(0, 3, "go", "+2"));
    d.variables.back().integer = 2;
    return d;
}

// Code lines give index, opcode, operand and the names from its list. Variable lines give index,
// form, kind, name and text. The sixth code, 0x00, is not in sample().
const char* kSampleListing =
    "0\t0x12\t3\tx 5\n1\t0x0e\t6\tx\n2\t0x07\t8\tgo\n3\t0x0f\t0\n4\t0x0b\t0\n5\t0x00\t0\n"
    "var\t3\t0\t0\tx\t\nvar\t4\t1\t3\t5\t5\nvar\t5\t1\t4\t2.5\t2.5\nvar\t6\t0\t0\tt\t\n"
    "var\t7\t4\t0\tx+1\ts+tt\nvar\t8\t1\t3\t1\t1\nvar\t9\t0\t3\tgo\t+2\n";

TEST_F(RScriptFileTest, FilesOfBothByteOrdersLoadAlike)
{
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        RCompiledScript script;
        ASSERT_TRUE(load(tools::writeCompiledScript(sample(), big), script));
        EXPECT_EQ(RDumpScript(script), kSampleListing);
        RVarTable& table = RVarTable::instance();
        EXPECT_EQ(table.at(5)->real(), 2.5);
        // Loading runs none of the code, so x has not been given its 5 and the expression yields
        // "x1", not 6.
        EXPECT_EQ(table.at(7)->text(), "x1");  // the expression evaluates
        EXPECT_EQ(table.at(6)->trinket(), nullptr);
        EXPECT_EQ(table.find("x+1"), 7);
        // What the writer makes of it reads back the same.
        std::vector<uint8_t> again = RScriptFile::write(script);
        ASSERT_TRUE(load(again, script));
        EXPECT_EQ(RDumpScript(script), kSampleListing);
    }
}

TEST_F(RScriptFileTest, CompileWriteReadGivesTheSameCodeAndVariables)
{
    // Takes in a list, a procedure with a parameter, parts of variables, a loop with break and
    // else, a call, a marked value and a drop, so that many kinds of codes and records pass
    // through the file.
    const std::string source =
        "x=[ a \"b c\" 3 ]\nprocedure go p\n[\nsay p x.1 x.i a|2|3\n]\nfor i 1 3\n[\nif i=2\nbreak\nelse\ncall go "
        "'q r'\n]\ny=&z\ndrop x.2\n";
    RCompiledScript compiled;
    RScriptCompiler compiler;
    ASSERT_TRUE(compiler.compile("t.mps", reinterpret_cast<const uint8_t*>(source.data()), source.size(), compiled));
    // The listing and the file are both taken now, because load() below resets the table that the
    // compiler filled.
    std::string listing = RDumpScript(compiled);
    std::vector<uint8_t> file = RScriptFile::write(compiled);
    RCompiledScript read;
    ASSERT_TRUE(load(file, read));
    EXPECT_EQ(RDumpScript(read), listing);
    // Writing what was read must give the same bytes again, which also covers data the listing
    // does not print.
    EXPECT_EQ(RScriptFile::write(read), file);
    EXPECT_EQ(RVarTable::instance().at(RVarTable::instance().find("y"))->markValue(), kRVarMarked);
}

// Cuts the file at each length from one byte to one short of the whole. A refusal must leave
// nothing half loaded: the script stays empty and the table keeps just its own 3 variables.
TEST_F(RScriptFileTest, TruncatedFilesAreRefused)
{
    std::vector<uint8_t> file = tools::writeCompiledScript(sample(), false);
    for (size_t size = 1; size < file.size(); ++size) {
        std::vector<uint8_t> cut(file.begin(), file.begin() + long(size));
        RCompiledScript script;
        EXPECT_FALSE(load(cut, script)) << size;
        EXPECT_TRUE(script.empty());
        EXPECT_EQ(RVarTable::instance().count(), 3);
    }
}

TEST_F(RScriptFileTest, CorruptedFilesAreRefused)
{
    struct Case {
        const char* name;
        // Spoils the description before it is written, so the file is well formed apart from the
        // one value changed.
        void (*spoil)(CompiledScriptDescription&);
    };
    // The numbers sit at the edges of the sample. It has ten words, so offset 10 is the first
    // outside, and its variables end at 9, so 10 is the first unknown one. Adding words or
    // variables to sample() would make these values valid and the cases pointless.
    const Case cases[] = {
        {"unknown opcode", [](CompiledScriptDescription& d) { d.code[1].opcode = 0x42; }},
        {"else marker left", [](CompiledScriptDescription& d) { d.code[1].opcode = 0x11; }},
        {"list outside the words", [](CompiledScriptDescription& d) { d.code[1].operand = 10; }},
        {"list without -1", [](CompiledScriptDescription& d) { d.words.back() = 3; }},
        {"word beyond the variables", [](CompiledScriptDescription& d) { d.words[3] = 10; }},
        {"jump beyond the code", [](CompiledScriptDescription& d) { d.code[4].operand = 6; }},
        {"negative jump", [](CompiledScriptDescription& d) { d.code[4].operand = -1; }},
        {"procedure label elsewhere", [](CompiledScriptDescription& d) { d.variables.back().text = "+4"; }},
        {"alias beyond the variables", [](CompiledScriptDescription& d) { d.variables[0].element = 10; }},
        {"operand beyond the variables", [](CompiledScriptDescription& d) { (*d.variables[4].operands)[1] = 99; }},
        {"unknown form", [](CompiledScriptDescription& d) { d.variables[0].form = 5; }},
        {"unknown kind", [](CompiledScriptDescription& d) { d.variables[0].kind = 7; }},
        {"name longer than the file", [](CompiledScriptDescription& d) { d.variables.back().name = std::string(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CompiledScriptDescription d = sample();
        c.spoil(d);
        std::vector<uint8_t> file = tools::writeCompiledScript(d, false);
        // No description can state a wrong name length, so the byte is changed in the finished
        // file. The case empties the last name to make the distance from the end fixed: 4 + 2 + 4
        // + 1 + 4 = 15 bytes. The sum depends on the record layout and on the last record of
        // sample().
        if (std::string(c.name) == "name longer than the file")
            file[file.size() - 4 - 2 - 4 - 1 - 4] = 0x7F;  // the name length of the last record
        RCompiledScript script;
        EXPECT_FALSE(load(file, script));
        EXPECT_EQ(RVarTable::instance().count(), 3);
    }
    // Counts larger than the bytes held.
    std::vector<uint8_t> file = tools::writeCompiledScript(sample(), false);
    // The byte right after the format byte is the low byte of the first count in this
    // little-endian file, so the count becomes at least 255.
    file[1] = 0xFF;
    RCompiledScript script;
    EXPECT_FALSE(load(file, script));
}

TEST_F(RScriptFileTest, ATableWithScriptVariablesTakesNoFile)
{
    std::vector<uint8_t> file = tools::writeCompiledScript(sample(), false);
    // read() is called directly here because load() would reset the table and remove this variable
    // again.
    RVarTable::instance().add("already");
    RCompiledScript script;
    EXPECT_FALSE(RScriptFile::read(file.data() + 1, file.size() - 1, false, script));
}

} // namespace

TEST_F(RScriptFileTest, SubstringsThatLeadBackToThemselvesReadAsEmpty)
{
    // a|p takes its text from b|p and b|p from a|p: a file can hold such a
    // cycle, which the compiler never makes.
    CompiledScriptDescription d;
    // One code is enough, as the script is loaded but not run.
    d.code = {{0x0b, 0}};
    ScriptVariableRecord first = record(3, 0, "a|p", nullptr);
    // The three records become variables 3, 4 and 5. The first takes its text from 4 and its
    // position from 5, the second its text from 3, which closes the circle. The length of 1 counts
    // the separators in the name.
    first.operands = std::vector<int16_t>{4, 5};
    first.length = 1;
    ScriptVariableRecord second = record(3, 0, "b|p", nullptr);
    second.operands = std::vector<int16_t>{3, 5};
    second.length = 1;
    ScriptVariableRecord one = record(1, 3, "1", "1");
    one.integer = 1;
    d.variables = {first, second, one};
    RCompiledScript script;
    // The cycle is no reason to refuse the file, so it has to be caught when the text is read.
    ASSERT_TRUE(load(tools::writeCompiledScript(d, false), script));
    // A starting value other than the expected one shows that getText() really stored a result.
    std::string text = "unset";
    RVarTable::instance().at(3)->getText(text);
    EXPECT_EQ(text, "");
}

TEST_F(RScriptFileTest, PartsAndExpressionsThatLeadBackToThemselvesReadAsEmpty)
{
    // s|p whose position (or length) is itself, and an expression $e whose
    // operand is itself: a file can hold them, the compiler never makes them.
    struct Row {
        const char* name;
        std::vector<int16_t> operands;
        int32_t separators;
        const char* text;
    };
    // Variable 3 is the part itself, 4 is "abc" and 5 is 1. The first row has itself as position
    // and -1 for no length, and still gives the whole "abc". The second starts at 1 with itself as
    // length and gives no text.
    for (const Row& row : {Row{"s|p", {4, 3, -1}, 1, "abc"}, Row{"s|1|p", {4, 5, 3}, 2, ""}}) {
        SCOPED_TRACE(row.name);
        CompiledScriptDescription d;
        d.code = {{0x0b, 0}};
        ScriptVariableRecord part = record(3, 0, row.name, nullptr);
        part.operands = row.operands;
        part.length = row.separators;
        ScriptVariableRecord one = record(1, 3, "1", "1");
        one.integer = 1;
        d.variables = {part, record(1, 2, "\"abc\"", "abc"), one};
        RCompiledScript script;
        ASSERT_TRUE(load(tools::writeCompiledScript(d, false), script));
        std::string text = "unset";
        RVarTable::instance().at(3)->getText(text);
        EXPECT_EQ(text, row.text);
    }
    CompiledScriptDescription d;
    d.code = {{0x0b, 0}};
    ScriptVariableRecord self = record(4, 0, "$e", "s$t");
    // The sole operand is variable 3, the expression itself. Its length is the operand count of 1,
    // not the 3 characters of the text.
    self.operands = std::vector<int16_t>{3};
    self.length = 1;
    d.variables = {self};
    RCompiledScript script;
    // Written big-endian, so that a cycle is also tried through the other byte order.
    ASSERT_TRUE(load(tools::writeCompiledScript(d, true), script));
    std::string text = "unset";
    RVarTable::instance().at(3)->getText(text);
    EXPECT_EQ(text, "");
}
