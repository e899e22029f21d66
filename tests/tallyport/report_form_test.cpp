// The report's pieces in the test program: the url files' addresses, the
// page written from a plug-in's answers (the lines, the skill and level
// loops, hostile answers escaped), and the private form file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/tallyport/infolder.h"
#include "tests/tallyport/plugintest.h"
#include "ttlplugin.h"
#include "ttlform.h"

namespace {

// A product as a plug-in answers for the chosen player: per skill whether
// it has attempts, its name and level, and per level its completions (an
// empty text: none, the query fails) and success.
struct FakeLevel {
    std::string completed;
    std::string success;
};
struct FakeSkill {
    bool attempts;
    std::string name;
    std::string level;
    std::vector<FakeLevel> levels;
};

// Plays the plug-in: the page writer asks it by numeric code, and the selections made with codes
// 4, 7 and 15 are kept between calls because later answers depend on them.
class FakeProduct {
public:
    std::string product = "Preschool";
    std::vector<std::string> users = {"Ann", "Bob"};
    std::vector<FakeSkill> skills;
    std::string skillCount;  // the answer to query 5; empty: the size of skills
    int32_t skillCountResult = 0;
    std::string levelCount;  // the answer to query 13; empty: the size of levels
    // Each query in order as code:index, with " null" for a missing buffer and " 0" for a zero
    // length; selecting level 0 with neither gives "15:0 null 0".
    std::vector<std::string> calls;

    ReportQuery query()
    {
        // The lambda holds this, so the product must outlive the returned query and must not be
        // moved meanwhile.
        return [this](int32_t code, int32_t index, char* buf, int32_t len) { return answer(code, index, buf, len); };
    }

private:
    int32_t answer(int32_t code, int32_t index, char* buf, int32_t len)
    {
        calls.push_back(std::to_string(code) + ":" + std::to_string(index) + (buf ? "" : " null") +
                        (len == 0 ? " 0" : ""));
        // Succeeds even without a buffer. snprintf cuts a longer text to len - 1 characters and
        // still ends it with a zero, provided len is above 0.
        auto put = [&](const std::string& text) {
            if (buf)
                std::snprintf(buf, size_t(len), "%s", text.c_str());
            return 0;
        };
        switch (code) {
        case 1: return put(product);
        case 3: return index >= 0 && size_t(index) < users.size() ? put(users[size_t(index)]) : 1;
        case 5: put(skillCount.empty() ? std::to_string(skills.size()) : skillCount); return skillCountResult;
        case 4: user_ = index; return 0;
        case 7: skill_ = index; return 0;
        case 15: level_ = index; return 0;
        case 20: return size_t(skill_) < skills.size() && skills[size_t(skill_)].attempts ? 0 : 1;
        case 6: return put(skills.at(size_t(index)).name);
        case 14: return put(skills.at(size_t(skill_)).level);
        case 13:
            return put(levelCount.empty() ? std::to_string(skills.at(size_t(skill_)).levels.size()) : levelCount);
        case 18: {
            const auto& levels = skills.at(size_t(skill_)).levels;
            // A level past the end fails in the same way as one without completions, so a
            // levelCount larger than the list does not throw here; query 17 has no such check and
            // would.
            if (size_t(level_) >= levels.size() || levels[size_t(level_)].completed.empty())
                return 1;
            return put(levels[size_t(level_)].completed);
        }
        case 17: return put(skills.at(size_t(skill_)).levels.at(size_t(level_)).success);
        }
        return 20482;
    }

    int32_t user_ = -1;
    int32_t skill_ = -1;
    int32_t level_ = -1;
};

constexpr const char* kHead = "<html><head><script language=JavaScript >\tfunction sendForm()\t{\t\t"
                              "document.forms[0].submit();\t}\t</script></head><body onload=sendForm() ><br>\n"
                              "<form name='theForm' method=POST action=\"https://example.org/report\">\n";

// A missing page is recorded as a failure and turned into an empty text, so the caller can go on
// comparing without reading an empty optional.
std::string form(FakeProduct& p, int32_t player = 1)
{
    const std::optional<std::string> text = reportFormText("https://example.org/report", player, p.query());
    EXPECT_TRUE(text.has_value());
    return text.value_or("");
}

// Five skills, attempts only in skill 1, whose levels 0 and 2 were completed.
FakeProduct fiveSkills()
{
    FakeProduct p;
    // Level 1 of Counting has an empty completed text, so query 18 fails for it; the page must
    // skip it and still go on to level 2.
    p.skills = {{false, "Shapes", "1", {}},
                {true, "Counting", "2", {{"4", "75"}, {"", ""}, {"6", "100"}}},
                {false, "Letters", "1", {}},
                {false, "Patterns", "1", {}},
                {false, "Matching", "1", {}}};
    return p;
}

TEST(ReportFormTest, FiveSkillsWithAttemptsInOneGiveItsFieldsInOrder)
{
    FakeProduct p = fiveSkills();
    // Field names are built from the indices: 1a and 1d belong to skill 1, and 12e, 12b and 12c to
    // its level 2, holding the level's index, completions and success. Level 1 leaves no 11
    // fields, and the skills without attempts leave nothing.
    EXPECT_EQ(form(p), std::string(kHead) +
                           "<br><input type=hidden name=product value=\"Preschool\" size=100><br>\n"
                           "<br><input type=hidden name=user value=\"Bob\" size=100><br>\n"
                           "<input type=hidden name=\"1a\" value=\"Counting\" size=40><br>\n"
                           "<input type=hidden name=1d value=\"2\" size=40><br>\n"
                           "<input type=hidden name=\"10e\" value=\"0\" size=40><br>\n"
                           "<input type=hidden name=\"10b\" value=\"4\" size=40><br>\n"
                           "<input type=hidden name=\"10c\" value=\"75\" size=40><br>\n"
                           "<input type=hidden name=\"12e\" value=\"2\" size=40><br>\n"
                           "<input type=hidden name=\"12b\" value=\"6\" size=40><br>\n"
                           "<input type=hidden name=\"12c\" value=\"100\" size=40><br>\n"
                           "</form></body></html>");
    // The queries in order: names, the count, the player, then per skill.
    const std::vector<std::string> head(p.calls.begin(), p.calls.begin() + 6);
    EXPECT_EQ(head, (std::vector<std::string>{"1:0", "3:1", "5:0", "4:1 null", "7:0 null", "20:0"}));
    const std::vector<std::string> skill1(p.calls.begin() + 6, p.calls.begin() + 13);
    // The index 0 in 20, 14 and 13 is not the skill: these answer for the one selected by 7:1, so
    // the selection must come first. 18 depends on the selection of level 0 in the same way.
    EXPECT_EQ(skill1, (std::vector<std::string>{"7:1 null", "20:0", "6:1", "14:0", "13:0", "15:0 null 0", "18:0"}));
}

TEST(ReportFormTest, APlayerWithNoAttemptsGivesOnlyTheNames)
{
    FakeProduct p = fiveSkills();
    p.skills[1].attempts = false;
    EXPECT_EQ(form(p, 0), std::string(kHead) +
                              "<br><input type=hidden name=product value=\"Preschool\" size=100><br>\n"
                              "<br><input type=hidden name=user value=\"Ann\" size=100><br>\n"
                              "</form></body></html>");
}

TEST(ReportFormTest, HostileAnswersAndAddressesAreEscaped)
{
    // The expected texts also catch a second pass over the escapes: replacing the ampersand after
    // the quote would turn a"b into a&amp;quot;b.
    const struct {
        const char* text;
        const char* escaped;
    } rows[] = {
        {"a\"b", "a&quot;b"},
        {"x>y", "x&gt;y"},
        {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"Tom & Jerry's", "Tom &amp; Jerry&#39;s"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        FakeProduct p;
        p.product = row.text;
        p.users = {row.text};
        p.skills = {{true, row.text, row.text, {{row.text, row.text}}}};
        const std::optional<std::string> page =
            reportFormText(std::string("https://example.org/") + row.text, 0, p.query());
        ASSERT_TRUE(page);
        const std::string e = row.escaped;
        EXPECT_NE(page->find("action=\"https://example.org/" + e + "\">\n"), std::string::npos);
        EXPECT_NE(page->find("name=product value=\"" + e + "\" size=100>"), std::string::npos);
        EXPECT_NE(page->find("name=user value=\"" + e + "\" size=100>"), std::string::npos);
        EXPECT_NE(page->find("name=\"0a\" value=\"" + e + "\" size=40>"), std::string::npos);
        EXPECT_NE(page->find("name=0d value=\"" + e + "\" size=40>"), std::string::npos);
        EXPECT_NE(page->find("name=\"00b\" value=\"" + e + "\" size=40>"), std::string::npos);
        EXPECT_NE(page->find("name=\"00c\" value=\"" + e + "\" size=40>"), std::string::npos);
        // Nothing of the hostile text stands unescaped.
        EXPECT_EQ(page->find(row.text), std::string::npos);
    }
}

TEST(ReportFormTest, CountsAreHeldWithinThreeDigitsAndAFailedSkillCountWritesNoForm)
{
    // A negative count and a text that is no number both count as 0; 5000 is cut to 999, so the
    // last index, 998, still has three digits.
    const struct {
        const char* skills;
        size_t asked;  // skills selected
    } rows[] = {{"-4", 0}, {"abc", 0}, {"3", 3}, {"5000", 999}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.skills);
        FakeProduct p;
        p.skillCount = row.skills;
        p.skills.assign(1000, FakeSkill{false, "", "", {}});
        form(p);
        size_t asked = 0;
        // rfind from position 0 matches only at the start, so a call such as 17:0 is not taken for
        // 7:0.
        for (const std::string& call : p.calls)
            asked += call.rfind("7:", 0) == 0;
        EXPECT_EQ(asked, row.asked);
    }
    FakeProduct levels;
    // The skill has no levels, so query 18 fails each time and 17, which would throw, must not be
    // asked. A failed level does not end the loop, which selects levels 0 to 998.
    levels.skills = {{true, "s", "1", {}}};
    levels.levelCount = "100000";
    const std::string page = form(levels);
    size_t selected = 0;
    for (const std::string& call : levels.calls)
        selected += call.rfind("15:", 0) == 0;
    EXPECT_EQ(selected, 999u);

    FakeProduct failing = fiveSkills();
    // Query 5 still writes the count 5, but its result says failure, and that alone refuses the
    // page; a failed name only leaves its field empty.
    failing.skillCountResult = 3;
    EXPECT_FALSE(reportFormText("https://example.org/", 1, failing.query()));
}

TEST(ReportFormTest, AFailedNameQueryWritesAnEmptyValue)
{
    FakeProduct p;
    // With no users query 3 fails and writes nothing, so the product's name from the query before
    // must not show up as the user's.
    p.users = {};
    EXPECT_NE(form(p, 5).find("<br><input type=hidden name=user value=\"\" size=100><br>\n"), std::string::npos);
}

TEST(ReportFormTest, OneProductInstalledAndNoneChosenAnswersFromItsPlugin)
{
    plugintest::PluginFolder plugins;
    plugins.install("QV1G.pol", "Ann\nBob\n");
    ASSERT_EQ(loadProductPlugins(plugins.path()), 1);
    ASSERT_EQ(currentProduct(), -1);
    const std::optional<std::string> page = reportFormText("https://example.org/", 1, currentPluginQuery());
    // The page is a string of its own and outlives the plug-in. Unloading comes before the ASSERT,
    // which on failure would leave the test and skip it.
    unloadProductPlugins();
    ASSERT_TRUE(page);
    EXPECT_NE(page->find("<br><input type=hidden name=user value=\"Bob\" size=100><br>\n"), std::string::npos);
    EXPECT_EQ(page->substr(page->size() - 21), "</form></body></html>");
}

using UrlFileTest = reportertest::InFolderTest;

TEST_F(UrlFileTest, OnlyAWebAddressInTheFirst256BytesCounts)
{
    // 20 characters of address and 280 more make 300, so the cut at 256 leaves 236 of the p's.
    const std::string longAddress = "https://example.org/" + std::string(280, 'p');
    const struct {
        std::string content;
        std::optional<std::string> address;
    } rows[] = {
        {"https://example.org/report", "https://example.org/report"},
        {"https://example.org/report\r\n", "https://example.org/report"},
        {"http://example.org/a \n", "http://example.org/a"},
        {"HTTPS://Example.org/A", "HTTPS://Example.org/A"},
        {longAddress, longAddress.substr(0, 256)},
        {"https://example.org/report\r\nmore", std::nullopt},
        {"javascript:alert(1)", std::nullopt},
        {"file:///etc/passwd", std::nullopt},
        {"ftp://example.org/", std::nullopt},
        {"https://example.org/a b", std::nullopt},
        {"https://example.org/a\tb", std::nullopt},
        {"https://", std::nullopt},
        {" https://example.org/", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.content);
        work.text("rewards.txt", row.content);
        EXPECT_EQ(readUrlAddress("rewards.txt"), row.address);
        if (row.address) {
            char buf[kUrlFileBytes + 1];
            // Filled with x so that a missing end zero shows: the text read back would run on into
            // the x's.
            std::memset(buf, 'x', sizeof buf);
            readUrlFile(buf, "rewards.txt");
            EXPECT_EQ(std::string(buf), *row.address);
        }
    }
    EXPECT_EQ(readUrlAddress("missing.txt"), std::nullopt);
}

TEST_F(UrlFileTest, AnUnreadableUrlFileEndsTheProgramWithItsMessage)
{
    work.text("lanternNook.txt", "javascript:alert(1)");
    char buf[kUrlFileBytes + 1];
    // EXPECT_EXIT runs the call in a child process, so the exit with code 1 does not end the test
    // program itself.
    EXPECT_EXIT(readUrlFile(buf, "missing.txt"), testing::ExitedWithCode(1), "");
    EXPECT_EXIT(readUrlFile(buf, "lanternNook.txt"), testing::ExitedWithCode(1), "");
    EXPECT_EQ(logged("message-box"),
              (std::vector<std::string>{"\"Alert\" \"Unable to read the url file. Ok to exit.\" pressed 1 -> 1",
                                        "\"Alert\" \"Unable to read the url file. Ok to exit.\" pressed 1 -> 1"}));
}

// Sets TMPDIR for the scope, restoring it afterwards.
class TemporaryFolder {
public:
    explicit TemporaryFolder(const std::string& path)
    {
        // Copied into a string at once, since the setenv below may invalidate the text getenv
        // points to.
        if (const char* old = std::getenv("TMPDIR"))
            saved_ = old;
        ::setenv("TMPDIR", path.c_str(), 1);
    }
    ~TemporaryFolder()
    {
        // Unset and empty are kept apart: without a saved value the variable is removed, not set
        // to an empty text.
        if (saved_)
            ::setenv("TMPDIR", saved_->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }

private:
    std::optional<std::string> saved_;
};

TEST_F(UrlFileTest, FormFilesArePrivateAndNewEachTime)
{
    std::optional<TemporaryFolder> tmp(work.path());
    const std::optional<std::string> first = makeReportFile();
    const std::optional<std::string> second = makeReportFile();
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    for (const std::string& path : {*first, *second}) {
        const std::string name = path.substr(path.rfind('/') + 1);
        EXPECT_EQ(path.substr(0, path.rfind('/')), work.path());
        // zkw is 3 characters, the varying part 6 and .htm 4, 13 in all.
        EXPECT_EQ(name.size(), 13u) << name;
        EXPECT_EQ(name.rfind("zkw", 0), 0u) << name;
        EXPECT_EQ(name.substr(9), ".htm");
        struct stat status {};
        ASSERT_EQ(::stat(path.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0600u);
    }
    EXPECT_TRUE(writeReportFile(*first, "<html>\n</html>"));
    EXPECT_EQ(hosttest::readText(*first), "<html>\n</html>");
    // The mode is checked again after writing, because a write that replaced the file could lose
    // the mode it was made with.
    struct stat written {};
    ASSERT_EQ(::stat(first->c_str(), &written), 0);
    EXPECT_EQ(written.st_mode & 0777, 0600u);

    // emplace destroys the old object before making the new one, so TMPDIR first returns to its
    // earlier value and that value is saved again. The folder none was not created, so no file can
    // be made in it.
    tmp.emplace(work / "none");
    EXPECT_FALSE(makeReportFile());
}

} // namespace
