// Name lists over TEXT bytes held in buffers of their exact size, so that a
// read past the resource fails under the address sanitizer.
#include "namelists.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// A list over a copy of text in a buffer of exactly its size.
struct ListFixture {
    // The look-ups are given only the list, so the fixture keeps the buffer beside it for as long
    // as the list is used. An empty text still gets a buffer of one byte, though the length passed
    // on stays 0.
    explicit ListFixture(const std::string& text)
        : bytes(new char[text.size() ? text.size() : 1])
    {
        // The string's closing null is not copied, so indexing has to stop by the length it is
        // given.
        std::memcpy(bytes.get(), text.data(), text.size());
        indexNameList(bytes.get(), text.size(), list);
    }
    std::unique_ptr<char[]> bytes;
    NameList list;
};

TEST(NameListTest, LinesAreCountedByCarriageReturnsUpToTheStarOrTheResourceEnd)
{
    struct Case {
        const char* what;
        std::string text;
        int16_t lines;
        // Offset at which the list ends, kept as the last entry of lineStarts: the star's place,
        // or the text's size when there is no star.
        uint16_t end;
    };
    // A line counts only once its carriage return is reached. In "Anna\rBo*b\r" the star at offset
    // 7 cuts the second line short, so one line is left and the end is 7.
    const Case cases[] = {
        {"two names and a star", "Anna\rBob\r*", 2, 9},
        {"a star inside a line ends the list", "Anna\rBo*b\r", 1, 7},
        {"no star: the resource's end", "anna\rbob", 1, 8},
        {"no star, last line ended", "anna\rbob\r", 2, 9},
        {"nothing", "", 0, 0},
        {"only a star", "*", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ListFixture f(c.text);
        EXPECT_EQ(f.list.lineCount(), c.lines);
        EXPECT_EQ(f.list.lineStarts.back(), c.end);
    }
    // Lower-cased in place, "A" to "Z" only, up to the list's end.
    ListFixture f(std::string("ANNA\xC4\r*ZED", 10));
    // Byte C4, a capital letter in Latin-1, keeps its value, and ZED stays in capitals because it
    // lies behind the star at offset 6.
    EXPECT_EQ(std::string(f.bytes.get(), 10), std::string("anna\xC4\r*ZED", 10));
}

TEST(NameListTest, FindNameMatchesTheFirstWordAsAWholeLine)
{
    struct Case {
        const char* what;
        std::string text;
        const char* name;
        // Counted from 0; -1 when no line matches.
        int16_t line;
    };
    const Case cases[] = {
        {"any case", "Anna\rBob\r*", "BOB", 1},
        {"an exclamation mark is dropped", "Anna\rBob\r*", "Anna!", 0},
        {"Latin-1 punctuation is dropped", "Anna\rBob\r*", "Bob\xBB", 1},
        {"a trailing digit stays", "lee\rlee2\r*", "Lee2", 1},
        {"punctuation before a digit stays", "lee\rlee.2\r*", "lee.2", 1},
        {"a hyphen inside stays", "mary\rmary-jo\r*", "Mary-Jo", 1},
        {"the second word is never looked at", "lynn\rkate\r*", "Kate Lynn", 1},
        {"nor a second word alone", "kate\r*", "Lynn Kate", -1},
        {"a line's name ends at its comma", "katie,kate\r*", "katie", 0},
        {"a line's name ends at a blank", "kate smith\r*", "kate", 0},
        {"a word that only begins a line", "anna\r*", "ann", -1},
        {"a line that only begins the word", "ann\r*", "anna", -1},
        {"punctuation only matches no line", "\r!\r*", "?!", -1},
        {"an empty name matches no line", "\ranna\r*", "", -1},
        {"the last line without a return", "anna\rbob", "bob", -1},
        {"a name at the resource's end", "anna\rbob\r", "bob", 1},
        {"the first of equal lines", "bob\rbob\r*", "bob", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ListFixture f(c.text);
        EXPECT_EQ(findNameIn(f.list, c.name), c.line);
    }
}

TEST(NameListTest, SecondNameIsThePartAfterTheComma)
{
    struct Case {
        const char* what;
        std::string text;
        int16_t line;
        const char* second;
    };
    const std::string longName(40, 'x');
    const Case cases[] = {
        {"in small letters", "Katie,Kate\rBobby,Bob\r*", 1, "bob"},
        {"up to a blank", "katie,kate lynn\r*", 0, "kate"},
        // The next line's name is not the second name of a line without one.
        {"no comma", "kate\rbob\r*", 0, ""},
        {"a comma at the list's end", "kate,", 0, ""},
        {"at most 31 characters", "a," + longName + "\r*", 0, "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
        {"no such line", "kate,k\r*", 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ListFixture f(c.text);
        // The question mark shows whether the call wrote its result: left untouched, the buffer
        // would read "?" and fail the cases that expect an empty name.
        char second[kSecondNameSize] = {'?'};
        secondNameIn(f.list, c.line, second);
        EXPECT_STREQ(second, c.second);
    }
}

} // namespace
