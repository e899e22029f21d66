// Name lists: lines of a TEXT resource, names, second fields and the
// look-up of a child's name.
#include "Creative/namelist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "omistream.h"
#include "omresfile.h"
#include "tests/ompp/testfiles.h"
#include "tools/lib/container_writer.h"

namespace {

// A list over a copy of the text (no terminating zero is kept after it).
class ListOver {
public:
    explicit ListOver(const std::string& text)
        : bytes_(text.begin(), text.end()),
          list_(new OMIStreamMem(int32_t(bytes_.size()), bytes_.empty() ? nullptr : bytes_.data()))
    {
    }
    NameList& operator*() { return list_; }
    NameList* operator->() { return &list_; }

private:
    std::vector<char> bytes_;
    NameList list_;
};

std::string nameOf(NameList& list, int32_t line, size_t size = 20)
{
    std::vector<char> buffer(size, 'Z');
    list.copyName(line, buffer.data(), buffer.size());
    return buffer.data();
}

TEST(NameList, LinesNamesAndSecondFields)
{
    ListOver list("Ann\rBob,Robert\r*\rCarl\r");
    ASSERT_EQ(list->getLineCount(), 2);
    EXPECT_EQ(nameOf(*list, 0), "Ann");
    EXPECT_EQ(nameOf(*list, 1), "Bob");
    EXPECT_EQ(list->secondField(1), "Robert");
    EXPECT_EQ(list->secondField(0), "");
    // The buffer's size bounds the copy.
    EXPECT_EQ(nameOf(*list, 1, 3), "Bo");
}

TEST(NameList, WhereTheListEnds)
{
    struct Case {
        const char* text;
        int32_t lines;
        const char* lastName;
    };
    const Case cases[] = {
        {"Ann\rBob", 2, "Bob"},         // no carriage return at the end
        {"Ann\rBob\r", 3, ""},          // one last, empty line
        {"Ann\r*", 1, "Ann"},           // "*" without a carriage return
        {"*Ann\r", 0, nullptr},
        {"", 0, nullptr},
        {"Ann,Anne,Annie", 1, "Ann"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ListOver list(c.text);
        ASSERT_EQ(list->getLineCount(), c.lines);
        if (c.lastName) {
            EXPECT_EQ(nameOf(*list, c.lines - 1), c.lastName);
        }
    }
    ListOver last("Ann,Anne,Annie");
    EXPECT_EQ(last->secondField(0), "Anne,Annie");
}

TEST(NameList, FindsTheChildsName)
{
    ListOver list("Ann\rBob,Robert\r*\r");
    struct Case {
        const char* name;
        int32_t line;
    };
    const Case cases[] = {
        {"BOB", 1},       {"bob!", 1}, {"Bob Smith", 1}, {"bo", -1},  {"Bobby", -1},
        {"ann", 0},       {"Ann.", 0}, {"!?", -1},       {"", -1},    {"Robert", -1},
        {"Bob\tX", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(list->findName(c.name), c.line);
    }
    // Only a line's first letter is compared without regard to case.
    ListOver upper("BOB\r");
    EXPECT_EQ(upper->findName("Bob"), -1);
    EXPECT_EQ(upper->findName("BOB"), -1);
    // Trailing digits stay part of the name; other noise goes.
    ListOver digits("R2\rAl\r");
    EXPECT_EQ(digits->findName("r2"), 0);
    EXPECT_EQ(digits->findName("Al\xA0\xCA"), 1);
    // An empty line never answers an empty key.
    ListOver empty("Ann\r\r");
    EXPECT_EQ(empty->findName("..."), -1);
}

TEST(NameList, ReadsItsTextResource)
{
    restest::Folder folder;
    const std::string text = "Ann\rBob,Robert\r*\r";
    std::vector<uint8_t> container;
    std::string error;
    ASSERT_TRUE(tools::writeContainer({{"TEXT", 25000, "", std::vector<uint8_t>(text.begin(), text.end())}},
                                      tools::ContainerOptions(), container, error))
        << error;
    const std::string path = folder.write("names.rsc", container);
    OMResFile::open(path.c_str(), true);
    {
        NameList list(25000);
        EXPECT_EQ(list.getLineCount(), 2);
        EXPECT_EQ(list.findName("Bob"), 1);
    }
    // No stream: no lines.
    NameList none(static_cast<OMIStream*>(nullptr));
    EXPECT_EQ(none.getLineCount(), 0);
    EXPECT_EQ(none.findName("Ann"), -1);
    OMResFile::close(path.c_str(), true);
}

} // namespace
