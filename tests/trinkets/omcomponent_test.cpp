/*
 * Tests the class registry through its static calls: a name is looked up without regard to case,
 * the record found supplies a factory, and the factory makes the object. Texts for the new object
 * come either as a variadic list or as one string to be split, and the probe class exposes what
 * arrived in creationTexts. The last test repeats lookup and creation under different program
 * profiles, which hide some names. The current class, the argument list and the animation hook are
 * reached through static calls, so the order of calls within a test matters.
 */
#include "omcomponent.h"

#include <gtest/gtest.h>

#include "tests/enginetest.h"

#include <memory>
#include <string>
#include <vector>

#include "omanimation.h"
#include "omprofile.h"
#include "scriptprobe.h"
#include "trinkettest.h"

namespace {

using enginetest::ProfileScope;

using trinketstest::creationTexts;
using trinketstest::Probe;

// Records of engine class names that only some programs have. The names
// matter, not the objects.
OMScriptableObject* makeNamed()
{
    return new Probe;
}
// At namespace scope the record is registered during static initialization, and the profile test
// below can find it by name.
OMComponentRegistration notBuiltClass("RNotBuilt", makeNamed);

TEST(OMComponentRegistration, FindsClassesInAnyCaseFirstRecordFirst)
{
    for (const char* name : {"TestProbe", "testprobe", "TESTPROBE", "tEsTpRoBe"}) {
        EXPECT_TRUE(OMComponentRegistration::find(name)) << name;
        // find leaves its result in getCurrentClass, so this is checked before exists and create
        // run.
        EXPECT_EQ(OMComponentRegistration::getCurrentClass(), &trinketstest::probeClass) << name;
        EXPECT_TRUE(OMComponentRegistration::exists(name)) << name;
        std::unique_ptr<OMScriptableObject> object(OMComponentRegistration::create(name, OMScriptArgsEnd));
        ASSERT_TRUE(object) << name;
        // The registered name itself, not the spelling asked for.
        EXPECT_EQ(object->getClassName(), trinketstest::probeClass.getName()) << name;
        EXPECT_EQ(static_cast<Probe*>(object.get())->declarations, 1) << name;
    }
    // One letter short, a trailing blank, one letter too many and an empty name: only the whole
    // name matches.
    for (const char* name : {"TestProb", "TestProbe ", "TestProbes", ""}) {
        EXPECT_FALSE(OMComponentRegistration::find(name)) << name;
        // A failed find clears the current class, so the record of an earlier success cannot be
        // mistaken for this result.
        EXPECT_EQ(OMComponentRegistration::getCurrentClass(), nullptr) << name;
        EXPECT_EQ(OMComponentRegistration::create(name, OMScriptArgsEnd), nullptr) << name;
    }
    EXPECT_FALSE(OMComponentRegistration::find(nullptr));
    EXPECT_EQ(OMComponentRegistration::create(nullptr, OMScriptArgsEnd), nullptr);
    // A factory that makes nothing.
    EXPECT_TRUE(OMComponentRegistration::find("TestNothing"));
    EXPECT_EQ(OMComponentRegistration::create("TestNothing", "1", OMScriptArgsEnd), nullptr);
    EXPECT_FALSE(OMComponentRegistration::setClassHook("NoSuchClass", nullptr));
}

TEST(OMComponentRegistration, CreateHandsItsTextsToTheFactory)
{
    // Only OMScriptArgsEnd ends the list; the empty text is an ordinary argument and keeps its
    // place.
    std::unique_ptr<OMScriptableObject> object(OMComponentRegistration::create("TestProbe", "1", "", "three", OMScriptArgsEnd));
    ASSERT_TRUE(object);
    EXPECT_EQ(creationTexts, std::vector<std::string>({"1", "", "three"}));

    // The end marker first keeps the texts the caller added.
    OMScriptArgs::clear();
    OMScriptArgs::add("kept");
    object.reset(OMComponentRegistration::create("TestProbe", OMScriptArgsEnd));
    EXPECT_EQ(creationTexts, std::vector<std::string>({"kept"}));
}

TEST(OMComponentRegistration, CreateFromStringSplitsAtBlanksAndQuotes)
{
    struct Row {
        std::string text;
        std::vector<std::string> words;
    };
    // Each single blank separates words, so "a  b" holds an empty word and "a " ends with one. A
    // quote groups words only at the start of a word, and text between its closing quote and the
    // next blank is lost. An unclosed quote yields its first word and drops the rest. Input counts
    // up to 255 characters: 254 letters and a blank use them up, so "tail" leaves just an empty
    // word.
    const Row rows[] = {
        {"one \"two words\" three", {"one", "two words", "three"}},
        {"plain", {"plain"}},
        {"", {""}},
        {"a  b", {"a", "", "b"}},
        {"a ", {"a", ""}},
        {"\"q\"", {"q"}},
        {"\"q\"dropped next", {"q", "next"}},
        {"\"\" x", {"", "x"}},
        {"\"open ended words", {"open"}},
        {"x \"open", {"x", "open"}},
        {"mid\"quote x", {"mid\"quote", "x"}},
        {std::string(300, 'w'), {std::string(255, 'w')}},
        {std::string(254, 'w') + " tail", {std::string(254, 'w'), ""}},
    };
    for (const Row& row : rows) {
        // A marker no row expects, so words left from the previous row cannot pass for this one's.
        creationTexts = {"untouched"};
        std::unique_ptr<OMScriptableObject> object(OMComponentRegistration::createFromString("testprobe", row.text.c_str()));
        ASSERT_TRUE(object) << row.text;
        EXPECT_EQ(creationTexts, row.words) << row.text;
    }
    EXPECT_EQ(OMComponentRegistration::createFromString(nullptr, "x"), nullptr);
    // Null text makes no object, unlike the empty text above, which makes one with a single empty
    // word.
    EXPECT_EQ(OMComponentRegistration::createFromString("TestProbe", nullptr), nullptr);
    EXPECT_EQ(OMComponentRegistration::createFromString("NoSuchClass", "x"), nullptr);
}

TEST(OMComponentRegistration, AnswersOnlyTheClassesOfTheProgramsProfile)
{
    // The real sliders join the default world.
    trinkettest::Stage stage;
    struct Row {
        OMProgramProfile profile;
        const char* name;
        bool found;
    };
    const Row rows[] = {
        {OMProgramProfile::creative, "RSlider", true},
        {OMProgramProfile::creative, "OMTrinketDialog", true},
        {OMProgramProfile::creative, "RDatFile", true},
        {OMProgramProfile::assessment, "rslider", false},
        {OMProgramProfile::assessment, "OMTrinketDialog", true},
        {OMProgramProfile::assessment, "RDATFILE", true},
        {OMProgramProfile::reporter, "RSlider", true},
        {OMProgramProfile::reporter, "omtrinketdialog", false},
        {OMProgramProfile::reporter, "RDatFile", false},
        {OMProgramProfile::assessment, "RNotBuilt", true},
        {OMProgramProfile::reporter, "RNotBuilt", true},
        // Classes the table does not name belong to every profile.
        {OMProgramProfile::assessment, "TestProbe", true},
        {OMProgramProfile::reporter, "TestProbe", true},
    };
    for (const Row& row : rows) {
        ProfileScope profile(row.profile);
        EXPECT_EQ(OMComponentRegistration::find(row.name), row.found)
            << OMProgramProfileName(row.profile) << " " << row.name;
        // The stage dialog is made empty, not from a DIALOG resource, and
        // without its cursor's animation.
        const bool dialog = std::string(row.name) == "OMTrinketDialog";
        // The unary plus turns the lambda into a function pointer, giving the conditional a common
        // type with nullptr.
        OMAnimation::setSourceHook(dialog ? +[](int16_t) -> OMIStream* { return nullptr; } : nullptr);
        std::unique_ptr<OMScriptableObject> object(
            dialog ? OMComponentRegistration::create(row.name, "10", "10", "100", "100", OMScriptArgsEnd)
                   : OMComponentRegistration::create(row.name, OMScriptArgsEnd));
        EXPECT_EQ(object != nullptr, row.found) << OMProgramProfileName(row.profile) << " " << row.name;
        // The object is destroyed while its hook and profile are still in force.
        object.reset();
        OMAnimation::setSourceHook(nullptr);
    }

    ProfileScope reporter(OMProgramProfile::reporter);
    const std::vector<std::string> names = OMComponentRegistration::classNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "RSlider"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "RDatFile"), names.end());
    // The second record of a name is not listed.
    EXPECT_EQ(std::count(names.begin(), names.end(), "TestProbe"), 1);
    // std::count compares exact spelling, so a listing in capitals needs its own check.
    EXPECT_EQ(std::find(names.begin(), names.end(), "TESTPROBE"), names.end());
}

} // namespace
