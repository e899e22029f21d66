/*
 * Checks how a descriptor text becomes entries of a key with values, and how its DS lines become
 * problem records grouped by activity and then by skill. Each test feeds a literal through
 * parse(), with withNuls() keeping embedded NUL bytes, and then either prints the entries with
 * entries() or looks up values, activities, skills and records. Together they fix the rules for
 * quotes, comments, the end marker, NUL bytes and numbers out of range.
 */
#include "formats/descriptor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using formats::Descriptor;

// Tests pass a temporary string and use the result after it is gone, so a Descriptor must hold its
// own copies of the text.
Descriptor parse(const std::string& text)
{
    return Descriptor::parse({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

// The whole literal, NUL bytes included.
template <size_t N>
std::string withNuls(const char (&text)[N])
{
    // N counts the literal's closing NUL, hence N - 1. Building the string from the pointer alone
    // would stop at the first NUL inside.
    return std::string(text, N - 1);
}

// "key=v1|v2;key2" for every entry, in file order.
std::string entries(const Descriptor& d)
{
    std::string out;
    for (const formats::DescriptorEntry& e : d.entries()) {
        // An entry with an empty key and no values shows only as the ';' before it, and not at all
        // when it comes first.
        if (!out.empty())
            out += ';';
        out += e.key;
        for (size_t i = 0; i < e.values.size(); ++i)
            out += (i == 0 ? "=" : "|") + e.values[i];
    }
    return out;
}

TEST(DescriptorTest, EntriesFromText)
{
    const std::string long130(130, 'x');
    struct Case {
        const char* name;
        std::string text;
        std::string expected;
    };
    // In the NUL rows, the NUL that ends a comment itself opens the next line as an empty key,
    // which is why "hidden" prints as a value with no key before the '='. In "2", NUL, "C" the
    // token reads as 2 but runs on to the blank, so 3 is the next value. The long token keeps 127
    // of its 130 characters and drops the rest instead of starting a new token.
    const Case cases[] = {
        {"plain", "WinExeName QVPW32.exe\r\nAODLL ao.dll\r\n", "WinExeName=QVPW32.exe;AODLL=ao.dll"},
        {"line ends", "a 1\rb 2\nc 3\r\n\r\nd 4", "a=1;b=2;c=3;d=4"},
        {"quoted blank", "Key \"two words\" plain\n", "Key=two words|plain"},
        {"empty quotes end the values", "Key a \"\" b c\nNext x\n", "Key=a;Next=x"},
        {"escaped quote", "Key \"say \\\"hi\\\"\"\n", "Key=say \"hi\""},
        {"other backslash", "Key \"C:\\x\" y\n", "Key=C:\\x|y"},
        {"escaped closing quote", "Key \"a\\\" b", "Key=a\" b"},
        {"unquoted backslash", "Key a\\\"b\n", "Key=a\\\"b"},
        {"quote runs over the line end", "Key \"a\nb\" c\nNext\n", "Key=a\nb|c;Next"},
        {"unclosed quote runs to the end", "Key \"a b\nc", "Key=a b\nc"},
        {"comments at line start", "# c\n  / c\n\t; c\nKey v\n", "Key=v"},
        {"comment signs inside a line", "Key #a /b ;c\n", "Key=#a|/b|;c"},
        {"key without values", "Alone\nKey v\n", "Alone;Key=v"},
        {"tabs separate", "Key\ta\t\tb\n", "Key=a|b"},
        {"end marker", "A 1\n.\nB 2\n", "A=1"},
        {"any token starting with a point", "A 1\n   .end here\nB 2\n", "A=1"},
        {"quoted point", "A 1\n\".x\" y\nB 2\n", "A=1"},
        {"no end marker", "A 1\nB 2", "A=1;B=2"},
        {"trailing blanks and lines", "A 1   \n \n\t\n", "A=1"},
        // A NUL ends a token's text (the token runs on) and a comment line
        // (what follows starts a line); it never ends the data.
        {"nul inside a value", withNuls("A 1\nB 2\0C 3\nD 4\n"), "A=1;B=2|3;D=4"},
        {"nul inside a key", withNuls("K\0ey v\n"), "K=v"},
        {"nul inside quotes", withNuls("K \"a\0b c\" d\n"), "K=a|d"},
        {"comment up to a nul", withNuls("# comment\0 hidden\nExitButton 7\n"), "=hidden;ExitButton=7"},
        {"nul at a line start", withNuls("\0 x\nA 1\n"), "=x;A=1"},
        {"nul at the end", withNuls("A 1\n#\0"), "A=1;"},
        {"long token cut", "K " + long130 + " v\n", "K=" + long130.substr(0, 127) + "|v"},
        {"empty", "", ""},
        {"only comments", "#a\n;b\n", ""},
        {"duplicates kept", "K 1\nK 2\n", "K=1;K=2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(entries(parse(c.text)), c.expected) << c.name;
}

TEST(DescriptorTest, ValuesAndNumbers)
{
    const Descriptor d = parse("WaveDLL wave.dll\nExitButton 42 x\nExitButton 7\nNeg -12 +5 3abc\nEmpty\n");
    EXPECT_EQ(*d.value("WaveDLL", 1), "wave.dll");
    // Positions count from 1, and 0 gives the first value too.
    EXPECT_EQ(*d.value("WaveDLL", 0), "wave.dll");
    EXPECT_EQ(d.value("WaveDLL", 2), nullptr);
    EXPECT_EQ(d.value("WaveDLL", -1), nullptr);
    EXPECT_EQ(d.value("wavedll", 1), nullptr);  // keys are case-sensitive
    EXPECT_EQ(d.number("WaveDLL", 1), 0);       // a file name reads 0
    EXPECT_EQ(d.number("ExitButton", 1), 42);   // the first entry wins
    EXPECT_EQ(d.number("ExitButton", 2), 0);
    // A position or key that is not there gives -1, while text that is no number gives 0. A
    // written -1 therefore looks the same as a missing value.
    EXPECT_EQ(d.number("ExitButton", 3), -1);
    EXPECT_EQ(d.number("Missing", 1), -1);
    EXPECT_EQ(d.number("Neg", 1), -12);
    EXPECT_EQ(d.number("Neg", 2), 5);
    EXPECT_EQ(d.number("Neg", 3), 3);
    EXPECT_TRUE(d.hasKey("Empty"));
    EXPECT_EQ(d.value("Empty", 1), nullptr);
    EXPECT_EQ(d.number("Empty", 1), -1);
}

TEST(DescriptorTest, NumbersHoldWithin32Bits)
{
    // Numbers too large for 32 bits stop at the nearest limit instead of wrapping.
    EXPECT_EQ(formats::descriptorNumber("99999999999"), INT32_MAX);
    EXPECT_EQ(formats::descriptorNumber("-99999999999"), INT32_MIN);
    EXPECT_EQ(formats::descriptorNumber(" 12"), 12);
    EXPECT_EQ(formats::descriptorNumber("-"), 0);
    EXPECT_EQ(formats::descriptorNumber(""), 0);
}

TEST(DescriptorTest, ProblemRecords)
{
    // The fields after DS are skill, row, level, activity, code, display seconds, question speech,
    // problem picture and four answers; whatever follows is ignored.
    const Descriptor parsed = parse(
        "DS 1 2 1 10 A 5 301 401 501 502 503 504 extra\n"
        "Key v\n"
        "DS 2 3 1 20 B 6 302 402 511 512 513 514\n"
        "DS 1 9 2 10 C 7 70000 -1 x 65535 -32769 0\n"  // a later row for activity 10 is not taken
        "DS 3 1 1 10\n"                                  // short: the rest reads 0 and an empty code
        "DS 2 3 3 10 D 1 1 1 1 1 1 1\n");                // skill 2 in two activities
    // The lookups go through a copy, so a copied Descriptor must answer as the parsed one does.
    Descriptor d = parsed;
    ASSERT_EQ(d.activities().size(), 2u);
    formats::DescriptorActivity* a10 = d.activity(10);
    ASSERT_NE(a10, nullptr);
    EXPECT_EQ(a10->row, 2);
    EXPECT_EQ(a10->skillCount(), 3);
    // Skills stand in the order in which the activity's lines first name them: 1, 3, then 2.
    EXPECT_EQ(a10->skillAt(0)->skill, 1);
    EXPECT_EQ(a10->skillAt(1)->skill, 3);
    EXPECT_EQ(a10->skillAt(2)->skill, 2);
    EXPECT_EQ(a10->skillAt(3), nullptr);
    EXPECT_EQ(a10->skillAt(-1), nullptr);
    EXPECT_EQ(d.activityAtRow(2), a10);
    // The last DS line puts activity 10 at row 3 as well, but an activity keeps the row of its
    // first line, so row 3 finds activity 20.
    EXPECT_EQ(d.activityAtRow(3), d.activity(20));
    EXPECT_EQ(d.activityAtRow(9), nullptr);
    EXPECT_EQ(d.activity(30), nullptr);

    // Skill 2 of both activities: the one of the earlier activity is found.
    EXPECT_EQ(d.skill(2), a10->skill(2));
    EXPECT_NE(d.activity(20)->skill(2), nullptr);
    EXPECT_EQ(d.skill(4), nullptr);

    const formats::DescriptorSkill* s1 = a10->skill(1);
    ASSERT_EQ(s1->records.size(), 2u);
    const formats::ProblemRecord* first = s1->record(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->skill, 1);
    EXPECT_EQ(first->row, 2);
    EXPECT_EQ(first->level, 1);
    EXPECT_EQ(first->activity, 10);
    EXPECT_EQ(first->code, 'A');
    EXPECT_EQ(first->displaySeconds, 5);
    EXPECT_EQ(first->questionSpeechID, 301);
    EXPECT_EQ(first->problemPictureID, 401);
    EXPECT_EQ(first->answer1ID, 501);
    EXPECT_EQ(first->answer2ID, 502);
    EXPECT_EQ(first->answer3ID, 503);
    EXPECT_EQ(first->answer4ID, 504);

    const formats::ProblemRecord* second = s1->record(2);
    ASSERT_NE(second, nullptr);
    // The record keeps its own row 9, although its activity stays at row 2.
    EXPECT_EQ(second->row, 9);
    // IDs keep the low 16 bits as a signed number: 70000 becomes 4464, 65535 becomes -1 and -32769
    // becomes 32767. The "x" reads as 0.
    EXPECT_EQ(second->questionSpeechID, 70000 - 65536);
    EXPECT_EQ(second->problemPictureID, -1);
    EXPECT_EQ(second->answer1ID, 0);
    EXPECT_EQ(second->answer2ID, -1);
    EXPECT_EQ(second->answer3ID, 32767);
    EXPECT_EQ(s1->record(3), nullptr);

    const formats::ProblemRecord* shortRecord = a10->skill(3)->record(1);
    ASSERT_NE(shortRecord, nullptr);
    EXPECT_EQ(shortRecord->code, '\0');
    EXPECT_EQ(shortRecord->displaySeconds, 0);
    EXPECT_EQ(shortRecord->answer4ID, 0);

    // Records and entries mix; the entry between them is kept.
    EXPECT_EQ(entries(d), "Key=v");
    // No field of a DS line fills resultLevel; it starts at 0.
    EXPECT_EQ(a10->resultLevel, 0);
    EXPECT_EQ(s1->resultLevel, 0);
}

TEST(DescriptorTest, NulInsideARecordLineAndAComment)
{
    // The literal is split after "4\0" because the digits 01 directly behind it would be read as
    // part of the octal escape.
    Descriptor d = parse(withNuls("; the first activity\0 (cut here)\n"
                                  "DS 1 2 3 10 A\0B 5 301 4\0" "01 501 502 503 504\n"
                                  "ExitButton 7\n"));
    EXPECT_EQ(d.number("ExitButton", 1), 7);
    ASSERT_NE(d.activity(10), nullptr);
    // record() goes by level, not by position: this is the skill's sole record, and it is found
    // under 3.
    const formats::ProblemRecord* r = d.activity(10)->skill(1)->record(3);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->code, 'A');
    EXPECT_EQ(r->displaySeconds, 5);
    EXPECT_EQ(r->problemPictureID, 4);  // "4", NUL, "01": the text ends at the NUL
    EXPECT_EQ(r->answer4ID, 504);
}

TEST(DescriptorTest, DsIsExactAndRecordsStopAtTheEndMarker)
{
    // A line is a record when its first token is exactly "DS"; "ds" and "DSX" are ordinary keys.
    // The record for activity 6 comes after the end marker and is not read.
    Descriptor d = parse("ds 1 1 1 1\nDSX 1\nDS 1 1 1 5\n.\nDS 2 2 1 6\n");
    EXPECT_EQ(entries(d), "ds=1|1|1|1;DSX=1");
    EXPECT_NE(d.activity(5), nullptr);
    EXPECT_EQ(d.activity(6), nullptr);
}

} // namespace
